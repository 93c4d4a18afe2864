#!/usr/bin/python3
"""The installed game: its files where a Linux desktop looks for them, the validators' word on
the launcher and the metainfo, and a seeded game played by the installed program alone.

  install_test.py install BUILD_DIR   cmake --install BUILD_DIR into a temporary prefix, move
                                      the prefix (the program finds its assets from where it is)
                                      and check it there
  install_test.py package DEB         dpkg -x DEB (made in a build folder, by scripts/package.sh)
                                      into a temporary root and check its /usr, the program in
                                      /usr/games

Either way the installed program's --version must be the build's (or the package's) version,
and the game it plays with a seed must be the one the build's own program plays.
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile

APP_ID = 'org.ninefold.Ninefold'
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)
SEED = 20240
FAILURES = []


def check(ok, what):
    print(('ok   ' if ok else 'FAIL ') + what)
    if not ok:
        FAILURES.append(what)
    return ok


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, timeout=300, **kw)


def png_size(path):
    with open(path, 'rb') as f:
        head = f.read(24)
    if head[:8] != b'\x89PNG\r\n\x1a\n':
        return None
    return struct.unpack('>II', head[16:24])


def check_files(prefix, bindir):
    share = os.path.join(prefix, 'share')
    program = os.path.join(prefix, bindir, 'ninefold')
    check(os.access(program, os.X_OK), '%s/ninefold is an executable' % bindir)
    for name in ('app.json', 'img4x/atlas.png', 'img4x/atlas.plist', 'fonts/OpenSans.ttf', 'sfx_001.mp3'):
        check(os.path.isfile(os.path.join(share, 'ninefold', name)), 'share/ninefold/%s is installed' % name)
    desktop = os.path.join(share, 'applications', APP_ID + '.desktop')
    metainfo = os.path.join(share, 'metainfo', APP_ID + '.metainfo.xml')
    for size in ICON_SIZES:
        icon = os.path.join(share, 'icons', 'hicolor', '%dx%d' % (size, size), 'apps', APP_ID + '.png')
        check(os.path.isfile(icon) and png_size(icon) == (size, size), 'the %d px icon is a %d px PNG' % (size, size))
    man_page = os.path.join(share, 'man', 'man6', 'ninefold.6')
    if not os.path.isfile(man_page):
        man_page += '.gz'
    check(os.path.isfile(man_page), 'the man page is in man6')
    validate = run(['desktop-file-validate', desktop])
    check(validate.returncode == 0 and not validate.stdout.strip(),
          'desktop-file-validate passes the launcher' + (': ' + validate.stdout + validate.stderr).rstrip())
    appstream = run(['appstreamcli', 'validate', '--no-net', '--explain', metainfo])
    check(appstream.returncode == 0, 'appstreamcli validate --no-net passes the metainfo' +
          ('' if appstream.returncode == 0 else ': ' + appstream.stdout + appstream.stderr))
    with open(desktop, encoding='utf-8') as f:
        entry = f.read()
    check('\nExec=ninefold\n' in entry and '\nIcon=%s\n' % APP_ID in entry, 'the launcher runs ninefold with its icon')
    man = run(['man', '-l', man_page], env=dict(os.environ, MANWIDTH='80'))
    check(man.returncode == 0 and '--version' in man.stdout and 'Print the version' in man.stdout,
          'man formats the man page, which names --version')
    return program


def play(program, work, extra=()):
    """A seeded game from a returning player's menu: Play, then the tray's middle piece
    dropped over the board until one drop takes. Returns (exit status, dump, stderr)."""
    data = os.path.join(work, 'data')
    shutil.rmtree(data, ignore_errors=True)
    os.makedirs(data)
    with open(os.path.join(data, 'settings.json'), 'w') as f:
        json.dump({'isOldFormatData': False, 'completedTutorial': True}, f)
    menu_dump = os.path.join(work, 'menu.json')
    first = run([program, '--headless', '--mute', '--data-dir', data + '/', '--seed', str(SEED), '--dump-state',
                 menu_dump] + list(extra), cwd=work)
    if first.returncode != 0:
        return first.returncode, None, first.stderr
    with open(menu_dump) as f:
        menu = json.load(f)
    width, height = menu['visible_size']
    play_at = menu.get('menu', {}).get('play')
    if not play_at:
        return 1, menu, 'the menu dump names no play button'
    tray = (width / 2, height / 2 - 390)
    lines = ['wait 0.8', 'tap %g %g' % tuple(play_at), 'wait 0.5']
    for dx, dy in ((0, 0), (-60, 60), (60, -60), (0, 120)):
        lines += ['drag %g %g %g %g 0.2' % (tray[0], tray[1], width / 2 + dx, height / 2 + dy), 'wait 0.6']
    script = os.path.join(work, 'play.txt')
    with open(script, 'w') as f:
        f.write('\n'.join(lines) + '\n')
    shutil.rmtree(data)
    os.makedirs(data)
    with open(os.path.join(data, 'settings.json'), 'w') as f:
        json.dump({'isOldFormatData': False, 'completedTutorial': True}, f)
    game_dump = os.path.join(work, 'game.json')
    played = run([program, '--headless', '--mute', '--data-dir', data + '/', '--seed', str(SEED), '--script', script,
                  '--dump-state', game_dump] + list(extra), cwd=work)
    dump = None
    if os.path.isfile(game_dump):
        with open(game_dump) as f:
            dump = json.load(f)
    return played.returncode, dump, played.stderr


def check_program(program, version, reference, work, assets_root):
    got = run([program, '--version'])
    check(got.returncode == 0 and got.stdout.strip() == 'ninefold ' + version,
          '--version says "ninefold %s" (it said %r)' % (version, got.stdout.strip()))
    helped = run([program, '--help'])
    check(helped.returncode == 0 and helped.stdout.startswith('ninefold ' + version), '--help names the version')
    status, dump, err = play(program, work)
    if not check(status == 0 and dump is not None, 'the installed program plays a seeded game' + (': ' + err if status else '')):
        return
    check(dump.get('version') == version, 'the state dump names the version')
    check(os.path.normpath(dump.get('assets') or '') == os.path.join(os.path.dirname(os.path.dirname(program)), 'share', 'ninefold'),
          'the assets came from the installed prefix (%s)' % dump.get('assets'))
    game = dump.get('game') or {}
    filled = sum(1 for row in game.get('board', []) for cell in row if cell.get('state'))
    check(dump.get('scene') == 'MainGame' and filled > 0 and game.get('score', {}).get('current', 0) > 0,
          'a piece was placed and scored (%d cells filled)' % filled)
    # The build's own program, with the assets it was built with, plays the same game.
    ref_work = os.path.join(work, 'reference')
    os.makedirs(ref_work, exist_ok=True)
    ref_status, ref_dump, ref_err = play(reference, ref_work, ['--assets', assets_root])
    if check(ref_status == 0 and ref_dump is not None, 'the build\'s program plays it too' + (': ' + ref_err if ref_status else '')):
        check(ref_dump.get('game') == dump.get('game'), 'the installed program dealt and played the same game')


def main(argv):
    if len(argv) != 3 or argv[1] not in ('install', 'package'):
        sys.exit(__doc__)
    work = tempfile.mkdtemp(prefix='ninefold-install-')
    try:
        if argv[1] == 'install':
            build = os.path.abspath(argv[2])
            with open(os.path.join(build, 'CMakeCache.txt')) as f:
                version = next(l.split('=', 1)[1].strip() for l in f if l.startswith('CMAKE_PROJECT_VERSION:'))
            staged = os.path.join(work, 'staged')
            installed = run(['cmake', '--install', build, '--prefix', staged])
            if not check(installed.returncode == 0, 'cmake --install succeeds' + ('' if installed.returncode == 0 else ': ' + installed.stderr)):
                return 1
            # A prefix moved after the install still finds its assets.
            prefix = os.path.join(work, 'moved', 'prefix')
            os.makedirs(os.path.dirname(prefix))
            os.rename(staged, prefix)
            reference = os.path.join(build, 'host', 'ninefold')
            assets = os.path.join(build, 'assets')
            bindir = 'bin'
        else:
            deb = os.path.abspath(argv[2])
            version = run(['dpkg-deb', '-f', deb, 'Version']).stdout.strip()
            root = os.path.join(work, 'root')
            unpacked = run(['dpkg-deb', '-x', deb, root])
            if not check(unpacked.returncode == 0, 'dpkg -x unpacks the package'):
                return 1
            prefix = os.path.join(root, 'usr')
            build = os.path.dirname(deb)
            bindir = 'games'
            reference = os.path.join(build, 'host', 'ninefold')
            assets = os.path.join(build, 'assets')
            check(os.path.basename(deb) == 'ninefold_%s_%s.deb' % (version, run(['dpkg', '--print-architecture']).stdout.strip()),
                  'the package is named ninefold_VERSION_ARCH.deb')
        program = check_files(prefix, bindir)
        check_program(program, version, reference, work, assets)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print('%d failed' % len(FAILURES) if FAILURES else 'all passed')
    return 1 if FAILURES else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))

#!/usr/bin/python3
"""Makes the browser build's site: one flat folder with only what a web server publishes.

  make_site.py --out SITE FILE... [--later FILE...]
                                    copy FILEs into SITE (removing whatever else it holds),
                                    then write the service worker and the packed copies
  make_site.py --refresh SITE       write the worker and the packed copies again for the files
                                    SITE holds now (a site whose files were changed in place)

The worker (sw.js, from service_worker.js beside this script) lists every file of the site with
its SHA-256 digest and caches them under a name made from those digests and the worker's own
code, so each build has a cache of its own. It fetches the site's files when it installs, but
the files named after --later (the praise page's copies, one for each size of frame, of which a
page fetches one) only when a page asks for them; --refresh keeps the worker's list of those.
The packed copies, NAME.br (brotli, quality 11) and NAME.gz (gzip -9), are made for the files
that compress; a server sends one in place of its file to a client that accepts its encoding.
The page (index.html) is told the sizes of what its loading bar counts, the code and the data
pack, packed (the bytes that travel before the first screen) and whole (its ninefold-sizes meta,
filled in here before the digests are taken).
"""
import brotli
import gzip
import hashlib
import json
import os
import re
import shutil
import sys

WORKER = 'sw.js'
TEMPLATE = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'service_worker.js')
TEMPLATE_MARK = '@NINEFOLD_BUILD@'
CACHE_PREFIX = 'ninefold-'
COMPRESSIBLE = ('.html', '.js', '.wasm', '.data', '.webmanifest', '.json', '.css', '.svg', '.txt')
PACKED = ('.gz', '.br')
PAGE = 'index.html'
# The files the page's loading bar counts, and the tag it reads their sizes from.
COUNTED = ('ninefold.js', 'ninefold.wasm', 'ninefold.data')
SIZES_TAG = re.compile(r'(<meta name="ninefold-sizes" content=")[^"]*(">)')


def _sha256(path):
    h = hashlib.sha256()
    with open(path, 'rb') as f:
        for block in iter(lambda: f.read(1 << 20), b''):
            h.update(block)
    return h.hexdigest()


def _write_atomically(path, data):
    """The whole new file or the old one, for a server that may be serving the folder."""
    tmp = path + '.tmp'
    with open(tmp, 'wb') as f:
        f.write(data)
    os.replace(tmp, path)


def site_files(site):
    """The site's own files (what the worker caches): all but the worker and the packed copies."""
    names = []
    for name in sorted(os.listdir(site)):
        path = os.path.join(site, name)
        if not os.path.isfile(path) or os.path.islink(path):
            raise ValueError('%s: a site holds only plain files' % path)
        if name != WORKER and not name.endswith(PACKED) and not name.endswith('.tmp'):
            names.append(name)
    return names


def later_files(site):
    """The names the site's worker fetches only when a page asks for them, as its sw.js lists
    them (none without one)."""
    try:
        with open(os.path.join(site, WORKER), encoding='utf-8') as f:
            worker = f.read()
    except FileNotFoundError:
        return []
    found = re.search(r'^const BUILD = ', worker, re.M)
    if not found:
        raise ValueError('%s: no build list in the worker' % os.path.join(site, WORKER))
    build, _ = json.JSONDecoder().raw_decode(worker, found.end())
    return sorted(build.get('later', {}))


def build_manifest(site, later=None):
    """{'cache': 'ninefold-HASH', 'files': {name: sha256}, 'later': {name: sha256}} for the files
    the site holds now; `later` names those fetched when asked for (by default, those the site's
    worker names)."""
    later = set(later_files(site) if later is None else later)
    names = site_files(site)
    missing = later - set(names)
    if missing:
        raise ValueError('%s: no such site files: %s' % (site, sorted(missing)))
    digests = {name: _sha256(os.path.join(site, name)) for name in names}
    files = {name: d for name, d in digests.items() if name not in later}
    fetched_later = {name: d for name, d in digests.items() if name in later}
    with open(TEMPLATE, 'rb') as f:
        h = hashlib.sha256(f.read())
    for name, digest in sorted(files.items()):
        h.update(('\n%s %s' % (name, digest)).encode())
    for name, digest in sorted(fetched_later.items()):
        h.update(('\nlater %s %s' % (name, digest)).encode())
    return {'cache': CACHE_PREFIX + h.hexdigest()[:16], 'files': files, 'later': fetched_later}


def _packed_size(raw):
    return len(gzip.compress(raw, 9, mtime=0))


def fill_in_sizes(site):
    """Writes into the page's ninefold-sizes tag each counted file the site holds as
    name: [gzip size, size] (JSON); a page without the tag is left as it is."""
    path = os.path.join(site, PAGE)
    if not os.path.isfile(path):
        return
    sizes = {}
    for name in COUNTED:
        if os.path.isfile(os.path.join(site, name)):
            with open(os.path.join(site, name), 'rb') as f:
                raw = f.read()
            sizes[name] = [_packed_size(raw), len(raw)]
    with open(path, encoding='utf-8') as f:
        page = f.read()
    content = json.dumps(sizes, sort_keys=True).replace('"', '&quot;')
    filled = SIZES_TAG.sub(lambda m: m.group(1) + content + m.group(2), page, count=1)
    if filled != page:
        _write_atomically(path, filled.encode('utf-8'))


def refresh(site, later=None):
    """Fills in the page's sizes, writes the packed copies, then the worker (last: it never names
    a file not yet in place). `later` as for build_manifest. Returns the cache name."""
    fill_in_sizes(site)
    build = build_manifest(site, later)
    for name in os.listdir(site):
        if name.endswith(PACKED) or name.endswith('.tmp'):
            os.remove(os.path.join(site, name))
    with open(TEMPLATE, encoding='utf-8') as f:
        template = f.read()
    if template.count(TEMPLATE_MARK) != 1:
        raise ValueError('%s: no single %s to fill in' % (TEMPLATE, TEMPLATE_MARK))
    worker = template.replace(TEMPLATE_MARK, json.dumps(build, indent=2, sort_keys=True)).encode()
    for name in list(build['files']) + list(build['later']):
        _write_packed(site, name)
    _write_atomically(os.path.join(site, WORKER), worker)
    _write_packed(site, WORKER)
    return build['cache']


def _write_packed(site, name):
    """NAME.br and NAME.gz beside NAME when it compresses, dated as NAME (a server sends a packed
    copy only when it is not older than its file)."""
    if not name.endswith(COMPRESSIBLE):
        return
    path = os.path.join(site, name)
    with open(path, 'rb') as f:
        raw = f.read()
    st = os.stat(path)
    for suffix, packed in (('.gz', gzip.compress(raw, 9, mtime=0)),
                           ('.br', brotli.compress(raw, quality=11))):
        if len(packed) < len(raw):
            _write_atomically(path + suffix, packed)
            os.utime(path + suffix, ns=(st.st_atime_ns, st.st_mtime_ns))


def make(out, files, later=()):
    """Copies files and the `later` ones into out (a file unchanged keeps its date), removes
    every other entry, and refreshes the worker and the packed copies. Returns the cache name."""
    later_names = [os.path.basename(f) for f in later]
    files = list(files) + list(later)
    names = [os.path.basename(f) for f in files]
    if len(set(names)) != len(names) or WORKER in names or any(n.endswith(PACKED) for n in names):
        raise ValueError('the site files must have distinct names, none sw.js, *.gz or *.br: %s' % names)
    os.makedirs(out, exist_ok=True)
    for name in os.listdir(out):
        path = os.path.join(out, name)
        if name not in names and not name.endswith(PACKED) and name != WORKER:
            if os.path.isdir(path) and not os.path.islink(path):
                shutil.rmtree(path)
            else:
                os.remove(path)
    for src, name in zip(files, names):
        dst = os.path.join(out, name)
        with open(src, 'rb') as f:
            data = f.read()
        if os.path.isfile(dst):
            with open(dst, 'rb') as f:
                if f.read() == data:
                    continue
        _write_atomically(dst, data)
    return refresh(out, later_names)


def main(argv):
    if len(argv) >= 3 and argv[1] == '--out':
        files = argv[3:]
        later = []
        if '--later' in files:
            at = files.index('--later')
            files, later = files[:at], files[at + 1:]
        cache = make(argv[2], files, later)
    elif len(argv) == 3 and argv[1] == '--refresh':
        cache = refresh(argv[2])
    else:
        sys.exit(__doc__)
    print('site: %s' % cache)


if __name__ == '__main__':
    main(sys.argv)

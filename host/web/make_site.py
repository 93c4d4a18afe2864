#!/usr/bin/python3
"""Makes the browser build's site: one flat folder with only what a web server publishes.

  make_site.py --out SITE FILE... [--hashed FILE...] [--later FILE...]
                                    copy FILEs into SITE (removing whatever else it holds),
                                    then write the service worker and the packed copies
  make_site.py --refresh SITE       name, fill in, pack and list again the files SITE holds now
                                    (a site whose files were changed in place)

The files after --hashed and --later are published under names that carry the first 16 hex
digits of the SHA-256 of their bytes (ninefold.wasm as ninefold.0123456789abcdef.wasm), so that a
server may let browsers keep them for good (docs/deploy-web.md): a new build's file is a new
name. The page finds them through its ninefold-site-names meta ({name: published name}, filled
in here), and its own href and src attributes that name one are written with the published
name; --refresh renames a file whose bytes no longer match its name, and the page follows.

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
NAMES_TAG = re.compile(r'(<meta name="ninefold-site-names" content=")[^"]*(">)')
DIGEST_CHARS = 16
# A published name: NAME.DIGEST.EXT for NAME.EXT.
HASHED_NAME = re.compile(r'^(?P<stem>.+)\.(?P<digest>[0-9a-f]{%d})(?P<ext>\.[A-Za-z0-9]+)$' % DIGEST_CHARS)


def _sha256(path):
    h = hashlib.sha256()
    with open(path, 'rb') as f:
        for block in iter(lambda: f.read(1 << 20), b''):
            h.update(block)
    return h.hexdigest()


def hashed_name(name, digest):
    """The published name of the file `name` whose SHA-256 is `digest`."""
    stem, ext = os.path.splitext(name)
    return '%s.%s%s' % (stem, digest[:DIGEST_CHARS], ext)


def plain_name(name):
    """The name a published name stands for (a name without a digest stands for itself)."""
    found = HASHED_NAME.match(name)
    return found.group('stem') + found.group('ext') if found else name


def is_hashed(name):
    return HASHED_NAME.match(name) is not None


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
    them (published names; none without a worker)."""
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
    names = site_files(site)
    # Later files may be given by their plain names too.
    published = {plain_name(n): n for n in names}
    later = {published.get(plain_name(n), n) for n in (later_files(site) if later is None else later)}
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
    hashed = {plain_name(n): n for n in names if is_hashed(n)}
    return {'cache': CACHE_PREFIX + h.hexdigest()[:16], 'files': files, 'later': fetched_later, 'names': hashed}


def site_names(site):
    """{plain name: published name} for the site's files that carry their digests."""
    return {plain_name(n): n for n in site_files(site) if is_hashed(n)}


def site_name(site, name):
    """The name under which the site publishes the file `name`."""
    return site_names(site).get(name, name)


def rename_by_digest(site):
    """Gives each file whose name carries a digest the name of its bytes now (its packed copies
    are made again by refresh). Returns {old name: new name} for those renamed."""
    renamed = {}
    for name in site_files(site):
        found = HASHED_NAME.match(name)
        if not found:
            continue
        new = hashed_name(plain_name(name), _sha256(os.path.join(site, name)))
        if new != name:
            if os.path.exists(os.path.join(site, new)):
                raise ValueError('%s: both %s and %s hold its bytes' % (site, name, new))
            os.replace(os.path.join(site, name), os.path.join(site, new))
            renamed[name] = new
    return renamed


def _packed_size(raw):
    return len(gzip.compress(raw, 9, mtime=0))


def fill_in_sizes(site):
    """Writes into the page's ninefold-sizes tag each counted file the site holds as
    name: [gzip size, size] (JSON); a page without the tag is left as it is."""
    path = os.path.join(site, PAGE)
    if not os.path.isfile(path):
        return
    names = site_names(site)
    sizes = {}
    for name in COUNTED:
        published = os.path.join(site, names.get(name, name))
        if os.path.isfile(published):
            with open(published, 'rb') as f:
                raw = f.read()
            sizes[name] = [_packed_size(raw), len(raw)]
    with open(path, encoding='utf-8') as f:
        page = f.read()
    filled = _fill_tag(SIZES_TAG, page, sizes)
    filled = _fill_tag(NAMES_TAG, filled, names)
    filled = _name_attributes(filled, names)
    if filled != page:
        _write_atomically(path, filled.encode('utf-8'))


def _fill_tag(tag, page, value):
    content = json.dumps(value, sort_keys=True).replace('"', '&quot;')
    return tag.sub(lambda m: m.group(1) + content + m.group(2), page, count=1)


def _name_attributes(page, names):
    """The page with each href="NAME" and src="NAME" (plain or published under another digest)
    of a published file written with its published name."""
    for plain, published in names.items():
        stem, ext = os.path.splitext(plain)
        pattern = re.compile(r'(\b(?:href|src)=")%s(?:\.[0-9a-f]{%d})?%s(")' %
                             (re.escape(stem), DIGEST_CHARS, re.escape(ext)))
        page = pattern.sub(lambda m: m.group(1) + published + m.group(2), page)
    return page


def refresh(site, later=None):
    """Fills in the page's sizes, writes the packed copies, then the worker (last: it never names
    a file not yet in place), after renaming the published files whose bytes changed. `later` as
    for build_manifest. Returns the cache name."""
    if later is None:
        later = [plain_name(n) for n in later_files(site)]
    rename_by_digest(site)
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


def make(out, files, later=(), hashed=()):
    """Copies files, the `hashed` ones and the `later` ones into out (a file unchanged keeps its
    date), the last two under their published names, removes every other entry, and refreshes
    the worker and the packed copies. Returns the cache name."""
    later_names = [os.path.basename(f) for f in later]
    files = list(files) + list(hashed) + list(later)
    plain = [os.path.basename(f) for f in files]
    if len(set(plain)) != len(plain) or WORKER in plain or any(n.endswith(PACKED) for n in plain):
        raise ValueError('the site files must have distinct names, none sw.js, *.gz or *.br: %s' % plain)
    if any(is_hashed(n) for n in plain):
        raise ValueError('a site file\'s own name may not look like a published one: %s' % plain)
    published = set(list(hashed) + list(later))
    names = [hashed_name(n, _sha256(f)) if f in published else n for f, n in zip(files, plain)]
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
        hashed = []
        if '--hashed' in files:
            at = files.index('--hashed')
            files, hashed = files[:at], files[at + 1:]
        cache = make(argv[2], files, later, hashed)
    elif len(argv) == 3 and argv[1] == '--refresh':
        cache = refresh(argv[2])
    else:
        sys.exit(__doc__)
    print('site: %s' % cache)


if __name__ == '__main__':
    main(sys.argv)

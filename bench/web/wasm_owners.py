#!/usr/bin/python3
"""The page's wasm code by owner: links the game once more with function names kept
(--profiling-funcs) into a scratch folder, reads each function's size from the code section
and its name from the name section, and sums them by the library that defines the name (its
static archive in the web libraries' prefix) or, for inlined and template code, by the name's
namespace.

  bench/web/wasm_owners.py BUILD_DIR [OWNER...]   (after scripts/web.sh build; BUILD_DIR is build/web)

With OWNER names (as printed, e.g. libSDL2.a), also lists their 25 largest functions.
"""
import collections
import glob
import os
import re
import shlex
import subprocess
import sys
import tempfile

# Owners by name, for what no archive defines (our code, inlined templates, the C library).
PATTERNS = [
    (r'nlohmann', 'nlohmann-json'), (r'pugi', 'pugixml'),
    (r'^std::|^__cxx|^operator new|^__cxa|std::__2', 'libc++, with the templates of ours built on it'),
    (r'^(SDL|GLES2|Emscripten)_', 'libSDL2.a'), (r'^(FT|ft|tt|TT)_', 'libfreetype.a'), (r'^png_', 'libpng16.a'),
    (r'^(inflate|adler32|crc32)', 'libz.a'), (r'^(drmp3|Mix_|_Eff_)', 'libSDL2_mixer.a'), (r'^TTF_', 'libSDL2_ttf.a'),
]


def leb(data, at):
    value = shift = 0
    while True:
        byte = data[at]
        at += 1
        value |= (byte & 0x7f) << shift
        shift += 7
        if byte < 0x80:
            return value, at


def functions(wasm):
    """(size, name) of every function body, and the sizes of the sections by id."""
    data = open(wasm, 'rb').read()
    at, imported, bodies, names, sections = 8, 0, [], {}, collections.Counter()
    while at < len(data):
        kind = data[at]
        size, at = leb(data, at + 1)
        end = at + size
        sections[kind] += size
        if kind == 2:  # imports: functions among them come first in the index space
            count, j = leb(data, at)
            for _ in range(count):
                for _ in range(2):
                    n, j = leb(data, j)
                    j += n
                what = data[j]
                j += 1
                if what == 0:
                    imported += 1
                    _, j = leb(data, j)
                elif what in (1, 2):
                    j += what == 1
                    flags, j = leb(data, j)
                    _, j = leb(data, j)
                    if flags & 1:
                        _, j = leb(data, j)
                elif what == 3:
                    j += 2
                else:
                    j += 1
                    _, j = leb(data, j)
        elif kind == 10:
            count, j = leb(data, at)
            for _ in range(count):
                n, k = leb(data, j)
                bodies.append(k - j + n)
                j = k + n
        elif kind == 0:
            n, j = leb(data, at)
            if data[j:j + n] == b'name':
                j += n
                while j < end:
                    sub = data[j]
                    n, j = leb(data, j + 1)
                    if sub == 1:
                        count, k = leb(data, j)
                        for _ in range(count):
                            index, k = leb(data, k)
                            length, k = leb(data, k)
                            names[index] = data[k:k + length].decode('utf-8', 'replace')
                            k += length
                    j += n
        at = end
    return [(size, names.get(imported + i, '?')) for i, size in enumerate(bodies)], sections


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    build = os.path.abspath(argv[1])
    command = subprocess.run(['ninja', '-C', build, '-t', 'commands', 'host/web/ninefold.js'], check=True,
                             capture_output=True, text=True).stdout.strip().splitlines()[-1]
    scratch = tempfile.mkdtemp(prefix='ninefold-owners-')
    linked = command.replace(' -o host/web/ninefold.js', ' -o %s/ninefold.js --profiling-funcs' % shlex.quote(scratch))
    if linked == command:
        sys.exit('no link of host/web/ninefold.js in %s' % build)
    subprocess.run(linked, shell=True, check=True, cwd=build, env=dict(os.environ, NODE_PATH='/usr/share/nodejs'))
    deps = re.search(r'(\S+)/lib/libSDL2\.a', command).group(1)
    owner_of = {}
    for archive in sorted(glob.glob(deps + '/lib/*.a')):
        listed = subprocess.run(['llvm-nm', '--defined-only', archive], capture_output=True, text=True).stdout
        for line in listed.splitlines():
            parts = line.split()
            if len(parts) >= 3:
                owner_of.setdefault(parts[2], os.path.basename(archive))
    rows, sections = functions(os.path.join(scratch, 'ninefold.wasm'))
    totals, members = collections.Counter(), collections.defaultdict(list)
    for size, name in rows:
        owner = owner_of.get(name)
        if owner is None or 'nlohmann' in name:
            owner = next((who for pattern, who in PATTERNS if re.search(pattern, name)), 'ours, libc and the rest')
        totals[owner] += size
        members[owner].append((size, name))
    code = sum(totals.values())
    for owner, size in totals.most_common():
        print('%9d  %5.1f %%  %s' % (size, 100.0 * size / code, owner))
    print('%9d  code (%d functions); data %d bytes' % (code, len(rows), sections[11]))
    for owner in argv[2:]:
        print('== %s' % owner)
        for size, name in sorted(members[owner], reverse=True)[:25]:
            print('%8d  %s' % (size, name[:150]))


if __name__ == '__main__':
    main(sys.argv)

#!/usr/bin/python3
"""Serves the browser build's site folder on 127.0.0.1, the way a deployment should serve it.

  scripts/web_server.py [--port PORT] [--quiet] SITE_DIR

- Content types the browser needs: application/wasm (for streaming compilation),
  application/manifest+json, text/javascript, ...; X-Content-Type-Options: nosniff.
- Compression: NAME.br and NAME.gz, made at build time beside NAME, are sent in its place
  (Content-Encoding: br or gzip) to a client that accepts that encoding, brotli first (it is the
  smaller); every such file answers with Vary: Accept-Encoding.
- Revalidation: a strong ETag from the bytes sent and Last-Modified; If-None-Match (before
  If-Modified-Since) answers 304.
- Cache-Control: a file whose name carries the digest of its bytes (NAME.0123456789abcdef.EXT:
  the code, the data pack, the screens' images, the sounds, the praise page) is never changed,
  only replaced by a new name, and is kept for a year without being asked about again
  ("immutable"); the page, the worker and the manifest keep their names, so they are "no-cache"
  (kept, but checked with the server before each use: a new page never names old code); the
  icons may be kept a day.
- Only GET and HEAD, only plain files inside the folder: a path that leaves it (.., an encoded
  slash, a link pointing out), a hidden file or a directory without index.html is refused.

Tests import it: serve(site) starts a server on a free port in a thread and returns it.
"""
import argparse
import email.utils
import hashlib
import http.server
import os
import posixpath
import re
import socket
import sys
import threading
import urllib.parse

HOST = '127.0.0.1'

CONTENT_TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
    '.webmanifest': 'application/manifest+json',
    '.json': 'application/json',
    '.png': 'image/png',
    '.mp3': 'audio/mpeg',
    '.ico': 'image/x-icon',
    '.css': 'text/css; charset=utf-8',
    '.svg': 'image/svg+xml',
    '.txt': 'text/plain; charset=utf-8',
    '.gz': 'application/gzip',
    '.br': 'application/octet-stream',
}
# The packed copies a file may have, best first: (suffix, Content-Encoding).
PACKED = (('.br', 'br'), ('.gz', 'gzip'))
DEFAULT_TYPE = 'application/octet-stream'
REVALIDATE = 'no-cache'
KEEP_A_DAY = 'public, max-age=86400'
KEEP_FOR_GOOD = 'public, max-age=31536000, immutable'
LONG_LIVED = ('.png', '.ico')
# As host/web/make_site.py names them.
NAMED_BY_DIGEST = re.compile(r'\.[0-9a-f]{16}\.[A-Za-z0-9]+$')


def cache_control(name):
    if NAMED_BY_DIGEST.search(name):
        return KEEP_FOR_GOOD
    return KEEP_A_DAY if name.endswith(LONG_LIVED) else REVALIDATE


def accepts(header, coding):
    """Accept-Encoding allows the coding (an explicit q=0 refuses it; '*' stands for it)."""
    allowed = {}
    for part in (header or '').split(','):
        fields = part.strip().split(';')
        name = fields[0].strip().lower()
        if not name:
            continue
        q = 1.0
        for param in fields[1:]:
            key, _, value = param.strip().partition('=')
            if key.strip().lower() == 'q':
                try:
                    q = float(value)
                except ValueError:
                    q = 0.0
        allowed[name] = q
    if coding in allowed:
        return allowed[coding] > 0
    return allowed.get('*', 0) > 0


def accepts_gzip(header):
    return accepts(header, 'gzip')


class SiteServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, site, port=0, quiet=True):
        self.site = os.path.realpath(site)
        self.quiet = quiet
        self.lock = threading.Lock()
        self.bytes_sent = 0       # every byte of every response (headers and body)
        self.requests = []        # (method, path, status, bytes) of each response
        self._etags = {}
        self._connections = set()
        super().__init__((HOST, port), SiteHandler)

    # The open connections are tracked so that a stopped server is gone for its clients too: a
    # browser's kept-alive connection would otherwise still be answered.
    def process_request(self, request, client_address):
        with self.lock:
            self._connections.add(request)
        super().process_request(request, client_address)

    def shutdown_request(self, request):
        with self.lock:
            self._connections.discard(request)
        super().shutdown_request(request)

    def close_connections(self):
        with self.lock:
            connections, self._connections = self._connections, set()
        for request in connections:
            try:
                request.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    @property
    def port(self):
        return self.server_address[1]

    @property
    def url(self):
        return 'http://%s:%d/' % (HOST, self.port)

    def etag(self, path, st):
        """A strong validator from the file's bytes, remembered while the file is unchanged."""
        key = (path, st.st_ino, st.st_size, st.st_mtime_ns)
        with self.lock:
            tag = self._etags.get(key)
        if tag is None:
            h = hashlib.sha256()
            with open(path, 'rb') as f:
                for block in iter(lambda: f.read(1 << 20), b''):
                    h.update(block)
            tag = '"%s"' % h.hexdigest()[:32]
            with self.lock:
                self._etags[key] = tag
        return tag

    def count(self, method, path, status, sent):
        with self.lock:
            self.bytes_sent += sent
            self.requests.append((method, path, status, sent))

    def take_counts(self):
        """The bytes sent and the requests since the last call."""
        with self.lock:
            sent, requests = self.bytes_sent, self.requests
            self.bytes_sent, self.requests = 0, []
        return sent, requests


class CountingWriter:
    def __init__(self, raw):
        self.raw = raw
        self.count = 0

    def write(self, data):
        self.count += len(data)
        return self.raw.write(data)

    def flush(self):
        return self.raw.flush()

    def __getattr__(self, name):
        return getattr(self.raw, name)


class SiteHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    server_version = 'ninefold-site'
    sys_version = ''

    def setup(self):
        super().setup()
        self.wfile = CountingWriter(self.wfile)

    def log_message(self, fmt, *args):
        if not self.server.quiet:
            sys.stderr.write('%s %s\n' % (self.log_date_time_string(), fmt % args))

    def do_GET(self):
        self.respond(send_body=True)

    def do_HEAD(self):
        self.respond(send_body=False)

    def refuse(self, status, allow=None):
        body = ('%d %s\n' % (status, self.responses.get(status, ('',))[0])).encode()
        self.send_response(status)
        self.send_header('Content-Type', 'text/plain; charset=utf-8')
        self.send_header('Content-Length', str(len(body)))
        self.send_header('X-Content-Type-Options', 'nosniff')
        if allow:
            self.send_header('Allow', allow)
        self.end_headers()
        if self.command != 'HEAD':
            self.wfile.write(body)
        return status

    def resolve(self):
        """The file a request's path names inside the site, or an HTTP status to refuse it with."""
        if self.path.startswith('/'):
            raw = self.path.split('?', 1)[0].split('#', 1)[0]
        else:  # the absolute form, http://host/path
            raw = urllib.parse.urlsplit(self.path).path
        if not raw.startswith('/'):
            return 400
        names = []
        # Decoded segment by segment: an encoded slash or backslash cannot make a new segment.
        for part in raw.split('/')[1:]:
            name = urllib.parse.unquote(part, errors='strict')
            if name == '..' or any(c in name for c in '/\\\0'):
                return 403
            if name in ('', '.'):
                continue
            if name.startswith('.'):
                return 404
            names.append(name)
        path = os.path.join(self.server.site, *names)
        if os.path.isdir(path):
            if not raw.endswith('/'):
                return 404
            path = os.path.join(path, 'index.html')
        # A link inside the folder must not lead out of it.
        path = os.path.realpath(path)
        if os.path.commonpath([path, self.server.site]) != self.server.site:
            return 403
        if not os.path.isfile(path):
            return 404
        return path

    def respond(self, send_body):
        try:
            path = self.resolve()
        except UnicodeDecodeError:
            path = 400
        if isinstance(path, int):
            status = self.refuse(path)
            self.server.count(self.command, self.path, status, self.wfile.count)
            return
        name = posixpath.basename(path)
        ext = os.path.splitext(name)[1].lower()
        # The packed copies of this file; one older than its file is left over from an earlier
        # build, and the file itself is sent.
        has_packed = False
        sent_path, encoding = path, None
        if ext not in ('.gz', '.br'):
            for suffix, coding in PACKED:
                packed = path + suffix
                if not os.path.isfile(packed):
                    continue
                has_packed = True
                if (encoding is None and accepts(self.headers.get('Accept-Encoding'), coding)
                        and os.stat(packed).st_mtime_ns >= os.stat(path).st_mtime_ns):
                    sent_path, encoding = packed, coding
        try:
            with open(sent_path, 'rb') as f:
                st = os.fstat(f.fileno())
                data = f.read() if send_body else b''
        except OSError:
            status = self.refuse(404)
            self.server.count(self.command, self.path, status, self.wfile.count)
            return
        etag = self.server.etag(sent_path, st)
        modified = email.utils.formatdate(os.stat(path).st_mtime, usegmt=True)

        status = 200
        inm = self.headers.get('If-None-Match')
        ims = self.headers.get('If-Modified-Since')
        if inm is not None:
            tags = [t.strip() for t in inm.split(',')]
            if '*' in tags or etag in tags or ('W/' + etag) in tags:
                status = 304
        elif ims is not None:
            try:
                since = email.utils.parsedate_to_datetime(ims).timestamp()
                if int(os.stat(path).st_mtime) <= since:
                    status = 304
            except (TypeError, ValueError, OverflowError):
                pass

        self.send_response(status)
        self.send_header('ETag', etag)
        self.send_header('Last-Modified', modified)
        self.send_header('Cache-Control', cache_control(name))
        if has_packed:
            self.send_header('Vary', 'Accept-Encoding')
        if status == 200:
            self.send_header('Content-Type', CONTENT_TYPES.get(ext, DEFAULT_TYPE))
            self.send_header('X-Content-Type-Options', 'nosniff')
            if encoding:
                self.send_header('Content-Encoding', encoding)
            self.send_header('Content-Length', str(st.st_size))
        self.end_headers()
        if status == 200 and send_body:
            self.wfile.write(data)
        self.server.count(self.command, self.path, status, self.wfile.count)

    def handle_one_request(self):
        # Counts start afresh for each request of a kept-alive connection.
        self.wfile.count = 0
        super().handle_one_request()

    def refuse_method(self):
        status = self.refuse(405, 'GET, HEAD')
        self.server.count(self.command, self.path, status, self.wfile.count)

    do_POST = do_PUT = do_DELETE = do_PATCH = do_OPTIONS = refuse_method


def serve(site, port=0, quiet=True):
    """Starts serving site on 127.0.0.1:port (0: a free one) in a daemon thread; the server has
    .port, .url and .shutdown()."""
    if not os.path.isfile(os.path.join(site, 'index.html')):
        raise FileNotFoundError('%s: no index.html' % site)
    server = SiteServer(site, port, quiet)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    stop = server.shutdown

    def shutdown():
        stop()
        server.server_close()
        server.close_connections()
        thread.join()

    server.shutdown = shutdown
    return server


def main():
    parser = argparse.ArgumentParser(description='Serves the site folder on http://127.0.0.1:PORT/.')
    parser.add_argument('site')
    parser.add_argument('--port', type=int, default=8000)
    parser.add_argument('--quiet', action='store_true')
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.site, 'index.html')):
        sys.exit('web_server: %s holds no index.html' % args.site)
    server = SiteServer(args.site, args.port, args.quiet)
    print('Ninefold: %s' % server.url, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == '__main__':
    main()

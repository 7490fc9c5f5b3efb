#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
# Serves a site folder on this machine only, as a static host configured for
# precompressed files would: a request for X gets X.br or X.gz, written by the
# build beside X (tools/web/compress-site.sh), when its Accept-Encoding takes
# that coding, with Content-Encoding and "Vary: Accept-Encoding"; else X.
# Usage: serve.py FOLDER PORT
import http.server
import os
import sys
import urllib.parse

TYPES = {
    '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
    '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.txt': 'text/plain; charset=utf-8',
}
# Preferred first, when the browser takes both.
CODINGS = (('br', '.br'), ('gzip', '.gz'))


def accepted(header):
    """The codings an Accept-Encoding header allows (q > 0)."""
    allowed, refused = set(), set()
    for part in (header or '').split(','):
        fields = [f.strip() for f in part.split(';')]
        name = fields[0].lower()
        if not name:
            continue
        q = 1.0
        for f in fields[1:]:
            if f.lower().startswith('q='):
                try:
                    q = float(f[2:])
                except ValueError:
                    q = 0.0
        (allowed if q > 0 else refused).add(name)
    if '*' in allowed:
        allowed |= {c for c, _ in CODINGS if c not in refused}
    return allowed - refused


class Handler(http.server.BaseHTTPRequestHandler):
    root = '.'
    # Every answer says its length, so connections are kept between requests.
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def do_HEAD(self):
        self.answer(False)

    def do_GET(self):
        self.answer(True)

    def answer(self, body):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        if path.endswith('/'):
            path += 'index.html'
        parts = [p for p in path.split('/') if p]
        if any(p in ('.', '..') or '\0' in p for p in parts):
            return self.refuse(400, 'the path names a folder outside the site')
        file = os.path.join(self.root, *parts)
        if not os.path.isfile(file):
            return self.refuse(404, 'no such file')
        # A compressed form is never asked for by its own name.
        if file.endswith('.gz') or file.endswith('.br'):
            return self.refuse(404, 'no such file')
        allowed = accepted(self.headers.get('Accept-Encoding'))
        send, coding = file, None
        for name, suffix in CODINGS:
            if name in allowed and os.path.isfile(file + suffix):
                send, coding = file + suffix, name
                break
        with open(send, 'rb') as f:
            data = f.read()
        self.send_response(200)
        self.send_header('Content-Type', TYPES.get(os.path.splitext(file)[1], 'application/octet-stream'))
        self.send_header('Content-Length', str(len(data)))
        if coding:
            self.send_header('Content-Encoding', coding)
        if any(os.path.isfile(file + s) for _, s in CODINGS):
            self.send_header('Vary', 'Accept-Encoding')
        self.send_header('Cache-Control', 'no-cache')
        self.end_headers()
        if body:
            self.wfile.write(data)

    def refuse(self, status, why):
        data = (why + '\n').encode()
        self.send_response(status)
        self.send_header('Content-Type', 'text/plain; charset=utf-8')
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        if self.command != 'HEAD':
            self.wfile.write(data)


def main():
    if len(sys.argv) != 3:
        sys.exit('usage: serve.py FOLDER PORT')
    Handler.root = os.path.abspath(sys.argv[1])
    server = http.server.ThreadingHTTPServer(('127.0.0.1', int(sys.argv[2])), Handler)
    print(f'serving {Handler.root} on http://127.0.0.1:{sys.argv[2]}/', flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    main()

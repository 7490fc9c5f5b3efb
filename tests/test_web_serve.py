#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
# tools/web/serve.py, the server of `make web-run`, on loopback: which form
# of a file each Accept-Encoding gets, with which headers, and what it refuses.
import http.client
import os
import socket
import subprocess
import sys
import tempfile
import time

SERVE = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools', 'web', 'serve.py')


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def main():
    site = tempfile.mkdtemp(prefix='tarvik-serve-')
    files = {'a.js': b'plain', 'a.js.gz': b'gzipped', 'a.js.br': b'brotlied', 'b.png': b'png',
             'c.wasm': b'wasm', 'c.wasm.gz': b'wasm-gz', 'index.html': b'page'}
    for name, data in files.items():
        with open(os.path.join(site, name), 'wb') as f:
            f.write(data)
    port = free_port()
    server = subprocess.Popen([sys.executable, SERVE, site, str(port)], stdout=subprocess.PIPE)
    failures = []
    try:
        for _ in range(100):
            try:
                socket.create_connection(('127.0.0.1', port), timeout=0.1).close()
                break
            except OSError:
                time.sleep(0.05)
        # path, Accept-Encoding (None: no header), status, body, Content-Encoding, Vary, Content-Type
        cases = [
            ('/a.js', 'gzip, deflate, br', 200, b'brotlied', 'br', 'Accept-Encoding', 'text/javascript; charset=utf-8'),
            ('/a.js', 'gzip', 200, b'gzipped', 'gzip', 'Accept-Encoding', 'text/javascript; charset=utf-8'),
            ('/a.js', 'br;q=0, gzip;q=0.5', 200, b'gzipped', 'gzip', 'Accept-Encoding', None),
            ('/a.js', 'BR', 200, b'brotlied', 'br', 'Accept-Encoding', None),
            ('/a.js', '*', 200, b'brotlied', 'br', 'Accept-Encoding', None),
            ('/a.js', '*, br;q=0', 200, b'gzipped', 'gzip', 'Accept-Encoding', None),
            ('/a.js', 'identity', 200, b'plain', None, 'Accept-Encoding', None),
            ('/a.js', None, 200, b'plain', None, 'Accept-Encoding', None),
            ('/c.wasm', 'br, gzip', 200, b'wasm-gz', 'gzip', 'Accept-Encoding', 'application/wasm'),
            ('/b.png', 'br, gzip', 200, b'png', None, None, 'image/png'),
            ('/', 'br', 200, b'page', None, None, 'text/html; charset=utf-8'),
            ('/a.js.br', 'br', 404, None, None, None, None),
            ('/missing.js', 'br', 404, None, None, None, None),
            ('/../etc/passwd', None, 400, None, None, None, None),
            ('/x/%2e%2e/a.js', None, 400, None, None, None, None),
        ]
        for path, accept, status, body, coding, vary, ctype in cases:
            for method in ('GET', 'HEAD'):
                conn = http.client.HTTPConnection('127.0.0.1', port, timeout=5)
                headers = {} if accept is None else {'Accept-Encoding': accept}
                conn.request(method, path, headers=headers)
                r = conn.getresponse()
                data = r.read()
                got = (r.status, r.getheader('Content-Encoding'), r.getheader('Vary'))
                want = (status, coding, vary)
                label = f'{method} {path} Accept-Encoding {accept!r}'
                if got != want:
                    failures.append(f'{label}: status, coding, vary {got}, wanted {want}')
                if status == 200 and method == 'GET' and data != body:
                    failures.append(f'{label}: body {data!r}, wanted {body!r}')
                if status == 200 and method == 'HEAD' and (data or r.getheader('Content-Length') != str(len(body))):
                    failures.append(f'{label}: HEAD sent {data!r}, length {r.getheader("Content-Length")}')
                if ctype and r.getheader('Content-Type') != ctype:
                    failures.append(f'{label}: type {r.getheader("Content-Type")}, wanted {ctype}')
                conn.close()
    finally:
        server.terminate()
        server.wait(timeout=10)
    for f in failures:
        print('FAIL', f)
    print(f'{len(failures)} failures')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())

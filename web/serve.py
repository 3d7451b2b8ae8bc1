#!/usr/bin/env python3
"""Serves the page's folder over HTTP as a production server would: the precompressed copy
(name.br, name.gz) the request's Accept-Encoding allows, with Content-Encoding and the
original's type (application/wasm, so browsers compile the module while it downloads), and
cache headers: content-hashed names are kept for a year without asking again; the page,
its manifest and the service worker are checked with the server (ETag) on every load.
Binds to the loopback address unless told otherwise."""
import argparse
import functools
import hashlib
import http.server
import os
import re
import urllib.parse

TYPES = {
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".js": "text/javascript; charset=utf-8",
    ".webmanifest": "application/manifest+json",
    ".html": "text/html; charset=utf-8",
    ".png": "image/png",
    ".json": "application/json",
}
# lamplight.3f2a9c01d4e5.wasm: the name changes whenever the content does.
HASHED = re.compile(r"\.[0-9a-f]{12}\.[A-Za-z0-9]+$")
IMMUTABLE = "public, max-age=31536000, immutable"
REVALIDATE = "no-cache"


def accepted(header):
    """The content codings an Accept-Encoding header allows (q=0 excluded)."""
    codings = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        q = 1.0
        for p in params.split(";"):
            k, _, v = p.strip().partition("=")
            if k == "q":
                try:
                    q = float(v)
                except ValueError:
                    q = 0.0
        if name and q > 0:
            codings.add(name.strip().lower())
    return codings


class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        self.serve(body=True)

    def do_HEAD(self):
        self.serve(body=False)

    def serve(self, body):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        if path.endswith("/"):
            path += "index.html"
        # Only files inside the folder, never the precompressed copies by their own names.
        rel = os.path.normpath(path.lstrip("/"))
        full = os.path.join(self.directory, rel)
        if rel.startswith("..") or rel.endswith((".gz", ".br")) or not os.path.isfile(full):
            self.send_error(404)
            return
        ext = os.path.splitext(rel)[1]
        allowed = accepted(self.headers.get("Accept-Encoding"))
        send, coding = full, None
        for name, suffix in (("br", ".br"), ("gzip", ".gz")):
            if name in allowed and os.path.isfile(full + suffix):
                send, coding = full + suffix, name
                break
        with open(send, "rb") as f:
            data = f.read()
        etag = '"' + hashlib.sha256(data).hexdigest()[:20] + '"'
        if self.headers.get("If-None-Match") == etag:
            self.send_response(304)
            self.send_common(rel, etag)
            self.end_headers()
            return
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
        self.send_header("Content-Length", str(len(data)))
        if coding:
            self.send_header("Content-Encoding", coding)
        self.send_common(rel, etag)
        self.end_headers()
        if body:
            self.wfile.write(data)

    def send_common(self, rel, etag):
        self.send_header("ETag", etag)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Cache-Control", IMMUTABLE if HASHED.search(rel) else REVALIDATE)
        self.send_header("X-Content-Type-Options", "nosniff")

    def log_message(self, fmt, *args):
        if not self.server.quiet:
            super().log_message(fmt, *args)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("dir")
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--port", type=int, default=8080)
    ap.add_argument("--quiet", action="store_true")
    args = ap.parse_args()
    server = http.server.ThreadingHTTPServer((args.host, args.port), functools.partial(Handler, directory=args.dir))
    server.quiet = args.quiet
    host, port = server.server_address[:2]
    print(f"Lamplight: serving {args.dir} on http://{host}:{port}/ (Ctrl-C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()

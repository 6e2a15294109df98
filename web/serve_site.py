#!/usr/bin/env python3
"""Serves a built site folder (build/web/site) on 127.0.0.1 only, as ./play.sh
--web does and as the browser tests and benchmarks do: the same script for all.
Port 0 takes any free port. The line "serving on URL" says where, once the
server listens. Nothing it serves is kept by the browser's cache, and no
request is answered "not modified": a build written within the second of the
one before is seen at once (the offline copy is the service worker's).
Usage: serve_site.py [--port PORT] [--log] SITE_DIR"""
import argparse
import functools
import http.server
import os
import sys

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".webmanifest": "application/manifest+json",
}


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    """The folder's files, with the types a browser needs for modules and WebAssembly."""

    extensions_map = {"": "application/octet-stream", **TYPES}

    def __init__(self, *args, log=False, **kwargs):
        self.log = log
        super().__init__(*args, **kwargs)

    def send_head(self):
        # The file's time counts whole seconds: a date to compare with could
        # take a new file for the old one.
        del self.headers["If-Modified-Since"]
        return super().send_head()

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        if self.log:
            super().log_message(format, *args)


def main():
    parser = argparse.ArgumentParser(description="Serves the web site folder on 127.0.0.1.")
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--log", action="store_true", help="log every request on standard error")
    parser.add_argument("site")
    args = parser.parse_args()
    site = os.path.realpath(args.site)
    if not os.path.isfile(os.path.join(site, "index.html")):
        print(f"serve_site: no site in {site} (index.html is missing)", file=sys.stderr)
        return 1
    handler = functools.partial(SiteHandler, directory=site, log=args.log)
    http.server.ThreadingHTTPServer.daemon_threads = True
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    except OSError as e:
        print(f"serve_site: cannot listen on 127.0.0.1:{args.port}: {e.strerror}", file=sys.stderr)
        return 1
    print(f"serving on http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())

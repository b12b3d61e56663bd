#!/usr/bin/env python3
"""A static server for the browser build's site, on 127.0.0.1 only.

    serve.py [--port N] [--seconds S] [--omit NAME]... [--port-file FILE] SITE_DIR

--seconds ends it by itself after S seconds (the tests' bound); --omit answers 404 for a path of the
site as if the server had no such file; --port 0 takes a free port, written to --port-file.
"""
import argparse
import functools
import http.server
import os
import sys
import threading


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".webmanifest": "application/manifest+json",
        ".json": "application/json",
    }
    omitted = set()

    def send_head(self):
        path = self.path.split("?", 1)[0].split("#", 1)[0].lstrip("/")
        if path in self.omitted:
            self.send_error(404, "Not here")
            return None
        return super().send_head()

    def end_headers(self):
        # The page's own files change with each build; the browser asks again each time.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        if os.environ.get("BONKO_SERVE_LOG"):
            super().log_message(format, *args)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--seconds", type=float, default=0)
    parser.add_argument("--omit", action="append", default=[])
    parser.add_argument("--port-file")
    parser.add_argument("site")
    args = parser.parse_args()
    if not os.path.isdir(args.site):
        sys.exit(f"serve.py: no site at {args.site}")
    Handler.omitted = set(args.omit)
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", args.port), functools.partial(Handler, directory=os.path.abspath(args.site)))
    port = server.server_address[1]
    if args.port_file:
        with open(args.port_file + ".tmp", "w") as f:
            f.write(f"{port}\n")
        os.replace(args.port_file + ".tmp", args.port_file)
    if args.seconds > 0:
        threading.Timer(args.seconds, server.shutdown).start()
    print(f"serving {args.site} on http://127.0.0.1:{port}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    server.server_close()


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Serves the built page (build/web/site) on this machine only.

A file with a compressed copy beside it (tiletrio.wasm.br, tiletrio.wasm.gz, written by the
build) is sent as that copy with its Content-Encoding when the browser accepts it: brotli first,
then gzip, else the file itself. Every answer varies with Accept-Encoding.

Usage: python3 web/serve.py SITE_DIR [PORT]   (PORT 0 picks a free one; the address is printed)
Also used by the browser test, which starts it in a thread with serve_in_thread().
"""
import email.utils
import functools
import http.server
import os
import sys
import threading

ENCODINGS = ((".br", "br"), (".gz", "gzip"))


def accepted(header):
    """The content codings an Accept-Encoding header accepts (q=0 refuses one)."""
    codings = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        q = params.strip()
        if q.startswith("q="):
            try:
                if float(q[2:]) <= 0:
                    continue
            except ValueError:
                continue
        if name.strip():
            codings.add(name.strip().lower())
    return codings


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".html": "text/html; charset=utf-8",
        ".webmanifest": "application/manifest+json",
        ".ttf": "font/ttf",
    }

    def end_headers(self):
        # A rebuilt page is always fetched anew (revalidated: unchanged files answer 304).
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Vary", "Accept-Encoding")
        super().end_headers()

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isfile(path) and not path.endswith((".br", ".gz")):
            codings = accepted(self.headers.get("Accept-Encoding"))
            for suffix, coding in ENCODINGS:
                if coding in codings and os.path.isfile(path + suffix):
                    return self.send_encoded(path, path + suffix, coding)
        return super().send_head()

    def send_encoded(self, path, encoded, coding):
        try:
            f = open(encoded, "rb")
        except OSError:
            return super().send_head()
        stat = os.fstat(f.fileno())
        since = self.headers.get("If-Modified-Since")
        if since and not self.headers.get("If-None-Match"):
            try:
                if int(stat.st_mtime) <= email.utils.parsedate_to_datetime(since).timestamp():
                    f.close()
                    self.send_response(304)
                    self.end_headers()
                    return None
            except (TypeError, ValueError, OverflowError, IndexError):
                pass
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", coding)
        self.send_header("Content-Length", str(stat.st_size))
        self.send_header("Last-Modified", self.date_time_string(stat.st_mtime))
        self.end_headers()
        return f

    def log_message(self, fmt, *args):
        pass


def make_server(site, port=0):
    handler = functools.partial(Handler, directory=site)
    return http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)


def serve_in_thread(site, port=0):
    """Starts serving site on 127.0.0.1 in a daemon thread; returns (server, base address)."""
    server = make_server(site, port)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/"


if __name__ == "__main__":
    site = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8080
    server = make_server(site, port)
    print(f"Tile Trio is served at http://127.0.0.1:{server.server_address[1]}/tiletrio.html (Ctrl+C ends)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass

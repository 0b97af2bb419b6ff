#!/usr/bin/env python3
"""Serves the built page (build/web/site) on this machine only.

Usage: python3 web/serve.py SITE_DIR [PORT]   (PORT 0 picks a free one; the address is printed)
Also used by the browser test, which starts it in a thread with serve_in_thread().
"""
import functools
import http.server
import sys
import threading


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".html": "text/html; charset=utf-8",
    }

    def end_headers(self):
        # A rebuilt page is always fetched anew.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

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

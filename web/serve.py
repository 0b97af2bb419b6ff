#!/usr/bin/env python3
"""Serves the built page (build/web/site) on this machine only, over HTTP/1.1 (connections kept
open between requests).

- A file with a compressed copy beside it (tiletrio-*.wasm.br, .gz, written by the build) is sent
  as that copy with its Content-Encoding when the browser accepts it: brotli first, then gzip,
  else the file itself. Every answer varies with Accept-Encoding.
- Each answer carries an ETag made from its bytes, so an unchanged file answers 304 after a
  deploy; the files whose names carry their content's hash may be kept by the browser for good.
- A Range request (a download resumed after a cut) gets those bytes of the file itself (206).
- No folder is listed: `/` leads to the page, any other folder is not found.
- With a cloud service, `/v1/...` goes on to it (the page's default cloud address is its own
  origin); `--cloud-service BINARY DB` starts the real one (tiletrio-cloud) on a free port.

Usage: python3 web/serve.py SITE_DIR [PORT] [--cloud http://127.0.0.1:PORT | --cloud-service BINARY DB]
(PORT 0 picks a free one; the address is printed). The browser test starts it in a thread with
serve_in_thread().
"""
import email.utils
import hashlib
import http.client
import http.server
import ipaddress
import os
import re
import signal
import socket
import subprocess
import sys
import threading
import time
import urllib.parse

ENCODINGS = ((".br", "br"), (".gz", "gzip"))
TYPES = {
    ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
    ".html": "text/html; charset=utf-8", ".webmanifest": "application/manifest+json", ".ttf": "font/ttf",
    ".png": "image/png", ".json": "application/json", ".txt": "text/plain; charset=utf-8", ".ogg": "audio/ogg",
}
HASHED = re.compile(r"^tiletrio-[0-9a-f]{8,}\.")
HOP_BY_HOP = {"connection", "keep-alive", "proxy-authenticate", "proxy-authorization", "te", "trailers",
              "transfer-encoding", "upgrade", "host", "content-length"}
PROXY_TIMEOUT = 20
MAX_PROXY_BODY = 1 << 20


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


def parse_range(header, size):
    """(first, last) of a single `bytes=` range within size, None for no usable range, or
    "unsatisfiable"."""
    m = re.fullmatch(r"bytes=(\d*)-(\d*)", (header or "").strip())
    if not m or (not m.group(1) and not m.group(2)):
        return None
    if m.group(1):
        first = int(m.group(1))
        last = min(int(m.group(2)), size - 1) if m.group(2) else size - 1
    else:
        first, last = max(0, size - int(m.group(2))), size - 1
    if first >= size or first > last:
        return "unsatisfiable"
    return first, last


def loopback_address(address):
    """The address when it is http:// on this machine (127.0.0.0/8, ::1, localhost), else None."""
    url = urllib.parse.urlsplit(address or "")
    if url.scheme != "http" or not url.hostname:
        return None
    try:
        if url.hostname != "localhost" and not ipaddress.ip_address(url.hostname).is_loopback:
            return None
    except ValueError:
        return None
    return url


class Digests:
    """Content digests of the served files, computed once per (path, size, time)."""

    def __init__(self):
        self.lock = threading.Lock()
        self.known = {}

    def etag(self, path, stat):
        key = (path, stat.st_size, stat.st_mtime_ns)
        with self.lock:
            tag = self.known.get(key)
        if tag is None:
            digest = hashlib.sha256()
            with open(path, "rb") as f:
                for block in iter(lambda: f.read(1 << 20), b""):
                    digest.update(block)
            tag = '"' + digest.hexdigest()[:20] + '"'
            with self.lock:
                self.known[key] = tag
        return tag


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "TileTrioServe"
    timeout = 60  # an idle kept-open connection ends after a minute

    def log_message(self, fmt, *args):
        pass

    def do_GET(self):
        self.answer(head=False)

    def do_HEAD(self):
        self.answer(head=True)

    def do_POST(self):
        self.proxy_or(405)

    def do_PUT(self):
        self.proxy_or(405)

    def do_DELETE(self):
        self.proxy_or(405)

    def do_OPTIONS(self):
        self.proxy_or(405)

    def proxy_or(self, status):
        if self.is_cloud():
            self.proxy()
        else:
            self.plain(status, "not allowed here\n")

    def is_cloud(self):
        return self.server.cloud is not None and urllib.parse.urlsplit(self.path).path.startswith("/v1/")

    def plain(self, status, text, extra=()):
        body = text.encode()
        self.send_response(status)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def file_path(self):
        """The site file the request names, or None (outside the site, a folder, missing)."""
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        parts = [p for p in path.split("/") if p not in ("", ".")]
        if any(p == ".." or "\0" in p for p in parts) or not parts:
            return None
        full = os.path.join(self.server.site, *parts)
        return full if os.path.isfile(full) else None

    def answer(self, head):
        if self.is_cloud():
            self.proxy()
            return
        if urllib.parse.urlsplit(self.path).path == "/":
            self.plain(302, "the game is at /tiletrio.html\n", (("Location", "/tiletrio.html"),))
            return
        path = self.file_path()
        if path is None or path.endswith((".br", ".gz", ".tmp")):
            self.plain(404, "not found\n")
            return
        ranged = self.headers.get("Range")
        served, coding = path, None
        if not ranged:
            codings = accepted(self.headers.get("Accept-Encoding"))
            for suffix, name in ENCODINGS:
                if name in codings and os.path.isfile(path + suffix):
                    served, coding = path + suffix, name
                    break
        try:
            f = open(served, "rb")
        except OSError:
            self.plain(404, "not found\n")
            return
        with f:
            stat = os.fstat(f.fileno())
            etag = self.server.digests.etag(served, stat)
            headers = [("Content-Type", TYPES.get(os.path.splitext(path)[1], "application/octet-stream")),
                       ("ETag", etag), ("Last-Modified", self.date_time_string(stat.st_mtime)),
                       ("Accept-Ranges", "bytes"), ("Vary", "Accept-Encoding"),
                       # Named by their content: never changed, kept. The rest is asked again each start.
                       ("Cache-Control", "public, max-age=31536000, immutable"
                        if HASHED.match(os.path.basename(path)) else "no-cache")]
            if coding:
                headers.append(("Content-Encoding", coding))
            if self.not_modified(etag, stat):
                self.send_response(304)
                for name, value in headers:
                    if name not in ("Content-Type",):
                        self.send_header(name, value)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            first, last, status = 0, stat.st_size - 1, 200
            if ranged and (not self.headers.get("If-Range") or self.headers.get("If-Range") == etag):
                wanted = parse_range(ranged, stat.st_size)
                if wanted == "unsatisfiable":
                    self.plain(416, "range not satisfiable\n", (("Content-Range", f"bytes */{stat.st_size}"),))
                    return
                if wanted:
                    (first, last), status = wanted, 206
            self.send_response(status)
            for name, value in headers:
                self.send_header(name, value)
            if status == 206:
                self.send_header("Content-Range", f"bytes {first}-{last}/{stat.st_size}")
            self.send_header("Content-Length", str(last - first + 1))
            self.end_headers()
            if not head:
                self.send_body(f, os.path.basename(path), first, last + 1, stat.st_size)

    def not_modified(self, etag, stat):
        match = self.headers.get("If-None-Match")
        if match:
            return etag in [t.strip() for t in match.split(",")] or match.strip() == "*"
        since = self.headers.get("If-Modified-Since")
        if since:
            try:
                return int(stat.st_mtime) <= email.utils.parsedate_to_datetime(since).timestamp()
            except (TypeError, ValueError, OverflowError, IndexError):
                return False
        return False

    def send_body(self, f, name, start, end, size):
        f.seek(start)
        # The test's network faults: a connection cut once at a share of one file's bytes.
        cut_at = self.server.take_cut(name, size, self.headers.get("Referer") or "")
        sent = start
        while sent < end:
            block = f.read(min(1 << 16, end - sent))
            if not block:
                break
            if cut_at is not None and sent + len(block) >= cut_at > start:
                self.wfile.write(block[:max(0, cut_at - sent)])
                self.wfile.flush()
                self.close_connection = True
                self.connection.shutdown(socket.SHUT_RDWR)
                return
            self.wfile.write(block)
            sent += len(block)

    def proxy(self):
        """Sends the request on to the cloud service and its answer back, as they are."""
        cloud = self.server.cloud
        length = int(self.headers.get("Content-Length") or 0)
        if length < 0 or length > MAX_PROXY_BODY:
            self.plain(413, "too large\n")
            return
        body = self.rfile.read(length) if length else None
        headers = {k: v for k, v in self.headers.items() if k.lower() not in HOP_BY_HOP}
        headers["Host"] = cloud.netloc
        try:
            upstream = http.client.HTTPConnection(cloud.hostname, cloud.port or 80, timeout=PROXY_TIMEOUT)
            upstream.request(self.command, self.path, body=body, headers=headers)
            reply = upstream.getresponse()
            data = reply.read()
            upstream.close()
        except OSError as e:
            self.plain(502, f"the cloud service does not answer ({e})\n")
            return
        self.send_response(reply.status, reply.reason)
        for name, value in reply.getheaders():
            if name.lower() not in HOP_BY_HOP:
                self.send_header(name, value)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, site, port=0, cloud=None):
        super().__init__(("127.0.0.1", port), Handler)
        self.site = site
        self.cloud = None
        if cloud:
            self.cloud = loopback_address(cloud)
            if self.cloud is None:
                raise ValueError(f"the cloud service must be http:// on this machine, not {cloud!r}")
        self.digests = Digests()
        self.cuts = []
        self.cuts_lock = threading.Lock()

    def cut_once(self, name_pattern, share, referer_pattern=""):
        """The next answer of a file whose name matches name_pattern (to a request whose Referer
        matches referer_pattern: one page's, not another tab's or an offline copy's worker's)
        ends its connection after share (0..1) of the file's bytes."""
        with self.cuts_lock:
            self.cuts.append((re.compile(name_pattern), share, re.compile(referer_pattern)))

    def take_cut(self, name, size, referer):
        with self.cuts_lock:
            for i, (pattern, share, from_page) in enumerate(self.cuts):
                if pattern.search(name) and from_page.search(referer):
                    del self.cuts[i]
                    return int(size * share)
        return None


def end_with_parent():
    """In the child before it runs: it is sent SIGTERM when the process that started it ends,
    however that ends (Linux's PR_SET_PDEATHSIG)."""
    try:
        import ctypes
        ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # 1: PR_SET_PDEATHSIG
    except (OSError, AttributeError):
        pass


class CloudService:
    """The real cloud save service (tiletrio-cloud) on a free port of 127.0.0.1; it ends with
    the process that started it."""

    def __init__(self, binary, db):
        self.process = subprocess.Popen([binary, "--listen", "127.0.0.1:0", "--db", f"sqlite:{db}"],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        text=True, preexec_fn=end_with_parent)
        self.address = None
        deadline = time.monotonic() + 30
        for line in self.process.stderr:
            m = re.search(r"listening on (127\.0\.0\.1|\[?::1\]?):(\d+)", line)
            if m:
                self.address = f"http://127.0.0.1:{m.group(2)}"
                break
            if time.monotonic() > deadline:
                break
        if not self.address:
            self.stop()
            raise RuntimeError(f"{binary} did not start")
        # Its later lines are read (and dropped) so that it never blocks on a full pipe.
        threading.Thread(target=lambda: [None for _ in self.process.stderr], daemon=True).start()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def serve_in_thread(site, port=0, cloud=None):
    """Starts serving site on 127.0.0.1 in a daemon thread; returns (server, base address)."""
    server = Server(site, port, cloud)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/"


def main(argv):
    args, cloud, service = [], None, None
    i = 0
    while i < len(argv):
        if argv[i] == "--cloud" and i + 1 < len(argv):
            cloud, i = argv[i + 1], i + 2
        elif argv[i] == "--cloud-service" and i + 2 < len(argv):
            service, i = (argv[i + 1], argv[i + 2]), i + 3
        else:
            args, i = args + [argv[i]], i + 1
    if not args or len(args) > 2 or (len(args) == 2 and not args[1].isdigit()):
        print(__doc__, file=sys.stderr)
        return 2
    site, port = args[0], int(args[1]) if len(args) == 2 else 8080
    # Ended by a signal as by Ctrl+C: the cloud service it started ends with it.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    running = None
    if service:
        running = CloudService(*service)
        cloud = running.address
        print(f"The cloud save service runs at {cloud} (saves in {service[1]})", flush=True)
    server = Server(site, port, cloud)
    print(f"Tile Trio is served at http://127.0.0.1:{server.server_address[1]}/tiletrio.html"
          + (f", its cloud save at /v1/ ({cloud})" if cloud else "") + " (Ctrl+C ends)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        if running:
            running.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/env python3
"""What no request can do to the live panel's server, on loopback, each case
bounded in time:

- a body over 16384 bytes, however it is framed, is refused (413) without
  being read: chunked, with a length, or running until the connection closes;
- a header with too many fields, too long a field or too many bytes is
  refused (431) as it comes, and the server keeps no more of it;
- clients that send slowly or nothing hold no worker another client needs,
  and a request not finished within the deadline is dropped (408);
- the push stream is refused to another site's page (403) and given to the
  panel's own, a new page taking the place of the oldest;
- SIGTERM stops the server at once, slow clients or not;
- a request on a kept-alive connection is answered without the 40-ms wait
  of Nagle's algorithm against the client's delayed acknowledgement.

usage: test_limits.py BIN_DIR"""
import http.client
import json
import os
import re
import signal
import socket
import statistics
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from serve_support import OWN_PAGE, Server, memory_kb, read_head, read_response, receive  # noqa: E402

MAX_BODY = 16384
WORKERS = 32      # the server's worker threads: 4 push-stream pages and 28 more
DEADLINE = 5      # seconds from a request's first byte to its last
MEMORY_MB = 32    # the most one case may add to the server's peak memory
MB = 1 << 20


def request(host, method, path, fields=(), body=b""):
    head = ["%s %s HTTP/1.1" % (method, path), "Host: " + host] + ["%s: %s" % f for f in fields]
    return ("\r\n".join(head) + "\r\n\r\n").encode() + body


def chunked(body, size):
    out = b""
    for i in range(0, len(body), size):
        piece = body[i:i + size]
        out += b"%x\r\n" % len(piece) + piece + b"\r\n"
    return out + b"0\r\n\r\n"


def set_body(length):
    """A good /api/set body of exactly `length` bytes (blanks before its brace)."""
    body = b'{"variable": "airspeed", "value": 100}'
    return body[:-1] + b" " * (length - len(body)) + b"}"


JSON = ("Content-Type", "application/json")
CHUNKED = ("Transfer-Encoding", "chunked")

# (name, request given the Host, status, words of the message)
WHOLE = [
    ("a chunked body at the limit",
     lambda h: request(h, "POST", "/api/set", [JSON, CHUNKED], chunked(set_body(MAX_BODY), 1000)), 200, ""),
    ("a chunked body one byte over",
     lambda h: request(h, "POST", "/api/set", [JSON, CHUNKED], chunked(set_body(MAX_BODY + 1), 1000)), 413,
     "larger than 16384"),
    ("a body at the limit, with its length",
     lambda h: request(h, "POST", "/api/set", [JSON, ("Content-Length", MAX_BODY)], set_body(MAX_BODY)), 200, ""),
    ("a length of 1 GB, the body never sent",
     lambda h: request(h, "POST", "/api/set", [JSON, ("Content-Length", 1 << 30)]), 413, "larger than 16384"),
    ("100 header fields (Host and 99 more)",
     lambda h: request(h, "GET", "/api/panel", [("X-F%d" % i, "v") for i in range(99)]), 200, ""),
    ("101 header fields",
     lambda h: request(h, "GET", "/api/panel", [("X-F%d" % i, "v") for i in range(100)]), 431,
     "more than 100 header fields"),
    ("a field of 9000 bytes",
     lambda h: request(h, "GET", "/api/panel", [("X-Long", "v" * 9000)]), 431, "longer than 8192"),
    ("40 KB of header in ten fields",
     lambda h: request(h, "GET", "/api/panel", [("X-F%d" % i, "v" * 4000) for i in range(10)]), 431,
     "longer than 32768"),
]

# (name, what is sent first, then the piece sent again and again, bytes in all,
#  what ends it, status, words). Each is sent on two connections at once.
FLOODS = [
    ("a chunked body of 64 MB", b"POST /api/set HTTP/1.1\r\nHost: %s\r\nContent-Type: application/json\r\n"
     b"Transfer-Encoding: chunked\r\n\r\n", b"10000\r\n" + b"x" * 0x10000 + b"\r\n", 64 * MB, b"0\r\n\r\n",
     413, "larger than 16384"),
    ("a body of 64 MB without a length", b"POST /api/set HTTP/1.1\r\nHost: %s\r\nContent-Type: application/json\r\n"
     b"\r\n", b"x" * 0x10000, 64 * MB, b"", 413, "larger than 16384"),
    ("a million header fields (14 MB)", b"GET /api/panel HTTP/1.1\r\nHost: %s\r\n", b"X-Flood: 0123456\r\n" * 1000,
     1000 * 1000 * 18, b"\r\n", 431, "header fields"),
]


class Sender:
    """Sends `first`, then `piece` until `total` bytes, then `last`, on a
    thread of its own, until the server takes no more."""

    def __init__(self, sock, first, piece, total, last):
        self.sock = sock.dup()
        self.sock.settimeout(15)
        self.sent = 0
        self.thread = threading.Thread(target=self._run, args=(first, piece, total, last), daemon=True)
        self.thread.start()

    def _run(self, first, piece, total, last):
        try:
            self.sock.sendall(first)
            while self.sent < total:
                self.sock.sendall(piece)
                self.sent += len(piece)
            self.sock.sendall(last)
        except OSError:
            pass

    def close(self):
        self.sock.close()


def peak_mb(server):
    return memory_kb(server.pid, "VmHWM") / 1024


def whole_requests(server):
    failures = []
    for name, make, status, words in WHOLE:
        sock = server.connect()
        sock.sendall(make(server.host))
        got = read_response(sock, 5)
        sock.close()
        message = json.loads(got[2]).get("error", "") if got and got[2].startswith(b"{") else ""
        if got is None or got[0] != status or words not in message:
            failures.append("%s: got %s, want %s with %r" % (name, got and (got[0], message), status, words))
    return failures


def floods(panelhost):
    """Each on a server of its own, whose peak memory is its own."""
    failures = []
    for name, first, piece, total, last, status, words in FLOODS:
        with Server(panelhost, ["Airspeed"]) as server:
            failures += flood(server, name, first, piece, total, last, status, words)
    return failures


def flood(server, name, first, piece, total, last, status, words):
    """The flood on two connections at once: each refused, the memory kept small."""
    failures = []
    timed_get(server)
    before = peak_mb(server)
    socks = [server.connect() for _ in range(2)]
    senders = [Sender(s, first.replace(b"%s", server.host.encode()), piece, total, last) for s in socks]
    start = time.monotonic()
    answers = [read_response(s, 10) for s in socks]
    took = time.monotonic() - start
    for s in senders + socks:
        s.close()
    grown = peak_mb(server) - before
    for got, sender in zip(answers, senders):
        message = json.loads(got[2]).get("error", "") if got and got[2].startswith(b"{") else ""
        if got is None or got[0] != status or words not in message:
            failures.append("%s: got %s after %.1f s (%.0f MB sent), want %s with %r"
                            % (name, got and (got[0], message), took, sender.sent / MB, status, words))
    if grown > MEMORY_MB:
        failures.append("%s: the server's peak memory grew by %.0f MB" % (name, grown))
    if timed_get(server)[0] != 200:
        failures.append("%s: the server does not serve after it" % name)
    print("%s: answered in %.2f s, peak memory +%.1f MB" % (name, took, grown))
    return failures


class Dribble:
    """`count` connections that send `first` at once, then a byte of `rest`
    every `every` seconds each, on one thread."""

    def __init__(self, server, count, first, rest, every):
        self.socks = []
        for _ in range(count):
            s = server.connect()
            s.sendall(first)
            self.socks.append(s)
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self._run, args=(rest, every), daemon=True)
        self.thread.start()

    def _run(self, rest, every):
        alive = list(self.socks)
        for byte in rest:
            if self.stop.wait(every) or not alive:
                return
            for s in list(alive):
                try:
                    s.send(bytes([byte]))
                except OSError:
                    alive.remove(s)

    def close(self):
        self.stop.set()
        self.thread.join(5)
        for s in self.socks:
            s.close()


def timed_get(server, timeout=3):
    """(status or None, seconds) of GET /api/panel on a new connection."""
    start = time.monotonic()
    try:
        sock = server.connect(timeout)
        sock.sendall(request(server.host, "GET", "/api/panel"))
        got = read_response(sock, timeout)
        sock.close()
    except OSError:
        got = None
    return got and got[0], time.monotonic() - start


def slow_clients(server):
    """Twice as many slow connections as workers; every other request is still
    answered within a second."""
    host = server.host.encode()
    cases = [
        ("connections that send nothing", b"", b""),
        ("a header byte every half second", b"", b"GET /api/panel HTTP/1.1\r\nHost: " + host + b"\r\n" + b"X: y\r\n" * 50),
        ("a body byte every half second", b"POST /api/set HTTP/1.1\r\nHost: " + host +
         b"\r\nContent-Type: application/json\r\nContent-Length: 1000\r\n\r\n", b" " * 1000),
    ]
    failures = []
    for name, first, rest in cases:
        slow = Dribble(server, 2 * WORKERS, first, rest, 0.5)
        time.sleep(1)
        answers = [timed_get(server) for _ in range(10)]
        slow.close()
        worst = max(t for _, t in answers)
        if any(status != 200 for status, _ in answers) or worst > 1:
            failures.append("%s: other requests got %s" % (name, ["%s in %.2f s" % a for a in answers]))
        print("%s (%d of them): 10 other requests answered, the slowest in %.3f s" % (name, 2 * WORKERS, worst))
    return failures


def deadline(server):
    """One client sending its header a byte at a time is answered 408 at the deadline."""
    sock = server.connect()
    rest = b"GET /api/panel HTTP/1.1\r\nHost: " + server.host.encode() + b"\r\n" + b"X: y\r\n" * 100
    sender = sock.dup()
    start = time.monotonic()

    def dribble():
        try:
            for byte in rest:
                sender.send(bytes([byte]))
                time.sleep(0.25)
        except OSError:
            pass

    threading.Thread(target=dribble, daemon=True).start()
    got = read_response(sock, DEADLINE + 4)
    took = time.monotonic() - start
    sender.close()
    sock.close()
    if got is None or got[0] != 408 or not DEADLINE - 0.5 <= took <= DEADLINE + 2:
        return ["a header a byte at a time: got %s after %.1f s, want 408 after %d s"
                % (got and got[0], took, DEADLINE)]
    print("a header a byte at a time: 408 after %.2f s" % took)
    return []


def stream_status(server, path, fields):
    """The status of a push-stream request, its connection closed."""
    status, sock, _ = open_stream(server, path, fields)
    sock.close()
    return status


def open_stream(server, path, fields):
    """(status, the connection, what came after the head) of a push-stream request."""
    sock = server.connect()
    sock.sendall(request(server.host, "GET", path, list(fields.items())))
    got = read_head(sock, 3)
    return (got[0], sock, got[2]) if got else (None, sock, b"")


def stream_until(sock, data, want, timeout):
    """The stream's bytes, from `data` on, until `want` (or what came within `timeout`)."""
    return receive(sock, data, lambda d: want in d, time.monotonic() + timeout)


def push_stream(server):
    failures = []
    page = server.request("GET", "/")[1].decode()
    token = re.search(r"/api/events\?page=([0-9a-f]{32})\"", page)
    if not token:
        failures.append("the page names no stream token")
    own = "http://" + server.host + "/"
    # (name, path, header fields, status)
    cases = [
        ("another site's image", "/api/events",
         {"Sec-Fetch-Site": "cross-site", "Sec-Fetch-Dest": "image", "Accept": "image/*"}, 403),
        ("another site on this machine", "/api/events", {"Sec-Fetch-Site": "same-site"}, 403),
        ("the address typed in", "/api/events", {"Sec-Fetch-Site": "none"}, 403),
        ("no Sec-Fetch-Site, another site's Referer", "/api/events", {"Referer": "http://attacker.example/"}, 403),
        ("no Sec-Fetch-Site, no Origin, no Referer", "/api/events", {}, 403),
        ("a wrong token", "/api/events?page=" + "0" * 32, {}, 403),
        ("the page", "/api/events", OWN_PAGE, 200),
        ("the page, in a browser without Sec-Fetch-Site", "/api/events", {"Referer": own}, 200),
    ] + ([("the page's token", "/api/events?page=" + token.group(1), {}, 200)] if token else [])
    for name, path, fields, status in cases:
        got = stream_status(server, path, fields)
        if got != status:
            failures.append("push stream, %s: got %s, want %s" % (name, got, status))

    # Another site's page holding four image requests open, then the panel's page.
    held = [open_stream(server, "/api/events", cases[0][2]) for _ in range(4)]
    got = stream_status(server, "/api/events", OWN_PAGE)
    if [h[0] for h in held] != [403] * 4 or got != 200:
        failures.append("four foreign requests got %s, then the page %s" % ([h[0] for h in held], got))
    for h in held:
        h[1].close()

    # Five pages of ours: the fifth takes the first one's place, which is told so.
    pages = [open_stream(server, "/api/events", OWN_PAGE) for _ in range(5)]
    if [p[0] for p in pages] != [200] * 5:
        failures.append("five pages got %s" % [p[0] for p in pages])
    else:
        end = b"\r\n0\r\n\r\n"  # the stream's last chunk
        first = stream_until(pages[0][1], pages[0][2], end, 4)
        if b"event: replaced" not in first or b"retry: " not in first:
            failures.append("the first page is not told it was replaced: %r" % first[-200:])
        elif not first.endswith(end):
            failures.append("the replaced page's stream does not end: %r" % first[-200:])
        if b"data: " not in stream_until(pages[4][1], pages[4][2], b"data: ", 3):
            failures.append("the fifth page gets no messages")
    for p in pages:
        p[1].close()
    return failures


def keep_alive(server):
    """Requests on one kept-alive connection, as a dragged slider sends them."""
    conn = http.client.HTTPConnection(server.host, timeout=5)
    ms = []
    for k in range(60):
        start = time.perf_counter()
        conn.request("POST", "/api/set", json.dumps({"variable": "airspeed", "value": 60 + k}).encode(),
                     {"Content-Type": "application/json"})
        response = conn.getresponse()
        response.read()
        ms.append((time.perf_counter() - start) * 1000)
        if response.status != 200:
            return ["kept-alive request %d: %s" % (k, response.status)]
    conn.close()
    p50 = statistics.median(ms[10:])
    print("kept-alive requests: median %.2f ms" % p50)
    return [] if p50 < 10 else ["kept-alive requests take %.1f ms (median), want under 10" % p50]


def sigterm(panelhost):
    """SIGTERM with slow, silent and streaming clients connected."""
    s = Server(panelhost, ["Airspeed"])
    try:
        host = s.host.encode()
        slow = Dribble(s, 2 * WORKERS, b"", b"GET /api/panel HTTP/1.1\r\nHost: " + host + b"\r\n" + b"X: y\r\n" * 50,
                       0.5)
        silent = [s.connect() for _ in range(3)]
        streams = [open_stream(s, "/api/events", OWN_PAGE)[1] for _ in range(2)]
        time.sleep(1)
        start = time.monotonic()
        s.process.send_signal(signal.SIGTERM)
        try:
            code = s.process.wait(4)
        except Exception:
            code = None
        took = time.monotonic() - start
        slow.close()
        for sock in silent + streams:
            sock.close()
    finally:
        s.stop()
    # It ends by itself (a sanitized build may end with an exit code of its own).
    if code is None or code < 0 or took > 2:
        return ["SIGTERM with slow clients: exit %s after %.1f s, want an exit within 2 s" % (code, took)]
    print("SIGTERM with slow clients connected: stopped in %.3f s (exit %d)" % (took, code))
    return []


def main():
    panelhost = os.path.join(sys.argv[1], "panelhost")
    failures = []
    parts = [whole_requests, slow_clients, deadline, push_stream, keep_alive]
    failed_parts = 0
    with Server(panelhost, ["Airspeed", "Altimeter"]) as s:
        for part in parts:
            found = part(s)
            status, _ = timed_get(s)
            if status != 200 or not s.alive():
                found.append("after %s the server does not serve (%s)" % (part.__name__, status))
            failures += found
            failed_parts += bool(found)
            if not s.alive():
                break
    for part in (floods, sigterm):
        found = part(panelhost)
        failures += found
        failed_parts += bool(found)
    for f in failures:
        print("FAIL", f)
    total = len(parts) + 2
    print("serve limits: %d passed, %d failed" % (total - failed_parts, failed_parts))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

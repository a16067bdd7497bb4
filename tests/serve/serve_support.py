"""Starts and stops `panelhost serve` for the tests: a free port chosen by the
server itself (--port 0), bounded waits, and the server always ended; raw
connections for requests no ordinary client sends."""
import json
import os
import re
import socket
import subprocess
import threading
import time
import urllib.request

SERVING = re.compile(r"serving http://([^/]+)/")


class Server:
    def __init__(self, panelhost, args, start_timeout=20):
        self.process = subprocess.Popen([panelhost, "serve", "--port", "0", *args],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.stderr = []
        threading.Thread(target=self._drain_stderr, daemon=True).start()
        line = [None]

        def first_line():
            line[0] = self.process.stdout.readline()

        reader = threading.Thread(target=first_line, daemon=True)
        reader.start()
        reader.join(start_timeout)
        match = SERVING.search(line[0] or "")
        if not match:
            self.stop()
            raise RuntimeError("panelhost serve did not start: %r %s" % (line[0], "".join(self.stderr)))
        self.host = match.group(1)
        self.url = "http://%s/" % self.host

    def _drain_stderr(self):
        for line in self.process.stderr:
            self.stderr.append(line)

    def request(self, method, path, body=None, headers=None, timeout=10):
        """(status, parsed JSON or raw bytes) of one request."""
        data = body if isinstance(body, (bytes, type(None))) else json.dumps(body).encode()
        req = urllib.request.Request(self.url.rstrip("/") + path, data=data, method=method)
        if body is not None and not isinstance(body, bytes):
            req.add_header("Content-Type", "application/json")
        for k, v in (headers or {}).items():
            req.add_header(k, v)
        try:
            with urllib.request.urlopen(req, timeout=timeout) as r:
                status, raw, kind = r.status, r.read(), r.headers.get("Content-Type", "")
        except urllib.error.HTTPError as e:
            status, raw, kind = e.code, e.read(), e.headers.get("Content-Type", "")
        return status, json.loads(raw) if kind.startswith("application/json") else raw

    @property
    def pid(self):
        return self.process.pid

    def connect(self, timeout=10):
        """A raw connection to the server (TCP_NODELAY, as a browser's)."""
        host, port = self.host.rsplit(":", 1)
        sock = socket.create_connection((host, int(port)), timeout=timeout)
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        return sock

    def alive(self):
        return self.process.poll() is None

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(10)
        return self.process.returncode

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


def wait_for(predicate, timeout, what):
    """Polls until predicate() is true; raises naming `what` after `timeout` s."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError("timed out after %g s waiting for %s" % (timeout, what))


# What a browser sends with the page's own requests; the push stream is
# refused without it (or the page's token).
OWN_PAGE = {"Sec-Fetch-Site": "same-origin"}


def events(server, count, timeout=10):
    """The first `count` messages of the push stream."""
    import http.client
    conn = http.client.HTTPConnection(server.host, timeout=timeout)
    conn.request("GET", "/api/events", headers=OWN_PAGE)
    resp = conn.getresponse()
    out = []
    while len(out) < count:
        line = resp.fp.readline()
        if not line:
            break
        if line.startswith(b"data: "):
            out.append(json.loads(line[6:]))
    conn.close()
    return out


def memory_kb(pid, field):
    """A process's VmRSS or VmHWM (peak), in kB."""
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError("no %s for process %d" % (field, pid))


def read_head(sock, timeout):
    """(status, {lower-case name: value}, bytes after the head) of the response
    coming on `sock` within `timeout` s; None when none comes (the connection
    closed or the time ran out)."""
    end = time.monotonic() + timeout
    data = b""
    while b"\r\n\r\n" not in data:
        left = end - time.monotonic()
        if left <= 0:
            return None
        sock.settimeout(left)
        try:
            chunk = sock.recv(65536)
        except (socket.timeout, OSError):
            return None
        if not chunk:
            return None
        data += chunk
    head, rest = data.split(b"\r\n\r\n", 1)
    lines = head.decode("latin-1").split("\r\n")
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers[name.strip().lower()] = value.strip()
    return int(lines[0].split()[1]), headers, rest


def read_response(sock, timeout):
    """(status, headers, body) of a response with a Content-Length; None as read_head."""
    end = time.monotonic() + timeout
    got = read_head(sock, timeout)
    if got is None:
        return None
    status, headers, body = got
    length = int(headers.get("content-length", "0"))
    return status, headers, receive(sock, body, lambda b: len(b) >= length, end)


def receive(sock, data, enough, end):
    """`data` and what the socket gives after it, until enough(data) or the
    monotonic time `end`, or the peer closes."""
    while not enough(data) and time.monotonic() < end:
        sock.settimeout(max(0.01, end - time.monotonic()))
        try:
            chunk = sock.recv(65536)
        except (socket.timeout, OSError):
            break
        if not chunk:
            break
        data += chunk
    return data

"""A host and a network that misbehave, in front of the tests' nginx.

FaultyHost listens on a port of its own and hands every request on to a
browser.Server, passing its answer back as it came (status, headers and
body), except for the paths that a test has given a fault:

- MISSING: 404, as a file that is not there;
- WRONG_TYPE: the file, sent as text/plain;
- CUT_SHORT: the first half of the file, as if it were all of it;
- STALLED: the headers and half the body, then nothing more, as a
  connection that stops sending, until the host is closed;
- Slow(seconds): the file, spread evenly over that many seconds;
- Redirect(location): 308 to the location, as several static hosts answer
  /index.html with the folder.

stop() and start() take the host off the network and put it back on the
same port; a request that nginx does not answer is dropped unanswered.
busy() says how many requests the host is answering at the moment.
"""

import http.client
import http.server
import threading
import time
import urllib.parse

from browser import free_port

MISSING, WRONG_TYPE, CUT_SHORT, STALLED = "missing", "wrong type", "cut short", "stalled"


class Slow:
    def __init__(self, seconds):
        self.seconds = seconds


class Redirect:
    def __init__(self, location):
        self.location = location


# Headers that belong to one connection, not to the answer, and those that
# the host writes itself.
HOP_BY_HOP = {"connection", "keep-alive", "transfer-encoding", "content-length", "server",
              "date"}


class FaultyHost:
    def __init__(self, server):
        self.server = server
        self.faults = {}
        self.port = free_port()
        self.released = threading.Event()
        self.httpd = None
        self._lock = threading.Lock()
        self._busy = 0
        self.start()

    def url(self, path=""):
        return "http://127.0.0.1:%d/%s" % (self.port, path)

    def start(self):
        host = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                host.answer(self)

            def log_message(self, *arguments):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", self.port), Handler)
        self.httpd.daemon_threads = True
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def stop(self):
        if self.httpd:
            self.httpd.shutdown()
            self.httpd.server_close()
            self.httpd = None

    def close(self):
        self.released.set()
        self.stop()

    def busy(self):
        with self._lock:
            return self._busy

    def answer(self, request):
        with self._lock:
            self._busy += 1
        try:
            self._answer(request)
        finally:
            with self._lock:
                self._busy -= 1

    def _answer(self, request):
        path = urllib.parse.urlsplit(request.path).path
        fault = self.faults.get(path)
        if isinstance(fault, Redirect):
            request.send_response(308)
            request.send_header("Location", fault.location)
            request.send_header("Content-Length", "0")
            request.end_headers()
            return
        # The body plain, so that a fault can cut it where it likes, and
        # whole: a file with a fault is never confirmed from the browser's
        # cache.
        left_out = HOP_BY_HOP | {"accept-encoding", "host"}
        if fault:
            left_out |= {"if-none-match", "if-modified-since"}
        headers = {name: value for name, value in request.headers.items()
                   if name.lower() not in left_out}
        try:
            upstream = http.client.HTTPConnection("127.0.0.1", self.server.port, timeout=10)
            upstream.request("GET", request.path, headers=headers)
            response = upstream.getresponse()
            status, body = response.status, response.read()
            answer_headers = [(name, value) for name, value in response.getheaders()
                              if name.lower() not in HOP_BY_HOP]
            upstream.close()
        except OSError:
            request.close_connection = True
            return
        if fault == MISSING:
            status, body = 404, b"<!DOCTYPE html><title>404</title>"
        elif fault == WRONG_TYPE:
            answer_headers = [(name, "text/plain" if name.lower() == "content-type" else value)
                              for name, value in answer_headers]
        elif fault == CUT_SHORT:
            body = body[:len(body) // 2]
        request.send_response(status)
        for name, value in answer_headers:
            request.send_header(name, value)
        request.send_header("Content-Length", str(len(body)))
        request.end_headers()
        try:
            if fault == STALLED:
                request.wfile.write(body[:len(body) // 2])
                request.wfile.flush()
                self.released.wait()
            elif isinstance(fault, Slow):
                pieces = 20
                size = max(1, -(-len(body) // pieces))
                for start in range(0, len(body), size):
                    request.wfile.write(body[start:start + size])
                    request.wfile.flush()
                    time.sleep(fault.seconds / pieces)
            else:
                request.wfile.write(body)
        except OSError:
            pass  # the browser went away
        request.close_connection = True

#!/usr/bin/env python3
"""A hostile web server for the hostile-server benchmark, on 127.0.0.1: every path is one
misbehaviour a crawler meets in the wild.

  /endless.bin      a body without length that never ends
  /huge.bin         announces 10 GiB and trickles 1 KiB a second
  /stall-body.htm   announces 100,000 bytes, sends 1,000 and goes silent
  /stall-head.htm   a HEAD request gets no answer at all (GET is served)
  /                 the start page: no answer at all
  /ok.htm           an ordinary page

Prints the port on its first line, then serves until killed."""

import http.server
import socketserver
import sys
import time

CHUNK = b"e" * 65536


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def silent(self):
        time.sleep(3600)

    def do_HEAD(self):
        self.answer(head=True)

    def do_GET(self):
        self.answer(head=False)

    def answer(self, head):
        path = self.path
        try:
            if path == "/" or (path == "/stall-head.htm" and head):
                self.silent()
                return
            if path == "/endless.bin":
                self.send_response(200)
                self.send_header("Content-Type", "application/octet-stream")
                self.end_headers()
                while not head:
                    self.wfile.write(CHUNK)
                return
            if path == "/huge.bin":
                self.send_response(200)
                self.send_header("Content-Length", str(10 << 30))
                self.end_headers()
                while not head:
                    self.wfile.write(b"t" * 1024)
                    self.wfile.flush()
                    time.sleep(1)
                return
            if path == "/stall-body.htm":
                self.send_response(200)
                self.send_header("Content-Length", "100000")
                self.end_headers()
                if not head:
                    self.wfile.write(b"s" * 1000)
                    self.wfile.flush()
                    self.silent()
                return
            body = b"<html><body>fine</body></html>"
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if not head:
                self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError):
            pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())

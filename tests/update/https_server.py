#!/usr/bin/env python3
"""A local HTTPS update server for the tests: https_server.py FOLDER CERT KEY

Prints its port on the first line of stdout once it listens on 127.0.0.1.
  POST /<case>/api/updates  replies with FOLDER/<case>/reply.<app_key> or else
                            FOLDER/<case>/reply (status in FOLDER/<case>/status, default 200) and stores the request as FOLDER/<case>/request.body
                            and FOLDER/<case>/request.headers
  GET /data/<n>[/<name>]    n bytes (byte i is i % 251), with their Content-Length
  GET /slow/<n>[/<name>]    the same, 1024 bytes every 40 ms
  GET /cut/<n>[/<name>]     announces n bytes, sends half, closes the connection
  GET /status/<code>        that status with a short error page
"""
import http.server
import os
import ssl
import sys
import time

FOLDER = sys.argv[1]


def payload(n):
    return bytes(i % 251 for i in range(n))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body, length=None):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        parts = self.path.strip("/").split("/")
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        if len(parts) != 3 or parts[1:] != ["api", "updates"]:
            return self.reply(404, b"no such address")
        case = os.path.join(FOLDER, os.path.basename(parts[0]))
        os.makedirs(case, exist_ok=True)
        with open(os.path.join(case, "request.body"), "wb") as f:
            f.write(body)
        with open(os.path.join(case, "request.headers"), "w") as f:
            f.write(str(self.headers))
        status = 200
        if os.path.exists(os.path.join(case, "status")):
            status = int(open(os.path.join(case, "status")).read())
        key = body.split(b"&")[0].split(b"=")[-1].decode("latin-1")
        reply = b""
        for name in ("reply." + os.path.basename(key), "reply"):
            if os.path.exists(os.path.join(case, name)):
                reply = open(os.path.join(case, name), "rb").read()
                break
        self.reply(status, reply)

    def do_GET(self):
        parts = self.path.strip("/").split("/")
        try:
            kind, n = parts[0], int(parts[1])
        except (IndexError, ValueError):
            return self.reply(404, b"no such address")
        if kind == "data":
            return self.reply(200, payload(n))
        if kind == "status":
            return self.reply(n, b"error page")
        if kind == "cut":
            self.send_response(200)
            self.send_header("Content-Length", str(n))
            self.end_headers()
            self.wfile.write(payload(n)[: n // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        if kind == "slow":
            self.send_response(200)
            self.send_header("Content-Length", str(n))
            self.end_headers()
            data = payload(n)
            for i in range(0, n, 1024):
                self.wfile.write(data[i:i + 1024])
                self.wfile.flush()
                time.sleep(0.04)
            return
        self.reply(404, b"no such address")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # clients that go away mid-transfer are part of the tests


def main():
    server = Server(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[2], sys.argv[3])
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Receivers of notifications on loopback, for the tests.

notify_receivers.py smtp PORT FOLDER
    an SMTP server on 127.0.0.1:PORT (0: a free port) that keeps each mail as FOLDER/mail-N.eml,
    its first line "X-Received-At: <seconds since the epoch>".
notify_receivers.py http PORT FOLDER FAILURES
    an HTTP server on 127.0.0.1:PORT (0: a free port) that answers the first FAILURES POSTs with
    500 and the rest with 200, keeping each body it accepted as FOLDER/post-N.json with the time it
    came as FOLDER/post-N.time, and counting every POST in FOLDER/requests.

Both print "ready PORT" once they listen, and run until they are terminated.
"""
import os
import socket
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def write(path, data):
    temporary = path + ".part"
    with open(temporary, "wb") as file:
        file.write(data)
    os.rename(temporary, path)


def serve_smtp(port, folder):
    from aiosmtpd.controller import Controller

    class Keeper:
        count = 0

        async def handle_DATA(self, server, session, envelope):
            Keeper.count += 1
            stamp = f"X-Received-At: {time.time():.3f}\r\n".encode()
            write(os.path.join(folder, f"mail-{Keeper.count}.eml"), stamp + envelope.original_content)
            return "250 Message accepted for delivery"

    port = port or free_port()
    controller = Controller(Keeper(), hostname="127.0.0.1", port=port)
    controller.start()
    print(f"ready {port}", flush=True)
    threading.Event().wait()


def serve_http(port, folder, failures):
    lock = threading.Lock()
    counts = {"requests": 0, "accepted": 0}

    class Handler(BaseHTTPRequestHandler):
        def do_POST(self):
            body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
            with lock:
                counts["requests"] += 1
                write(os.path.join(folder, "requests"), str(counts["requests"]).encode())
                failing = counts["requests"] <= failures
                if not failing:
                    counts["accepted"] += 1
                    name = os.path.join(folder, f"post-{counts['accepted']}")
                    write(name + ".time", f"{time.time():.3f}".encode())
                    write(name + ".json", body)
            self.send_response(500 if failing else 200)
            self.send_header("Content-Type", "text/plain")
            self.end_headers()
            self.wfile.write(b"receiver busy" if failing else b"ok")

        def log_message(self, *arguments):
            pass

    server = ThreadingHTTPServer(("127.0.0.1", port), Handler)
    print(f"ready {server.server_address[1]}", flush=True)
    server.serve_forever()


def main():
    kind, port, folder = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    if kind == "smtp":
        serve_smtp(port, folder)
    elif kind == "http":
        serve_http(port, folder, int(sys.argv[4]))
    else:
        sys.exit(f"unknown receiver {kind}")


if __name__ == "__main__":
    main()

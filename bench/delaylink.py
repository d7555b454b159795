#!/usr/bin/env python3
"""A slow link for ssh's ProxyCommand: relays standard input to a TCP port and the port's answers
to standard output, holding every piece of data for the same time in each direction, as a
network with that one-way delay does (a round trip costs twice the delay, however many bytes
it carries). Order is kept: each direction is one queue, and a piece leaves once the delay after
its arrival has passed. Nothing is added per byte, and nothing else slows the link.

Usage: delaylink.py HOST PORT DELAY_MS [LOG]
LOG, when given, gets one line per piece as it leaves: the wall-clock time of its arrival in
nanoseconds, its direction (">" toward the server, "<" back) and its length in bytes.
"""
import os
import queue
import socket
import sys
import threading
import time


def main():
    host, port, delay_ms = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
    log = open(sys.argv[4], "a", buffering=1) if len(sys.argv) > 4 else None
    log_lock = threading.Lock()
    delay = delay_ms / 1000.0
    connection = socket.create_connection((host, port))
    connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    stdin, stdout = sys.stdin.fileno(), sys.stdout.fileno()

    def receive(read, pieces):
        while True:
            try:
                data = read()
            except OSError:
                data = b""
            # Stamped on arrival, on a clock that does not jump.
            pieces.put((time.monotonic(), time.time_ns(), data))
            if not data:
                return

    def deliver(pieces, write, finish, direction):
        while True:
            arrived, wall, data = pieces.get()
            wait = arrived + delay - time.monotonic()
            if wait > 0:
                time.sleep(wait)
            if not data:
                finish()
                return
            if log:
                with log_lock:
                    log.write(f"{wall} {direction} {len(data)}\n")
            view = memoryview(data)
            while view:
                view = view[write(view):]

    def end_outward():
        try:
            connection.shutdown(socket.SHUT_WR)
        except OSError:
            pass

    def end_back():
        os._exit(0)  # the server closed: so does the link

    outward, back = queue.Queue(), queue.Queue()
    threads = [
        threading.Thread(target=receive, args=(lambda: os.read(stdin, 65536), outward)),
        threading.Thread(target=deliver, args=(outward, connection.send, end_outward, ">")),
        threading.Thread(target=receive, args=(lambda: connection.recv(65536), back)),
        threading.Thread(target=deliver,
                         args=(back, lambda view: os.write(stdout, view), end_back, "<")),
    ]
    for thread in threads:
        thread.daemon = True
        thread.start()
    threads[3].join()


if __name__ == "__main__":
    main()

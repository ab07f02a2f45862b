#!/usr/bin/python3
"""A client of the status endpoint, as a monitoring tool would be.

status_client.py get URL
    prints the body of one GET.
status_client.py flood BASE_URL REQUESTS THREADS
    sends REQUESTS GETs in all, alternating /metrics and /status.json, from THREADS threads at once,
    each request as soon as the last one was answered, then prints "answered N of REQUESTS"
    (N: the 200s whose body looks right) and ends.
"""
import sys
import threading
import time
import urllib.request


def fetch(url):
    with urllib.request.urlopen(url, timeout=30) as reply:
        return reply.status, reply.read()


def flood(base, requests, threads):
    answered = [0] * threads

    def work(index):
        for number in range(index, requests, threads):
            path, mark = ("/metrics", b"kandelo_run_active") if number % 2 else ("/status.json", b'"testers"')
            try:
                status, body = fetch(base + path)
            except OSError as error:
                print(f"{path}: {error}", file=sys.stderr)
                continue
            if status == 200 and mark in body:
                answered[index] += 1

    start = time.monotonic()
    workers = [threading.Thread(target=work, args=(index,)) for index in range(threads)]
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()
    print(f"answered {sum(answered)} of {requests} in {time.monotonic() - start:.1f} s")


if sys.argv[1] == "get":
    sys.stdout.buffer.write(fetch(sys.argv[2])[1])
else:
    flood(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))

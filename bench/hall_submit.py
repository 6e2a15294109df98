#!/usr/bin/env python3
"""Submits every run-N.vrec of a folder once to a hall, over CONNECTIONS
keep-alive connections at once, and prints the submissions a second and their
latency percentiles, and the answers by status.
Usage: hall_submit.py URL RUNS_DIR COUNT [CONNECTIONS]"""

import http.client
import sys
import threading
import time
import urllib.parse

url, runs, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
connections = int(sys.argv[4]) if len(sys.argv) > 4 else 16
bodies = [open(f"{runs}/run-{i}.vrec", "rb").read() for i in range(count)]
where = urllib.parse.urlparse(url)
latencies, statuses, lock = [], {}, threading.Lock()


def worker(k):
    conn = http.client.HTTPConnection(where.hostname, where.port, timeout=30)
    for i in range(k, count, connections):
        started = time.perf_counter()
        try:
            conn.request("POST", "/api/runs", bodies[i], {"Content-Type": "application/vnd.vostek.run"})
            r = conn.getresponse()
            r.read()
            status = r.status
            if r.getheader("Connection", "").lower() == "close":
                conn.close()
                conn = http.client.HTTPConnection(where.hostname, where.port, timeout=30)
        except OSError as e:
            status = type(e).__name__
            conn.close()
            conn = http.client.HTTPConnection(where.hostname, where.port, timeout=30)
        took = time.perf_counter() - started
        with lock:
            latencies.append(took)
            statuses[status] = statuses.get(status, 0) + 1


started = time.perf_counter()
threads = [threading.Thread(target=worker, args=(k,)) for k in range(connections)]
for t in threads:
    t.start()
for t in threads:
    t.join()
elapsed = time.perf_counter() - started
latencies.sort()
pct = lambda p: latencies[min(len(latencies) - 1, int(p / 100 * len(latencies)))] * 1000
print(f"submissions {count} in {elapsed:.2f} s: {count / elapsed:.0f} a second over {connections} connections")
print(f"latency p50 {pct(50):.1f} ms, p99 {pct(99):.1f} ms, max {latencies[-1] * 1000:.1f} ms")
print("answers: " + ", ".join(f"{k}: {v}" for k, v in sorted(statuses.items(), key=str)))

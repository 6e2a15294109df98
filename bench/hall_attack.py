#!/usr/bin/env python3
"""The hall under attack, all on 127.0.0.1 (a benchmark, not a test; about a
minute once its runs are made). A hall pinned to CORES is attacked by
  40 slowloris clients   (127.0.0.50-89): a request head, one more line every 3 s
  2000 idle connections  (127.0.1.1-100, 20 each): opened and left silent, opened
                         again as they close
  8 header floods        (127.0.0.90-97): a GET with 2,000,000 small header lines
  48 costly runs         (127.0.0.2-49, one each): a real round that polls 12
                         million times more at one moment
while an honest client (127.0.0.1) submits a run of its own every second and
reads the table every 0.1 s, each on a new connection. Prints the latencies of
the honest reads and submissions (p50, p99, max), their answers, and the hall's
peak resident memory (VmHWM of the serving process).
Usage: bench/hall_attack.py BUILD_DIR [--hall BINARY] [--cores 0-1] [--replays 2] [--seconds 30]
                            [--only slowloris,idle,flood,costly]
  --hall   the vostek-hall to attack (BUILD_DIR's by default; another build's for a
           figure before a change); the runs come from BUILD_DIR's hall_runs."""

import argparse
import asyncio
import concurrent.futures
import os
import re
import resource
import shutil
import socket
import subprocess
import sys
import tempfile
import time

RUN_TYPE = b"application/vnd.vostek.run"
COSTLY_POLLS = 12_000_000


def make_runs(build, seconds):
    """The honest runs (one a second) and the 48 costly ones, made once and kept."""
    runs = os.path.join(build, "tests", "hall", "hall_runs")
    data = os.path.join(build, "game")
    honest = os.path.join(build, "bench", "hall-attack-honest")
    count = seconds + 10
    if not os.path.exists(os.path.join(honest, f"run-{count - 1}.vrec")):
        shutil.rmtree(honest, ignore_errors=True)
        os.makedirs(honest)
        print(f"Playing {count} honest runs (once)...", flush=True)
        subprocess.run([runs, "many", data, honest, str(count)], check=True)
    costly = os.path.join(build, "bench", "hall-attack-costly")
    os.makedirs(costly, exist_ok=True)
    missing = [i for i in range(48) if not os.path.exists(os.path.join(costly, f"costly-{i}.vrec"))]
    if missing:
        print(f"Playing {len(missing)} costly runs (once)...", flush=True)
        with concurrent.futures.ThreadPoolExecutor(6) as pool:
            list(pool.map(lambda i: subprocess.run(
                [runs, "costly", data, os.path.join(costly, f"costly-{i}.vrec"), "Dyr", str(5000 + i),
                 str(COSTLY_POLLS)], check=True), missing))
    return ([open(os.path.join(honest, f"run-{i}.vrec"), "rb").read() for i in range(count)],
            [open(os.path.join(costly, f"costly-{i}.vrec"), "rb").read() for i in range(48)])


def post(path, body):
    return (b"POST %s HTTP/1.1\r\nHost: hall\r\nContent-Type: %s\r\nContent-Length: %d\r\nConnection: close\r\n\r\n"
            % (path, RUN_TYPE, len(body)) + body)


async def exchange(port, data, source="127.0.0.1", timeout=60):
    """One request on a new connection: (status or an error's name, seconds)."""
    started = time.perf_counter()
    try:
        async with asyncio.timeout(timeout):
            reader, writer = await asyncio.open_connection("127.0.0.1", port, local_addr=(source, 0))
            try:
                writer.write(data)
                await writer.drain()
                line = await reader.readline()
                await reader.read()  # to the close
            finally:
                writer.close()
        m = re.match(rb"HTTP/1\.[01] (\d+)", line)
        status = int(m.group(1)) if m else "no answer"
    except (OSError, TimeoutError, asyncio.IncompleteReadError) as e:
        status = type(e).__name__
    return status, time.perf_counter() - started


class Attack:
    def __init__(self, port):
        self.port = port
        self.running = True
        self.opened = 0
        self.costly_answers = {}
        self.costly_done = []  # seconds from the attack's start to each costly run's answer
        self.started = time.perf_counter()

    async def connect(self, source):
        return await asyncio.open_connection("127.0.0.1", self.port, local_addr=(source, 0))

    async def slowloris(self, source):
        while self.running:
            try:
                reader, writer = await self.connect(source)
                self.opened += 1
                writer.write(b"GET /api/table HTTP/1.1\r\nHost: hall\r\n")
                while self.running:
                    await writer.drain()
                    try:
                        async with asyncio.timeout(3):
                            if not await reader.read(4096):
                                break  # closed by the hall
                    except TimeoutError:
                        writer.write(b"X-Slow: yes\r\n")
                writer.close()
            except OSError:
                await asyncio.sleep(0.1)

    async def idle(self, source):
        while self.running:
            try:
                reader, writer = await self.connect(source)
                self.opened += 1
                while self.running and await reader.read(4096):
                    pass
                writer.close()
            except OSError:
                await asyncio.sleep(0.1)
            if not self.running:
                break
            await asyncio.sleep(0)

    async def flood(self, source):
        head = b"GET /api/table HTTP/1.1\r\nHost: hall\r\n" + b"X: y\r\n" * 2_000_000 + b"\r\n"
        while self.running:
            status, _ = await exchange(self.port, head, source, timeout=120)
            if not isinstance(status, int):
                await asyncio.sleep(0.1)

    async def costly(self, source, body):
        while self.running:
            status, _ = await exchange(self.port, post(b"/api/runs", body), source, timeout=300)
            self.costly_answers[status] = self.costly_answers.get(status, 0) + 1
            if isinstance(status, int) and status in (200, 201, 422):
                self.costly_done.append(time.perf_counter() - self.started)
                return  # replayed (or refused): the run is known now
            await asyncio.sleep(1)


def percentiles(samples):
    if not samples:
        return "none"
    s = sorted(samples)
    pick = lambda p: s[min(len(s) - 1, int(p / 100 * len(s)))] * 1000
    return f"p50 {pick(50):.1f} ms, p99 {pick(99):.1f} ms, max {s[-1] * 1000:.1f} ms ({len(s)})"


def peak_memory(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            return int(re.search(r"VmHWM:\s+(\d+) kB", f.read()).group(1)) // 1024
    except (OSError, AttributeError):
        return -1


async def measure(port, honest, costly, seconds, hall_pid, only):
    attack = Attack(port)
    tasks = []
    if "slowloris" in only:
        tasks += [asyncio.create_task(attack.slowloris(f"127.0.0.{50 + i}")) for i in range(40)]
    if "idle" in only:
        tasks += [asyncio.create_task(attack.idle(f"127.0.1.{1 + i % 100}")) for i in range(2000)]
    if "flood" in only:
        tasks += [asyncio.create_task(attack.flood(f"127.0.0.{90 + i}")) for i in range(8)]
    if "costly" in only:
        tasks += [asyncio.create_task(attack.costly(f"127.0.0.{2 + i}", costly[i])) for i in range(48)]
    await asyncio.sleep(2)  # the attack under way
    reads, submissions, answers = [], [], {}
    until = time.perf_counter() + seconds

    async def reader():
        while time.perf_counter() < until:
            started = time.perf_counter()
            status, took = await exchange(port, b"GET /api/table HTTP/1.1\r\nHost: hall\r\nConnection: close\r\n\r\n")
            reads.append(took)
            answers[("read", status)] = answers.get(("read", status), 0) + 1
            await asyncio.sleep(max(0.0, 0.1 - (time.perf_counter() - started)))

    async def submitter():
        pending = []
        for i in range(seconds):
            async def one(body):
                status, took = await exchange(port, post(b"/api/runs", body))
                submissions.append(took)
                answers[("submit", status)] = answers.get(("submit", status), 0) + 1
            pending.append(asyncio.create_task(one(honest[i])))
            await asyncio.sleep(1)
        await asyncio.gather(*pending)

    await asyncio.gather(reader(), submitter())
    memory = peak_memory(hall_pid)
    attack.running = False
    for t in tasks:
        t.cancel()
    await asyncio.gather(*tasks, return_exceptions=True)
    return reads, submissions, answers, memory, attack


def main():
    p = argparse.ArgumentParser()
    p.add_argument("build")
    p.add_argument("--hall")
    p.add_argument("--cores", default="0-1")
    p.add_argument("--replays", default="2")
    p.add_argument("--seconds", type=int, default=30)
    p.add_argument("--only", default="slowloris,idle,flood,costly")
    a = p.parse_args()
    build = os.path.abspath(a.build)
    hall_bin = a.hall or os.path.join(build, "hall", "vostek-hall")
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    honest, costly = make_runs(build, a.seconds)
    with tempfile.TemporaryDirectory() as work:
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            port = s.getsockname()[1]
        log = open(os.path.join(work, "hall.log"), "w+")
        hall = subprocess.Popen(["taskset", "-c", a.cores, hall_bin, "--listen", f"127.0.0.1:{port}",
                                 "--db", "sqlite:" + os.path.join(work, "hall.db"), "--data",
                                 os.path.join(build, "game"), "--replays", a.replays], stderr=log)
        try:
            for _ in range(200):
                log.seek(0)
                if "serving on" in log.read():
                    break
                if hall.poll() is not None:
                    sys.exit("the hall did not start: " + open(log.name).read())
                time.sleep(0.05)
            print(f"{hall_bin} on cores {a.cores}, --replays {a.replays}; {a.only} and the honest client for "
                  f"{a.seconds} s", flush=True)
            reads, submissions, answers, memory, attack = asyncio.run(
                measure(port, honest, costly, a.seconds, hall.pid, a.only.split(",")))
        finally:
            hall.terminate()
            try:
                hall.wait(30)
            except subprocess.TimeoutExpired:
                hall.kill()
                hall.wait()
    print(f"table reads every 0.1 s:      {percentiles(reads)}")
    print(f"honest submissions every 1 s: {percentiles(submissions)}")
    print("answers: " + ", ".join(f"{k[0]} {k[1]}: {v}" for k, v in sorted(answers.items(), key=str)))
    print(f"attack connections opened: {attack.opened}")
    done = sorted(attack.costly_done)
    print("costly runs' answers: " + ", ".join(f"{k}: {v}" for k, v in sorted(attack.costly_answers.items(), key=str))
          + (f"; the last answered {done[-1]:.1f} s after the attack began" if done else ""))
    print(f"hall peak resident memory: {memory} MB")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""make bench-server: the board server's figures, each against a yardstick from the same run, on loopback
only and bounded in count and time.

1. Verified submissions per second per verification worker, against the core library's own rate on the
   same replays in one process (goal: at least 0.8).
2. Board reads on a board of 1,000,000 entries at 2,000 requests a second (goal: p99 at most 10 ms).
3. Three servers on one PostgreSQL against one server, each with the same workers (goal: at least 2.5
   times the throughput)."""
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "server"))
import board_support as b  # noqa: E402

LOAD = os.environ["TARVIK_SERVER_LOAD"]
WORKERS = int(os.environ.get("BENCH_WORKERS", "2"))
SUBMISSIONS = int(os.environ.get("BENCH_SUBMISSIONS", "48"))
BOARD_ENTRIES = int(os.environ.get("BENCH_BOARD_ENTRIES", "1000000"))
READ_RATE = int(os.environ.get("BENCH_READ_RATE", "2000"))
READ_SECONDS = int(os.environ.get("BENCH_READ_SECONDS", "10"))
COMMON = ["--pace-check", "off", "--rate-address", "0", "--rate-player", "0", "--threads", "128", "--queue", "1000"]


def prepare(ports, count):
    """count players with one open run each (spread over ports), and the replays of their runs."""
    jobs = []
    for i in range(count):
        port = ports[i % len(ports)]
        r = b.call(port, "POST", "/api/v1/players", {"name": "b%d_%s" % (i, os.urandom(3).hex())}).json()
        run = b.call(port, "POST", "/api/v1/runs", {"board": "open"}, r["secret"]).json()
        jobs.append((port, r["secret"], run))
    texts = b.make_replays([run["seed"] for _, _, run in jobs], [i % 7 for i in range(count)])
    return [(port, secret, run["run"], text) for (port, secret, run), text in zip(jobs, texts)]


def players_of(port, secret):
    """The number of the player whose secret this is (renaming to the same name answers it)."""
    name = "bottom_%s" % os.urandom(3).hex()
    return b.call(port, "PATCH", "/api/v1/players/me", {"name": name}, secret).json()["player"]


def submit_all(jobs, concurrency):
    def one(job):
        port, secret, run, text = job
        return b.call(port, "POST", "/api/v1/runs/%d/replay" % run, text, secret).status

    start = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(concurrency) as pool:
        statuses = list(pool.map(one, jobs))
    seconds = time.monotonic() - start
    accepted = statuses.count(200)
    if accepted != len(jobs):
        raise RuntimeError("only %d of %d submissions were accepted: %s" % (accepted, len(jobs), statuses))
    return len(jobs) / seconds


def verification(work):
    server = b.Server(["--data", os.path.join(work, "verify"), "--workers", str(WORKERS)] + COMMON, work).start()
    try:
        jobs = prepare([server.port], SUBMISSIONS)
        files = []
        for i, (_, _, _, text) in enumerate(jobs):
            path = os.path.join(work, "replay%d.txt" % i)
            with open(path, "w") as f:
                f.write(text)
            files.append(path)
        core = json.loads(subprocess.run([b.SERVER, "--verify-bench"] + files, check=True, capture_output=True,
                                         text=True).stdout)["rate"]
        rate = submit_all(jobs, WORKERS * 4)
    finally:
        server.stop()
    per_worker = rate / WORKERS
    return {"core_per_second": round(core, 2), "server_per_second": round(rate, 2),
            "server_per_worker": round(per_worker, 2), "ratio": round(per_worker / core, 3), "goal": 0.8}


def reads(work):
    data = os.path.join(work, "reads")
    start = time.monotonic()
    subprocess.run([b.SERVER, "--data", data, "--fill-board", "open-all", str(BOARD_ENTRIES)], check=True,
                   stdout=subprocess.DEVNULL)
    filled = time.monotonic() - start
    server = b.Server(["--data", data, "--workers", "1"] + COMMON, work).start()
    try:
        page = b.call(server.port, "GET", "/api/v1/boards/open?period=all&limit=10").json()
        if page["of"] != BOARD_ENTRIES or len(page["entries"]) != 10:
            raise RuntimeError("the board holds %d entries, not %d" % (page["of"], BOARD_ENTRIES))
        out = json.loads(subprocess.run([LOAD, str(server.port), "/api/v1/boards/open?period=all&limit=10",
                                         str(READ_RATE), str(READ_SECONDS), "64"], check=True, capture_output=True,
                                        text=True).stdout)
        # A page around a player far down the board: one real run, its low score submitted last.
        port, secret, run, text = prepare([server.port], 1)[0]
        submitted = b.call(port, "POST", "/api/v1/runs/%d/replay" % run, text, secret).json()
        me = b.call(port, "GET", "/api/v1/boards/open?period=all&limit=1&around=%d" % players_of(port, secret)).json()
        around = json.loads(subprocess.run([LOAD, str(server.port), "/api/v1/boards/open?period=all&limit=10&around=%d"
                                            % players_of(port, secret), str(READ_RATE), str(READ_SECONDS), "64"],
                                           check=True, capture_output=True, text=True).stdout)
        around["player_rank"] = me["entries"][0]["rank"]
        around["score"] = submitted["score"]
        out["around"] = around
    finally:
        server.stop()
    out.update({"entries": BOARD_ENTRIES, "fill_seconds": round(filled, 1), "target_rate": READ_RATE,
                "goal_p99_ms": 10})
    return out


def scale_out(work):
    pg = b.Postgres()
    try:
        rates = {}
        for count in (1, 3):
            uri = pg.create_database("scale%d" % count)
            servers = [b.Server(["--db", uri, "--workers", str(WORKERS)] + COMMON, work).start()
                       for _ in range(count)]
            try:
                jobs = prepare([s.port for s in servers], SUBMISSIONS * count)
                rates[count] = submit_all(jobs, WORKERS * 4 * count)
            finally:
                for s in servers:
                    s.stop()
    finally:
        pg.close()
    return {"one_server_per_second": round(rates[1], 2), "three_servers_per_second": round(rates[3], 2),
            "ratio": round(rates[3] / rates[1], 3), "goal": 2.5, "workers_per_server": WORKERS}


def main():
    work = tempfile.mkdtemp(prefix="tarvik-bench-server-")
    try:
        results = {"cores": os.cpu_count(), "verification": verification(work), "reads": reads(work),
                   "scale_out": scale_out(work)}
    finally:
        b.kill_leftovers()
        shutil.rmtree(work, ignore_errors=True)
    print(json.dumps(results, indent=2))
    v, r, s = results["verification"], results["reads"], results["scale_out"]
    print("\n| figure | measured | goal | met |\n|---|---|---|---|")
    print("| verified submissions per worker / core library's own rate | %.2f / %.2f = %.3f | >= 0.8 | %s |"
          % (v["server_per_worker"], v["core_per_second"], v["ratio"], "yes" if v["ratio"] >= 0.8 else "NO"))
    print("| board reads, %d entries, at %d req/s offered: achieved, p50, p99 | %.0f req/s, %.2f ms, %.2f ms | "
          "p99 <= 10 ms at >= 2000 req/s | %s |" % (r["entries"], r["target_rate"], r["rate"], r["p50_ms"], r["p99_ms"],
                                                   "yes" if r["p99_ms"] <= 10 and r["rate"] >= 2000 * 0.98 and
                                                   r["failed"] == 0 else "NO"))
    a = r["around"]
    print("| board reads around the player at rank %d of %d: achieved, p50, p99 | %.0f req/s, %.2f ms, %.2f ms | "
          "p99 <= 10 ms at >= 2000 req/s | %s |" % (a["player_rank"], r["entries"] + 1, a["rate"], a["p50_ms"],
                                                   a["p99_ms"], "yes" if a["p99_ms"] <= 10 and a["rate"] >= 2000 * 0.98
                                                   and a["failed"] == 0 else "NO"))
    print("| three servers on PostgreSQL / one (%d workers each) | %.2f / %.2f = %.3f | >= 2.5 | %s |"
          % (s["workers_per_server"], s["three_servers_per_second"], s["one_server_per_second"], s["ratio"],
             "yes" if s["ratio"] >= 2.5 else "NO"))


if __name__ == "__main__":
    main()

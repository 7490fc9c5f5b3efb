#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""The board server over real HTTP on loopback, on SQLite or on PostgreSQL
(TARVIK_BOARD_BACKEND). Every server, and PostgreSQL, is started here and
stopped after; every load is bounded in count and time."""
import concurrent.futures
import datetime
import http.client
import itertools
import os
import secrets
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import unittest

import board_support as b

BACKEND = os.environ.get("TARVIK_BOARD_BACKEND", "sqlite")
WORK = None
PG = None
SECRET = "test-secret-" + "ab" * 16
_names = itertools.count()


def setUpModule():
    global WORK, PG
    WORK = tempfile.mkdtemp(prefix="tarvik-board-test-")
    with open(os.path.join(WORK, "secret"), "w") as f:
        f.write(SECRET + "\n")
    if BACKEND == "postgresql":
        PG = b.Postgres()


def tearDownModule():
    b.kill_leftovers()
    if PG:
        PG.close()
    if os.environ.get("TARVIK_BOARD_KEEP"):  # the servers' logs, for a failure's post-mortem
        print("kept", WORK)
    else:
        shutil.rmtree(WORK, ignore_errors=True)


def fresh_board():
    """Where a new, empty board lives: a data folder or a database of its own."""
    n = next(_names)
    if BACKEND == "postgresql":
        return ["--db", PG.create_database("board%d" % n)]
    return ["--data", os.path.join(WORK, "data%d" % n)]


def server_args(board, *extra):
    return board + ["--secret-file", os.path.join(WORK, "secret"), "--workers", "4", "--threads", "256",
                    "--pace-check", "off", "--rate-address", "0", "--rate-player", "0"] + list(extra)


def unique_name(prefix="p"):
    return "%s%d_%s" % (prefix, next(_names), secrets.token_hex(3))


def new_player(port, name=None):
    r = b.call(port, "POST", "/api/v1/players", {"name": name or unique_name()})
    assert r.status == 201, r
    j = r.json()
    return j["player"], j["secret"]


def new_run(port, secret, board="open"):
    r = b.call(port, "POST", "/api/v1/runs", {"board": board}, secret)
    assert r.status == 201, r
    return r.json()


def submit(port, secret, run, text):
    return b.call(port, "POST", "/api/v1/runs/%d/replay" % run, text, secret)


class BoardCase(unittest.TestCase):
    extra = []

    @classmethod
    def setUpClass(cls):
        cls.board = fresh_board()
        cls.server = b.Server(server_args(cls.board, *cls.extra), WORK).start()
        cls.port = cls.server.port

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def refused(self, reply, status, check):
        self.assertEqual(reply.status, status, reply)
        j = reply.json()
        self.assertEqual(j["check"], check, reply)
        self.assertTrue(j["error"], reply)
        self.assertEqual(set(j), {"error", "check"}, reply)
        return j


class Players(BoardCase):
    def test_create_and_rename(self):
        name = unique_name("Ann.")
        r = b.call(self.port, "POST", "/api/v1/players", {"name": name})
        self.assertEqual(r.status, 201, r)
        j = r.json()
        self.assertEqual(j["name"], name)
        self.assertEqual(len(j["secret"]), 64)  # 256 bits as hex
        other = unique_name("Bo b-")
        r = b.call(self.port, "PATCH", "/api/v1/players/me", {"name": other}, j["secret"])
        self.assertEqual((r.status, r.json()), (200, {"player": j["player"], "name": other}))
        # The old name is free again; the new one is taken without regard to case.
        self.assertEqual(b.call(self.port, "POST", "/api/v1/players", {"name": name}).status, 201)
        self.refused(b.call(self.port, "POST", "/api/v1/players", {"name": other.upper()}), 409, "name-taken")
        _, second = new_player(self.port)
        self.refused(b.call(self.port, "PATCH", "/api/v1/players/me", {"name": other.lower()}, second), 409,
                     "name-taken")

    def test_bad_names(self):
        cases = ["", "x" * 17, "Robert'); DROP TABLE players;--", "a%s", "tab\there", "new\nline", "nul\x00x",
                 "bell\x07", "caf\u00e9", "semi;colon", "quote\"", "<script>", "\u202eright", 42, None, ["a"]]
        for name in cases:
            with self.subTest(name=name):
                self.refused(b.call(self.port, "POST", "/api/v1/players", {"name": name}), 400, "name")
        # Words of SQL in a valid name are only a name.
        name = "OR 1-1 --" + secrets.token_hex(2)
        r = b.call(self.port, "POST", "/api/v1/players", {"name": name})
        self.assertEqual((r.status, r.json()["name"]), (201, name))
        self.refused(b.call(self.port, "POST", "/api/v1/players", {"name": name.lower()}), 409, "name-taken")

    def test_malformed_bodies(self):
        for body in ["{", "", "[]", "null", '"name"', '{"name": "a"', "\xff\xfe", '{"name": "a"} trailing']:
            with self.subTest(body=body):
                self.refused(b.call(self.port, "POST", "/api/v1/players", body,
                                    headers={"Content-Type": "application/json"}), 400, "format")
        _, secret = new_player(self.port)
        self.refused(b.call(self.port, "POST", "/api/v1/runs", "{board", secret), 400, "format")
        for board in [{"board": "weekly"}, {"board": 1}, {}]:
            with self.subTest(board=board):
                self.refused(b.call(self.port, "POST", "/api/v1/runs", board, secret), 400, "board")

    def test_authorization(self):
        for h in [None, {"Authorization": "Bearer"}, {"Authorization": "Basic abc"},
                  {"Authorization": "Bearer " + "0" * 64}, {"Authorization": "Bearer ' OR '1'='1"}]:
            with self.subTest(header=h):
                self.refused(b.call(self.port, "POST", "/api/v1/runs", {"board": "open"}, headers=h), 401, "auth")
                self.refused(b.call(self.port, "PATCH", "/api/v1/players/me", {"name": "zz"}, headers=h), 401,
                             "auth")

    def test_another_sites_page_may_not_write(self):
        host = "127.0.0.1:%d" % self.port
        self.refused(b.call(self.port, "POST", "/api/v1/players", {"name": unique_name()},
                            headers={"Origin": "http://evil.example"}), 403, "origin")
        r = b.call(self.port, "POST", "/api/v1/players", {"name": unique_name()}, headers={"Origin": "http://" + host})
        self.assertEqual(r.status, 201, r)
        self.assertNotIn("access-control-allow-origin", r.headers)

    def test_a_path_asked_with_another_method(self):
        cases = [("GET", "/api/v1/players", "POST"), ("PUT", "/api/v1/players/me", "PATCH"),
                 ("DELETE", "/api/v1/runs", "POST"), ("GET", "/api/v1/runs/1/replay", "POST"),
                 ("POST", "/api/v1/boards/open", "GET, HEAD"), ("PATCH", "/api/v1/boards/daily/2027-01-02", "GET, HEAD"),
                 ("POST", "/api/v1/replays/1", "GET, HEAD"), ("POST", "/healthz", "GET, HEAD")]
        for method, path, allow in cases:
            with self.subTest(method=method, path=path):
                r = b.call(self.port, method, path, "{}" if method != "GET" else None)
                self.refused(r, 405, "method")
                self.assertEqual(r.headers.get("allow"), allow)
        self.refused(b.call(self.port, "POST", "/api/v1/nothing", "{}"), 404, "not-found")

    def test_health_and_metrics(self):
        r = b.call(self.port, "GET", "/healthz")
        self.assertEqual((r.status, r.json()), (200, {"ok": True}))
        b.call(self.port, "GET", "/api/v1/nothing")
        text = b.call(self.port, "GET", "/metrics").body
        self.assertIn('tarvik_http_requests_total{route="healthz",status="200"}', text)
        self.assertIn('tarvik_http_requests_total{route="api_other",status="404"}', text)
        self.assertIn("tarvik_verify_queue_depth 0", text)
        self.assertIn("tarvik_verification_seconds_count", text)


class Runs(BoardCase):
    def test_daily_runs(self):
        _, secret = new_player(self.port)
        first = new_run(self.port, secret, "daily")
        today = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d")
        self.assertEqual(first["day"], today)
        self.assertEqual(first["seed"], b.daily_seed(SECRET, today))
        self.assertTrue(first["ranked"])
        self.assertTrue(first["issued"].endswith("Z"))
        self.assertEqual(submit(self.port, secret, first["run"], b.make_replay(first["seed"])).status, 200)
        second = new_run(self.port, secret, "daily")
        self.assertEqual((second["seed"], second["ranked"]), (first["seed"], False))
        # Another player's first daily run is ranked too.
        _, other = new_player(self.port)
        self.assertTrue(new_run(self.port, other, "daily")["ranked"])

    def test_open_runs_get_fresh_seeds(self):
        _, secret = new_player(self.port)
        seeds = {new_run(self.port, secret, "open")["seed"] for _ in range(5)}
        self.assertEqual(len(seeds), 5)


def commented(text, raw):
    """text as bytes, with raw in a comment at the end of its first event's line."""
    lines = text.encode().split(b"\n")
    at = next(i for i, line in enumerate(lines) if line and not line.startswith(b"#"))
    lines[at] += b" # " + raw
    return b"\n".join(lines)


class Submissions(BoardCase):
    def test_accepted_and_served(self):
        pid, secret = new_player(self.port)
        run = new_run(self.port, secret)
        text = b.make_replay(run["seed"])
        r = submit(self.port, secret, run["run"], text)
        self.assertEqual(r.status, 200, r)
        j = r.json()
        self.assertEqual(j["score"], int(b.header(text, "score")))
        self.assertGreaterEqual(j["of"], 1)
        self.assertGreaterEqual(j["rank"], 1)
        served = b.call(self.port, "GET", "/api/v1/replays/%d" % j["replay"])
        self.assertEqual((served.status, served.body), (200, text))
        self.assertTrue(served.headers["content-type"].startswith("text/plain"))
        # The game itself accepts what the server hands out.
        path = os.path.join(WORK, "served-%d.txt" % j["replay"])
        with open(path, "w") as f:
            f.write(served.body)
        checked = subprocess.run([b.GAME, "--verify", path], capture_output=True, text=True)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        for period in ["week", "all"]:
            page = b.call(self.port, "GET", "/api/v1/boards/open?period=%s&limit=1&around=%d" % (period, pid)).json()
            self.assertEqual(page["entries"][0]["replay"], j["replay"], page)
            self.assertEqual(page["entries"][0]["rank"], j["rank"] if period == "week" else page["entries"][0]["rank"])

    def test_refusals(self):
        pid, secret = new_player(self.port)
        run = new_run(self.port, secret)
        good = b.make_replay(run["seed"])
        score = int(b.header(good, "score"))
        frames = int(b.header(good, "frames"))
        other_seed = (run["seed"] + 1) % 2**32
        cases = [
            ("forged score", b.forge(good, score=score + 50), 422, "score"),
            ("score changed, digest not", good.replace("# score %d" % score, "# score %d" % (score + 50)), 400,
             "format"),
            ("forged time-up", b.forge(good, frames=frames - 40), 422, "time-up"),
            ("another run's replay", b.make_replay(other_seed), 422, "seed"),
            ("a daily claim", b.forge(good, daily=int(run["day"].replace("-", ""))), 400, "format"),
            ("not a replay", "hello\n", 400, "format"),
            ("a broken line", good.replace("press", "prezz", 1), 400, "format"),
            # Text a database's column refuses or cuts short, hidden in a comment the game ignores.
            ("a zero byte", commented(good, b"\x00"), 400, "format"),
            ("a byte that is no UTF-8", commented(good, b"\xff"), 400, "format"),
            ("a UTF-16 surrogate", commented(good, b"\xed\xa0\x80"), 400, "format"),
        ]
        for what, text, status, check in cases:
            with self.subTest(what):
                j = self.refused(submit(self.port, secret, run["run"], text), status, check)
                if what == "not a replay":
                    self.assertIn("line 1", j["error"])
        # None of them took the run: the honest replay still goes in, once.
        self.assertEqual(submit(self.port, secret, run["run"], good).status, 200)
        self.refused(submit(self.port, secret, run["run"], good), 409, "twice")
        self.refused(submit(self.port, secret, run["run"], b.forge(good, score=score + 50)), 409, "twice")

    def test_runs_that_are_not_yours(self):
        _, secret = new_player(self.port)
        _, other = new_player(self.port)
        run = new_run(self.port, other)
        text = b.make_replay(run["seed"])
        self.refused(submit(self.port, secret, run["run"], text), 404, "not-found")
        self.refused(submit(self.port, secret, 999999999, text), 404, "not-found")
        self.refused(submit(self.port, secret, run["run"], text) if False else
                     b.call(self.port, "POST", "/api/v1/runs/%d/replay" % run["run"], text), 401, "auth")
        self.refused(b.call(self.port, "GET", "/api/v1/replays/%d" % run["run"]), 404, "not-found")

    def test_bodies_too_large(self):
        _, secret = new_player(self.port)
        run = new_run(self.port, secret)
        for size in [256 * 1024 + 1, 10 * 1024 * 1024]:
            with self.subTest(size=size):
                self.refused(submit(self.port, secret, run["run"], "#" * size), 413, "too-large")
        # A body in chunks has no length to check first: it is refused before
        # its end comes, never read whole, on every route that takes one.
        for path in ["/api/v1/players", "/api/v1/runs/%d/replay" % run["run"]]:
            with self.subTest(chunked=path):
                with socket.create_connection(("127.0.0.1", self.port), timeout=10) as c:
                    c.sendall(("POST %s HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer %s\r\n"
                               "Transfer-Encoding: chunked\r\n\r\n10000\r\n" % (path, secret)).encode()
                              + b"#" * 0x10000 + b"\r\n")
                    reply = http.client.HTTPResponse(c)
                    reply.begin()
                    body = reply.read(reply.length).decode()
                self.refused(b.Reply(reply.status, {}, body), 411, "too-large")
        # The server is still there and the run still open.
        self.assertEqual(submit(self.port, secret, run["run"], b.make_replay(run["seed"])).status, 200)

    def test_practice_daily_runs_come_after_the_ranked_game(self):
        _, secret = new_player(self.port)
        ranked = new_run(self.port, secret, "daily")
        # Asked again before its game: the same ranked run, so no practice
        # game on the same seed can be sent in its place.
        again = new_run(self.port, secret, "daily")
        self.assertEqual((again["run"], again["issued"], again["seed"], again["ranked"]),
                         (ranked["run"], ranked["issued"], ranked["seed"], True))
        texts = b.make_replays([ranked["seed"]] * 2, [0, 1])
        r = submit(self.port, secret, ranked["run"], texts[0]).json()
        self.assertGreaterEqual(r["rank"], 1, r)
        self.assertTrue(r["ranked"], r)
        practice = new_run(self.port, secret, "daily")
        self.assertNotEqual(practice["run"], ranked["run"])
        self.assertEqual((practice["ranked"], practice["seed"]), (False, ranked["seed"]))
        r = submit(self.port, secret, practice["run"], texts[1]).json()
        self.assertIsNone(r["rank"], r)
        self.refused(submit(self.port, secret, ranked["run"], texts[1]), 409, "twice")
        # Another player's ranked run is their own.
        _, other = new_player(self.port)
        self.assertNotEqual(new_run(self.port, other, "daily")["run"], ranked["run"])

    def test_open_runs_answer_ranked(self):
        _, secret = new_player(self.port)
        run = new_run(self.port, secret, "open")
        r = submit(self.port, secret, run["run"], b.make_replay(run["seed"])).json()
        self.assertEqual((r["ranked"], r["rank"] >= 1), (True, True), r)


class Boards(BoardCase):
    def test_daily_board_orders_by_score_then_time(self):
        day = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d")
        seed = b.daily_seed(SECRET, day)
        texts = b.make_replays([seed] * 4, [0, 1, 2, 3])
        players = []
        for text in texts + [texts[0]]:  # the last ties the first, later
            pid, secret = new_player(self.port)
            run = new_run(self.port, secret, "daily")
            self.assertEqual(submit(self.port, secret, run["run"], text).status, 200)
            players.append((pid, int(b.header(text, "score")), run["run"]))
        page = b.call(self.port, "GET", "/api/v1/boards/daily/%s?limit=100" % day).json()
        self.assertEqual(page["of"], len(players))
        got = [(e["score"], e["replay"]) for e in page["entries"]]
        self.assertEqual([e["rank"] for e in page["entries"]], list(range(1, len(players) + 1)))
        want = sorted(((s, r) for _, s, r in players), key=lambda x: (-x[0], x[1]))
        self.assertEqual(got, want)
        # around: a window of the whole board, the player's entry at its middle (or as near as the ends allow).
        whole = [(e["rank"], e["replay"], e["name"], e["score"]) for e in
                 b.call(self.port, "GET", "/api/v1/boards/daily/%s?limit=100" % day).json()["entries"]]
        for pid, _, run in players:
            for limit in (1, 2, 3, 4):
                with self.subTest(player=pid, limit=limit):
                    page = b.call(self.port, "GET",
                                  "/api/v1/boards/daily/%s?limit=%d&around=%d" % (day, limit, pid)).json()
                    got = [(e["rank"], e["replay"], e["name"], e["score"]) for e in page["entries"]]
                    at = [w[1] for w in whole].index(run)
                    first = max(0, at - limit // 2)
                    self.assertEqual(got, whole[first:first + limit])

    def test_board_queries(self):
        cases = [("/api/v1/boards/daily/2027-13-32", 400), ("/api/v1/boards/daily/2027-02-29", 400),
                 ("/api/v1/boards/daily/9999-12-31", 200), ("/api/v1/boards/daily/today", 400),
                 ("/api/v1/boards/open?limit=0", 400), ("/api/v1/boards/open?limit=101", 400),
                 ("/api/v1/boards/open?limit=x", 400), ("/api/v1/boards/open?period=year", 400),
                 ("/api/v1/boards/open?around=-1", 400), ("/api/v1/boards/open?period=all&limit=100", 200)]
        for path, status in cases:
            with self.subTest(path=path):
                r = b.call(self.port, "GET", path)
                self.assertEqual(r.status, status, r)
                if status == 200:
                    self.assertIn("entries", r.json())
                else:
                    self.assertEqual(r.json()["check"], "format")


class Pace(BoardCase):
    extra = ["--pace-check", "on"]

    def test_a_game_faster_than_the_clock(self):
        _, secret = new_player(self.port)
        run = new_run(self.port, secret)
        j = self.refused(submit(self.port, secret, run["run"], b.make_replay(run["seed"])), 422, "pace")
        self.assertIn("s", j["error"])


class Expiry(BoardCase):
    extra = ["--open-run-minutes", "0"]

    def test_an_expired_open_run(self):
        _, secret = new_player(self.port)
        run = new_run(self.port, secret)
        time.sleep(0.01)
        self.refused(submit(self.port, secret, run["run"], b.make_replay(run["seed"])), 410, "expired")


class Rates(BoardCase):
    extra = ["--rate-player", "8"]

    def test_a_player_too_fast(self):
        _, secret = new_player(self.port)
        replies = [b.call(self.port, "POST", "/api/v1/runs", {"board": "open"}, secret) for _ in range(12)]
        self.assertEqual(replies[0].status, 201)
        limited = [r for r in replies if r.status == 429]
        self.assertTrue(limited, replies)
        self.assertEqual(limited[0].json()["check"], "rate")
        self.assertIn("retry-after", limited[0].headers)
        # Another player is not held up by the first.
        _, other = new_player(self.port)
        self.assertEqual(b.call(self.port, "POST", "/api/v1/runs", {"board": "open"}, other).status, 201)


class AddressRates(BoardCase):
    extra = ["--rate-address", "30"]

    def test_an_address_too_fast(self):
        statuses = [b.call(self.port, "GET", "/api/v1/boards/open").status for _ in range(40)]
        self.assertIn(429, statuses)
        self.assertEqual(statuses[0], 200)


class Busy(BoardCase):
    extra = ["--workers", "1", "--queue", "0"]

    def test_a_full_queue_refuses_and_loses_nothing(self):
        players = [new_player(self.port) for _ in range(8)]
        runs = [new_run(self.port, s) for _, s in players]
        texts = b.make_replays([r["seed"] for r in runs])
        with concurrent.futures.ThreadPoolExecutor(8) as pool:
            replies = list(pool.map(lambda i: submit(self.port, players[i][1], runs[i]["run"], texts[i]), range(8)))
        busy = [i for i, r in enumerate(replies) if r.status == 503]
        self.assertTrue(busy, replies)
        for i in busy:
            self.assertEqual(replies[i].json()["check"], "busy")
            self.assertIn("retry-after", replies[i].headers)
            self.assertEqual(b.call(self.port, "GET", "/api/v1/replays/%d" % runs[i]["run"]).status, 404)
        # A refused run is untouched: it goes in when tried again.
        i = busy[0]
        self.assertEqual(submit(self.port, players[i][1], runs[i]["run"], texts[i]).status, 200)


class Workers(BoardCase):
    extra = ["--workers", "1", "--verify-timeout", "1"]

    def worker(self):
        children = []
        for entry in os.listdir("/proc"):
            try:
                with open("/proc/%s/stat" % entry) as f:
                    stat = f.read()
            except (OSError, ValueError):
                continue
            if int(stat.rsplit(")", 1)[1].split()[1]) == self.server.proc.pid:
                children.append(int(entry))
        self.assertEqual(len(children), 1, children)
        return children[0]

    def submit_new(self):
        _, secret = new_player(self.port)
        run = new_run(self.port, secret)
        return submit(self.port, secret, run["run"], b.make_replay(run["seed"]))

    def test_a_dead_idle_worker_is_replaced_unseen(self):
        dead = self.worker()
        os.kill(dead, 9)
        time.sleep(0.1)
        self.assertEqual(self.submit_new().status, 200)
        self.assertNotEqual(self.worker(), dead)

    def test_a_worker_over_its_time_is_killed_and_replaced(self):
        stuck = self.worker()
        os.kill(stuck, 19)  # SIGSTOP: the verification cannot end
        try:
            self.refused(self.submit_new(), 422, "verify")
        finally:
            try:
                os.kill(stuck, 18)
            except ProcessLookupError:
                pass
        self.assertNotEqual(self.worker(), stuck)
        self.assertEqual(self.submit_new().status, 200)


@unittest.skipUnless(BACKEND == "sqlite", "the schema test writes the SQLite file itself")
class Schema(unittest.TestCase):
    def test_a_newer_schema_is_refused_and_left_alone(self):
        import sqlite3
        data = fresh_board()[1]
        server = b.Server(server_args(["--data", data]), WORK).start()
        server.stop()
        db = os.path.join(data, "board.db")
        with sqlite3.connect(db) as c:
            newest = c.execute("SELECT max(version) FROM schema_version").fetchone()[0]
            self.assertGreaterEqual(newest, 2)
            c.execute("INSERT INTO schema_version (version) VALUES (99)")
        with sqlite3.connect(db) as c:
            c.execute("PRAGMA wal_checkpoint(TRUNCATE)")
        with open(db, "rb") as f:
            before = f.read()
        done = subprocess.run([b.SERVER, "--listen", "127.0.0.1:0", "--data", data, "--workers", "1"],
                              capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 1)
        self.assertIn("version 99", done.stderr)
        with open(db, "rb") as f:
            self.assertEqual(f.read(), before)


    def test_entries_of_version_1_are_counted_when_migrated(self):
        import sqlite3
        data = fresh_board()[1]
        server = b.Server(server_args(["--data", data]), WORK).start()
        players = []
        for i in range(4):
            pid, secret = new_player(server.port)
            run = new_run(server.port, secret)
            self.assertEqual(submit(server.port, secret, run["run"], b.make_replay(run["seed"], i)).status, 200)
            players.append(pid)
        server.stop()
        with sqlite3.connect(os.path.join(data, "board.db")) as c:  # back to the first version's tables
            c.execute("DROP TABLE score_counts")
            c.execute("DROP TABLE band_counts")
            c.execute("DELETE FROM schema_version WHERE version >= 2")
        server = b.Server(server_args(["--data", data]), WORK).start()
        try:
            whole = b.call(server.port, "GET", "/api/v1/boards/open?period=all&limit=100").json()["entries"]
            self.assertEqual(len(whole), 4)
            for pid in players:
                page = b.call(server.port, "GET", "/api/v1/boards/open?period=all&limit=1&around=%d" % pid).json()
                mine = [e for e in whole if e["replay"] == page["entries"][0]["replay"]]
                self.assertEqual(page["entries"], mine)
            with sqlite3.connect(os.path.join(data, "board.db")) as c:
                counted = c.execute("SELECT board_key, score, n FROM score_counts ORDER BY 1, 2").fetchall()
                grouped = c.execute("SELECT board_key, score, count(*) FROM entries GROUP BY 1, 2 ORDER BY 1, 2").fetchall()
                banded = c.execute("SELECT board_key, band, n FROM band_counts ORDER BY 1, 2").fetchall()
                bands = c.execute("SELECT board_key, score / 64, count(*) FROM entries GROUP BY 1, 2 ORDER BY 1, 2").fetchall()
            self.assertTrue(grouped)
            self.assertEqual(counted, grouped)
            self.assertEqual(banded, bands)
        finally:
            server.stop()


class Site(unittest.TestCase):
    def test_precompressed_files(self):
        site = os.path.join(WORK, "site")
        os.makedirs(os.path.join(site, "sub"), exist_ok=True)
        files = {"index.html": b"<p>plain</p>", "index.html.gz": b"GZ", "index.html.br": b"BR",
                 "tarvik.js": b"js", "tarvik.js.gz": b"JSGZ", "sub/a.txt": b"a"}
        for name, data in files.items():
            with open(os.path.join(site, name), "wb") as f:
                f.write(data)
        with open(os.path.join(WORK, "outside.txt"), "w") as f:
            f.write("secret")
        server = b.Server(server_args(fresh_board(), "--site", site), WORK).start()
        try:
            cases = [("/", "br, gzip", "BR", "br"), ("/index.html", "gzip", "GZ", "gzip"),
                     ("/index.html", "", "<p>plain</p>", None), ("/index.html", "br;q=0, gzip", "GZ", "gzip"),
                     ("/tarvik.js", "br, gzip", "JSGZ", "gzip"), ("/sub/a.txt", "br, gzip", "a", None)]
            for path, accept, body, coding in cases:
                with self.subTest(path=path, accept=accept):
                    r = b.call(server.port, "GET", path, headers={"Accept-Encoding": accept} if accept else
                               {"Accept-Encoding": "identity"})
                    self.assertEqual((r.status, r.body), (200, body))
                    self.assertEqual(r.headers.get("content-encoding"), coding)
                    self.assertEqual(r.headers.get("vary"), "Accept-Encoding")
            for path in ["/../outside.txt", "/sub/../../outside.txt", "/%2e%2e/outside.txt", "/missing.html",
                         "/.hidden"]:
                with self.subTest(path=path):
                    self.assertEqual(b.call(server.port, "GET", path).status, 404)
            self.assertEqual(b.call(server.port, "GET", "/healthz").json(), {"ok": True})
        finally:
            server.stop()


def load(port_of, count, forge_every, before=None):
    """count players each submit one run's replay at once (every forge_every-th forged, none for 0);
    returns [(run, text, honest, reply or exception)]."""
    ports = [port_of(i) for i in range(count)]
    players = [new_player(ports[i]) for i in range(count)]
    runs = [new_run(ports[i], players[i][1]) for i in range(count)]
    texts = b.make_replays([r["seed"] for r in runs], [i % 7 for i in range(count)])
    honest = [not forge_every or (i + 1) % forge_every != 0 for i in range(count)]
    texts = [t if honest[i] else b.forge(t, score=int(b.header(t, "score")) + 25) for i, t in enumerate(texts)]
    if before:
        before()
    start = threading.Barrier(min(count, 64))

    def one(i):
        if i < 64:
            start.wait(30)
        try:
            return submit(ports[i], players[i][1], runs[i]["run"], texts[i])
        except Exception as e:  # a connection cut by a killed server
            return e

    with concurrent.futures.ThreadPoolExecutor(64) as pool:
        futures = [pool.submit(one, i) for i in range(count)]
        return [(runs[i]["run"], texts[i], honest[i], players[i][0], futures[i]) for i in range(count)]


def when_board_has(port, count, action):
    """A thread that runs action once the open board holds count more entries than now: in the
    middle of a load, whatever the machine's speed."""
    start = b.call(port, "GET", "/api/v1/boards/open?period=all").json()["of"]
    fired = {}

    def watch():
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline:
            try:
                if b.call(port, "GET", "/api/v1/boards/open?period=all", timeout=5).json()["of"] >= start + count:
                    break
            except Exception:
                pass
            time.sleep(0.02)
        fired["at"] = time.monotonic()
        action()
        fired["done"] = time.monotonic()

    return threading.Thread(target=watch), fired


class Load(BoardCase):
    extra = ["--queue", "256"]

    def test_200_concurrent_submissions(self):
        before = b.call(self.port, "GET", "/api/v1/boards/open?period=all").json()["of"]
        results = [(run, text, honest, pid, f.result(120)) for run, text, honest, pid, f in
                   load(lambda i: self.port, 200, 5)]
        accepted = 0
        for run, text, honest, pid, reply in results:
            with self.subTest(run=run):
                self.assertNotIsInstance(reply, Exception)
                self.assertEqual(reply.status, 200 if honest else 422, reply)
                served = b.call(self.port, "GET", "/api/v1/replays/%d" % run)
                if honest:
                    accepted += 1
                    self.assertEqual(served.body, text)
                    page = b.call(self.port, "GET", "/api/v1/boards/open?period=all&limit=1&around=%d" % pid).json()
                    self.assertEqual(page["entries"][0]["replay"], run)
                    self.assertEqual(page["entries"][0]["score"], reply.json()["score"])
                else:
                    self.assertEqual(reply.json()["check"], "score")
                    self.assertEqual(served.status, 404)
        after = b.call(self.port, "GET", "/api/v1/boards/open?period=all").json()["of"]
        self.assertEqual(after - before, accepted)


class Crash(unittest.TestCase):
    def test_killed_mid_load_keeps_every_acknowledged_entry(self):
        board = fresh_board()
        server = b.Server(server_args(board, "--workers", "2", "--queue", "200"), WORK).start()
        killer, _ = when_board_has(server.port, 5, server.kill)
        results = load(lambda i: server.port, 80, 0, before=killer.start)
        done = [(run, text, pid, f.result(120)) for run, text, _, pid, f in results]
        killer.join()
        acknowledged = [(run, text, pid) for run, text, pid, r in done if not isinstance(r, Exception) and r.status == 200]
        cut = [run for run, _, _, r in done if isinstance(r, Exception)]
        self.assertTrue(acknowledged, "the server was killed before it acknowledged anything")
        self.assertTrue(cut, "the server finished the load before it was killed")
        again = b.Server(server_args(board), WORK).start()
        try:
            for run, text, pid in acknowledged:
                with self.subTest(run=run):
                    self.assertEqual(b.call(again.port, "GET", "/api/v1/replays/%d" % run).body, text)
                    page = b.call(again.port, "GET",
                                  "/api/v1/boards/open?period=all&limit=1&around=%d" % pid).json()
                    self.assertEqual(page["entries"][0]["replay"], run)
        finally:
            again.stop()


class Stop(unittest.TestCase):
    def test_sigterm_finishes_what_is_in_flight(self):
        board = fresh_board()
        server = b.Server(server_args(board, "--workers", "2", "--queue", "200"), WORK).start()
        stopper, _ = when_board_has(server.port, 3, lambda: server.proc.send_signal(15))
        results = load(lambda i: server.port, 24, 0, before=stopper.start)
        done = [(run, text, f.result(120)) for run, text, _, _, f in results]
        self.assertEqual(server.proc.wait(60), 0)
        again = b.Server(server_args(board), WORK).start()
        try:
            answered = 0
            for run, text, r in done:
                if isinstance(r, Exception):
                    continue  # connected after the listener closed
                answered += 1
                self.assertIn(r.status, (200, 503), r)
                stored = b.call(again.port, "GET", "/api/v1/replays/%d" % run)
                self.assertEqual(stored.status, 200 if r.status == 200 else 404)
            self.assertGreater(answered, 0)
        finally:
            again.stop()


@unittest.skipUnless(BACKEND == "postgresql", "many servers share a board only on PostgreSQL")
class ScaleOut(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.board = fresh_board()
        cls.servers = [b.Server(server_args(cls.board, "--workers", "2"), WORK).start() for _ in range(3)]

    @classmethod
    def tearDownClass(cls):
        for s in cls.servers:
            s.stop()

    def test_one_board_seen_from_every_server(self):
        a, bb, c = (s.port for s in self.servers)
        pid, secret = new_player(a)
        run = new_run(bb, secret)
        r = submit(c, secret, run["run"], b.make_replay(run["seed"]))
        self.assertEqual(r.status, 200, r)
        for port in (a, bb, c):
            page = b.call(port, "GET", "/api/v1/boards/open?period=all&limit=1&around=%d" % pid).json()
            self.assertEqual(page["entries"][0]["replay"], run["run"])
        # Every server derives the same daily seed from the one shared secret.
        seeds = {new_run(p, new_player(p)[1], "daily")["seed"] for p in (a, bb, c)}
        self.assertEqual(len(seeds), 1)
        self.assertEqual(b.call(a, "POST", "/api/v1/players", {"name": "X" + pid.__str__()}).status, 201)

    def test_database_restarted_mid_load(self):
        restart, fired = when_board_has(self.servers[0].port, 10, PG.crash_and_restart)
        results = load(lambda i: self.servers[i % 3].port, 90, 0, before=restart.start)
        done = [(run, text, pid, f.result(120)) for run, text, _, pid, f in results]
        finished = time.monotonic()
        restart.join()
        self.assertLess(fired["at"], finished, "the load was over before the database restarted")
        acknowledged = [(run, text) for run, text, _, r in done if not isinstance(r, Exception) and r.status == 200]
        self.assertTrue(acknowledged)
        for run, text in acknowledged:
            with self.subTest(run=run):
                self.assertEqual(b.call(self.servers[run % 3].port, "GET", "/api/v1/replays/%d" % run).body, text)
        for r in [r for _, _, _, r in done if not isinstance(r, Exception) and r.status != 200]:
            self.assertEqual((r.status, r.json()["check"]), (503, "busy"), r)
        # Each server works again on the restarted database.
        for s in self.servers:
            _, secret = new_player(s.port)
            run = new_run(s.port, secret)
            self.assertEqual(submit(s.port, secret, run["run"], b.make_replay(run["seed"])).status, 200)


if __name__ == "__main__":
    unittest.main(verbosity=2)

# SPDX-License-Identifier: Zlib
"""What the board server's tests share: our own server and a PostgreSQL 15
started in temporary folders on the loopback address, HTTP calls, and replays
made by the game's own headless run."""
import atexit
import concurrent.futures
import ctypes
import hashlib
import hmac
import http.client
import json
import os
import pwd
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

SERVER = os.environ.get("TARVIK_SERVER", "")
GAME = os.environ.get("TARVIK_GAME", "")
PG_BIN = "/usr/lib/postgresql/15/bin"


class Reply:
    def __init__(self, status, headers, body):
        self.status = status
        self.headers = headers
        self.body = body

    def json(self):
        return json.loads(self.body)

    def __repr__(self):
        return "%d %s" % (self.status, self.body[:300])


def call(port, method, path, body=None, secret=None, headers=None, timeout=60):
    """One request on a fresh connection; body is a dict (sent as JSON) or text."""
    h = dict(headers or {})
    if secret:
        h["Authorization"] = "Bearer " + secret
    if isinstance(body, dict):
        body = json.dumps(body)
        h.setdefault("Content-Type", "application/json")
    elif isinstance(body, str):
        h.setdefault("Content-Type", "text/plain")
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
    try:
        conn.request(method, path, body=body.encode() if isinstance(body, str) else body, headers=h)
        r = conn.getresponse()
        return Reply(r.status, {k.lower(): v for k, v in r.getheaders()}, r.read().decode("utf-8", "replace"))
    finally:
        conn.close()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


STARTED = []  # every server started, so that a failed test leaves none running


def _die_with_parent():
    # PR_SET_PDEATHSIG: a server outlives no driver, even one killed outright.
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(1, signal.SIGKILL)


def kill_leftovers():
    for server in STARTED:
        if server.proc and server.proc.poll() is None:
            server.proc.kill()
            server.proc.wait(30)


class Server:
    """A tarvik-server process; port 0 lets it pick, and its first line says which."""

    def __init__(self, args, log_dir):
        self.args = args
        self.log_dir = log_dir
        self.proc = None
        self.port = None

    def start(self):
        self.err = open(os.path.join(self.log_dir, "server-%d.err" % time.monotonic_ns()), "w")
        self.proc = subprocess.Popen([SERVER, "--listen", "127.0.0.1:0"] + self.args, stdout=subprocess.PIPE,
                                     stderr=self.err, text=True, preexec_fn=_die_with_parent)
        STARTED.append(self)
        line = self.proc.stdout.readline()
        m = re.search(r"listening on http://127\.0\.0\.1:(\d+)/", line)
        if not m:
            self.proc.kill()
            raise RuntimeError("the server did not start: %r (see %s)" % (line, self.err.name))
        self.port = int(m.group(1))
        return self

    def kill(self):
        self.proc.kill()
        self.proc.wait(30)

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                return self.proc.wait(30)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(30)
                raise
        return self.proc.returncode if self.proc else None


def unprivileged():
    """The user PostgreSQL runs as: ourselves, or nobody when we are root."""
    return os.getuid() == 0


def as_user(cmd):
    return ["runuser", "-u", "nobody", "--"] + cmd if unprivileged() else cmd


class Postgres:
    """A PostgreSQL 15 of its own, on 127.0.0.1 and a socket in its folder."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="tarvik-pg-")
        self.closed = False
        # pg_ctl's server lives on its own: stop it on every way out but SIGKILL.
        atexit.register(self.close)
        signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
        os.chmod(self.dir, 0o755)
        self.data = os.path.join(self.dir, "data")
        self.port = free_port()
        if unprivileged():
            nobody = pwd.getpwnam("nobody")
            os.chown(self.dir, nobody.pw_uid, nobody.pw_gid)
        subprocess.run(as_user([PG_BIN + "/initdb", "-D", self.data, "-U", "tarvik", "--auth=trust", "-E", "UTF8",
                                "--no-sync"]), check=True, stdout=subprocess.DEVNULL, cwd=self.dir)
        self.start()

    def ctl(self, *args):
        opts = "-c listen_addresses=127.0.0.1 -p %d -k %s -c fsync=on -c max_connections=200" % (self.port, self.dir)
        subprocess.run(as_user([PG_BIN + "/pg_ctl", "-D", self.data, "-l", os.path.join(self.dir, "log"), "-o", opts,
                                "-w"] + list(args)), check=True, stdout=subprocess.DEVNULL, cwd=self.dir)

    def start(self):
        self.ctl("start")

    def crash_and_restart(self):
        # Immediate: no checkpoint, as when the machine loses power; only the WAL keeps what was committed.
        self.ctl("stop", "-m", "immediate")
        self.start()

    def uri(self, database="postgres"):
        return "postgresql://tarvik@127.0.0.1:%d/%s" % (self.port, database)

    def create_database(self, name):
        subprocess.run(as_user(["/usr/bin/psql", "-h", self.dir, "-p", str(self.port), "-U", "tarvik", "-d",
                                "postgres", "-q", "-c", "CREATE DATABASE %s" % name]), check=True, cwd=self.dir)
        return self.uri(name)

    def close(self):
        if self.closed:
            return
        self.closed = True
        try:
            self.ctl("stop", "-m", "fast")
        finally:
            shutil.rmtree(self.dir, ignore_errors=True)


# ---- replays -----------------------------------------------------------------

_replays = {}
_replays_lock = threading.Lock()


SHOTS = 5          # per game: enough for scores to differ, few enough to build quickly
SHOT_EVERY = 45    # frames between shots


def _waiting_spot(script, seed, frames, work):
    """Where the waiting ball sits after frames frames of script (the game's own trace)."""
    path = os.path.join(work, "partial.txt")
    with open(path, "w") as f:
        f.write(script)
    trace = os.path.join(work, "trace.txt")
    subprocess.run([GAME, "--headless", "--input", path, "--seed", str(seed), "--frames", str(frames), "--trace",
                    trace], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(trace) as f:
        last = f.read().splitlines()[-1]
    w = json.loads(last)["waiting"]
    return int(w["x"]), int(w["y"])


def make_replay(seed, variant=0):
    """The replay of a game played on seed by the game's own headless run: SHOTS drags from the
    waiting ball (a shot moves it, so each is placed after a run up to it), then play to time-up."""
    key = (seed, variant)
    with _replays_lock:
        if key in _replays:
            return _replays[key]
    work = tempfile.mkdtemp(prefix="tarvik-replay-")
    try:
        script = ""
        for shot in range(SHOTS):
            frame = 10 + SHOT_EVERY * shot
            x, y = _waiting_spot(script, seed, frame - 1, work)
            k = variant * 7 + shot * 3
            tx, ty = max(0, x - 90 - (k * 13) % 70), max(0, y - 100 - (k * 11) % 50)
            script += "%d press %d %d\n%d move %d %d\n%d release %d %d\n" % (frame, x, y, frame + 1, tx, ty,
                                                                             frame + 2, tx, ty)
        path = os.path.join(work, "script.txt")
        with open(path, "w") as f:
            f.write(script)
        # Clean baskets give time back, so a lucky game runs long: run further when it has not ended.
        for attempt, frames in enumerate([3000, 20000]):
            home = os.path.join(work, "home%d" % attempt)
            subprocess.run([GAME, "--headless", "--input", path, "--seed", str(seed), "--home", home, "--frames",
                            str(frames)], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            out = os.path.join(work, "replay.txt")
            done = subprocess.run([GAME, "--export-replay", "last", out, "--home", home], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
            if done.returncode == 0:
                with open(out) as f:
                    text = f.read()
                with _replays_lock:
                    _replays[key] = text
                return text
        raise RuntimeError("no replay could be made for seed %d" % seed)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def make_replays(seeds, variants=None):
    variants = variants or [0] * len(seeds)
    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        return list(pool.map(make_replay, seeds, variants))


def header(text, key):
    m = re.search(r"^# %s (.*)$" % re.escape(key), text, re.M)
    return m.group(1) if m else None


def digest(text):
    """The replay's FNV-1a digest over its claims and its script, as the game computes it."""
    h = {k: header(text, k) for k in ("seed", "court", "frames", "version", "date", "daily", "score")}
    body = "seed %s\ncourt %s\nframes %s\nversion %s\ndate %s\ndaily %s\nscore %s\n" % (
        h["seed"], h["court"], h["frames"], h["version"], h["date"], h["daily"], h["score"])
    events = [l for l in text.splitlines() if l and not l.startswith("#")]
    body += "".join(e + "\n" for e in events)
    v = 14695981039346656037
    for c in body.encode():
        v ^= c
        v = (v * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return "%016x" % v


def forge(text, **changes):
    """text with header lines changed and its digest made to match, as a cheat would."""
    for key, value in changes.items():
        text = re.sub(r"^# %s .*$" % key, "# %s %s" % (key, value), text, flags=re.M)
    return re.sub(r"^# digest .*$", "# digest " + digest(text), text, flags=re.M)


def daily_seed(secret, day):
    return int.from_bytes(hmac.new(secret.encode(), day.encode(), hashlib.sha256).digest()[:4], "big")

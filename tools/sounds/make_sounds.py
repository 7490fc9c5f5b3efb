#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""Makes Tarvik's six sound effects from nothing but arithmetic.

Every sound is synthesised here (noise, oscillators, filters and a small
formant voice), levelled against the others, and written as 16-bit mono PCM
at 44100 Hz. The two MPEG files are encoded from such a WAV with LAME.

Run by hand, not by the build:  python3 tools/sounds/make_sounds.py [--out res]
Needs: Python 3 (standard library only) and the `lame` encoder for the MP3s.
The output is the same on every run: each sound draws its noise from a
generator seeded with a fixed number.
"""

import argparse
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

SR = 44100  # samples per second for every file
TWO_PI = 2.0 * math.pi

# Levelling: each sound's loudness is brought to TARGET_LOUDNESS, moved by
# the sound's own trim, then pulled down further if the peak would pass the
# ceiling. Loudness is the broadcast measure (K-weighted mean square, in
# LUFS) over the loudest 300 ms: about the span over which the ear sums a
# short sound, so a 0.1 s pip is not boosted to match a 1.2 s horn.
# The MP3 ceiling leaves room for the encoder's ringing overshoot.
LOUDNESS_WINDOW_S = 0.300
TARGET_LOUDNESS = -16.0
WAV_CEILING_DB = -1.0
MP3_CEILING_DB = -2.5


def count(seconds):
    return int(round(seconds * SR))


def db_to_gain(db):
    return 10.0 ** (db / 20.0)


# ---------------------------------------------------------------- curves

def curve(points, n, log=False):
    """Per-sample values through (time in s, value) points, held at the ends.

    With log=True the interpolation runs on the logarithm, which is how pitch
    and formant glides sound even.
    """
    out = [0.0] * n
    pts = sorted(points)
    j = 0
    for i in range(n):
        t = i / SR
        while j + 1 < len(pts) and pts[j + 1][0] <= t:
            j += 1
        t0, v0 = pts[j]
        if j + 1 >= len(pts) or t <= t0:
            out[i] = v0
            continue
        t1, v1 = pts[j + 1]
        a = (t - t0) / (t1 - t0)
        if log:
            out[i] = math.exp(math.log(v0) + a * (math.log(v1) - math.log(v0)))
        else:
            out[i] = v0 + a * (v1 - v0)
    return out


def decay(n, tau, start=0):
    """Exponential fall with time constant tau seconds, 1 at sample start."""
    return [0.0 if i < start else math.exp(-(i - start) / (tau * SR)) for i in range(n)]


def fade_edges(x, fade_in_s=0.002, fade_out_s=0.015):
    """Raised-cosine fades so that no file starts or stops with a click."""
    n = len(x)
    fi = max(1, count(fade_in_s))
    fo = max(1, count(fade_out_s))
    for i in range(min(fi, n)):
        x[i] *= 0.5 - 0.5 * math.cos(math.pi * i / fi)
    for i in range(min(fo, n)):
        x[n - 1 - i] *= 0.5 - 0.5 * math.cos(math.pi * i / fo)
    x[-1] = 0.0
    return x


def mix(length, *parts):
    """Sums (offset in s, samples, gain) parts into a buffer of length samples."""
    out = [0.0] * length
    for offset, samples, gain in parts:
        o = count(offset)
        for i, v in enumerate(samples):
            if 0 <= o + i < length:
                out[o + i] += gain * v
    return out


def mul(x, env):
    return [a * b for a, b in zip(x, env)]


# ---------------------------------------------------------------- filters

class Svf:
    """Trapezoidal state-variable filter (Zavalishin): stable while its cutoff
    moves every sample, which the sweeps below rely on."""

    def __init__(self):
        self.ic1 = 0.0
        self.ic2 = 0.0

    def step(self, x, freq, q):
        g = math.tan(math.pi * min(freq, 0.45 * SR) / SR)
        k = 1.0 / q
        a1 = 1.0 / (1.0 + g * (g + k))
        a2 = g * a1
        a3 = g * a2
        v3 = x - self.ic2
        v1 = a1 * self.ic1 + a2 * v3
        v2 = self.ic2 + a2 * self.ic1 + a3 * v3
        self.ic1 = 2.0 * v1 - self.ic1
        self.ic2 = 2.0 * v2 - self.ic2
        return v2, k * v1, x - k * v1 - v2  # low, band (unity peak), high


def svf_run(x, freqs, q, mode):
    """Filters x with a per-sample cutoff list (or one number)."""
    f = Svf()
    pick = {"low": 0, "band": 1, "high": 2}[mode]
    if not isinstance(freqs, list):
        freqs = [freqs] * len(x)
    return [f.step(v, fr, q)[pick] for v, fr in zip(x, freqs)]


def one_pole_low(x, freq):
    a = math.exp(-TWO_PI * freq / SR)
    y = 0.0
    out = []
    for v in x:
        y = (1.0 - a) * v + a * y
        out.append(y)
    return out


def reverb(x, wet, room=1.0):
    """A small Schroeder room: four combs in parallel, two all-passes after.
    Gives the cheer a hall to stand in without smearing the attack."""
    delays = [int(d * room) for d in (1557, 1617, 1491, 1422)]
    fb = 0.78
    damp = 0.3
    tail = [0.0] * len(x)
    for d in delays:
        buf = [0.0] * d
        lp = 0.0
        pos = 0
        for i, v in enumerate(x):
            y = buf[pos]
            lp = y * (1.0 - damp) + lp * damp
            buf[pos] = v + lp * fb
            pos = (pos + 1) % d
            tail[i] += y * 0.25
    for d, g in ((225, 0.5), (556, 0.5)):
        buf = [0.0] * d
        pos = 0
        for i, v in enumerate(tail):
            b = buf[pos]
            y = -v + b
            buf[pos] = v + b * g
            pos = (pos + 1) % d
            tail[i] = y
    return [v + wet * t for v, t in zip(x, tail)]


# ---------------------------------------------------------------- sources

def noise(n, rng):
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


def poly_blep(t, dt):
    """Band-limits the step of a sawtooth at phase wrap (two-sample polynomial)."""
    if t < dt:
        t /= dt
        return t + t - t * t - 1.0
    if t > 1.0 - dt:
        t = (t - 1.0) / dt
        return t * t + t + t + 1.0
    return 0.0


def saw(freqs):
    """Alias-reduced sawtooth following a per-sample frequency list."""
    phase = 0.0
    out = []
    for f in freqs:
        dt = f / SR
        out.append(2.0 * phase - 1.0 - poly_blep(phase, dt))
        phase += dt
        if phase >= 1.0:
            phase -= 1.0
    return out


def sines(n, partials, rng=None):
    """Sum of decaying partials: (frequency Hz, amplitude, decay tau s)."""
    out = [0.0] * n
    for freq, amp, tau in partials:
        ph = rng.uniform(0.0, TWO_PI) if rng else 0.0
        w = TWO_PI * freq / SR
        k = math.exp(-1.0 / (tau * SR))
        a = amp
        for i in range(n):
            out[i] += a * math.sin(ph + w * i)
            a *= k
    return out


# ---------------------------------------------------------------- voice

# Formant frequencies (F1, F2, F3, F4) of the vowels the voices use, for an
# adult male tract; higher voices scale them up.
VOWELS = {
    "i": (280.0, 2250.0, 2890.0, 3500.0),   # "ee"
    "a": (760.0, 1180.0, 2500.0, 3500.0),   # "aa"
    "e": (520.0, 1850.0, 2550.0, 3550.0),   # "ay" / "eh"
    "ae": (660.0, 1700.0, 2450.0, 3500.0),  # "a" of "yay"
    "o": (570.0, 880.0, 2450.0, 3400.0),    # "oh"
}
BANDWIDTHS = (70.0, 100.0, 150.0, 220.0, 300.0, 500.0, 700.0)
# Fixed upper formants. A cascade of only the vowel's four would fall away
# steeply above them and sound muffled; these stand in for the tract's
# higher resonances and keep the voice bright.
UPPER_FORMANTS = (4500.0, 5500.0, 6500.0)


def rosenberg(phase, open_q=0.42, close_q=0.16):
    """Glottal flow over one period: rises, closes faster, then rests."""
    if phase < open_q:
        return 0.5 - 0.5 * math.cos(math.pi * phase / open_q)
    if phase < open_q + close_q:
        return math.cos(0.5 * math.pi * (phase - open_q) / close_q)
    return 0.0


def voice(dur, f0_pts, vowel_pts, voiced_pts, breath_pts, rng,
          tract_scale=1.0, vibrato_hz=5.5, vibrato_depth=0.012, jitter=0.004,
          effort=0.7):
    """A cascade formant voice (the Klatt layout, much reduced).

    f0_pts: pitch points (s, Hz). vowel_pts: (s, vowel name) targets that the
    formants glide between. voiced_pts / breath_pts: (s, level) of the glottal
    source and of the aspiration noise, which goes through the same tract, so
    an "h" takes the colour of the vowel after it. effort (0 .. 1) flattens
    the spectral tilt: a shout carries more of its upper harmonics than
    speech, and a cheer is a shout.
    """
    n = count(dur)
    f0 = curve(f0_pts, n, log=True)
    formant_tracks = []
    for k in range(4):
        pts = [(t, VOWELS[v][k] * tract_scale) for t, v in vowel_pts]
        formant_tracks.append(curve(pts, n, log=True))
    voiced = curve(voiced_pts, n)
    breath = curve(breath_pts, n)

    # Resonators with unity gain at 0 Hz, so the cascade gives each formant
    # its natural height with no tuning: y = A x + B y1 + C y2.
    stages = len(BANDWIDTHS)
    res = [[0.0, 0.0] for _ in range(stages)]
    coef = [(0.0, 0.0, 0.0)] * stages
    phase = 0.0
    prev_flow = 0.0
    wobble = 0.0
    breath_lp = 0.0
    vib_phase = rng.uniform(0.0, TWO_PI)
    prev_y = 0.0
    out = []
    for i in range(n):
        if i % 32 == 0:
            freqs = [formant_tracks[k][i] for k in range(4)] + [f * tract_scale for f in UPPER_FORMANTS]
            coef = []
            for f, bw in zip(freqs, BANDWIDTHS):
                r = math.exp(-math.pi * bw / SR)
                c = -r * r
                b = 2.0 * r * math.cos(TWO_PI * f / SR)
                coef.append((1.0 - b - c, b, c))
            wobble = 0.9 * wobble + 0.1 * rng.gauss(0.0, jitter)
        vib_phase += TWO_PI * vibrato_hz / SR
        pitch = f0[i] * (1.0 + vibrato_depth * math.sin(vib_phase) + wobble)
        phase += pitch / SR
        if phase >= 1.0:
            phase -= 1.0
        flow = rosenberg(phase, 0.42, 0.16 - 0.08 * effort)
        # The flow's slope is what the lips radiate; scaled per period so the
        # level does not follow the pitch.
        src = voiced[i] * (flow - prev_flow) * SR / pitch * 0.1
        prev_flow = flow
        breath_lp = 0.6 * breath_lp + 0.4 * rng.uniform(-1.0, 1.0)
        # Breath is stronger while the glottis is open, as in real voicing.
        src += breath[i] * breath_lp * (0.4 + 0.6 * flow if voiced[i] > 0.05 else 1.0)
        y = src
        for k in range(stages):
            a, b, c = coef[k]
            s = res[k]
            v = a * y + b * s[0] + c * s[1]
            s[1] = s[0]
            s[0] = v
            y = v
        out.append(y - effort * prev_y)
        prev_y = y
    return out


# ---------------------------------------------------------------- the sounds

def make_rebound():
    """Ball on rim or board: a hollow thump whose pitch drops as the ball
    lets go, a short slap of the skin, and a faint ring of the steel rim."""
    rng = random.Random(1)
    n = count(0.25)
    thump_f = curve([(0.0, 210.0), (0.05, 120.0), (0.25, 100.0)], n, log=True)
    thump = []
    ph = 0.0
    for i in range(n):
        ph += TWO_PI * thump_f[i] / SR
        thump.append(math.sin(ph) + 0.25 * math.sin(2.0 * ph))
    thump = mul(thump, decay(n, 0.045))
    slap = svf_run(noise(n, rng), 1800.0, 0.8, "band")
    slap = mul(slap, decay(n, 0.006))
    ring = sines(n, [(585.0, 0.22, 0.09), (1370.0, 0.12, 0.06),
                     (2450.0, 0.06, 0.035), (3620.0, 0.03, 0.02)], rng)
    x = mix(n, (0.0, thump, 1.0), (0.0, slap, 0.4), (0.0, ring, 0.5))
    x = svf_run(x, 6000.0, 0.7, "low")
    # Round off the first peak of the impact, the way a ball's skin gives, so
    # the body of the thud carries the loudness rather than one sharp spike.
    peak = max(abs(v) for v in x) or 1.0
    x = [math.tanh(2.0 * v / peak) for v in x]
    return fade_edges(x, 0.0008, 0.03)


def make_swish(dur, rng, band_pts, q, brushes, strands, top):
    """Net swish: noise in a band that climbs as the ball drops through.

    brushes: (start s, level, attack s, decay tau s) bursts: the ball
    entering the net, the net snapping back. strands: how fast (Hz) the level
    flutters as strands brush past. top: where the hiss rolls off (Hz).
    """
    n = count(dur)
    band = curve(band_pts, n, log=True)
    x = svf_run(noise(n, rng), band, q, "band")
    x = svf_run(x, 900.0, 0.7, "high")
    x = svf_run(x, top, 0.7, "low")
    flutter = one_pole_low(noise(n, rng), strands)
    peak = max(abs(v) for v in flutter) or 1.0
    env = [0.0] * n
    for start, lvl, attack, tau in brushes:
        s0 = count(start)
        a = max(1, count(attack))
        for i in range(s0, n):
            k = i - s0
            rise = math.sin(0.5 * math.pi * k / a) ** 2 if k < a else 1.0
            env[i] += lvl * rise * math.exp(-max(0, k - a) / (tau * SR))
    env = [e * (0.7 + 0.3 * f / peak) for e, f in zip(env, flutter)]
    return fade_edges(mul(x, env), 0.001, 0.05)


def cheer_voice(rng, dur):
    """One voice of the crowd: a "yay", "hey" or "aah" on a rising then
    falling pitch, at a random height."""
    tract = rng.uniform(1.0, 1.25)
    base = rng.uniform(170.0, 360.0)
    peak_t = rng.uniform(0.12, 0.25)
    f0_pts = [(0.0, base * 0.9), (peak_t, base * rng.uniform(1.15, 1.3)),
              (dur, base * rng.uniform(0.8, 0.95))]
    kind = rng.choice(["yay", "hey", "aah"])
    if kind == "yay":
        vowels = [(0.0, "i"), (0.07, "ae"), (dur * 0.7, "e"), (dur, "i")]
        breath = [(0.0, 0.02), (dur, 0.02)]
        onset = 0.05
    elif kind == "hey":
        vowels = [(0.0, "e"), (dur * 0.7, "e"), (dur, "i")]
        breath = [(0.0, 0.35), (0.06, 0.35), (0.1, 0.03), (dur, 0.03)]
        onset = 0.07
    else:
        vowels = [(0.0, "a"), (dur * 0.8, "ae"), (dur, "o")]
        breath = [(0.0, 0.25), (0.05, 0.04), (dur, 0.04)]
        onset = 0.05
    voiced = [(0.0, 0.0), (onset, 0.0), (onset + 0.06, 1.0),
              (dur - 0.18, 0.9), (dur, 0.0)]
    return voice(dur, f0_pts, vowels, voiced, breath, rng, tract_scale=tract,
                 vibrato_hz=rng.uniform(4.5, 6.5), vibrato_depth=rng.uniform(0.01, 0.025),
                 jitter=0.006)


def make_basket():
    """A soft net swish, then a small crowd cheering in a hall."""
    rng = random.Random(2)
    total = count(1.0)
    sw = make_swish(0.45, rng, [(0.0, 2600.0), (0.12, 4200.0), (0.45, 3200.0)], 1.1,
                    [(0.0, 1.0, 0.025, 0.07), (0.09, 0.5, 0.03, 0.08)], 45.0, 9000.0)
    crowd = [0.0] * total
    for _ in range(9):
        dur = rng.uniform(0.5, 0.72)
        start = 0.14 + rng.uniform(0.0, 0.1)
        v = cheer_voice(rng, dur)
        crowd = mix(total, (0.0, crowd, 1.0), (start, v, rng.uniform(0.6, 1.0)))
    # A hush of the whole room under the voices.
    roar_env = curve([(0.0, 0.0), (0.15, 0.0), (0.3, 1.0), (0.75, 0.7), (1.0, 0.0)], total)
    roar = mul(svf_run(noise(total, rng), 1100.0, 0.6, "band"), roar_env)
    crowd = mix(total, (0.0, crowd, 1.0), (0.0, roar, 0.015))
    crowd_peak = max(abs(v) for v in crowd) or 1.0
    crowd = reverb([v / crowd_peak for v in crowd], 0.35)
    sw_peak = max(abs(v) for v in sw) or 1.0
    x = mix(total, (0.0, [v / sw_peak for v in sw], 1.0), (0.0, crowd, 0.55))
    return fade_edges(x, 0.002, 0.12)


def make_clean():
    """Nothing but net: a crisp, bright swish with a quick snap of the strands."""
    rng = random.Random(3)
    x = make_swish(0.5, rng, [(0.0, 4200.0), (0.06, 7000.0), (0.5, 5200.0)], 1.0,
                   [(0.0, 1.0, 0.01, 0.06), (0.07, 0.55, 0.02, 0.09)], 70.0, 11000.0)
    return fade_edges(x, 0.001, 0.06)


def make_yehaa():
    """A cheerful "yee-haa!": a short high "yee", a breathy "h", and a long
    "haa" that whoops up and comes down."""
    rng = random.Random(4)
    dur = 0.8
    f0 = [(0.0, 230.0), (0.2, 300.0), (0.26, 280.0), (0.32, 290.0),
          (0.48, 390.0), (0.62, 340.0), (dur, 240.0)]
    vowels = [(0.0, "i"), (0.22, "i"), (0.3, "a"), (0.7, "a"), (dur, "o")]
    voiced = [(0.0, 0.0), (0.02, 0.8), (0.2, 1.0), (0.24, 0.0), (0.3, 0.0),
              (0.33, 1.0), (0.62, 1.0), (dur, 0.0)]
    breath = [(0.0, 0.03), (0.22, 0.03), (0.24, 1.2), (0.3, 1.2), (0.33, 0.06), (dur, 0.05)]
    main = voice(dur, f0, vowels, voiced, breath, rng, tract_scale=1.05,
                 vibrato_hz=5.8, vibrato_depth=0.018, jitter=0.004)
    # A second, slightly later and higher take doubles the voice: one singer
    # sounds thin, two sound excited.
    rng2 = random.Random(5)
    f0b = [(t, f * 1.012) for t, f in f0]
    double = voice(dur, f0b, vowels, voiced, breath, rng2, tract_scale=1.08,
                   vibrato_hz=6.3, vibrato_depth=0.02, jitter=0.005)
    x = mix(count(dur), (0.0, main, 1.0), (0.012, double, 0.5))
    x = reverb(x, 0.12, room=0.8)
    return fade_edges(x, 0.003, 0.08)


def make_airhorn():
    """A stadium air horn: three brassy reeds in a major chord that scoop up
    to pitch, blare, and stop."""
    rng = random.Random(6)
    dur = 1.2
    n = count(dur)
    x = [0.0] * n
    for freq, amp in ((349.2, 1.0), (440.0, 0.8), (523.3, 0.7)):
        detune = rng.uniform(-0.003, 0.003)
        f = curve([(0.0, freq * 0.93), (0.07, freq * (1.0 + detune)), (dur, freq * (1.0 + detune))],
                  n, log=True)
        tone = saw(f)
        x = mix(n, (0.0, x, 1.0), (0.0, tone, amp))
    # The bell: a honk around 1.2 kHz, then a roll-off so the blare is not harsh.
    honk = svf_run(x, 1250.0, 2.0, "band")
    x = [0.6 * a + 0.8 * b for a, b in zip(x, honk)]
    x = svf_run(x, 3200.0, 0.7, "low")
    env = curve([(0.0, 0.0), (0.03, 1.0), (0.2, 0.9), (1.05, 0.85), (dur, 0.0)], n)
    x = mul(x, env)
    peak = max(abs(v) for v in x) or 1.0
    x = [math.tanh(1.8 * v / peak) for v in x]
    breath = svf_run(noise(n, rng), 2500.0, 0.8, "band")
    x = mix(n, (0.0, x, 1.0), (0.0, mul(breath, env), 0.05))
    return fade_edges(x, 0.002, 0.04)


def make_pip():
    """A short, round pip: a sine with a touch of its octave."""
    n = count(0.1)
    tone = sines(n, [(1320.0, 1.0, 10.0), (2640.0, 0.18, 0.03)])
    env = curve([(0.0, 0.0), (0.004, 1.0), (0.06, 0.8), (0.1, 0.0)], n)
    return fade_edges(mul(tone, env), 0.001, 0.01)


# ---------------------------------------------------------------- output

def biquad(x, b, a):
    """Direct form I; b and a as in the cookbook, a[0] normalised to 1."""
    x1 = x2 = y1 = y2 = 0.0
    out = []
    for v in x:
        y = b[0] * v + b[1] * x1 + b[2] * x2 - a[1] * y1 - a[2] * y2
        x2, x1, y2, y1 = x1, v, y1, y
        out.append(y)
    return out


def k_weight(x):
    """The loudness meter's ear: a +4 dB shelf above 1.5 kHz (the head) and a
    high-pass at 38 Hz (the ear's low-frequency deafness), as RBJ biquads."""
    def shelf(f0, gain_db, q):
        big_a = 10.0 ** (gain_db / 40.0)
        w = TWO_PI * f0 / SR
        al = math.sin(w) / (2.0 * q)
        c = math.cos(w)
        r = 2.0 * math.sqrt(big_a) * al
        b = [big_a * ((big_a + 1) + (big_a - 1) * c + r), -2 * big_a * ((big_a - 1) + (big_a + 1) * c),
             big_a * ((big_a + 1) + (big_a - 1) * c - r)]
        a = [(big_a + 1) - (big_a - 1) * c + r, 2 * ((big_a - 1) - (big_a + 1) * c),
             (big_a + 1) - (big_a - 1) * c - r]
        return [v / a[0] for v in b], [v / a[0] for v in a]

    def highpass(f0, q):
        w = TWO_PI * f0 / SR
        al = math.sin(w) / (2.0 * q)
        c = math.cos(w)
        b = [(1 + c) / 2, -(1 + c), (1 + c) / 2]
        a = [1 + al, -2 * c, 1 - al]
        return [v / a[0] for v in b], [v / a[0] for v in a]

    return biquad(biquad(x, *shelf(1500.0, 4.0, 1.0 / math.sqrt(2.0))), *highpass(38.0, 0.5))


def loudness(x):
    """Loudest-window loudness in LUFS; a clip shorter than the window counts
    as that clip followed by silence."""
    y = k_weight(x)
    w = count(LOUDNESS_WINDOW_S)
    acc = sum(v * v for v in y[:w])
    best = acc
    for i in range(w, len(y)):
        acc += y[i] * y[i] - y[i - w] * y[i - w]
        best = max(best, acc)
    return -0.691 + 10.0 * math.log10(max(best, 1e-20) / w)


def level(x, trim_db, ceiling_db):
    """Scales x to the common loudness (plus trim), never letting the peak
    pass the ceiling."""
    peak = max(abs(v) for v in x)
    gain = db_to_gain(TARGET_LOUDNESS + trim_db - loudness(x))
    gain = min(gain, db_to_gain(ceiling_db) / peak)
    return [v * gain for v in x]


def write_wav(path, x, seed):
    """16-bit little-endian mono PCM with triangular dither."""
    rng = random.Random(seed)
    frames = bytearray()
    for v in x:
        s = v * 32767.0 + rng.random() - rng.random()
        s = max(-32768, min(32767, int(round(s))))
        frames += struct.pack("<h", s)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(bytes(frames))


def write_mp3(path, x, seed):
    lame = shutil.which("lame")
    if not lame:
        sys.exit("make_sounds: the 'lame' encoder is needed for the MP3 files (Debian package lame)")
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "src.wav")
        write_wav(src, x, seed)
        # Constant 128 kbit/s mono; LAME's info frame lets decoders drop the
        # encoder's delay and padding.
        subprocess.run([lame, "--quiet", "-q", "2", "--cbr", "-b", "128", "-m", "m",
                        src, path], check=True)


# (file name, maker, trim dB): the trims keep the pip and the horn, which
# come often or last long, a little under the rest.
SOUNDS = [
    ("Rebounds.MP3", make_rebound, -2.0),
    ("GoBasket.mp3", make_basket, -1.0),
    ("clean.wav", make_clean, -1.0),
    ("yehaa.wav", make_yehaa, 0.0),
    ("airhorn.wav", make_airhorn, -3.0),
    ("pip.wav", make_pip, -5.0),
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_out = os.path.normpath(os.path.join(here, "..", "..", "res"))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=default_out, help="folder to write into (default: res/)")
    parser.add_argument("names", nargs="*", help="only these files (default: all six)")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for seed, (name, maker, trim) in enumerate(SOUNDS, start=100):
        if args.names and name not in args.names:
            continue
        mp3 = name.lower().endswith(".mp3")
        raw = maker()
        x = level(raw, trim, MP3_CEILING_DB if mp3 else WAV_CEILING_DB)
        path = os.path.join(args.out, name)
        (write_mp3 if mp3 else write_wav)(path, x, seed)
        print(f"{name}: {len(x) / SR:.3f} s, {loudness(x):.1f} LUFS "
              f"(asked {TARGET_LOUDNESS + trim:.1f}), peak {20 * math.log10(max(abs(v) for v in x)):.1f} dBFS")


if __name__ == "__main__":
    main()

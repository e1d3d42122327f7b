"""Sound making: oscillators, envelopes and a seeded noise source, mixed into float sample lists and
written as 16-bit mono WAV files (the wave module)."""
import math
import struct
import wave

RATE = 22050


def note(name):
    """Frequency of a note such as "A4", "C#3" or "Eb5"."""
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = names[name[0]]
    rest = name[1:]
    if rest[0] == "#":
        semis, rest = semis + 1, rest[1:]
    elif rest[0] == "b":
        semis, rest = semis - 1, rest[1:]
    return 440.0 * 2 ** ((semis + 12 * (int(rest) - 4)) / 12)


def osc(kind, phase):
    """One sample of a waveform at `phase` (cycles)."""
    p = phase % 1.0
    if kind == "sine":
        return math.sin(2 * math.pi * p)
    if kind == "triangle":
        return 4 * abs(p - 0.5) - 1
    if kind == "square":
        return 1.0 if p < 0.5 else -1.0
    if kind == "saw":
        return 2 * p - 1
    raise ValueError(kind)


class Noise:
    """White noise from a fixed seed: the same file on every run."""

    def __init__(self, seed=1):
        self.state = seed & 0xFFFFFFFF or 1

    def next(self):
        self.state ^= (self.state << 13) & 0xFFFFFFFF
        self.state ^= self.state >> 17
        self.state ^= (self.state << 5) & 0xFFFFFFFF
        return self.state / 0x7FFFFFFF - 1.0


def adsr(t, length, attack=0.01, decay=0.1, sustain=0.7, release=0.1):
    """Envelope level at `t` seconds of a note `length` seconds long (release inside the length)."""
    if t < 0 or t >= length:
        return 0.0
    if t < attack:
        return t / attack
    if t < attack + decay:
        return 1.0 - (1.0 - sustain) * (t - attack) / decay
    if t > length - release:
        return sustain * max(0.0, (length - t) / release)
    return sustain


def silence(seconds):
    return [0.0] * int(round(seconds * RATE))


def add(track, start, samples, gain=1.0, wrap=False):
    """Mixes `samples` into `track` from sample `start`; with `wrap`, what runs past the end comes in
    at the start (so a loop has no seam)."""
    n = len(track)
    for i, s in enumerate(samples):
        j = start + i
        if j >= n:
            if not wrap:
                break
            j %= n
        track[j] += s * gain


def tone(seconds, f0, f1=None, kind="sine", volume=0.5, envelope=None, vibrato=0.0):
    """A note gliding from f0 to f1 (exponentially), shaped by `envelope(t, seconds)` (default ADSR)."""
    f1 = f0 if f1 is None else f1
    env = envelope or (lambda t, length: adsr(t, length))
    out, phase = [], 0.0
    n = int(round(seconds * RATE))
    for i in range(n):
        t = i / RATE
        f = f0 * (f1 / f0) ** (i / max(n - 1, 1))
        if vibrato:
            f *= 1 + vibrato * math.sin(2 * math.pi * 5.5 * t)
        phase += f / RATE
        out.append(osc(kind, phase) * env(t, seconds) * volume)
    return out


def normalize(samples, peak=0.8):
    top = max((abs(s) for s in samples), default=0.0)
    return samples if top == 0 else [s * peak / top for s in samples]


def write_wav(path, samples, rate=RATE):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))

#!/usr/bin/env python3
"""Writes the suite's short system sounds to Resources/sounds as 16-bit mono 44.1 kHz WAV files.

Each sound is synthesised here from a few decaying partials, so the files are the project's own.
Run again after changing a recipe; the output is deterministic.
"""
import math
import pathlib
import struct
import wave

RATE = 44100
# Every file lasts at least this long, the rest silence: a sample shorter than the sound server's
# buffer can end before any of it is heard.
MIN_LENGTH = 0.4

# name: (length in seconds, [(frequency Hz, amplitude, decay per second), ...], pitch glide per second)
RECIPES = {
    # A short dull click, the sound of a retype or a recording starting and stopping.
    "Pop": (0.07, [(520.0, 0.9, 60.0), (1040.0, 0.3, 90.0)], -2500.0),
    # A small bright tap for "switched on".
    "Tink": (0.18, [(2637.0, 0.6, 30.0), (5274.0, 0.2, 45.0)], 0.0),
    # A clear ringing chime.
    "Glass": (0.6, [(1568.0, 0.5, 7.0), (2349.0, 0.3, 9.0), (3136.0, 0.15, 12.0)], 0.0),
    # A hollow low knock for "switched off".
    "Bottle": (0.35, [(392.0, 0.7, 11.0), (784.0, 0.2, 20.0)], 0.0),
    # A soft sonar-like ping, the end of a capture.
    "Submarine": (0.8, [(698.5, 0.6, 4.5), (1397.0, 0.15, 8.0)], 0.0),
}


def samples(length, partials, glide):
    count = int(RATE * length)
    attack = int(RATE * 0.003)
    for i in range(count):
        t = i / RATE
        value = 0.0
        for freq, amp, decay in partials:
            # Integrated phase so a glide bends the pitch smoothly.
            phase = 2 * math.pi * (freq * t + 0.5 * glide * t * t)
            value += amp * math.exp(-decay * t) * math.sin(phase)
        envelope = min(1.0, i / attack) if attack else 1.0
        tail = min(1.0, (count - i) / (RATE * 0.005))  # no click at the cut
        yield max(-1.0, min(1.0, value * envelope * tail))


def main():
    out = pathlib.Path(__file__).resolve().parent.parent / "Resources" / "sounds"
    out.mkdir(parents=True, exist_ok=True)
    for name, (length, partials, glide) in RECIPES.items():
        frames = b"".join(struct.pack("<h", int(s * 32000)) for s in samples(length, partials, glide))
        frames += bytes(2 * max(0, int(RATE * MIN_LENGTH) - len(frames) // 2))
        with wave.open(str(out / f"{name}.wav"), "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(frames)


if __name__ == "__main__":
    main()

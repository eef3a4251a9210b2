"""A tiny deterministic synthesiser: tones, noise from fixed seeds, envelopes, and an
mp3 writer (16-bit WAV through lame at a fixed bitrate, no tags)."""
import os
import subprocess
import tempfile
import wave

import numpy as np

RATE = 44100


def seconds(n):
    return np.arange(int(round(n * RATE))) / float(RATE)


def midi_hz(note):
    return 440.0 * 2 ** ((note - 69) / 12.0)


def envelope(n_samples, attack=0.005, decay=0.3, sustain=0.0, release=0.05, hold=None):
    """Attack, exponential decay towards sustain, and a release at the end so every
    note ends at silence (no clicks)."""
    t = np.arange(n_samples) / float(RATE)
    env = np.where(t < attack, t / max(attack, 1e-6), 1.0)
    after = np.maximum(t - attack, 0)
    env = env * (sustain + (1 - sustain) * np.exp(-after / max(decay, 1e-6)))
    rel = int(release * RATE)
    if rel > 0 and n_samples > rel:
        env[-rel:] *= np.linspace(1, 0, rel) ** 2
    return env


def tone(freq, dur, partials=((1, 1.0),), attack=0.005, decay=0.3, sustain=0.0, release=0.05,
         vibrato=0.0, vib_rate=5.5, glide_to=None):
    """A note from a few sine partials (harmonic number, amplitude)."""
    t = seconds(dur)
    f = np.full(t.shape, float(freq))
    if glide_to is not None:
        f = freq * (glide_to / float(freq)) ** (t / max(dur, 1e-6))
    if vibrato:
        f = f * (1 + vibrato * np.sin(2 * np.pi * vib_rate * t))
    phase = 2 * np.pi * np.cumsum(f) / RATE
    out = np.zeros_like(t)
    for harmonic, amp in partials:
        out += amp * np.sin(phase * harmonic)
    return out * envelope(len(t), attack, decay, sustain, release)


def noise(dur, seed):
    return np.random.default_rng(seed).uniform(-1, 1, int(round(dur * RATE)))


def lowpass(x, cutoff):
    """One-pole low-pass."""
    a = np.exp(-2 * np.pi * cutoff / RATE)
    y = np.empty_like(x)
    acc = 0.0
    for i, v in enumerate(x):
        acc = (1 - a) * v + a * acc
        y[i] = acc
    return y


def highpass(x, cutoff):
    return x - lowpass(x, cutoff)


def mix_into(buf, sound, at):
    """Adds sound into buf starting at time `at` (seconds); stereo buffers take mono
    sounds in both channels or a (sound, pan) pair."""
    start = int(round(at * RATE))
    if start >= buf.shape[0]:
        return
    end = min(buf.shape[0], start + sound.shape[0])
    buf[start:end] += sound[:end - start]


def echo(x, taps=((0.113, 0.28), (0.171, 0.2), (0.229, 0.14), (0.331, 0.09), (0.457, 0.05))):
    """A light room: a handful of fading reflections."""
    y = x.copy()
    for delay, gain in taps:
        d = int(delay * RATE)
        y[d:] += gain * x[:-d] if x.ndim == 1 else gain * x[:-d]
    return y


def normalise(x, peak=0.89):
    m = np.max(np.abs(x))
    return x if m == 0 else x * (peak / m)


def fade_edges(x, fade_in=0.003, fade_out=0.02):
    n_in, n_out = int(fade_in * RATE), int(fade_out * RATE)
    x = x.copy()
    if n_in:
        ramp = np.linspace(0, 1, n_in)
        x[:n_in] *= ramp if x.ndim == 1 else ramp[:, None]
    if n_out:
        ramp = np.linspace(1, 0, n_out)
        x[-n_out:] *= ramp if x.ndim == 1 else ramp[:, None]
    return x


def write_wav(path, samples):
    data = np.clip(samples, -1, 1)
    pcm = (data * 32767).round().astype("<i2")
    channels = 1 if pcm.ndim == 1 else pcm.shape[1]
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


def write_mp3(path, sound):
    """sound: dict(samples=mono or stereo array, bitrate=kbps). Returns the duration."""
    samples = sound["samples"]
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "in.wav")
        write_wav(wav, samples)
        mode = "m" if samples.ndim == 1 else "j"
        subprocess.run(["lame", "--quiet", "--cbr", "-b", str(sound.get("bitrate", 128)), "-m", mode,
                        "-q", "2", "--noreplaygain", wav, path], check=True)
    return samples.shape[0] / float(RATE)


# ---- levels: every effect as loud as the others, with room for several at once ----------
LOUDNESS_WINDOW = 0.1   # seconds: short enough for a click, long enough to hear as loudness


def db(x):
    return 20 * np.log10(max(float(x), 1e-12))


def mono(x):
    return x if x.ndim == 1 else x.mean(axis=1)


def loudness(x):
    """The RMS of the loudest 100 ms (the whole sound if shorter), as a linear level."""
    m = mono(x)
    win = int(LOUDNESS_WINDOW * RATE)
    if len(m) <= win:
        return float(np.sqrt(np.mean(m ** 2)))
    c = np.concatenate([[0.0], np.cumsum(m ** 2)])
    return float(np.sqrt(np.max(c[win:] - c[:-win]) / win))


def peak(x):
    return float(np.max(np.abs(x)))


def _biquad(x, b, a):
    y = np.empty_like(x)
    x1 = x2 = y1 = y2 = 0.0
    b0, b1, b2 = b
    a1, a2 = a
    for i, v in enumerate(x):
        out = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, v, y1, out
        y[i] = out
    return y


def k_weighted(x):
    """The ear's weighting of loudness: a shelf that lifts the highs by 4 dB and a
    high-pass that drops what is under about 40 Hz (the two filters of the broadcast
    loudness measure, made for this sample rate)."""
    m = mono(x).astype(float)
    k = np.tan(np.pi * 1681.974450955533 / RATE)
    vh = 10 ** (3.999843853973347 / 20.0)
    vb = vh ** 0.4996667741545416
    q = 0.7071752369554196
    a0 = 1 + k / q + k * k
    shelf_b = ((vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0)
    shelf_a = (2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0)
    k = np.tan(np.pi * 38.13547087602444 / RATE)
    q = 0.5003270373238773
    a0 = 1 + k / q + k * k
    high_b = (1.0, -2.0, 1.0)
    high_a = (2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0)
    return _biquad(_biquad(m, shelf_b, shelf_a), high_b, high_a)


PERCEIVED_WINDOW = 0.4   # seconds: the momentary loudness of the broadcast measure


def perceived(x):
    """How loud a sound is heard, in LUFS: the K-weighted mean square of its loudest
    400 ms (of the whole sound when shorter), -0.691 dB as the measure defines it."""
    y = k_weighted(x)
    win = min(len(y), int(PERCEIVED_WINDOW * RATE))
    c = np.concatenate([[0.0], np.cumsum(y ** 2)])
    best = float(np.max(c[win:] - c[:-win]) / win)
    return -0.691 + 10 * np.log10(max(best, 1e-24))


def master_perceived(x, lufs, peak_db):
    """Brings a sound to `lufs` (see perceived) with no sample above `peak_db`, limiting
    the peaks that stand out more than the two allow."""
    ceiling = 10 ** (peak_db / 20.0)
    y = x
    for _ in range(16):
        y = y * 10 ** ((lufs - perceived(y)) / 20.0)
        if peak(y) <= ceiling:
            break
        y = limit(y, ceiling, release=0.015)
    y = y * min(1.0, ceiling / peak(y))
    return y


def limit(x, ceiling, release=0.05, lookahead=0.002):
    """Holds every sample under `ceiling` by turning the gain down ahead of each peak and
    letting it come back over `release` seconds: no waveshaping, so no added buzz."""
    level = np.abs(x) if x.ndim == 1 else np.max(np.abs(x), axis=1)
    need = np.minimum(1.0, ceiling / np.maximum(level, 1e-12))
    # the gain must already be down when the peak arrives: the lowest need over the next
    # few milliseconds (and the last few, so the gain comes back smoothly)
    hold = max(1, int(lookahead * RATE))
    padded = np.concatenate([np.ones(hold), need, np.ones(hold)])
    windows = np.lib.stride_tricks.sliding_window_view(padded, 2 * hold + 1)
    target = windows.min(axis=1)
    a = np.exp(-1.0 / (release * RATE))
    gain = np.empty_like(target)
    g = 1.0
    for i, t in enumerate(target):
        g = t if t < g else t + a * (g - t)
        gain[i] = g
    return x * (gain if x.ndim == 1 else gain[:, None])


def master(x, loudness_db, peak_db):
    """Brings a sound to `loudness_db` (see loudness) with no sample above `peak_db`,
    limiting the few peaks that stand out more than the two allow."""
    ceiling = 10 ** (peak_db / 20.0)
    target = 10 ** (loudness_db / 20.0)
    y = x
    for _ in range(12):
        y = y * (target / loudness(y))
        if peak(y) <= ceiling:
            break
        y = limit(y, ceiling, release=0.015)
    y = y * min(1.0, ceiling / peak(y))
    return y


def decode_mp3(path):
    """The samples a player hears: lame's decoder, which trims the encoder's delay and
    padding using the file's own header, as the game's gapless decoders do."""
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "out.wav")
        subprocess.run(["lame", "--quiet", "--decode", path, wav], check=True)
        with wave.open(wav, "rb") as w:
            data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(float) / 32768.0
            return data.reshape(-1, w.getnchannels()) if w.getnchannels() > 1 else data


def mix_wrapped(buf, sound, at):
    """Like mix_into, but what runs past the end comes back in at the start: for a loop,
    whose end must flow into its beginning."""
    n = buf.shape[0]
    start = int(round(at * RATE)) % n
    pos = 0
    while pos < sound.shape[0]:
        take = min(n - start, sound.shape[0] - pos)
        buf[start:start + take] += sound[pos:pos + take]
        pos += take
        start = 0


def echo_wrapped(x, taps=((0.113, 0.28), (0.171, 0.2), (0.229, 0.14), (0.331, 0.09), (0.457, 0.05))):
    """echo for a loop: the reflections of the last notes sound over the first ones."""
    y = x.copy()
    for delay, gain in taps:
        y += gain * np.roll(x, int(delay * RATE), axis=0)
    return y

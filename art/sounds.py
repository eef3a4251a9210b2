"""Sound recipes: every effect and the menu tune are synthesised here from notes and
seeded noise, so a rebuild gives the same files."""
import numpy as np

from assetkit.synth import (RATE, echo, echo_wrapped, envelope, fade_edges, highpass, lowpass, master,
                            master_perceived, midi_hz, mix_into, mix_wrapped, noise, seconds, tone)

BELL = ((1, 1.0), (2, 0.35), (3, 0.12), (4.2, 0.08))
MARIMBA = ((1, 1.0), (4, 0.22), (10, 0.04))
SOFT_SQUARE = ((1, 1.0), (3, 0.3), (5, 0.15), (7, 0.07))

# Levels. The mixer plays up to four effects over the music at full gain, so each sound's
# peak stays at -14.5 dBFS (four effects and the music together stay under full scale).
# Loudness is measured as the ear weighs it (see synth.perceived, in LUFS), and each
# effect has its place in a hierarchy: what happens all the time (a swap, pieces landing,
# a goal piece arriving) sits under a plain clear, the specials and the goals' moments
# over it, and the line of five and the win jingle clearly above everything. The build
# measures the decoded files and refuses a sound off its level or over the peak, and a
# hierarchy out of order.
PEAK_DB = -14.5
MUSIC_LOUDNESS_DB = -26.5
LEVELS = {
    "land.mp3": -31.0,
    "swap.mp3": -29.0,
    "swap_back.mp3": -29.0,
    "collect.mp3": -28.5,
    "click.mp3": -27.0,
    "clear.mp3": -26.0,
    "clear2.mp3": -26.0,
    "clear3.mp3": -26.0,
    "clear4.mp3": -26.0,
    "clear5.mp3": -26.0,
    "star.mp3": -25.0,
    "praise.mp3": -25.0,
    "cake.mp3": -24.5,
    "lightning.mp3": -24.0,
    "fail.mp3": -24.0,
    "sweep.mp3": -21.5,
    "win.mp3": -21.5,
}
# Pairs (louder, quieter, at least this many LU apart) the build checks on the files.
HIERARCHY = [
    ("win.mp3", "clear.mp3", 3.5),
    ("sweep.mp3", "clear.mp3", 3.5),
    ("lightning.mp3", "clear.mp3", 1.0),
    ("clear.mp3", "swap.mp3", 2.0),
    ("clear.mp3", "land.mp3", 3.0),
]
# A cascade's clear climbs the major pentatonic scale, one step a pass, from the second
# pass on; the fifth and every later pass use the top step.
CLEAR_STEPS = (0, 2, 4, 7, 9)


# The encoder's ringing can lift a peak a few tenths of a dB: the master leaves room for it.
# The zap's crackle rings more than the rest.
MASTER_PEAK_DB = PEAK_DB - 0.7
MASTER_PEAK_DB_OF = {"lightning.mp3": PEAK_DB - 1.6}


def _level(name, samples):
    return master_perceived(samples, LEVELS[name], MASTER_PEAK_DB_OF.get(name, MASTER_PEAK_DB))


def click():
    """A short wooden pop: under a tenth of a second."""
    body = tone(1050, 0.07, ((1, 1.0), (2.7, 0.25)), attack=0.001, decay=0.018, release=0.01, glide_to=620)
    tick = noise(0.07, 1) * envelope(int(0.07 * RATE), 0.0005, 0.004, release=0.01) * 0.35
    return dict(samples=_level("click.mp3", fade_edges(body + tick)), bitrate=96)


def clear(step=0):
    """A bubbly pop followed by three quick rising sparkles: under half a second. `step`
    raises it by that many steps of the cascade's scale."""
    shift = CLEAR_STEPS[step]
    up = 2 ** (shift / 12.0)
    buf = np.zeros(int(0.48 * RATE))
    mix_into(buf, tone(340 * up, 0.12, ((1, 1.0), (2, 0.3)), attack=0.001, decay=0.04, release=0.02,
                       glide_to=900 * up), 0)
    mix_into(buf, noise(0.05, 2) * envelope(int(0.05 * RATE), 0.0005, 0.01, release=0.01) * 0.3, 0)
    for k, note in enumerate((84, 88, 91)):
        mix_into(buf, 0.55 * tone(midi_hz(note + shift), 0.3, BELL, attack=0.002, decay=0.09, release=0.05),
                 0.05 + k * 0.055)
    name = "clear.mp3" if step == 0 else "clear%d.mp3" % (step + 1)
    return dict(samples=_level(name, fade_edges(echo(buf))), bitrate=96)


def lightning():
    """An electric zap falling in pitch, crackling, with a low thump under it."""
    dur = 0.85
    t = seconds(dur)
    f = 1700 * (110 / 1700.0) ** (t / dur)
    phase = np.cumsum(f) / RATE
    saw = 2 * (phase - np.floor(phase + 0.5))
    zap = saw * envelope(len(t), 0.002, 0.25, release=0.1) * 0.5
    crackle_env = (np.random.default_rng(3).random(len(t)) < 0.02).astype(float)
    crackle_env = np.convolve(crackle_env, np.ones(120) / 12.0, mode="same")
    crackle = highpass(noise(dur, 4), 2500) * crackle_env * envelope(len(t), 0.001, 0.35, release=0.1)
    thump = tone(90, dur, ((1, 1.0), (2, 0.2)), attack=0.002, decay=0.12, release=0.1, glide_to=45)
    out = zap + 0.8 * crackle + 0.9 * thump
    return dict(samples=_level("lightning.mp3", fade_edges(echo(out))), bitrate=96)


def win():
    """A bright rising fanfare ending on a held major chord with sparkles."""
    buf = np.zeros(int(2.3 * RATE))
    for k, note in enumerate((72, 76, 79, 84)):
        mix_into(buf, 0.6 * tone(midi_hz(note), 0.35, MARIMBA, attack=0.003, decay=0.15, release=0.08), k * 0.11)
    for note in (72, 76, 79, 84, 88):
        mix_into(buf, 0.32 * tone(midi_hz(note), 1.6, BELL, attack=0.01, decay=0.6, sustain=0.1, release=0.4,
                                  vibrato=0.004), 0.46)
    for k, note in enumerate((96, 100, 103, 108, 103, 108)):
        mix_into(buf, 0.18 * tone(midi_hz(note), 0.25, BELL, attack=0.002, decay=0.08, release=0.05),
                 0.6 + k * 0.12)
    mix_into(buf, 0.5 * tone(48, 1.2, ((1, 1.0), (2, 0.4)), attack=0.01, decay=0.5, release=0.3), 0.46)
    return dict(samples=_level("win.mp3", fade_edges(echo(buf), 0.003, 0.2)), bitrate=128)


def fail():
    """Four sliding, wobbling notes going down: the 'oh no' of a lost level."""
    buf = np.zeros(int(1.9 * RATE))
    notes = ((67, 0.0, 0.32), (66, 0.34, 0.32), (65, 0.68, 0.32), (64, 1.02, 0.8))
    for k, (note, at, dur) in enumerate(notes):
        glide = midi_hz(note - 1) if k == 3 else None
        voice = tone(midi_hz(note), dur, SOFT_SQUARE, attack=0.02, decay=0.5, sustain=0.5, release=0.12,
                     vibrato=0.012 if k == 3 else 0.004, vib_rate=6.0, glide_to=glide)
        mix_into(buf, 0.5 * lowpass(voice, 1800), at)
    return dict(samples=_level("fail.mp3", fade_edges(echo(buf), 0.003, 0.2)), bitrate=128)


def praise():
    """A quick bright chime of two rising notes over a sparkle: the word of praise after
    a good move, short enough to sit on top of the clearing sounds."""
    buf = np.zeros(int(0.42 * RATE))
    mix_into(buf, 0.6 * tone(midi_hz(86), 0.2, BELL, attack=0.002, decay=0.07, release=0.04), 0)
    mix_into(buf, 0.7 * tone(midi_hz(91), 0.3, BELL, attack=0.002, decay=0.12, release=0.06, vibrato=0.004), 0.07)
    mix_into(buf, highpass(noise(0.2, 9), 5000) * envelope(int(0.2 * RATE), 0.001, 0.05, release=0.05) * 0.15, 0.07)
    return dict(samples=_level("praise.mp3", fade_edges(echo(buf))), bitrate=96)


def _whoosh(dur, seed, low, high):
    """Noise swept through a band from `low` to `high` Hz: air moved by a piece."""
    n = noise(dur, seed)
    t = seconds(dur)
    out = np.zeros_like(n)
    # a band made of two one-pole filters whose cut-offs move; in short blocks
    block = 256
    for i in range(0, len(n), block):
        f = low * (high / float(low)) ** (t[min(i, len(t) - 1)] / dur)
        seg = n[max(0, i - 2 * block):i + block]
        band = highpass(lowpass(seg, f * 1.6), f * 0.6)
        out[i:i + block] = band[-len(out[i:i + block]):]
    return out * envelope(len(n), 0.02, dur * 0.45, release=dur * 0.3)


def swap():
    """Two pieces trading places: a soft quick whoosh and a light tap as they settle."""
    buf = np.zeros(int(0.24 * RATE))
    mix_into(buf, 0.8 * _whoosh(0.18, 21, 500, 2200), 0)
    mix_into(buf, 0.5 * tone(midi_hz(79), 0.08, MARIMBA, attack=0.001, decay=0.025, release=0.02), 0.15)
    return dict(samples=_level("swap.mp3", fade_edges(buf)), bitrate=96)


def swap_back():
    """A swap that makes no line: out with a whoosh, a dull low tap, and back again."""
    buf = np.zeros(int(0.5 * RATE))
    mix_into(buf, 0.8 * _whoosh(0.18, 22, 500, 2000), 0)
    mix_into(buf, 0.6 * tone(midi_hz(62), 0.12, SOFT_SQUARE, attack=0.002, decay=0.04, release=0.03,
                             glide_to=midi_hz(57)), 0.17)
    mix_into(buf, 0.7 * _whoosh(0.2, 23, 2000, 450), 0.22)
    return dict(samples=_level("swap_back.mp3", fade_edges(buf)), bitrate=96)


def land():
    """Pieces landing after a fall: a soft rounded thud with a tiny tick on top."""
    buf = np.zeros(int(0.16 * RATE))
    mix_into(buf, tone(150, 0.14, ((1, 1.0), (2, 0.25)), attack=0.001, decay=0.035, release=0.03, glide_to=90), 0)
    mix_into(buf, 0.25 * highpass(noise(0.02, 24), 3000) * envelope(int(0.02 * RATE), 0.0005, 0.004, release=0.005),
             0.002)
    return dict(samples=_level("land.mp3", fade_edges(buf)), bitrate=96)


def collect():
    """A goal piece arriving in its icon: one bright plucked note with a glint."""
    buf = np.zeros(int(0.22 * RATE))
    mix_into(buf, 0.7 * tone(midi_hz(93), 0.18, BELL, attack=0.001, decay=0.05, release=0.04), 0)
    mix_into(buf, 0.3 * tone(midi_hz(100), 0.1, BELL, attack=0.001, decay=0.03, release=0.03), 0.03)
    return dict(samples=_level("collect.mp3", fade_edges(buf)), bitrate=96)


def star():
    """A star landing on the win page: a bright bell stroke with a rising shimmer."""
    buf = np.zeros(int(0.6 * RATE))
    mix_into(buf, 0.25 * tone(60, 0.15, ((1, 1.0),), attack=0.001, decay=0.05, release=0.04), 0)
    mix_into(buf, 0.6 * tone(midi_hz(88), 0.5, BELL, attack=0.002, decay=0.2, release=0.1, vibrato=0.003), 0)
    for k, note in enumerate((95, 100, 103)):
        mix_into(buf, 0.2 * tone(midi_hz(note), 0.2, BELL, attack=0.002, decay=0.06, release=0.05), 0.05 + 0.05 * k)
    return dict(samples=_level("star.mp3", fade_edges(echo(buf))), bitrate=96)


def cake():
    """A cake collected at the bottom: a round pop and a happy two-note chime."""
    buf = np.zeros(int(0.5 * RATE))
    mix_into(buf, tone(260, 0.12, ((1, 1.0), (2, 0.4)), attack=0.001, decay=0.04, release=0.03, glide_to=520), 0)
    mix_into(buf, 0.55 * tone(midi_hz(79), 0.3, MARIMBA, attack=0.002, decay=0.1, release=0.06), 0.08)
    mix_into(buf, 0.55 * tone(midi_hz(84), 0.35, BELL, attack=0.002, decay=0.12, release=0.08), 0.17)
    return dict(samples=_level("cake.mp3", fade_edges(echo(buf))), bitrate=96)


def sweep():
    """A line of five: a glissando of bells up two octaves over a rising shimmer, and a
    low swell under it."""
    buf = np.zeros(int(1.0 * RATE))
    for k, note in enumerate((72, 74, 76, 79, 81, 84, 86, 88, 91, 93, 96)):
        mix_into(buf, 0.4 * tone(midi_hz(note), 0.35, BELL, attack=0.002, decay=0.12, release=0.06), k * 0.045)
    hiss = highpass(noise(0.7, 25), 4000)
    shimmer = hiss * envelope(len(hiss), 0.3, 0.3, release=0.2) * 0.12
    mix_into(buf, shimmer, 0)
    mix_into(buf, 0.5 * tone(midi_hz(48), 0.9, ((1, 1.0), (2, 0.5)), attack=0.05, decay=0.4, release=0.3), 0)
    for note in (84, 88, 91):
        mix_into(buf, 0.25 * tone(midi_hz(note), 0.5, BELL, attack=0.005, decay=0.25, release=0.15), 0.5)
    return dict(samples=_level("sweep.mp3", fade_edges(echo(buf), 0.003, 0.15)), bitrate=128)


# ---- the menu tune ---------------------------------------------------------------------
BPM = 120
BEAT = 60.0 / BPM
BAR = 4 * BEAT
# Chord by bar: a 16-bar verse and a 16-bar bridge whose last bar turns back to the
# verse's first chord; 32 bars = 64 s, one loop.
CHORDS = ["C", "Am", "F", "G", "C", "Am", "F", "G", "F", "G", "Em", "Am", "F", "G", "C", "C",
          "Dm", "G", "Em", "Am", "Dm", "G", "C", "C", "F", "G", "Em", "Am", "Dm", "F", "G", "G"]
TRIADS = {"C": (60, 64, 67), "Am": (57, 60, 64), "F": (53, 57, 60), "G": (55, 59, 62), "Em": (52, 55, 59),
          "Dm": (50, 53, 57)}
# Melody in eighth notes, one row per bar (None: rest).
MELODY = [
    [76, None, 79, None, 84, None, 79, 76],
    [81, None, 76, None, 72, None, 76, None],
    [77, None, 81, None, 84, None, 81, 77],
    [79, None, 83, None, 86, None, 83, None],
    [76, 77, 79, None, 84, None, 83, 81],
    [81, None, 79, None, 76, None, 72, None],
    [77, None, 79, 81, None, 77, 74, None],
    [79, 77, 76, None, 74, None, None, None],
    [84, None, 81, 84, None, 81, 77, None],
    [86, None, 83, 86, None, 83, 79, None],
    [83, None, 79, 83, None, 79, 76, None],
    [84, None, 81, None, 76, None, 72, None],
    [77, 79, 81, None, 84, None, 81, None],
    [79, 81, 83, None, 86, None, 83, None],
    [84, None, 79, None, 76, None, 79, None],
    [72, None, 76, None, 79, None, 84, None],
    [74, None, 77, None, 81, None, 77, 74],
    [79, None, 83, None, 86, None, 83, None],
    [76, 79, 83, None, 79, None, 76, None],
    [81, None, 84, None, 81, 79, 76, None],
    [77, None, 74, 77, None, 81, 77, None],
    [79, 81, 83, None, 86, None, None, None],
    [84, None, 79, None, 76, 79, 84, None],
    [88, None, 84, None, 79, None, None, None],
    [77, None, 81, 84, None, 81, 77, None],
    [79, None, 83, 86, None, 83, 79, None],
    [83, None, 79, 76, None, 79, 83, None],
    [84, None, 81, None, 76, None, 81, None],
    [77, 81, 86, None, 81, None, 77, None],
    [81, 84, 89, None, 84, None, 81, None],
    [83, None, 86, None, 79, None, 83, 86],
    [79, 81, 83, 84, 86, None, 83, None],
]


def _kick():
    return tone(110, 0.22, ((1, 1.0),), attack=0.001, decay=0.07, release=0.03, glide_to=45)


def _snare(seed):
    n = noise(0.16, seed)
    body = highpass(n, 900) * envelope(len(n), 0.001, 0.045, release=0.03)
    return 0.6 * body + 0.3 * tone(190, 0.16, ((1, 1.0),), attack=0.001, decay=0.04, release=0.03)


def _hat(seed):
    n = noise(0.05, seed)
    return highpass(n, 6000) * envelope(len(n), 0.0005, 0.012, release=0.01)


def bg_music():
    """A bouncy 64-second loop in C major, made as a circle: notes and echoes that run
    past the end sound over the beginning, so the last bar flows into the first with no
    gap, no fade and no jump in level."""
    n = int(round(len(CHORDS) * BAR * RATE))
    left = np.zeros(n)
    right = np.zeros(n)

    def put(sound, at, pan=0.0, gain=1.0):
        mix_wrapped(left, sound * gain * (1 - max(0, pan)), at)
        mix_wrapped(right, sound * gain * (1 + min(0, pan)), at)

    kick, hats, snares = _kick(), [_hat(100 + i) for i in range(8)], [_snare(200 + i) for i in range(4)]
    for bar, chord in enumerate(CHORDS):
        t0 = bar * BAR
        root = TRIADS[chord][0] - 12
        # bass: root on 1, fifth on the "and" of 2, root on 3, octave pickup
        for beat, note in ((0, root), (1.5, root + 7), (2, root), (3.5, root + 12)):
            put(tone(midi_hz(note), 0.45, ((1, 1.0), (2, 0.5), (3, 0.15)), attack=0.004, decay=0.18,
                     release=0.08), t0 + beat * BEAT, 0, 0.55)
        # chord stabs on the off-beats
        for beat in (1, 3):
            for k, note in enumerate(TRIADS[chord]):
                put(tone(midi_hz(note + 12), 0.3, MARIMBA, attack=0.003, decay=0.12, release=0.08),
                    t0 + beat * BEAT, (-0.35, 0.0, 0.35)[k], 0.16)
        for beat in range(4):
            if beat in (0, 2):
                put(kick, t0 + beat * BEAT, 0, 0.7)
            else:
                put(snares[(bar + beat) % 4], t0 + beat * BEAT, 0.1, 0.35)
        for eighth in range(8):
            put(hats[(bar * 8 + eighth) % 8], t0 + eighth * BEAT / 2, -0.3, 0.12 if eighth % 2 else 0.2)
        row = MELODY[bar]
        for k, note in enumerate(row):
            if note is None:
                continue
            length = 1
            while k + length < len(row) and row[k + length] is None and length < 3:
                length += 1
            put(tone(midi_hz(note), length * BEAT / 2 + 0.15, BELL, attack=0.004, decay=0.22, sustain=0.15,
                     release=0.1, vibrato=0.003), t0 + k * BEAT / 2, 0.15, 0.32)
    stereo = echo_wrapped(np.stack([left, right], axis=1), ((0.25, 0.18), (0.5, 0.08)))  # dotted-eighth bounce
    return dict(samples=master(stereo, MUSIC_LOUDNESS_DB, PEAK_DB), bitrate=128, loop=True)


SOUNDS = {
    "bg_music.mp3": bg_music,
    "click.mp3": click,
    "clear.mp3": clear,
    "lightning.mp3": lightning,
    "win.mp3": win,
    "fail.mp3": fail,
    "praise.mp3": praise,
    "clear2.mp3": lambda: clear(1),
    "clear3.mp3": lambda: clear(2),
    "clear4.mp3": lambda: clear(3),
    "clear5.mp3": lambda: clear(4),
    "swap.mp3": swap,
    "swap_back.mp3": swap_back,
    "land.mp3": land,
    "collect.mp3": collect,
    "star.mp3": star,
    "cake.mp3": cake,
    "sweep.mp3": sweep,
}

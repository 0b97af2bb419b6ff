#!/usr/bin/env python3
"""Makes every sound of the game with sox and espeak-ng.

  assets/Sound/<clip>.ogg   one short effect per clip of the sound player, and the
                            five voice lines voice1 .. voice5
  assets/Music/<track>.ogg  background tracks, seamless loops

Effects and voices are brought to one loudness: first to a common RMS level, then
limited so that no peak rises above -1.5 dBFS. Needs sox (with Ogg Vorbis) and
espeak-ng; only the Python standard library is used. `--music` remakes only the
music (it needs sox alone), `--effect NAME` only that effect.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SOUND = os.path.join(ROOT, "assets", "Sound")
MUSIC = os.path.join(ROOT, "assets", "Music")
RATE = "44100"
TARGET_RMS_DB = -17.0    # common loudness of effects and voices
PEAK_CEILING_DB = -1.5   # no sample above this
TMP = tempfile.mkdtemp(prefix="tiletrio_snd_")
_n = 0


def sox(*args):
    subprocess.run(["sox", "-R", "-V1", *[str(a) for a in args]], check=True)


def tmp(name=None):
    global _n
    _n += 1
    return os.path.join(TMP, f"{name or 't'}_{_n}.wav")


def tone(dur, spec, *effects, channels=1):
    """A synthesised tone: spec is the synth part, e.g. ['sine', '880'] or ['pluck', 'C5']."""
    out = tmp()
    sox("-n", "-r", RATE, "-c", channels, "-b", "16", out, "synth", dur, *spec, *effects)
    return out


def silence(dur):
    out = tmp("sil")
    sox("-n", "-r", RATE, "-c", "1", "-b", "16", out, "trim", "0", dur)
    return out


def concat(*parts):
    out = tmp("cat")
    sox(*parts, out)
    return out


def mix(*parts):
    out = tmp("mix")
    if len(parts) == 1:
        shutil.copy(parts[0], out)
    else:
        sox("-m", *parts, out)
    return out


def delayed(part, seconds):
    out = tmp("del")
    sox(part, out, "pad", seconds, "0")
    return out


def fx(part, *effects):
    out = tmp("fx")
    sox(part, out, *effects)
    return out


def stats(path):
    r = subprocess.run(["sox", path, "-n", "stats"], capture_output=True, text=True)
    vals = {}
    for line in r.stderr.splitlines():
        m = re.match(r"^(Pk lev dB|RMS lev dB|Length s)\s+(-?[\d.]+|-inf)", line)
        if m:
            vals[m.group(1)] = float(m.group(2)) if m.group(2) != "-inf" else -200.0
    return vals


def finish(part, name, folder=SOUND, quality=4):
    """Level the clip to the common loudness, cap its peak, write it as Ogg Vorbis."""
    s = stats(part)
    gain = TARGET_RMS_DB - s["RMS lev dB"]
    gain = min(gain, PEAK_CEILING_DB - s["Pk lev dB"])
    out = os.path.join(folder, name + ".ogg")
    sox(part, "-C", quality, out, "gain", f"{gain:.2f}")
    return out


# ---------------------------------------------------------------- effects

def note_env(dur, attack=0.003):
    return ["fade", "q", attack, dur, dur - attack]


def blip(freq, dur=0.06, kind="sine", vol=1.0):
    return tone(dur, [kind, freq], "fade", "h", "0.002", dur, dur - 0.004, "vol", vol)


def chime(freq, dur=0.5, vol=0.8):
    """A bell-like note: a sine with a quieter octave, fast attack, long decay."""
    a = tone(dur, ["sine", freq], "fade", "p", "0.002", dur, dur - 0.004, "vol", vol)
    b = tone(dur, ["sine", f"{float(freq) * 2.0:.1f}"], "fade", "p", "0.002", dur * 0.6,
             dur * 0.6 - 0.004, "vol", vol * 0.3)
    return mix(a, b)


def seq(notes, step, maker):
    """Notes started every `step` seconds, mixed together."""
    parts = [delayed(maker(n), i * step) for i, n in enumerate(notes)]
    return mix(*parts)


def make_effects():
    out = {}
    # Button clicks: a soft rounded pop.
    out["click2"] = fx(tone(0.07, ["sine", "1100-520"], "fade", "p", "0.001", "0.07", "0.06"),
                       "highpass", "200")
    out["click1"] = fx(tone(0.05, ["sine", "1500-800"], "fade", "p", "0.001", "0.05", "0.045"),
                       "highpass", "200")
    out["click3"] = fx(tone(0.09, ["triangle", "700-380"], "fade", "p", "0.001", "0.09", "0.08"),
                       "lowpass", "3000")
    # A tap on what cannot be used (a locked level): a dull double bump, falling.
    bump = lambda f0, f1: tone(0.07, ["triangle", f"{f0}-{f1}"], "lowpass", "1800",
                               "fade", "p", "0.002", "0.07", "0.06")
    out["locked"] = concat(bump(330, 240), silence(0.045), bump(260, 180))
    # A tile leaves the board: a light wooden knock.
    knock = mix(tone(0.09, ["sine", "780-520"], "fade", "p", "0.001", "0.09", "0.085"),
                tone(0.03, ["pinknoise"], "highpass", "1500", "fade", "p", "0.001", "0.03", "0.028",
                     "vol", "0.35"))
    out["block_click"] = knock
    # Flight to the tray: a short airy whoosh.
    out["sfx_wind"] = tone(0.32, ["pinknoise"], "highpass", "600", "lowpass", "5000",
                           "fade", "h", "0.12", "0.32", "0.18", "vol", "0.7")
    # Landing in the tray: a muted tock.
    out["blockMoveFinish"] = mix(
        tone(0.1, ["sine", "420-300"], "fade", "p", "0.001", "0.1", "0.095"),
        tone(0.05, ["sine", "1260"], "fade", "p", "0.001", "0.05", "0.045", "vol", "0.25"))
    # A triple clears: a quick rising three-note chime.
    out["free_block"] = fx(seq(["1046.5", "1318.5", "1568"], 0.06, lambda f: chime(f, 0.35)),
                           "reverb", "30", "50", "40")
    # The board is empty: a sparkling run upwards.
    out["blockClear"] = fx(seq(["1046.5", "1318.5", "1568", "2093", "2637"], 0.07,
                               lambda f: chime(f, 0.6, 0.7)), "reverb", "45", "50", "60")
    # A floor of the board arrives: soft low thump with a little air.
    out["showBoard"] = mix(tone(0.22, ["sine", "180-90"], "fade", "p", "0.002", "0.22", "0.2"),
                           tone(0.18, ["pinknoise"], "lowpass", "1800", "fade", "h", "0.04", "0.18",
                                "0.13", "vol", "0.25"))
    # Screens slide in and out.
    out["showView"] = tone(0.28, ["pinknoise"], "sinc", "800-6000", "fade", "h", "0.2", "0.28",
                           "0.08", "vol", "0.6")
    out["hideView"] = tone(0.28, ["pinknoise"], "sinc", "300-3000", "fade", "h", "0.05", "0.28",
                           "0.22", "vol", "0.6")
    # A popup opens: a bubbly rising pop.
    out["sfx_popup"] = fx(mix(tone(0.16, ["sine", "320-960"], "fade", "p", "0.004", "0.16", "0.1"),
                              tone(0.16, ["sine", "640-1920"], "fade", "p", "0.004", "0.12", "0.08",
                                   "vol", "0.2")), "reverb", "20")
    # A star or reward pops in.
    out["winstarPop"] = fx(mix(tone(0.08, ["sine", "500-1400"], "fade", "p", "0.002", "0.08", "0.06"),
                               delayed(chime("1760", 0.35, 0.6), 0.05)), "reverb", "30")
    # The win jingle: a bright major fanfare.
    def brass(f, d):
        return mix(tone(d, ["square", f], "lowpass", "2200", "fade", "t", "0.01", d, d * 0.6, "vol", "0.35"),
                   tone(d, ["sine", f], "fade", "t", "0.01", d, d * 0.6, "vol", "0.5"))
    run = seq(["523.25", "659.25", "783.99"], 0.12, lambda f: brass(f, 0.22))
    chord = mix(brass("523.25", 0.9), brass("659.25", 0.9), brass("783.99", 0.9), brass("1046.5", 0.9))
    out["win"] = fx(concat(run, chord), "reverb", "40", "50", "60")
    # Game over: a gentle falling line.
    out["game_over"] = fx(seq(["392", "329.63", "261.63", "196"], 0.22,
                              lambda f: tone(0.45, ["triangle", f], "fade", "t", "0.01", "0.45", "0.3")),
                          "lowpass", "2500", "reverb", "40")
    # Tray full: a soft "uh-oh".
    out["no_more_move"] = fx(concat(
        tone(0.16, ["triangle", "520"], "fade", "t", "0.01", "0.16", "0.05"),
        tone(0.32, ["triangle", "390-350"], "fade", "t", "0.01", "0.32", "0.2")), "lowpass", "2500")
    # Coins.
    def coin(delay=0.0, base=1.0):
        c = concat(tone(0.07, ["square", f"{987.77 * base:.1f}"], "lowpass", "3500", "vol", "0.5"),
                   tone(0.35, ["square", f"{1318.5 * base:.1f}"], "lowpass", "3500",
                        "fade", "p", "0.001", "0.35", "0.33", "vol", "0.5"))
        return delayed(c, delay) if delay else c
    out["gold"] = coin()
    out["blockCash"] = fx(mix(coin(), coin(0.09, 1.12), coin(0.18, 1.26),
                              delayed(tone(0.25, ["pinknoise"], "highpass", "5000",
                                           "fade", "p", "0.001", "0.25", "0.22", "vol", "0.15"), 0.02)),
                          "reverb", "20")
    # Notification: two soft dings.
    out["notification"] = fx(seq(["1318.5", "1760"], 0.11, lambda f: chime(f, 0.4, 0.7)), "reverb", "25")
    # Reward popup: magic shimmer over a major chord.
    shimmer = seq(["1568", "2093", "2349.3", "2637", "3136"], 0.05, lambda f: chime(f, 0.4, 0.4))
    pad = mix(*[tone(1.0, ["sine", f], "fade", "t", "0.05", "1.0", "0.6", "vol", "0.3")
                for f in ("523.25", "659.25", "783.99")])
    out["reward"] = fx(mix(pad, shimmer), "reverb", "50", "50", "70")
    # Wheel tick: very short, it repeats every 45 degrees.
    out["spin"] = mix(tone(0.025, ["sine", "2200-1400"], "fade", "p", "0.0005", "0.025", "0.022"),
                      tone(0.015, ["whitenoise"], "highpass", "3000", "fade", "p", "0.0005", "0.015",
                           "0.013", "vol", "0.3"))
    # Confetti popper: a pop, then crackles.
    pop = tone(0.06, ["pinknoise"], "lowpass", "2500", "fade", "p", "0.001", "0.06", "0.05")
    crackle = mix(*[delayed(tone(0.012, ["whitenoise"], "highpass", "2500",
                                 "fade", "p", "0.001", "0.012", "0.01", "vol", f"{0.5 - i * 0.03:.2f}"),
                            0.07 + i * 0.037 + (i % 3) * 0.011) for i in range(12)])
    out["phaogiay"] = fx(mix(pop, crackle, delayed(chime("2093", 0.5, 0.3), 0.08)), "reverb", "30")
    # Hooray: a cheer with a sparkle.
    out["horeo"] = fx(mix(speak("Hooray!", pitch=75, speed=150),
                          delayed(seq(["1568", "2093", "2637"], 0.06, lambda f: chime(f, 0.4, 0.25)), 0.1)),
                      "reverb", "25")
    return out


# ---------------------------------------------------------------- voices

VOICES = [
    ("voice1", "Great!"),          # on a cleared triple
    ("voice2", "Awesome!"),        # on a cleared triple
    ("voice3", "Keep going!"),     # tray holds 4 or 6 tiles
    ("voice4", "You can do it!"),  # tray holds 4 or 6 tiles
    ("voice5", "Nice move!"),      # tray holds 4 or 6 tiles
]


def speak(words, pitch=65, speed=155):
    raw = tmp("say")
    subprocess.run(["espeak-ng", "-v", "en-us+f3", "-p", str(pitch), "-s", str(speed),
                    "-a", "150", "-w", raw, words], check=True)
    # Warm it a little: trim silence, soften the buzz of the formant voice, small room.
    trimmed = fx(raw, "rate", RATE, "channels", "1", "silence", "1", "0.01", "0.5%",
                 "reverse", "silence", "1", "0.01", "0.5%", "reverse")
    # The trim ends mid-waveform: fade the last 40 ms so it does not click.
    return fx(trimmed, "fade", "h", "0.005", "0", "0.04",
              "highpass", "120", "lowpass", "6500", "equalizer", "3000", "1q", "-3",
              "reverb", "18", "50", "30", "pad", "0", "0.12")


# ---------------------------------------------------------------- music

NOTE = {"C": -9, "C#": -8, "D": -7, "Eb": -6, "E": -5, "F": -4, "F#": -3, "G": -2,
        "Ab": -1, "A": 0, "Bb": 1, "B": 2}


def hz(name):
    m = re.match(r"([A-G][#b]?)(\d)", name)
    n = NOTE[m.group(1)] + (int(m.group(2)) - 4) * 12
    return f"{440.0 * 2 ** (n / 12):.2f}"


def render_loop(name, bars, beat, make_bar, reverb=("50", "50", "80")):
    """Renders the bars twice, adds reverb and keeps the second pass, so the loop's
    start already carries the reverb tail of its own end and the seam is clean.
    The last beat is laid over the first (fading out under the downbeat): the loop ends
    where that beat begins, so its last sample runs straight on into its first and the
    level does not dip where the last bar would die away before the top comes in.
    `bars` is a list of (section, chord); equal bars are rendered once."""
    bar_len = beat * 4
    made = {}
    layers = []
    for section, chord in bars:
        key = (section, chord[0], tuple(chord[1]))
        if key not in made:
            made[key] = make_bar(section, chord, bar_len, beat)
        layers.append(made[key])
    one = concat(*layers)
    two = concat(one, one)
    wet = fx(two, "reverb", *reverb, "100", "0", "-4")
    full = bar_len * len(bars)
    fade = beat
    loop_len = full - fade
    head = fx(wet, "trim", f"{full:.4f}", f"{fade:.4f}")
    tail = fx(wet, "trim", f"{2 * full - fade:.4f}", f"{fade:.4f}", "fade", "q", "0", f"{fade:.4f}", f"{fade:.4f}")
    body = fx(wet, "trim", f"{full + fade:.4f}", f"{loop_len - fade:.4f}")
    out = concat(mix(head, tail), body)
    stereo = fx(out, "remix", "1", "1", "highpass", "40")
    s = stats(stereo)
    dst = os.path.join(MUSIC, name + ".ogg")
    # Music sits a little under the effects; quality 2 keeps a 90 s loop near 1 MB.
    gain = min(-21.0 - s["RMS lev dB"], PEAK_CEILING_DB - 0.5 - s["Pk lev dB"])
    sox(stereo, "-C", "2", dst, "gain", f"{gain:.2f}")
    return dst, loop_len


def padded(part, length):
    """Cuts or pads a part to exactly `length` seconds."""
    return fx(part, "pad", "0", f"{length:.4f}", "trim", "0", f"{length:.4f}")


def up(note, octaves=1):
    """The same note name some octaves higher ("E4" -> "E5")."""
    m = re.match(r"([A-G][#b]?)(\d)", note)
    return f"{m.group(1)}{int(m.group(2)) + octaves}"


def line(steps, beat, maker):
    """A melody: steps of (note or None, beats), each note made by maker(note, seconds)."""
    parts = []
    for note, beats in steps:
        d = beat * beats
        parts.append(silence(d) if note is None else padded(maker(note, d), d))
    return concat(*parts)


# Melody rhythms over one bar of four beats; numbers pick the chord's tones (0..2, 3 = the
# root an octave up), None is a rest. Each section of a track has its own.
RHYTHMS = {
    "lead1": [(2, 1.5), (1, 0.5), (0, 1), (1, 1)],
    "lead2": [(0, 0.5), (1, 0.5), (2, 1), (3, 1.5), (None, 0.5)],
    "lead3": [(3, 1), (2, 1), (1, 0.5), (2, 0.5), (0, 1)],
    "lead4": [(1, 2), (None, 0.5), (2, 0.5), (0, 1)],
}


def melody(chord, rhythm, beat, maker, octave=1):
    _, tones = chord
    picks = tones + [up(tones[0])]
    return line([(None if i is None else up(picks[i], octave), b) for i, b in RHYTHMS[rhythm]], beat, maker)


def lead_sunny(note, d):
    f = hz(note)
    return mix(tone(d, ["square", f], "lowpass", "1400", "fade", "p", "0.01", d, d * 0.6, "vol", "0.10"),
               tone(d, ["sine", f], "fade", "p", "0.01", d, d * 0.6, "vol", "0.22"))


def lead_breeze(note, d):
    f = hz(note)
    return mix(tone(d, ["sine", f], "tremolo", "5", "20", "fade", "t", "0.04", d, d * 0.5, "vol", "0.26"),
               tone(d, ["triangle", f"{float(f) * 2:.1f}"], "fade", "p", "0.005", d, d * 0.8, "vol", "0.05"))


def bar_sunny(section, chord, bar_len, beat):
    root, tones = chord
    # Soft pad: triangle chord swelling within the bar.
    pad = mix(*[tone(bar_len, ["triangle", hz(t)], "lowpass", "1800",
                     "fade", "t", "0.25", bar_len, "0.5", "vol", "0.22") for t in tones])
    layers = [pad]
    if section != "calm":
        # Bass on beats 1 and 3.
        layers.append(concat(*[padded(tone(beat * 1.6, ["sine", hz(root)], "fade", "p", "0.01", beat * 1.6,
                                           beat * 1.2, "vol", "0.7"), beat * 2) for _ in range(2)]))
    # Plucked arpeggio in eighths; the middle section turns it around, the calm one thins it out.
    pattern = {"b": [tones[2], tones[1], tones[0], tones[1], tones[2], tones[0], tones[1], tones[0]],
               "calm": [tones[0], None, tones[2], None, tones[1], None, tones[2], None]}.get(
        section, [tones[0], tones[1], tones[2], tones[1], tones[0], tones[2], tones[1], tones[2]])
    layers.append(line([(None if n is None else up(n), 0.5) for n in pattern], beat,
                       lambda n, d: tone(d, ["pluck", hz(n)], "fade", "p", "0.002", d, d * 0.9, "vol", "0.35")))
    lead = {"a2": "lead1", "b": "lead2", "a3": "lead3"}.get(section)
    if lead:
        layers.append(melody(chord, lead, beat, lead_sunny))
    return padded(mix(*layers), bar_len)


def bar_breeze(section, chord, bar_len, beat):
    root, tones = chord
    pad = mix(*[tone(bar_len, ["sine", hz(t)], "tremolo", "4", "15",
                     "fade", "t", "0.4", bar_len, "0.6", "vol", "0.25") for t in tones])
    layers = [pad]
    if section != "calm":
        layers.append(padded(tone(bar_len * 0.9, ["sine", hz(root)], "fade", "t", "0.02", bar_len * 0.9,
                                  bar_len * 0.5, "vol", "0.6"), bar_len))
    # Marimba-like notes: quick decaying sines on beats and off-beats.
    pattern = {"b": [tones[0], tones[1], None, tones[2], tones[1], None, tones[0], None]}.get(
        section, [tones[2], None, tones[1], tones[2], None, tones[0], tones[1], None])

    def marimba(n, d):
        f = hz(up(n))
        return mix(tone(d, ["sine", f], "fade", "p", "0.002", d, d * 0.96, "vol", "0.4"),
                   tone(d, ["sine", f"{float(f) * 4:.1f}"], "fade", "p", "0.001", d * 0.4, d * 0.38, "vol", "0.06"))
    layers.append(line([(n, 0.5) for n in pattern], beat, marimba))
    lead = {"a2": "lead4", "b": "lead1", "a3": "lead3"}.get(section)
    if lead:
        layers.append(melody(chord, lead, beat, lead_breeze))
    return padded(mix(*layers), bar_len)


def sections(*parts):
    """[(section, [chords])...] -> the track's bars as (section, chord)."""
    return [(name, chord) for name, chords in parts for chord in chords]


def make_music():
    C, Am, F, G = ("C2", ["C4", "E4", "G4"]), ("A1", ["A3", "C4", "E4"]), \
        ("F2", ["F3", "A3", "C4"]), ("G2", ["G3", "B3", "D4"])
    Dm, Em = ("D2", ["D4", "F4", "A4"]), ("E2", ["E3", "G3", "B3"])
    tracks = []
    # 40 bars at 100 bpm: 96 s. Verse, verse with a tune, a turn to F, the tune again, a calm
    # bar-line back into the top.
    verse = [C, Am, F, G, C, Am, Dm, G]
    turn = [F, G, Em, Am, F, G, C, G]
    calm = [Am, F, C, G, Am, F, Dm, G]
    tracks.append(render_loop("bgm_sunny", sections(("a1", verse), ("a2", verse), ("b", turn), ("a3", verse),
                                                    ("calm", calm)), 0.6, bar_sunny))
    Fm, Bb, Cc, Dm2 = ("F2", ["F3", "A3", "C4"]), ("Bb1", ["Bb3", "D4", "F4"]), \
        ("C2", ["C4", "E4", "G4"]), ("D2", ["D4", "F4", "A4"])
    Gm = ("G1", ["G3", "Bb3", "D4"])
    # 48 bars at 120 bpm: 96 s.
    verse2 = [Fm, Dm2, Bb, Cc, Fm, Dm2, Bb, Cc, Em, Am, Dm, G]
    middle = [Bb, Cc, Am, Dm2, Gm, Cc, Fm, Fm, Bb, Cc, Dm2, G]
    tracks.append(render_loop("bgm_breeze", sections(("a1", verse2), ("a2", verse2), ("b", middle), ("a3", verse2)),
                              0.5, bar_breeze))
    return tracks


def seam_levels(path, window=0.1):
    """The loop's level (RMS, dBFS) over its last and its first `window` seconds."""
    length = stats(path)["Length s"]
    return (stats(fx(path, "trim", f"{length - window:.4f}", f"{window:.4f}"))["RMS lev dB"],
            stats(fx(path, "trim", "0", f"{window:.4f}"))["RMS lev dB"])


def seam(path):
    """How far the loop's last sample jumps to its first, beside the largest step between two
    neighbouring samples inside the loop (full scale 1): a seam that jumps no more than the
    music itself does is not heard."""
    import array
    raw = tmp("raw").replace(".wav", ".raw")
    sox(path, "-r", RATE, "-c", "1", "-b", "16", "-e", "signed", raw)
    with open(raw, "rb") as f:
        a = array.array("h", f.read())
    inside = max(abs(a[i + 1] - a[i]) for i in range(len(a) - 1))
    return abs(a[-1] - a[0]) / 32768, inside / 32768


def main():
    music_only = "--music" in sys.argv[1:]
    # --effect NAME remakes one effect only (a new clip without touching the others).
    only = sys.argv[sys.argv.index("--effect") + 1] if "--effect" in sys.argv[:-1] else None
    for tool in ("sox",) if music_only else ("sox", "espeak-ng"):
        if not shutil.which(tool):
            sys.exit(f"{tool} missing: apt-get install sox libsox-fmt-all espeak-ng")
    os.makedirs(SOUND, exist_ok=True)
    os.makedirs(MUSIC, exist_ok=True)
    try:
        if only:
            finish(make_effects()[only], only)
            print(f"Sound/{only}.ogg", file=sys.stderr)
            return
        if not music_only:
            effects = make_effects()
            for name, part in sorted(effects.items()):
                finish(part, name)
            for name, words in VOICES:
                finish(speak(words), name)
            print(f"{len(effects)} effects, {len(VOICES)} voices", file=sys.stderr)
        tracks = make_music()
        print(f"{len(tracks)} music loops", file=sys.stderr)
        for path, length in tracks:
            jump, inside = seam(path)
            last, first = seam_levels(path)
            print(f"  {os.path.relpath(path, ROOT)}: {length:.2f} s loop, {os.path.getsize(path) // 1024} KiB, "
                  f"seam jump {jump:.4f} (largest step inside {inside:.4f}), "
                  f"level {last:.1f} dBFS over the last 100 ms, {first:.1f} over the first", file=sys.stderr)
    finally:
        shutil.rmtree(TMP, ignore_errors=True)


if __name__ == "__main__":
    main()

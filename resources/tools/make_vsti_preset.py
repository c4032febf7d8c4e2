#!/usr/bin/env python3
"""Writes the editor's parameter presets, resources/VSTiPreset.xml.

The file holds the parameter trees of the host maker's instruments that the
info finder does not read: those it leaves to this file, and those it lists
with the bypass switch only. The names are the ones the plug-in search gives
these bundles. Each tree starts with the bypass switch; the other parameters
are numbered from 0 in tree order, their tag being the number + 4201.

Parameter names fit a knob of the template view: at most 12 characters.

Ids are written in the eleven-digit stored form: the kind digit 0 followed by
the tag in ten decimal digits. The file has a document type declaration, no
XML declaration, and is indented by 4 spaces.

Usage: make_vsti_preset.py [output path]
"""
import sys
from pathlib import Path
from xml.sax.saxutils import quoteattr

BYPASS_TAG = 10004202
FIRST_TAG = 4201
MAX_NAME = 12


def synth(oscillators, lfos, effects):
    tree = []
    osc = []
    for n in range(1, oscillators + 1):
        osc += [f"Osc{n} Wave", f"Osc{n} Octave", f"Osc{n} Tune", f"Osc{n} Level"]
    osc.append("Noise Level")
    tree.append(("Oscillator", osc))
    tree.append(("Filter", ["Filter Type", "Cutoff", "Resonance", "Env Amount", "Key Track", "Drive"]))
    tree.append(("Amp Env", ["Amp Attack", "Amp Decay", "Amp Sustain", "Amp Release"]))
    tree.append(("Filter Env", ["Flt Attack", "Flt Decay", "Flt Sustain", "Flt Release"]))
    lfo = []
    for n in range(1, lfos + 1):
        lfo += [f"LFO{n} Wave", f"LFO{n} Rate", f"LFO{n} Depth", f"LFO{n} Sync"]
    tree.append(("LFO", lfo))
    if effects:
        tree.append(("Effects", ["Chorus Mix", "Delay Time", "Delay Fdbk", "Delay Mix",
                                 "Reverb Size", "Reverb Mix"]))
    tree.append(("Master", ["Volume", "Pan", "Glide Time", "Bend Range"]))
    return tree


def pads(count):
    return [(f"Pad {n}", [f"Pad{n} Level", f"Pad{n} Pan", f"Pad{n} Tune", f"Pad{n} Decay"])
            for n in range(1, count + 1)]


def drums(pad_count, groove):
    tree = [("Pads", pads(pad_count))]
    if groove:
        tree.append(("Groove", ["Swing", "Groove Amt", "Accent", "Humanize"]))
    tree.append(("Effects", ["Comp Amount", "Drive", "Reverb Mix"]))
    tree.append(("Master", ["Kit Volume", "Kit Tune", "Pan"]))
    return tree


def loop_player():
    return [
        ("Loop", ["Loop Select", "Loop Volume", "Loop Pitch", "Stretch", "Slice Decay", "Reverse"]),
        ("Filter", ["Filter Type", "Cutoff", "Resonance"]),
        ("Amp Env", ["Amp Attack", "Amp Release"]),
        ("Effects", ["Drive", "Delay Mix", "Reverb Mix"]),
        ("Master", ["Volume", "Pan"]),
    ]


INSTRUMENTS = [
    ("Kestrel Aria", synth(2, 2, True)),
    ("Kestrel Aria SE", synth(2, 1, True)),
    ("Kestrel Aria LE", synth(1, 1, False)),
    ("Kestrel Sonora", synth(3, 2, True)),
    ("Drumwick", drums(16, False)),
    ("Drumwick SE", drums(8, False)),
    ("Drumwick Kit", drums(12, False)),
    ("Groovemill", drums(16, True)),
    ("Groovemill SE", drums(8, True)),
    ("Loopmill", loop_player()),
    ("Beatwick", drums(16, True)),
]


def pell(tag):
    return f"0{tag:010d}"


def write_items(lines, items, depth, counter):
    pad = "    " * depth
    for item in items:
        if isinstance(item, tuple):
            name, children = item
            lines.append(f"{pad}<group name={quoteattr(name)}>")
            write_items(lines, children, depth + 1, counter)
            lines.append(f"{pad}</group>")
        else:
            assert len(item) <= MAX_NAME, item
            lines.append(f"{pad}<parameter id=\"{pell(FIRST_TAG + counter[0])}\" name={quoteattr(item)}/>")
            counter[0] += 1


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "VSTiPreset.xml"
    lines = ["<!DOCTYPE VSTiPreset>", "<vstilist>"]
    for name, tree in INSTRUMENTS:
        lines.append(f"    <vsti name={quoteattr(name)}>")
        lines.append(f"        <parameter id=\"{pell(BYPASS_TAG)}\" name=\"Bypass\"/>")
        write_items(lines, tree, 2, [0])
        lines.append("    </vsti>")
    lines.append("</vstilist>")
    out.write_text("\n".join(lines) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Makes demo-bank.X5R: the factory bank with two templates the demonstration
project needs. Template 46 ("Track Mixer": volume and pan) serves every
instrument without a template of its own ("Generic"); template 47 becomes the
template of the instrument "Kestrel Aria" (announced as "KestrelAria"), its
knobs naming the parameter tags of demo-project.json.

    python3 hostemu/projects/make_demo_bank.py   (from the source tree's top)
"""
import os
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
FACTORY = os.path.join(HERE, "..", "..", "resources", "BankPreset1.X5R")
OUT = os.path.join(HERE, "demo-bank.X5R")

KNOBS = ["knobA1", "knobB1", "knobC1", "knobD1", "knobA2", "knobB2", "knobC2", "knobD2",
         "knobA3", "knobB3", "knobC3", "knobD3"]
# (shown name, identifier): kind 0 = an instrument parameter tag, kind 1 = a
# track control (1...8 quick controls, 401 volume, 1069 pan).
KESTREL = [("Cutoff", "000004211"), ("Resonance", "000004212"), ("Env Amount", "000004213"),
           ("Drive", "000004215"), ("Amp Attack", "000004216"), ("Amp Decay", "000004217"),
           ("Amp Sustain", "000004218"), ("Amp Release", "000004219"), ("Osc1 Wave", "000004201"),
           ("Osc1 Octave", "000004202"), ("Quick 1", "100000001"), ("Volume", "100000401")]


def set_template(bank, tag, name, vsti, knobs=None):
    t = bank.find(tag)
    t.find("name").text = name
    t.find("vstiname").text = vsti
    if knobs is None:
        return
    t.find("controltype").text = "0"
    for knob, (shown, ident) in zip(KNOBS, knobs):
        k = t.find(knob)
        k.find("displayname").text = shown
        k.find("remotenumber").text = ident


def main():
    with open(FACTORY, encoding="utf-8") as f:
        text = f.read()
    head = text[: text.index("<bank")]
    bank = ET.fromstring(text[len(head):])
    for prefix in ("template", "editBuffTemplate"):
        set_template(bank, prefix + "46", "Track Mixer", "Generic")
        set_template(bank, prefix + "47", "Kestrel Aria", "KestrelAria", KESTREL)
    ET.indent(bank, space="    ")
    with open(OUT, "w", encoding="utf-8") as f:
        f.write(head + ET.tostring(bank, encoding="unicode") + "\n")


if __name__ == "__main__":
    main()

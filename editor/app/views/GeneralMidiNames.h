#pragma once
// The General MIDI controller names the CC chooser offers: the list text and
// the display name a knob gets, by CC number. Numbers without a name read
// "CC#=" and the number in three digits in both.

#include <QString>

QString GeneralMidiCCName(int cc);
QString GeneralMidiDisplayName(int cc);

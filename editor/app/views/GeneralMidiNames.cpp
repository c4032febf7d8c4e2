/*
 * Maps CC numbers 0 to 127 to the chooser's list text and to the short display name a knob gets,
 * both from one table of named controllers. Numbers the table lacks get a numbered name in both.
 */
#include "editor/app/views/GeneralMidiNames.h"

namespace {

struct NamedController {
    int cc;
    const char* listText;
    const char* displayName;
};

// Searched linearly. Each CC number appears once, so the order of the entries plays no part.
constexpr NamedController Named[] = {
    {0, "Bank Select MSB", "BankMSB"},     {1, "Modulation Depth", "ModDpth"},
    {5, "Portamento Time", "PrtmtTm"},     {6, "Data Entry MSB", "DataMSB"},
    {7, "Channel Volume", "Volume"},       {10, "Pan", "Pan"},
    {11, "Expression", "Exp"},             {32, "Bank Select LSB", "BankLSB"},
    {38, "Data Entry LSB", "DataLSB"},     {64, "Hold1 (Damper)", "Hold1"},
    {65, "Portamento ON/OFF", "PrtmtSw"},  {66, "Sostenuto", "Soste"},
    {67, "Soft Pedal", "Soft"},            {71, "Filter Resonance", "FltReso"},
    {72, "Release Time", "RelTim"},        {73, "Attack time", "AtkTim"},
    {74, "Brightness", "Bright"},          {75, "Decay Time", "DcayTim"},
    {76, "Vibrato Rate", "VibRate"},       {77, "Vibrato Depth", "VibDpth"},
    {78, "Vibrato Delay", "VibDly"},       {91, "Reverb Send Level", "RevSend"},
    {93, "Chorus Send Level", "ChoSend"},  {100, "RPN LSB", "RPN LSB"},
    {101, "RPN MSB", "RPN MSB"},
};

const NamedController* find(int cc)
{
    for (const NamedController& named : Named) {
        if (named.cc == cc)
            return &named;
    }
    return nullptr;
}

QString unnamed(int cc)
{
    // Always three digits, zero-padded: 3 gives CC#=003 and 120 gives CC#=120.
    return QString::asprintf("CC#=%03d", cc);
}

} // namespace

QString GeneralMidiCCName(int cc)
{
    // Out of range gives an empty string, not a numbered name.
    if (cc < 0 || cc > 127)
        return QString();
    const NamedController* named = find(cc);
    return named ? QString::fromLatin1(named->listText) : unnamed(cc);
}

QString GeneralMidiDisplayName(int cc)
{
    if (cc < 0 || cc > 127)
        return QString();
    const NamedController* named = find(cc);
    return named ? QString::fromLatin1(named->displayName) : unnamed(cc);
}

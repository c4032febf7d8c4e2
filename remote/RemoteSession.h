#pragma once
// What the commands of zeno-remote share: the memory, the route and the
// chosen keyboard for one command, the interrupt flag, and the memory's
// addresses as the commands read them.

#include "remote/RemoteCommands.h"
#include "remote/TransferTally.h"

#include "editor/memory/RemoteMemAPI.h"
#include "editor/midi/KeyboardPortSets.h"
#include "editor/midi/MIDIBackend.h"

#include <QString>

#include <memory>

class KeyboardSync;
class QEventLoop;

namespace remote {

constexpr int kStoredBank = 1; // editor backup: the keyboard's stored templates
constexpr int kEditBank = 0;   // current bank: its edit buffers
constexpr int kTemplates = 50;
constexpr int kKnobs = 12;
constexpr int kCurrentTemplate = 52; // the template slot holding the number shown

bool interrupted();
// The exit status of a run that did not succeed.
int failedRun();

QString text(RemoteMemAPI& api, int bank, int t, int controller, int parameter);
int number(RemoteMemAPI& api, int bank, int t, int controller, int parameter);
bool templatesEqual(RemoteMemAPI& api, int t);

// Reads a bank file as the editor opens one: the stored templates into
// kStoredBank, the edit buffers and the template shown into kEditBank.
// Prints "zeno-remote: FILE: <the loader's message>" when it cannot.
bool loadBankFile(RemoteMemAPI& api, const QString& path, QTextStream& err);
bool readTemplateNumber(const QString& text, int& index, QString& error);
void clearInterrupt();

// The commands beyond the MIDI-less ones in RemoteCommands.cpp.
int runCheck(const Options& options, QTextStream& out, QTextStream& err);
int runShow(const Options& options, QTextStream& out, QTextStream& err);
int runRestore(const Options& options, QTextStream& out, QTextStream& err, zeno::Clock& clock);

// Why no keyboard can be found when the MIDI service itself is missing
// (no JACK server, no ALSA sequencer), with what to do about it; empty when
// the service runs.
QString missingServiceCause(ZenoMIDI::Backend backend);

class Session {
public:
    Session(const Options& options, QTextStream& err, zeno::Clock& clock);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Before the memory API exists: its route manager binds to the service
    // chosen at that moment.
    bool chooseBackend();
    RemoteMemAPI& api();
    KeyboardPortSets keyboards();
    // Finds the keyboard and opens its route; prints why not. ExitOk or the
    // exit status.
    int connect();
    // One synchronisation run, with progress lines; true on success. On
    // failure the reason is printed.
    bool synchronise(bool sendEditorData, bool editBuffersOnly);
    // Waits until the keyboard has handled everything sent so far.
    bool flush();
    // Runs `loop` until it quits, the wait time passes on the session's
    // clock or the user interrupts.
    void wait(QEventLoop& loop);

    const PortInfo& port() const { return m_port; }
    TransferTally& tally() { return m_tally; }

private:
    int waitMs() const;

    const Options& m_options;
    QTextStream& m_err;
    zeno::Clock& m_clock;
    TransferTally m_tally;
    std::unique_ptr<RemoteMemAPI> m_api;
    std::unique_ptr<KeyboardSync> m_sync;
    PortInfo m_port;
    bool m_backendChosen = false;
};

} // namespace remote

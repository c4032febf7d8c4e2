#pragma once
// What actually reached the keyboard during a send: every template dump that
// left the computer, in order, the keyboard's acknowledgements, the template
// selection and the store to flash. Fed from the MIDI side (any thread) with
// the bytes as they are sent and received, so that after a cancel or a
// failure the user is told what the keyboard now holds, not what was meant
// to reach it.

#include <QString>

#include <cstddef>
#include <mutex>
#include <set>
#include <vector>

namespace remote {

class TransferTally {
public:
    // Only traffic between start() and stop() counts.
    void start();
    void stop();

    // A message as the MIDI layer carries it: from 0x43 up to and including F7.
    void noteSent(const unsigned char* bytes, std::size_t length);
    void noteReceived(const unsigned char* bytes, std::size_t length);
    // The keyboard answered a request sent after the store to flash, so it
    // has handled the store.
    void noteFlushed();

    enum class Kind { EditBuffer, Stored };
    struct Dump {
        Kind kind;
        int templateIndex; // 0..49
    };
    struct Summary {
        std::set<int> changedEditBuffers; // sent, confirmed or not (0-based)
        std::set<int> changedStored;
        std::set<int> unconfirmedEditBuffers;
        std::set<int> unconfirmedStored;
        int selectedTemplate = -1; // the selection sent, -1: none
        bool flashSent = false;
        bool flashConfirmed = false;
        bool nothingSent() const;
    };
    Summary summary() const;

    // "1-12, 14" for {0..11, 13}.
    static QString ranges(const std::set<int>& zeroBased);
    // What the keyboard now holds, as one sentence (without the keyboard's
    // name), e.g. "edit buffers 1-12 changed (13 sent but not confirmed),
    // template 4 selected; stored templates unchanged; not stored to flash".
    static QString describe(const Summary& s, bool editBuffersOnly);

private:
    mutable std::mutex m_lock;
    bool m_on = false;
    std::vector<Dump> m_sent;
    int m_acknowledged = 0;
    int m_selected = -1;
    bool m_flashSent = false;
    bool m_flashConfirmed = false;
};

} // namespace remote

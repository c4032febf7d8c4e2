#pragma once
// A keyboard on the virtual MIDI service: five ports each way, active
// sensing on port 1, and on port 5 the simulator's keyboard (sim::KeyboardSim),
// whose message code shares nothing with the editor's: a misreading of the
// message formats on either side shows up as a failed exchange here. It
// records what it received and notes any dump that arrived while an earlier
// one still waited for its acknowledgement.

#include <QByteArray>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "editor/midi/virtual/Service.h"
#include "sim/KeyboardSim.h"

class KeyboardEmulator {
public:
    using Bytes = std::vector<unsigned char>;
    static constexpr int kWatchSource = 0;
    static constexpr int kDataSource = 4;
    static constexpr int kDataDestination = 4;
    static constexpr unsigned char kStored = 0x60;
    static constexpr unsigned char kEditBuffer = 0x6F;

    KeyboardEmulator() : m_svc(VirtualMIDIService::instance())
    {
        for (int t = 0; t < sim::kTemplateCount; ++t) {
            m_keyboard.setStored(t, contents(kStored, t));
            m_keyboard.setEditBuffer(t, contents(kEditBuffer, t));
        }
        m_keyboard.setCurrentTemplate(12);
        m_keyboard.setBankEditFlag(1);
        m_device = m_svc.plugDevice("Velmor Zeno Series", 5, 5);
        m_svc.setWriteHandler(m_device, kDataDestination, [this](const QByteArray& piece) { onPiece(piece); });
    }
    ~KeyboardEmulator()
    {
        m_svc.setWriteHandler(m_device, kDataDestination, nullptr);
        m_svc.unplugDevice(m_device);
    }

    int device() const { return m_device; }
    int watchInput() const { return m_svc.sourcePortNumber(m_device, kWatchSource); }
    int dataInput() const { return m_svc.sourcePortNumber(m_device, kDataSource); }
    int output() const { return m_svc.destinationPortNumber(m_device, kDataDestination); }
    sim::KeyboardSim& keyboard() { return m_keyboard; }

    // What the keyboard holds at the start: name of stored (0x60) /
    // edit-buffer (0x6F) template t, and the CC number of its knob.
    static std::string templateName(unsigned char kind, int t)
    {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%s %02d", kind == kStored ? "Stored" : "Edit", t);
        return buf;
    }
    static int ccOf(unsigned char kind, int t, int knob) { return (t + knob + (kind & 1)) & 0x7F; }

    void sendToEditor(const Bytes& message) // message from 0x43 on, or with F0
    {
        QByteArray bytes;
        if (message.empty() || message.front() != 0xF0)
            bytes.append(char(0xF0));
        bytes.append(reinterpret_cast<const char*>(message.data()), static_cast<int>(message.size()));
        m_svc.inject(m_device, kDataSource, bytes);
    }
    // The musician picks a template on the keyboard itself.
    void selectTemplate(int templateIndex)
    {
        std::vector<sim::SimOutput> outs;
        {
            std::lock_guard lock(m_mutex);
            outs = m_keyboard.userSelectTemplate(templateIndex);
        }
        for (const auto& out : outs)
            inject(out);
    }
    // The musician turns a value of a knob on the keyboard (see
    // KeyboardSim::userEditKnob); false when the keyboard refused it.
    bool editKnob(int knob, const std::string& field, const std::string& value)
    {
        std::vector<sim::SimOutput> outs;
        {
            std::lock_guard lock(m_mutex);
            outs = m_keyboard.userEditKnob(knob, field, value);
        }
        for (const auto& out : outs)
            inject(out);
        return !outs.empty();
    }
    void activeSensing()
    {
        for (const auto& out : m_keyboard.activeSensing())
            inject(out);
    }

    // With answering off the keyboard takes everything in and answers nothing.
    void setAnswering(bool answer)
    {
        std::lock_guard lock(m_mutex);
        sim::SimFaults faults = m_keyboard.faults();
        faults.silent = !answer;
        m_keyboard.setFaults(faults);
    }
    // With auto-acknowledge off, dumps are acknowledged only by ackHeld().
    void setAutoAck(bool autoAck)
    {
        std::lock_guard lock(m_mutex);
        sim::SimFaults faults = m_keyboard.faults();
        faults.noAck = !autoAck;
        m_keyboard.setFaults(faults);
    }
    // The next dump of template t of this kind goes out with the checksum
    // of knob's block damaged; later dumps are whole again.
    void damageNextDump(unsigned char kind, int t, int knob)
    {
        std::lock_guard lock(m_mutex);
        m_damage = Damage{kind, t, knob};
    }
    bool ackHeld()
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_heldAcks == 0)
                return false;
            --m_heldAcks;
            ++m_acks;
        }
        inject(sim::SimOutput{sim::kCommunicationPort, sim::makeAck(m_keyboard.deviceNumber())});
        return true;
    }
    std::vector<Bytes> received()
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    // The edit buffer of a template as the keyboard holds it now.
    sim::SimTemplate editBuffer(int templ)
    {
        std::lock_guard lock(m_mutex);
        return m_keyboard.editBuffer(templ);
    }
    int currentTemplate()
    {
        std::lock_guard lock(m_mutex);
        return m_keyboard.currentTemplate();
    }
    int unpacedDumps()
    {
        std::lock_guard lock(m_mutex);
        return m_unpaced;
    }
    int acksSent()
    {
        std::lock_guard lock(m_mutex);
        return m_acks;
    }

private:
    static sim::SimTemplate contents(unsigned char kind, int t)
    {
        sim::SimTemplate data;
        data.setTemplateName(templateName(kind, t));
        data.setVstiName("Synth");
        data.setControlType(t & 1);
        for (int k = 0; k < sim::kKnobCount; ++k) {
            data.setRemoteNumber(k, "100000401");
            data.setDisplayName(k, "Knob " + std::to_string(k));
            data.setCcNumber(k, ccOf(kind, t, k));
            data.setDisplayFormat(k, k & 1);
        }
        return data;
    }

    void inject(const sim::SimOutput& out)
    {
        m_svc.inject(m_device, out.port - 1,
                     QByteArray(reinterpret_cast<const char*>(out.bytes.data()), qsizetype(out.bytes.size())));
    }

    static bool isDumpPart(const Bytes& m, unsigned char ah)
    {
        return m.size() >= 12 && m[0] == 0xF0 && m[1] == 0x43 && (m[2] & 0xF0) == 0x00 && m[7] == ah;
    }

    void onPiece(const QByteArray& piece)
    {
        const Bytes m(piece.begin(), piece.end());
        std::lock_guard lock(m_mutex);
        m_received.push_back(m);
        if (isDumpPart(m, 0x0E) && m_heldAcks > 0)
            ++m_unpaced;
        const int acceptedBefore = m_keyboard.stats().dumpsAccepted;
        std::vector<sim::SimOutput> answers = m_keyboard.receive(sim::kCommunicationPort, m);
        if (m_keyboard.faults().noAck)
            m_heldAcks += m_keyboard.stats().dumpsAccepted - acceptedBefore;
        for (const auto& a : answers)
            if (a.bytes.size() == 5 && a.bytes[2] >> 4 == 0x6)
                ++m_acks;
        // A dump answering a request: header, common block, knob blocks 0..11, footer.
        if (answers.size() == 15 && isDumpPart(answers.front().bytes, 0x0E) &&
            answers.front().bytes[8] == m_damage.kind && answers.front().bytes[9] == m_damage.templ) {
            Bytes& block = answers[std::size_t(2 + m_damage.knob)].bytes;
            block[block.size() - 2] ^= 0x01;
            m_damage = Damage{};
        }
        for (const auto& a : answers)
            inject(a);
    }

    VirtualMIDIService& m_svc;
    sim::KeyboardSim m_keyboard;
    int m_device = 0;
    std::mutex m_mutex;
    std::vector<Bytes> m_received;
    struct Damage {
        unsigned char kind = 0;
        int templ = -1;
        int knob = -1;
    };
    Damage m_damage;
    int m_heldAcks = 0;
    int m_unpaced = 0;
    int m_acks = 0;
};

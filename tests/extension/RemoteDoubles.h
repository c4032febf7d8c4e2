/*
 * Two recording test doubles. FakeStandard implements IHWRemoteStandard by writing one text line
 * per call into calls under a mutex. It keeps raw sends in sent and registered controls in
 * controls, and answers sysex lookups from a map the test fills. FakePivotKnob implements
 * PivotKnobPort over a Shared struct the test owns: it logs its calls into that struct and answers
 * value, layer, button and queue questions from the struct's fields. Query methods with nothing to
 * record answer kResultFalse, or -1 for index lookups, so the caller sees them as unavailable.
 */
#pragma once
// A recording stand-in for the host's side of a remote device, and one for
// the Pivot Knob logic, so the device's own decisions show.

#include "HostDoubles.h"
#include "extension/PivotKnobPort.h"

#include <deque>

namespace zeno::ext::test {

// Every recording path takes lock, so the code under test can make calls while a test thread reads
// the logs.
class FakeStandard final : public IHWRemoteStandard, public Counted {
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        return answerOne<IHWRemoteStandard>(*this, this, iid, obj);
    }
    ZENO_DOUBLE_COUNTING
    tresult setRemoteProperty(uint32 property, int32 value) override
    {
        // The property goes through FakeBank::hex after a cast to int32, and the value is written
        // in decimal.
        return log("property " + FakeBank::hex(static_cast<int32>(property)) + " " + std::to_string(value));
    }
    tresult setRemoteName(const char16*) override { return log("name"); }
    tresult setRemoteFamilyID(FIDString) override { return log("family"); }
    tresult open() override { return log("open"); }
    // Stores how many raw sends had arrived when close ran, so a test can check that every send
    // came before close. It pushes "close" itself instead of calling log, so the count and the
    // line are taken under one hold of the lock.
    tresult close() override
    {
        std::lock_guard<std::mutex> g(lock);
        closeSawSent = sent.size();
        calls.push_back("close");
        return kResultOk;
    }
    tresult resetAll() override { return log("resetAll"); }
    // Writes "userFunctions" followed by " name[text1|text2]" for each function, so a count of 0
    // logs just "userFunctions". f must point to at least count entries.
    tresult addUserFunctions(int32 count, const RemoteUserFunction* f) override
    {
        std::string line = "userFunctions";
        for (int32 i = 0; i < count; ++i)
            line += std::string(" ") + f[i].name + "[" + f[i].text1 + "|" + f[i].text2 + "]";
        return log(line);
    }
    // Every create request is logged, but the one embedded bank is handed out only while withBank
    // is true. Clearing withBank makes both createBank and getBank return nullptr.
    IHWRemoteBank* createBank(FIDString name) override
    {
        log("bank " + std::string(name));
        return withBank ? &bank : nullptr;
    }
    IHWRemoteBank* getBank(FIDString) override { return withBank ? &bank : nullptr; }
    tresult doMidiEvent(const RemoteMidiEvent*) override { return log("forwardMidi"); }
    // Looks the event up by pointer identity, not by content. The returned data points into the
    // map's vector, so it stays valid only while the test leaves that entry alone. An unknown
    // event answers kResultFalse and leaves data and length untouched.
    tresult getMIDISysexData(const RemoteMidiEvent* event, const uint8** data, int32* length) override
    {
        std::lock_guard<std::mutex> g(lock);
        auto it = sysex.find(event);
        if (it == sysex.end())
            return plugabi::kResultFalse;
        *data = it->second.data();
        *length = static_cast<int32>(it->second.size());
        return kResultOk;
    }
    tresult getMIDIData(const RemoteMidiEvent*, int32*, int32*, int32*) override { return plugabi::kResultFalse; }
    tresult changeValue(int32 control, int32 value) override
    {
        return log("changeValue " + std::to_string(control) + " " + std::to_string(value));
    }
    // The first argument is ignored, and the call is logged as "lamp index value".
    tresult sendController(void*, int32 index, int32 value) override
    {
        return log("lamp " + std::to_string(index) + " " + std::to_string(value));
    }
    tresult sendEventStandard(const RemoteMidiEvent*) override { return log("event"); }
    // Copies length bytes into sent instead of logging a line, so raw output stays apart from
    // calls and is read back through takeSent.
    tresult sendStandard(const uint8* data, int32 length) override
    {
        std::lock_guard<std::mutex> g(lock);
        sent.emplace_back(data, data + length);
        return kResultOk;
    }
    tresult setBankStandard(FIDString bankName) override { return log("setBank " + std::string(bankName)); }
    tresult setLayerStandard(FIDString layer) override { return log("setLayer " + std::string(layer)); }
    tresult requestReset() override { return log("requestReset"); }
    // Returns the new entry's position in controls: 0 for the first registration, 1 for the
    // second. status is written in hex, the other numbers in decimal.
    int32 addRemoteControl(FIDString name, int32 status, int32 channel, int32 data1, int32 maxValue,
                           int32 flags) override
    {
        std::lock_guard<std::mutex> g(lock);
        controls.push_back(std::string(name) + " " + FakeBank::hex(status) + " " + std::to_string(channel) + " " +
                           std::to_string(data1) + " " + std::to_string(maxValue) + " " + std::to_string(flags));
        return static_cast<int32>(controls.size()) - 1;
    }
    // A name lookup fails with -1 whatever was added through addRemoteControl.
    int32 getRemoteControl(FIDString) override { return -1; }
    tresult getRemoteControlAddr(int32, int32*, int32*, int32*) override { return plugabi::kResultFalse; }
    tresult forceRemoteControlUpdate(int32) override { return kResultOk; }
    tresult getValueProperties(int32, int32*, int32*, int32*) override { return plugabi::kResultFalse; }
    tresult getValueText(int32, char16*, int32) override { return plugabi::kResultFalse; }
    tresult getValueName(int32, char16*, int32) override { return plugabi::kResultFalse; }
    int32 addTextDisplay(FIDString, int32, int32) override { return -1; }
    tresult getTextDisplayData(int32, int32*, int32*) override { return plugabi::kResultFalse; }
    tresult setTextDisplayData(int32, int32, int32) override { return plugabi::kResultFalse; }
    tresult getTextDisplayRow(int32, int32, char16*, int32) override { return plugabi::kResultFalse; }
    tresult setTextDisplayRow(int32, int32, const char16*) override { return plugabi::kResultFalse; }
    tresult requestDisplaySwitch(int32) override { return plugabi::kResultFalse; }

    // Shared recorder for most overrides. It always answers kResultOk, so a logged call never
    // fails.
    tresult log(const std::string& line)
    {
        std::lock_guard<std::mutex> g(lock);
        calls.push_back(line);
        return kResultOk;
    }
    // rfind(prefix, 0) can only match at position 0, so this keeps the lines that start with
    // prefix, in call order. An empty prefix returns every line.
    std::vector<std::string> callsStartingWith(const std::string& prefix)
    {
        std::lock_guard<std::mutex> g(lock);
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c.rfind(prefix, 0) == 0)
                out.push_back(c);
        return out;
    }
    // Returns all raw sends and empties sent in one locked step, so each call sees only what
    // arrived since the previous one.
    std::vector<std::vector<uint8>> takeSent()
    {
        std::lock_guard<std::mutex> g(lock);
        return std::exchange(sent, {});
    }

    std::mutex lock;
    std::vector<std::string> calls;
    std::vector<std::string> controls;
    std::vector<std::vector<uint8>> sent;
    // Number of raw sends seen at the latest close; it stays 0 until close runs.
    std::size_t closeSawSent = 0;
    // Keyed by the event's address, so the test must register the very pointer the code under test
    // will pass.
    std::map<const RemoteMidiEvent*, std::vector<uint8>> sysex;
    FakeBank bank;
    bool withBank = true;
};

// Pivot Knob stand-in: takes the controls it is told to, queues entries.
class FakePivotKnob final : public PivotKnobPort {
public:
    // The test owns this and FakePivotKnob holds it by reference, so the test can script answers
    // and read the log after the fake is gone. Several fakes built over one Shared write into the
    // same log.
    struct Shared {
        std::vector<std::string> calls;
        std::vector<int> takes;         // controls it takes in ValueChanged
        int rewriteTo = -1;             // value it writes back when not taking
        // Pairs of control and value, handed out from the front by GetDataFromQueue.
        std::deque<std::pair<int, int>> queue;
        // ActiveLayerChanged answers true only for this exact layer name.
        std::string acceptedLayer = "Jog Mode";
        int jog = 127, lockLamp = 0;
    };
    explicit FakePivotKnob(Shared& shared) : s(shared) {}

    // Puts every name and index on one line, so a test can check the whole registration with a
    // single string compare. The bank argument is ignored.
    void RegisterInfo(IHWRemoteBank*, const PivotKnobControls& c) override
    {
        s.calls.push_back("register " + c.dialName + " " + c.jogName + " " + c.lockName + " " +
                          std::to_string(c.dialIndex) + " " + std::to_string(c.jogIndex) + " " +
                          std::to_string(c.lockIndex) + " " + std::to_string(c.playIndex) + " " +
                          std::to_string(c.secondPlayIndex) + " " + std::to_string(c.stopIndex));
    }
    void ChangeJogStopSetting(bool stop) override { s.calls.push_back(stop ? "jogStop on" : "jogStop off"); }
    bool ActiveLayerChanged(const std::string& layer) override { return layer == s.acceptedLayer; }
    // Indices 0 to 2 map to the three fixed names. Any other index, negatives included, gives an
    // empty name.
    std::string GetLayerName(int index) override
    {
        static const char* names[] = {"Pivot Knob Mode", "Jog Mode", "Restless Mode"};
        return index >= 0 && index < 3 ? names[index] : "";
    }
    // Always succeeds and copies the scripted jog and lock values from Shared.
    bool GetButtonState(int& jog, int& lock) override
    {
        jog = s.jog;
        lock = s.lockLamp;
        return true;
    }
    // A control listed in takes is claimed: it returns true and leaves value untouched. Otherwise
    // value is overwritten when rewriteTo is 0 or more, and false is returned. Example with
    // takes={3} and rewriteTo=10: control 3 with value 5 returns true and value stays 5, while
    // control 4 with value 5 returns false and value becomes 10.
    bool ValueChanged(int control, int& value, bool convert) override
    {
        s.calls.push_back("value " + std::to_string(control) + " " + std::to_string(value) +
                          (convert ? " convert" : ""));
        if (std::find(s.takes.begin(), s.takes.end(), control) != s.takes.end())
            return true;
        if (s.rewriteTo >= 0)
            value = s.rewriteTo;
        return false;
    }
    void OnIdleCalled() override { s.calls.push_back("idle"); }
    // Pops one pair per call. On an empty queue it returns false and leaves control and value as
    // they were.
    bool GetDataFromQueue(int& control, int& value) override
    {
        if (s.queue.empty())
            return false;
        std::tie(control, value) = s.queue.front();
        s.queue.pop_front();
        return true;
    }

    Shared& s;
};

} // namespace zeno::ext::test

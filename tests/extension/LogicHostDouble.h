/*
 * Test doubles for the host's interfaces, all built on one counting base. Host::getService checks
 * the requested interface id against the platform, the transport and the translator. When that
 * service's switch is on, it hands out the matching member through Counted::queryInterface, which
 * adds one reference. A caller must release each service it obtained, so that balanced() finds
 * every count back at 1. The services live inside Host and the platform holds the clock by
 * reference, so the clock must outlive the host. RecordingBank turns each call into one text line
 * in calls, for tests to compare.
 */
#pragma once
// A small host for the extension's logic tests: a platform clock the test
// drives, a transport with a cursor the test moves, a translator, and a
// remote-device bank that writes down every call. Each object counts its
// references so a test can show that every service obtained was released.

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "extension/host/Host.h"
#include "shared/clock/Clock.h"

namespace logictest {

using namespace cantor;

// Counts references for one interface face `Face` (and FUnknown).
template <class Face>
class Counted : public Face {
public:
    // Answers only FUnknown or Face and adds a reference on success; any other id yields null and
    // kNoInterface and leaves the count alone.
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (FUnknown::iid.Equals(iid) || Face::iid.Equals(iid)) {
            addRef();
            *obj = static_cast<Face*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return ++refs; }
    // Release only counts down and never destroys the object, so lifetime stays with whoever
    // declared it; refs starts at 1 for that owner.
    uint32 release() override { return --refs; }
    // Services are obtained from the MIDI thread and the idle thread at once.
    std::atomic<uint32> refs{1};
};

class Platform final : public Counted<IPlatform> {
public:
    explicit Platform(const zeno::Clock& clock) : m_clock(clock) {}
    // Idle handlers are accepted but not kept.
    tresult registerIdleHandler(IIdleHandler*) override { return kResultOk; }
    tresult unregisterIdleHandler(IIdleHandler*) override { return kResultOk; }
    // Reads the test's clock at the moment of each call, so moving the clock moves the host's
    // time.
    tresult getCurrentTime(int64* ms) override
    {
        *ms = m_clock.nowMs();
        return kResultOk;
    }

private:
    const zeno::Clock& m_clock;
};

class Transport final : public Counted<ITransportDevice> {
public:
    tresult getCursorPosition(double* position) override
    {
        *position = cursor;
        return kResultOk;
    }
    double cursor = 0;
};

class Translator final : public Counted<ITranslator2> {
public:
    tresult getLanguageCode(char8* code, int32 capacity) override
    {
        copy(language, code, capacity);
        return kResultOk;
    }
    // A key with no entry comes back unchanged as its own translation.
    tresult getTranslation(const char16* key, char16* text, int32 capacity) override
    {
        const auto it = words.find(key);
        const std::u16string& out = it == words.end() ? std::u16string(key) : it->second;
        copy(out, text, capacity);
        return kResultOk;
    }
    // The default code; tests overwrite it to change the language the host reports.
    std::string language = "us";
    // Keyed by the English text and holding its translation.
    std::map<std::u16string, std::u16string> words;

private:
    // Copies at most capacity - 1 elements and always ends with a zero: capacity 3 with "de"
    // writes 'd', 'e', 0, and capacity 2 cuts it to 'd', 0.
    template <class S, class C>
    static void copy(const S& from, C* to, int32 capacity)
    {
        std::size_t n = 0;
        for (; n + 1 < static_cast<std::size_t>(capacity) && n < from.size(); ++n)
            to[n] = from[n];
        to[n] = 0;
    }
};

// Offers the services switched on.
class Host final : public Counted<IHostClasses> {
public:
    explicit Host(const zeno::Clock& clock) : platform(clock) {}
    // A switched-off service, like any unknown id, leaves *obj null and returns kNoInterface.
    tresult getService(const TUID iid, void** obj) override
    {
        if (hasClock && IPlatform::iid.Equals(iid))
            return platform.queryInterface(iid, obj);
        if (hasTransport && ITransportDevice::iid.Equals(iid))
            return transport.queryInterface(iid, obj);
        if (hasTranslator && ITranslator2::iid.Equals(iid))
            return translator.queryInterface(iid, obj);
        *obj = nullptr;
        return kNoInterface;
    }
    // Every service handed out has been given back.
    bool balanced() const { return platform.refs == 1 && transport.refs == 1 && translator.refs == 1; }

    Platform platform;
    Transport transport;
    Translator translator;
    bool hasClock = true;
    bool hasTransport = true;
    bool hasTranslator = true;
};

// Records each call as its name followed by its arguments joined with '|', in call order.
class RecordingBank final : public Counted<IHWRemoteBank> {
public:
    tresult addLayer(FIDString layer) override
    {
        calls.push_back("addLayer " + std::string(layer));
        return kResultOk;
    }
    tresult assignValue(FIDString layer, int32 control, FIDString device, FIDString value, int32 flags) override
    {
        calls.push_back(line("assignValue", layer, control, device, value, flags));
        return kResultOk;
    }
    tresult assignCommand(FIDString layer, int32 control, FIDString category, FIDString command,
                          int32 flags) override
    {
        calls.push_back(line("assignCommand", layer, control, category, command, flags));
        return kResultOk;
    }
    int32 createGroup(FIDString name, FIDString type, int32 a1, int32 a2, int32 a3) override
    {
        calls.push_back("createGroup " + std::string(name) + "|" + type + "|" + std::to_string(a1) + "|" +
                        std::to_string(a2) + "|" + std::to_string(a3));
        // Group ids start at 3 and rise by one per successful call; with groupsFail set, each call
        // returns -1 and the next id is not used up.
        return groupsFail ? -1 : nextGroup++;
    }
    tresult assignGroupControl(int32 group, FIDString layer, int32 control, FIDString role) override
    {
        calls.push_back("assignGroupControl " + std::to_string(group) + "|" + layer + "|" + std::to_string(control) +
                        "|" + role);
        return kResultOk;
    }
    tresult setGroupAttribute(int32 group, FIDString attribute) override
    {
        calls.push_back("setGroupAttribute " + std::to_string(group) + "|" + attribute);
        return kResultOk;
    }

    std::vector<std::string> calls;
    bool groupsFail = false;
    int32 nextGroup = 3;

private:
    static std::string line(const char* what, FIDString layer, int32 control, FIDString a, FIDString b, int32 flags)
    {
        return std::string(what) + " " + layer + "|" + std::to_string(control) + "|" + a + "|" + b + "|" +
               std::to_string(flags);
    }
};

} // namespace logictest

/*
 * Implements the host-side interfaces an extension module calls into as in-process objects with
 * public state, so a test can arrange that state and read it back. All share Counted for reference
 * counts and fall back on answerOne for queryInterface, which grants a counted reference only for
 * FUnknown and the class's own face. FakeHost is the entry point: getService returns whichever of
 * the port registry, device list or platform a test has set, and application queries go to its
 * embedded FakeApplication. FakeDeviceList builds FakeDevices that accept ports through
 * IConnector, FakePlatform runs idle handlers, and FakeBank logs each call as text.
 */
#pragma once
// Small stand-ins for the host's objects, enough to drive the extension
// module's classes in-process. Each counts its references but lives on the
// test's stack, so a test can check that every reference taken was given back.

#include "extension/host/Host.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zeno::ext::test {

using namespace cantor;
using plugabi::kNoInterface;
using plugabi::kResultOk;

// addRef/release that count but never delete.
class Counted {
public:
    // The count starts at 1 for the creator's reference, and the atomic lets several threads count
    // without a lock. doRelease reports the new count but frees nothing.
    uint32 doAddRef() { return ++refs; }
    uint32 doRelease() { return --refs; }
    std::atomic<uint32> refs{1};
};

// Inserts the two counting overrides into a class that also derives from Counted, forwarding each
// to the shared count.
#define ZENO_DOUBLE_COUNTING                                                                                           \
    uint32 addRef() override { return doAddRef(); }                                                                    \
    uint32 release() override { return doRelease(); }

// The query rule for a double with one face: FUnknown or Face::iid yields face, with one more
// reference on self. Any other ID clears *obj and returns kNoInterface, so a caller never sees a
// stale pointer.
template <class Face>
tresult answerOne(Counted& self, Face* face, const TUID iid, void** obj)
{
    if (plugabi::kFUnknownIID.Equals(iid) || Face::iid.Equals(iid)) {
        self.doAddRef();
        *obj = face;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

// Copies at most capacity - 1 code units and always terminates when capacity is positive. With
// capacity 3, u"120" comes out as "12". A capacity of 0 or less writes nothing.
inline void copyText(const std::u16string& text, char16* out, int32 capacity)
{
    if (capacity <= 0)
        return;
    const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(capacity - 1));
    std::memcpy(out, text.data(), n * sizeof(char16));
    out[n] = 0;
}

inline std::u16string u16(const std::string& ascii)
{
    // Widens each char to one char16 unit, so only plain ASCII text converts unchanged.
    return std::u16string(ascii.begin(), ascii.end());
}

class FakePort final : public IPort, public Counted {
public:
    // name is declared before display, so it is copied from the parameter before display moves
    // from it. Declaring them the other way round would leave name holding a moved-from value.
    FakePort(std::string type, std::string group, bool input, std::u16string name)
        : type(std::move(type)), group(std::move(group)), input(input), name(name), display(std::move(name))
    {
    }
    tresult queryInterface(const TUID iid, void** obj) override { return answerOne<IPort>(*this, this, iid, obj); }
    ZENO_DOUBLE_COUNTING
    FIDString getType() override { return type.c_str(); }
    FIDString getGroup() override { return group.c_str(); }
    TBool getDirection() override { return input ? 1 : 0; }
    tresult getName(char16* text, int32 capacity) override
    {
        copyText(name, text, capacity);
        return kResultOk;
    }
    tresult getDisplayName(char16* text, int32 capacity) override
    {
        copyText(display, text, capacity);
        return kResultOk;
    }
    tresult setDisplayName(const char16* text) override
    {
        // display starts equal to name and only this call changes it, so getName keeps returning
        // the original. text must be null-terminated to be assigned.
        display = text;
        return kResultOk;
    }

    std::string type, group;
    bool input;
    std::u16string name, display;
};

class FakePortRegistry final : public IPortRegistry, public Counted {
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        return answerOne<IPortRegistry>(*this, this, iid, obj);
    }
    ZENO_DOUBLE_COUNTING
    int32 countPorts() override { return static_cast<int32>(ports.size()); }
    IPort* getPort(int32 index) override
    {
        // Out-of-range indexes, negatives included, return nullptr instead of touching the vector.
        // A returned port gets no extra reference.
        return index >= 0 && index < countPorts() ? ports[static_cast<std::size_t>(index)] : nullptr;
    }
    std::vector<FakePort*> ports;
};

// A device of the host's list; remote devices take ports through IConnector.
class FakeDevice final : public IDevice, public IConnector, public Counted {
public:
    FakeDevice(std::string className, bool connectable) : className(std::move(className)), connectable(connectable)
    {
        display = u16(this->className);
    }
    tresult queryInterface(const TUID iid, void** obj) override
    {
        // The connector face is offered only when connectable, so a device made with
        // withoutConnector set answers only IDevice and FUnknown, both through the IDevice base.
        if (connectable && IConnector::iid.Equals(iid)) {
            doAddRef();
            *obj = static_cast<IConnector*>(this);
            return kResultOk;
        }
        return answerOne<IDevice>(*this, static_cast<IDevice*>(this), iid, obj);
    }
    ZENO_DOUBLE_COUNTING
    FIDString getClassName() override { return className.c_str(); }
    tresult getDisplayName(char16* text, int32 capacity) override
    {
        copyText(display, text, capacity);
        return kResultOk;
    }
    IValue* getValue(FIDString) override { return nullptr; }
    tresult getValueDisplayName(int32, char16*, int32) override { return plugabi::kResultFalse; }
    int32 countSubDevices() override { return 0; }
    IDevice* getSubDevice(int32) override { return nullptr; }
    int32 countValues() override { return 0; }
    IValue* getValueByIndex(int32) override { return nullptr; }
    IValue* getValueByTag(int32) override { return nullptr; }
    tresult connect(IPort* port) override
    {
        // Every port passed in is kept in order, duplicates included, without taking a reference.
        connected.push_back(port);
        return kResultOk;
    }
    TBool isConnectedTo(IDevice*) override { return 0; }

    std::string className;
    std::u16string display;
    bool connectable;
    std::vector<IPort*> connected;
};

class FakeDeviceList final : public IDeviceList2, public Counted {
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (IDeviceList::iid.Equals(iid)) {
            doAddRef();
            *obj = static_cast<IDeviceList*>(this);
            return kResultOk;
        }
        return answerOne<IDeviceList2>(*this, this, iid, obj);
    }
    ZENO_DOUBLE_COUNTING
    IDevice* getDevice(FIDString name, int32 index) override
    {
        // Returns the index-th device whose class name matches. With devices A, B, A,
        // getDevice("A", 1) skips the first A and returns the third entry. An index past the
        // matches gives nullptr.
        int32 seen = 0;
        for (auto& d : devices)
            if (d->className == name && seen++ == index)
                return d.get();
        return nullptr;
    }
    int32 countDevices(FIDString name) override
    {
        int32 n = 0;
        for (auto& d : devices)
            n += d->className == name ? 1 : 0;
        return n;
    }
    IDevice* createDevice(const TUID, int32 index, int32 flags) override
    {
        // Every request is logged, even one that then fails. An index present as a key in
        // failIndexes fails whatever bool is stored with it. A success appends a device named
        // newDeviceName.
        created.push_back({index, flags});
        if (failIndexes.count(index) != 0)
            return nullptr;
        devices.push_back(std::make_unique<FakeDevice>(newDeviceName, !withoutConnector));
        return devices.back().get();
    }
    tresult removeDevice(IDevice* device) override
    {
        // Erasing the owning entry destroys the device, so pointers to it must not be used
        // afterwards. An unknown device gives kResultFalse.
        for (auto it = devices.begin(); it != devices.end(); ++it)
            if (it->get() == static_cast<FakeDevice*>(device)) {
                devices.erase(it);
                return kResultOk;
            }
        return plugabi::kResultFalse;
    }

    struct Created {
        int32 index, flags;
    };
    std::vector<std::unique_ptr<FakeDevice>> devices;
    std::vector<Created> created;
    std::map<int32, bool> failIndexes;
    bool withoutConnector = false;
    std::string newDeviceName = "Velmor ZenoA/ZenoB";
};

class FakePlatform final : public IPlatform2, public Counted {
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        // A request for the older IPlatform face returns this object cast to it. IPlatform2 and
        // FUnknown go through answerOne.
        if (IPlatform::iid.Equals(iid)) {
            doAddRef();
            *obj = static_cast<IPlatform*>(this);
            return kResultOk;
        }
        return answerOne<IPlatform2>(*this, this, iid, obj);
    }
    ZENO_DOUBLE_COUNTING
    tresult registerIdleHandler(IIdleHandler* handler) override
    {
        handlers.push_back(handler);
        return kResultOk;
    }
    tresult unregisterIdleHandler(IIdleHandler* handler) override
    {
        // Removes every registration of the handler, so one unregister undoes repeated
        // registrations.
        std::erase(handlers, handler);
        return kResultOk;
    }
    tresult getCurrentTime(int64* ms) override
    {
        *ms = nowMs;
        return kResultOk;
    }
    TBool isTerminationAllowed() override { return terminationAllowed ? 1 : 0; }
    void idle()
    {
        // Loops over a copy of the list, so a handler may register or unregister during its onIdle
        // without breaking the loop. A handler added that way runs from the next call on.
        for (auto* h : std::vector<IIdleHandler*>(handlers))
            h->onIdle();
    }

    std::vector<IIdleHandler*> handlers;
    // getCurrentTime returns this fixed value until the test changes it.
    int64 nowMs = 1000;
    bool terminationAllowed = true;
};

// The host's name and version: a host the extension accepts.
class FakeApplication final : public IHostApplicationW, public Counted {
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        return answerOne<IHostApplicationW>(*this, this, iid, obj);
    }
    ZENO_DOUBLE_COUNTING
    tresult getName(char16* text, int32 capacity) override
    {
        copyText(u"Cantor", text, capacity);
        return kResultOk;
    }
    tresult getVersion(char16* text, int32 capacity) override
    {
        copyText(u"Version 12.0.0", text, capacity);
        return kResultOk;
    }
    tresult getBuild(char16* text, int32 capacity) override
    {
        copyText(u"120", text, capacity);
        return kResultOk;
    }
};

// The host's class provider; services are switched on by pointing at them.
class FakeHost final : public IHostClasses, public Counted {
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        // The application face is answered by the embedded application, so that reference is
        // counted on application, not on the host.
        if (IHostApplicationW::iid.Equals(iid))
            return application.queryInterface(iid, obj);
        return answerOne<IHostClasses>(*this, this, iid, obj);
    }
    ZENO_DOUBLE_COUNTING
    FakeApplication application;
    tresult getService(const TUID iid, void** obj) override
    {
        *obj = nullptr;
        FUnknown* service = nullptr;
        if (IPortRegistry::iid.Equals(iid))
            service = ports;
        else if (IDeviceList2::iid.Equals(iid) || IDeviceList::iid.Equals(iid))
            service = devices;
        else if (IPlatform::iid.Equals(iid) || IPlatform2::iid.Equals(iid))
            service = platform;
        return service != nullptr ? service->queryInterface(iid, obj) : kNoInterface;
    }

    FakePortRegistry* ports = nullptr;
    FakeDeviceList* devices = nullptr;
    FakePlatform* platform = nullptr;
};

// The bank a remote device fills; records every call as one line.
class FakeBank final : public IHWRemoteBank, public Counted {
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        return answerOne<IHWRemoteBank>(*this, this, iid, obj);
    }
    ZENO_DOUBLE_COUNTING
    tresult addLayer(FIDString layer) override { return log("layer " + std::string(layer)); }
    tresult assignValue(FIDString layer, int32 control, FIDString device, FIDString value, int32 flags) override
    {
        return log("value " + std::string(layer) + " " + std::to_string(control) + " " + device + "/" + value + " " +
                   hex(flags));
    }
    tresult assignCommand(FIDString layer, int32 control, FIDString category, FIDString command,
                          int32 flags) override
    {
        return log("command " + std::string(layer) + " " + std::to_string(control) + " " + category + "/" + command +
                   " " + hex(flags));
    }
    int32 createGroup(FIDString name, FIDString type, int32, int32, int32) override
    {
        log("group " + std::string(name) + " " + type);
        // Group ids are handed out from 0 upward, in creation order.
        return nextGroup++;
    }
    tresult assignGroupControl(int32 group, FIDString layer, int32 control, FIDString role) override
    {
        return log("groupControl " + std::to_string(group) + " " + layer + " " + std::to_string(control) + " " + role);
    }
    tresult setGroupAttribute(int32 group, FIDString attribute) override
    {
        return log("groupAttribute " + std::to_string(group) + " " + attribute);
    }

    static std::string hex(int32 v)
    {
        char b[16];
        // Prints the bits as unsigned upper-case hex, so 0x201 reads "0x201" and -1 reads
        // "0xFFFFFFFF". Sixteen chars hold the longest form.
        std::snprintf(b, sizeof b, "0x%X", static_cast<unsigned>(v));
        return b;
    }
    tresult log(const std::string& line)
    {
        // Every bank call succeeds and leaves exactly one line here, in call order.
        calls.push_back(line);
        return kResultOk;
    }
    std::vector<std::string> calls;
    int32 nextGroup = 0;
};

} // namespace zeno::ext::test

// The built module as the host sees it: what it exports, loading and
// unloading it repeatedly, and a whole life cycle across the module boundary
// with remote devices coming and going while knob values arrive on another
// thread.

#include "RemoteDoubles.h"
#include "shared/plugabi/PluginBase.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace zeno::ext::test;

namespace {

// The path comes from the build definition ZENO_EXTENSION_MODULE, so the symbol reader and dlopen
// both examine the same built file.
const char* const kModulePath = ZENO_EXTENSION_MODULE;

// The names the file's dynamic symbol table defines for others to use.
std::set<std::string> exportedSymbols(const std::string& path)
{
    // An unreadable or missing file gives an empty buffer, which fails the size check below and
    // returns an empty set, so the export test fails rather than crashes.
    std::ifstream in(path, std::ios::binary);
    std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> names;
    if (file.size() < sizeof(Elf64_Ehdr))
        return names;
    Elf64_Ehdr header;
    std::memcpy(&header, file.data(), sizeof header);
    // Only 64-bit ELF is parsed; any other file yields an empty set, which can never equal the
    // expected three names.
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        return names;
    // Copies the i-th section header out of the buffer at e_shoff plus i times e_shentsize; memcpy
    // avoids reading a struct at an unaligned address.
    auto section = [&](std::size_t i) {
        Elf64_Shdr s;
        std::memcpy(&s, file.data() + header.e_shoff + i * header.e_shentsize, sizeof s);
        return s;
    };
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr dynsym = section(i);
        if (dynsym.sh_type != SHT_DYNSYM)
            continue;
        // A dynamic symbol section names its string table through sh_link, and each symbol's
        // st_name is an offset into that table.
        const Elf64_Shdr strings = section(dynsym.sh_link);
        // Entry count is the section size over the entry size, e.g. 96 bytes / 24 gives 4 entries;
        // index 0 is the undefined null symbol and is skipped by the test below.
        for (std::size_t k = 0; k < dynsym.sh_size / sizeof(Elf64_Sym); ++k) {
            Elf64_Sym sym;
            std::memcpy(&sym, file.data() + dynsym.sh_offset + k * sizeof sym, sizeof sym);
            const int bind = ELF64_ST_BIND(sym.st_info);
            // Imported functions appear here as SHN_UNDEF and local symbols have another binding,
            // so only what the module itself defines for others is kept.
            if (sym.st_shndx != SHN_UNDEF && (bind == STB_GLOBAL || bind == STB_WEAK))
                names.insert(file.data() + strings.sh_offset + sym.st_name);
        }
    }
    return names;
}

// Load and unload must pair up: unload calls exit and dlclose without checking that load
// succeeded.
struct Module {
    void* handle = nullptr;
    plugabi::ModuleEntryProc entry = nullptr;
    plugabi::ModuleExitProc exit = nullptr;
    plugabi::GetFactoryProc factory = nullptr;

    bool load()
    {
        // RTLD_NOW resolves every import at load time, so an unresolved symbol fails here with a
        // dlerror message instead of at a later call.
        handle = dlopen(kModulePath, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return false;
        entry = reinterpret_cast<plugabi::ModuleEntryProc>(dlsym(handle, plugabi::kModuleEntryName));
        exit = reinterpret_cast<plugabi::ModuleExitProc>(dlsym(handle, plugabi::kModuleExitName));
        factory = reinterpret_cast<plugabi::GetFactoryProc>(dlsym(handle, plugabi::kGetFactoryName));
        // The && chain calls entry only when all three symbols were found, and entry receives the
        // handle it was loaded with.
        return entry != nullptr && exit != nullptr && factory != nullptr && entry(handle);
    }
    void unload()
    {
        // ModuleExit runs before dlclose, while the module's code is still mapped; dlclose
        // returning 0 only means the close call succeeded.
        EXPECT_TRUE(exit());
        EXPECT_EQ(dlclose(handle), 0);
    }
};

// Asks the factory for class cid through T's interface id; on any result other than kResultOk the
// caller gets nullptr, otherwise a pointer the test later releases to a count of 0.
template <class T>
PLUGABI_FOREIGN_CALLS T* create(plugabi::IPluginFactory* factory, const plugabi::FUID& cid)
{
    void* obj = nullptr;
    if (factory->createInstance(cid.data(), T::iid.data(), &obj) != plugabi::kResultOk)
        return nullptr;
    return static_cast<T*>(obj);
}

// The class ids the test creates; they must equal the ids the module's factory registers, or
// create returns nullptr.
const plugabi::FUID kNexa = plugabi::FUID::Make(0x8FE9EE8D, 0xE7BE4ED3, 0xA4E6C8BE, 0x5F3023CB);
const plugabi::FUID kRemote = plugabi::FUID::Make(0x495B80C3, 0xFC0249F2, 0x8A572852, 0xCB2C2BC1);
const plugabi::FUID kDetect = plugabi::FUID::Make(0xA7E819D9, 0x098247EF, 0x829E0152, 0x79105ABF);

// A trace file that does not exist yet gives an empty vector, which the wait loop treats as not
// yet written.
std::vector<std::string> readLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

} // namespace

TEST(ExtensionModule, ExportsExactlyItsThreeEntryPoints)
{
    // The set must match exactly, so any extra exported symbol fails the test as surely as a
    // missing entry point.
    EXPECT_EQ(exportedSymbols(kModulePath), (std::set<std::string>{"GetPluginFactory", "ModuleEntry", "ModuleExit"}));
}

PLUGABI_FOREIGN_CALLS static void loadAndUnloadOnce()
{
    Module module;
    ASSERT_TRUE(module.load()) << dlerror();
    // Two calls return the same factory, each adding a reference, so the releases below count down
    // 1 then 0 before unloading.
    plugabi::IPluginFactory* first = module.factory();
    plugabi::IPluginFactory* second = module.factory();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->countClasses(), 3);
    EXPECT_EQ(second->release(), 1u);
    EXPECT_EQ(first->release(), 0u);
    module.unload();
}

TEST(ExtensionModule, LoadsAndUnloadsRepeatedly)
{
    // Twenty rounds show that state and references do not survive dlclose into the next load.
    for (int round = 0; round < 20; ++round)
        loadAndUnloadOnce();
}

PLUGABI_FOREIGN_CALLS static void lifeCycleOnce(const std::string& tracePath)
{
    Module module;
    ASSERT_TRUE(module.load()) << dlerror();
    plugabi::IPluginFactory* factory = module.factory();

    FakeHost host;
    FakePlatform platform;
    FakePortRegistry registry;
    FakeDeviceList devices;
    // The services are wired into the host before initialize, which receives the host pointer.
    host.platform = &platform;
    host.ports = &registry;
    host.devices = &devices;
    FakePort in("midi", "system", true, u"Velmor Zeno Series Port2");
    FakePort out("midi", "system", false, u"Velmor Zeno Series Port2");
    registry.ports = {&in, &out};

    auto* nexa = create<plugabi::IPluginBase>(factory, kNexa);
    ASSERT_NE(nexa, nullptr);
    ASSERT_EQ(nexa->initialize(&host), plugabi::kResultOk);
    // Initializing the plugin registers exactly one platform handler, which terminate must remove
    // again (checked after nexa->terminate).
    EXPECT_EQ(platform.handlers.size(), 1u);

    auto* detector = create<plugabi::IPluginBase>(factory, kDetect);
    ASSERT_EQ(detector->initialize(&host), plugabi::kResultOk);
    void* face = nullptr;
    ASSERT_EQ(detector->queryInterface(cantor::IDetector::iid.data(), &face), plugabi::kResultOk);
    EXPECT_EQ(static_cast<cantor::IDetector*>(face)->detect(), 0);
    static_cast<cantor::IDetector*>(face)->release();
    detector->terminate();
    detector->release();
    // After detect returns 0, the host's device list holds one entry.
    EXPECT_EQ(devices.devices.size(), 1u);

    // The host's device list made a stand-in; the remote device itself comes
    // from the factory, as the host would create it for that entry.
    FakeStandard standard;
    auto* remote = create<cantor::IHWRemote>(factory, kRemote);
    ASSERT_TRUE(remote->init(&standard));
    remote->open();

    constexpr int kKnobValues = 3000;
    std::atomic<bool> done{false};
    // 3000 values on a second thread, control i % 12 and value (i % 128) * 128; e.g. i = 130 sends
    // control 10 the value 256.
    std::thread midi([&] {
        for (int i = 0; i < kKnobValues; ++i)
            remote->changeValue(i % 12, (i % 128) * 128);
        done = true;
    });
    // Devices come and go while the knob values arrive.
    for (int round = 0; round < 20 || !done; ++round) {
        FakeStandard other;
        auto* extra = create<cantor::IHWRemote>(factory, kRemote);
        ASSERT_TRUE(extra->init(&other));
        extra->open();
        platform.idle();
        extra->onIdle();
        remote->onIdle();
        extra->close();
        extra->term();
        // A count of 0 after term shows the module holds no leftover reference to the extra
        // device.
        EXPECT_EQ(extra->release(), 0u);
    }
    midi.join();
    // A marker after the knob values: once it is dispatched, so are they.
    remote->changeValue(11, 16368);
    // The 30-second cap turns a lost marker into failed expectations instead of a hang.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < limit) {
        platform.idle();
        remote->onIdle();
        const auto lines = readLines(tracePath);
        if (!lines.empty() && lines.back() == "knobPosition 11 127")
            break;
        std::this_thread::yield();
    }
    remote->close();
    EXPECT_TRUE(remote->term());
    EXPECT_EQ(remote->release(), 0u);

    // Teardown order: remote device first, then the plugin, then the factory, and only then the
    // module itself.
    EXPECT_EQ(nexa->terminate(), plugabi::kResultOk);
    EXPECT_TRUE(platform.handlers.empty());
    EXPECT_EQ(nexa->release(), 0u);
    EXPECT_EQ(factory->release(), 0u);
    module.unload();
    // Each fake holds only its own initial reference after unload, so the module released every
    // reference it took.
    EXPECT_EQ(host.refs.load(), 1u);
    EXPECT_EQ(platform.refs.load(), 1u);
    EXPECT_EQ(registry.refs.load(), 1u);
    EXPECT_EQ(devices.refs.load(), 1u);

    const auto lines = readLines(tracePath);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "knobPosition 11 127");
    // kKnobValues + 1 knobPosition lines means every value and the marker were traced once, with
    // none lost or duplicated.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("knobPosition", 0) == 0; }),
              kKnobValues + 1);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "extensionRunning"), lines.end());
}

TEST(ExtensionModule, LifeCycleAcrossTheModuleBoundaryWithDevicesComingAndGoing)
{
    const std::string tracePath = testing::TempDir() + "module-trace.txt";
    for (int round = 0; round < 3; ++round) {
        // The old trace is removed so lines from an earlier round are not counted again.
        std::remove(tracePath.c_str());
        // Set before lifeCycleOnce loads the module and cleared afterwards, so each round traces
        // into the same fresh file.
        ASSERT_EQ(setenv("ZENO_EXTENSION_TRACE", tracePath.c_str(), 1), 0);
        lifeCycleOnce(tracePath);
        unsetenv("ZENO_EXTENSION_TRACE");
        // An ASSERT inside lifeCycleOnce leaves only that helper, so the fatal failure is checked
        // here to stop further rounds.
        if (HasFatalFailure())
            return;
    }
}

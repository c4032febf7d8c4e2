// The module's class factory and its bookkeeping of module entries.

#include "extension/ModuleBookkeeping.h"
#include "extension/PluginFactory.h"
#include "extension/host/Host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace zeno::ext;

namespace {

// Turns a class ID into a byte vector that can be compared. It reads exactly 16 bytes from cid,
// because the ID is not a C string: no terminator is looked for, so the pointer must reach 16
// readable bytes.
std::vector<std::uint8_t> bytesOf(const char* cid)
{
    return std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(cid),
                                     reinterpret_cast<const std::uint8_t*>(cid) + 16);
}

// One expected row of the factory's class list. cid holds the 16 ID bytes and is compared whole
// with what getClassInfo reports for the same index.
struct ClassRow {
    std::vector<std::uint8_t> cid;
    int cardinality;
    const char* category;
    const char* name;
};

// The class table as published, in registration order.
const std::vector<ClassRow> kClassTable = {
    {{0x8F, 0xE9, 0xEE, 0x8D, 0xE7, 0xBE, 0x4E, 0xD3, 0xA4, 0xE6, 0xC8, 0xBE, 0x5F, 0x30, 0x23, 0xCB},
     1, "Service", "Velmor ZenoA/ZenoB Extension"},
    {{0x49, 0x5B, 0x80, 0xC3, 0xFC, 0x02, 0x49, 0xF2, 0x8A, 0x57, 0x28, 0x52, 0xCB, 0x2C, 0x2B, 0xC1},
     0x7FFFFFFF, "Remote Devices", "Velmor ZenoA/ZenoB"},
    {{0xA7, 0xE8, 0x19, 0xD9, 0x09, 0x82, 0x47, 0xEF, 0x82, 0x9E, 0x01, 0x52, 0x79, 0x10, 0x5A, 0xBF},
     1, "Device Detection", ""},
};

} // namespace

TEST(ZenoFactory, PublishesTheClassTable)
{
    plugabi::IPluginFactory* factory = GetZenoPluginFactory();
    ASSERT_NE(factory, nullptr);

    plugabi::PFactoryInfo info;
    // Filling the struct with 0x55 first means a field the factory leaves unwritten cannot pass by
    // happening to be zero. So the empty-string checks below prove the factory wrote those
    // terminators itself.
    std::memset(&info, 0x55, sizeof info);
    ASSERT_EQ(factory->getFactoryInfo(&info), plugabi::kResultOk);
    EXPECT_STREQ(info.vendor, "Velmor");
    EXPECT_STREQ(info.url, "");
    EXPECT_STREQ(info.email, "");
    EXPECT_EQ(info.flags, 0x10);

    // Indexes 0 to 2 are valid, and the rows must come back in kClassTable's order. One past the
    // end and a negative index are both rejected with kInvalidArgument rather than read out of
    // range.
    ASSERT_EQ(factory->countClasses(), 3);
    for (int i = 0; i < 3; ++i) {
        plugabi::PClassInfo c;
        ASSERT_EQ(factory->getClassInfo(i, &c), plugabi::kResultOk);
        EXPECT_EQ(bytesOf(c.cid), kClassTable[i].cid) << i;
        EXPECT_EQ(c.cardinality, kClassTable[i].cardinality) << i;
        EXPECT_STREQ(c.category, kClassTable[i].category) << i;
        EXPECT_STREQ(c.name, kClassTable[i].name) << i;
    }
    plugabi::PClassInfo c;
    EXPECT_EQ(factory->getClassInfo(3, &c), plugabi::kInvalidArgument);
    EXPECT_EQ(factory->getClassInfo(-1, &c), plugabi::kInvalidArgument);

    void* face = nullptr;
    // A successful query hands back the same factory through its second face with one more
    // reference, which factory2->release() returns. Only after that does the final release on the
    // first pointer reach 0.
    ASSERT_EQ(factory->queryInterface(plugabi::kIPluginFactory2IID.data(), &face), plugabi::kResultOk);
    auto* factory2 = static_cast<plugabi::IPluginFactory2*>(face);
    plugabi::PClassInfo2 service;
    std::memset(&service, 0x55, sizeof service);
    ASSERT_EQ(factory2->getClassInfo2(0, &service), plugabi::kResultOk);
    EXPECT_EQ(service.classFlags, 0u);
    EXPECT_STREQ(service.subCategories, "");
    EXPECT_STREQ(service.vendor, "");
    EXPECT_STREQ(service.version, "1.0.3");
    EXPECT_STREQ(service.sdkVersion, "");
    factory2->release();
    EXPECT_EQ(factory->release(), 0u);
}

// GetZenoPluginFactory shares one factory while it lives. Two calls give two references, so the
// first release reports 1 and the second 0.
TEST(ZenoFactory, ASecondRequestGivesTheSameFactoryWithOneMoreReference)
{
    plugabi::IPluginFactory* first = GetZenoPluginFactory();
    plugabi::IPluginFactory* second = GetZenoPluginFactory();
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->release(), 1u);
    EXPECT_EQ(first->release(), 0u);

    // Once the last reference is gone the next request builds a new one
    // instead of handing out the deleted one (a sanitizer would catch that).
    plugabi::IPluginFactory* again = GetZenoPluginFactory();
    EXPECT_EQ(again->countClasses(), 3);
    EXPECT_EQ(again->release(), 0u);
}

TEST(ZenoFactory, CreatesInstancesByClassIDWithTheRequestedFace)
{
    plugabi::IPluginFactory* factory = GetZenoPluginFactory();
    struct Case {
        int row;
        const plugabi::FUID& iid;
        plugabi::tresult result;
    };
    // Each case pairs a class row with a requested interface and the expected result. The row 0
    // class answers the base and idle faces but not IHWRemote. Row 1 answers IHWRemote and
    // FUnknown. Row 2 answers IDetector and the base but not IHWRemote.
    const Case cases[] = {
        {0, plugabi::kIPluginBaseIID, plugabi::kResultOk},
        {0, cantor::IIdleHandler::iid, plugabi::kResultOk},
        {0, cantor::IHWRemote::iid, plugabi::kNoInterface},
        {1, cantor::IHWRemote::iid, plugabi::kResultOk},
        {1, plugabi::kFUnknownIID, plugabi::kResultOk},
        {2, cantor::IDetector::iid, plugabi::kResultOk},
        {2, plugabi::kIPluginBaseIID, plugabi::kResultOk},
        {2, cantor::IHWRemote::iid, plugabi::kNoInterface},
    };
    for (const auto& c : cases) {
        // obj starts as a non-null marker, so a failing call is seen to clear it to nullptr rather
        // than leave it untouched.
        void* obj = reinterpret_cast<void*>(0x1);
        const auto cid = kClassTable[static_cast<std::size_t>(c.row)].cid;
        EXPECT_EQ(factory->createInstance(reinterpret_cast<const char*>(cid.data()), c.iid.data(), &obj), c.result)
            << c.row;
        if (c.result == plugabi::kResultOk) {
            ASSERT_NE(obj, nullptr);
            // The factory kept no reference: this one is the last.
            EXPECT_EQ(static_cast<plugabi::FUnknown*>(obj)->release(), 0u) << c.row;
        } else {
            EXPECT_EQ(obj, nullptr) << c.row;
        }
    }
    // Only the first three bytes are set and the other thirteen are zero. An ID outside the table
    // gives kNoInterface, not kInvalidArgument, and still clears obj.
    const std::uint8_t unknown[16] = {1, 2, 3};
    void* obj = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(factory->createInstance(reinterpret_cast<const char*>(unknown), plugabi::kFUnknownIID.data(), &obj),
              plugabi::kNoInterface);
    EXPECT_EQ(obj, nullptr);
    factory->release();
}

// The rules traced here: a null handle is ignored, and the first non-null handle becomes
// moduleHandle. retainedCount keeps its value of 2 until the count drops to 0, when both it and
// the handle are cleared.
TEST(ModuleEntries, CountsEntriesAndForgetsHandlesAtTheLastExit)
{
    ModuleBookkeeping book;
    int first = 0, second = 0;
    book.enter(nullptr, &first); // not counted
    EXPECT_EQ(book.count(), 0);
    // The second argument is an address inside the code. Passing InitModule lets modulePath
    // resolve to the file that holds this test program.
    book.enter(&first, reinterpret_cast<const void*>(&InitModule));
    book.enter(&second, nullptr);
    EXPECT_EQ(book.count(), 2);
    EXPECT_EQ(book.moduleHandle(), &first);
    EXPECT_EQ(book.retainedCount(), 2u);
    // The path of the file that holds the code: this test program.
    EXPECT_NE(book.modulePath().find("extension_module_tests"), std::string::npos) << book.modulePath();

    book.exit();
    EXPECT_EQ(book.count(), 1);
    EXPECT_EQ(book.retainedCount(), 2u);
    book.exit();
    EXPECT_EQ(book.count(), 0);
    EXPECT_EQ(book.retainedCount(), 0u);
    EXPECT_EQ(book.moduleHandle(), nullptr);
    // An exit with no matching enter leaves the count at 0 instead of going negative.
    book.exit(); // unmatched: stays at 0
    EXPECT_EQ(book.count(), 0);
}

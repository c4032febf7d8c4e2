// Port identities: encoded names, lasting identities across re-plugging and
// restarts, and what happens to unusable saved lists.
#include "editor/midi/MIDIBackend.h"
#include "editor/midi/MIDIPortAccessor.h"
#include "editor/midi/virtual/Service.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

#include <memory>

#include <sys/stat.h>

namespace {

// The name contains '/', which the tests expect to pass unchanged into friendly and encoded names.
const char kKeyboard[] = "Velmor ZenoA/ZenoB";

class PortIdentities : public ::testing::Test {
protected:
    // Removing the saved SystemPorts group and unplugging every virtual device means each test
    // starts with no remembered identities and no ports. The backend selection is asserted, so the
    // test stops at once if the Virtual backend is unavailable.
    void SetUp() override
    {
        settings()->remove("preferences/SystemPorts");
        service().unplugAll();
        ASSERT_TRUE(ZenoMIDI::selectBackend(ZenoMIDI::Backend::Virtual));
    }
    void TearDown() override
    {
        // Restoring automatic backend selection keeps later tests off the Virtual backend.
        service().unplugAll();
        ZenoMIDI::selectAutomaticBackend();
    }
    static VirtualMIDIService& service() { return VirtualMIDIService::instance(); }
    // MIDIPortAccessor() returns a raw pointer, which is wrapped here so it is deleted. Each call
    // builds a fresh accessor that reads the saved lists again, and the tests use this to act as a
    // restart.
    static std::unique_ptr<TUniMIDIPortAccessor> accessor() { return std::unique_ptr<TUniMIDIPortAccessor>(MIDIPortAccessor()); }

    // identifier -> identity, for one direction
    static QMap<QString, QUuid> identities(const TMIDIPortAccessor& a, int io)
    {
        // The map is keyed by friendly name, so two ports sharing a name would leave only the
        // later identity in it.
        QList<QUuid> ids;
        a.qUuids(io, ids);
        QMap<QString, QUuid> map;
        for (const QUuid& id : ids)
            map.insert(a.friendlyName(id), id);
        return map;
    }
    // The editor's settings store, where identities live by default.
    static std::unique_ptr<QSettings> settings()
    {
        // The organisation and application names here must match those the parameterised test
        // writes with, or the tests would read a different store.
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, "Velmor", "ZenoA_ZenoBRemoteEditor");
    }
    // Saved entries have the form "<port id>;<name><[Inp]>" or "<port id>;<name><[Out]>".
    static QStringList saved(const char* key) { return settings()->value(QString("/preferences/SystemPorts/") + key).toStringList(); }
};

// Port IDs start at 1 and follow plug order across devices. Synth's two inputs are 1 and 2, so the
// keyboard's Port1 is 3 and its Port5 is 7. The keyboard's five outputs and Synth's one make six
// outputs.
TEST_F(PortIdentities, EncodedNamesFollowThePortOrder)
{
    service().plugDevice("Synth", 2, 1);
    service().plugDevice(kKeyboard, 5, 5);
    auto a = accessor();
    QList<QUuid> inputs;
    a->qUuids(0, inputs);
    ASSERT_EQ(inputs.size(), 7);
    EXPECT_EQ(a->encodedName(inputs[0]), "1;Synth Port1");
    EXPECT_EQ(a->encodedName(inputs[2]), QString("3;%1 Port1").arg(kKeyboard));
    EXPECT_EQ(a->portID(inputs[6]), 7);
    EXPECT_EQ(a->friendlyName(inputs[6]), QString("%1 Port5").arg(kKeyboard));
    QList<QUuid> outputs;
    a->qUuids(1, outputs);
    EXPECT_EQ(outputs.size(), 6);
    EXPECT_EQ(a->getOutputPortList().size(), 6);
    EXPECT_TRUE(a->getOutputPortList().contains("1;Synth Port1"));
}

TEST_F(PortIdentities, ReplugMovingThePortsKeepsIdentitiesAndShowsNewNumbers)
{
    // With "Other" holding 2 inputs, the keyboard's Port1 is input 3. After replugging, "Other"
    // has 4 inputs, so keyboard port n becomes 4 + n, e.g. Port1 is 5.
    const int other = service().plugDevice("Other", 2, 2);
    const int keyboard = service().plugDevice(kKeyboard, 5, 5);
    auto before = accessor();
    const auto inputsBefore = identities(*before, 0);
    const auto outputsBefore = identities(*before, 1);
    EXPECT_EQ(before->portID(inputsBefore.value(QString("%1 Port1").arg(kKeyboard))), 3);

    service().unplugDevice(keyboard);
    service().unplugDevice(other);
    service().plugDevice("Other", 4, 4);
    service().plugDevice(kKeyboard, 5, 5);
    // The same accessor rescans here. Its identities must stay the same, while portID and
    // encodedName show the new numbers.
    before->updatePortInfo();
    EXPECT_EQ(identities(*before, 0).value(QString("%1 Port1").arg(kKeyboard)), inputsBefore.value(QString("%1 Port1").arg(kKeyboard)));
    for (int n = 1; n <= 5; ++n) {
        const QString name = QString("%1 Port%2").arg(kKeyboard).arg(n);
        EXPECT_EQ(before->portID(inputsBefore.value(name)), 4 + n) << name.toStdString();
        EXPECT_EQ(before->encodedName(outputsBefore.value(name)), QString("%1;%2").arg(4 + n).arg(name));
    }
}

TEST_F(PortIdentities, RestartWithTheSameSettingsKeepsIdentities)
{
    service().plugDevice(kKeyboard, 5, 5);
    QMap<QString, QUuid> first[2];
    {
        auto a = accessor();
        first[0] = identities(*a, 0);
        first[1] = identities(*a, 1);
    }
    service().unplugAll();
    // The newcomer is plugged first, so every keyboard port gets a new number. Identities must
    // still match by name.
    service().plugDevice("Newcomer", 1, 1);
    service().plugDevice(kKeyboard, 5, 5);
    auto b = accessor();
    for (int io = 0; io < 2; ++io)
        for (auto it = first[io].cbegin(); it != first[io].cend(); ++it)
            EXPECT_EQ(identities(*b, io).value(it.key()), it.value()) << it.key().toStdString();
    // The newcomer was remembered at once; the keyboard's entries stay.
    EXPECT_EQ(saved("Input/portNames").size(), 6);
    EXPECT_TRUE(saved("Input/portNames").contains("1;Newcomer Port1<[Inp]>"));
    EXPECT_TRUE(saved("Output/portNames").contains("1;Newcomer Port1<[Out]>"));
}

// The middle accessor never sees "Gone". The third accessor still returns the old identity, so an
// entry survives an accessor that does not list its port.
TEST_F(PortIdentities, AbsentPortsStayRemembered)
{
    const int dev = service().plugDevice("Gone", 1, 0);
    QUuid gone = identities(*accessor(), 0).value("Gone Port1");
    service().unplugDevice(dev);
    EXPECT_TRUE(identities(*accessor(), 0).isEmpty());
    service().plugDevice("Gone", 1, 0);
    EXPECT_EQ(identities(*accessor(), 0).value("Gone Port1"), gone);
}

// The lists are written straight into the store. "$REMEMBERED" is replaced by a freshly made
// identity at run time.
struct BrokenLists {
    const char* name;
    QStringList names;
    QStringList ids;
};
void PrintTo(const BrokenLists& b, std::ostream* os) { *os << b.name; }

class UnusableSavedLists : public PortIdentities, public ::testing::WithParamInterface<BrokenLists> {};

// One bad entry makes the whole saved input list unusable. Even "Dev Port1", whose own entry pairs
// correctly, gets a new identity, and both lists are rewritten from the two ports now present.
TEST_P(UnusableSavedLists, AreDroppedAsAWhole)
{
    service().plugDevice("Dev", 2, 0);
    const QUuid remembered = QUuid::createUuid();
    {
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Velmor", "ZenoA_ZenoBRemoteEditor");
        s.setValue("/preferences/SystemPorts/Input/portNames", GetParam().names);
        QStringList ids = GetParam().ids;
        for (QString& id : ids)
            id.replace("$REMEMBERED", remembered.toString());
        s.setValue("/preferences/SystemPorts/Input/portIds", ids);
    }
    auto a = accessor();
    const auto now = identities(*a, 0);
    ASSERT_EQ(now.size(), 2);
    EXPECT_NE(now.value("Dev Port1"), remembered);
    EXPECT_EQ(saved("Input/portNames"), (QStringList{"1;Dev Port1<[Inp]>", "2;Dev Port2<[Inp]>"}));
    EXPECT_EQ(saved("Input/portIds"), (QStringList{now.value("Dev Port1").toString(), now.value("Dev Port2").toString()}));
}

// In the three cases the list lengths differ, the second id does not parse as a UUID, and the
// second name lacks the "<number>;" prefix.
INSTANTIATE_TEST_SUITE_P(
    Lists, UnusableSavedLists,
    ::testing::Values(
        BrokenLists{"OneNameMoreThanIds", {"1;Dev Port1<[Inp]>", "9;Elsewhere Port1<[Inp]>"}, {"$REMEMBERED"}},
        BrokenLists{"IdThatIsNoUuid", {"1;Dev Port1<[Inp]>", "2;Dev Port2<[Inp]>"}, {"$REMEMBERED", "not-a-uuid"}},
        BrokenLists{"NameWithoutDelimiter", {"1;Dev Port1<[Inp]>", "Dev Port2"}, {"$REMEMBERED", "{00000000-0000-0000-0000-000000000001}"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PortIdentities, DuplicateIdentifiersOnlyTheFirstKeepsItsIdentity)
{
    // By the identifier rule, both "Port" inputs become "Twin Port", so the two inputs share an
    // identifier.
    service().plugDevice("Twin", QStringList{"Port", "Port", "Other"}, {});
    auto a = accessor();
    QList<QUuid> first;
    a->qUuids(0, first);
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(saved("Input/portNames").size(), 3);

    // On each update only the first twin is matched to its saved entry. The second gets a new
    // identity and a new saved entry, growing the list from 3 to 4.
    a->updatePortInfo();
    QList<QUuid> second;
    a->qUuids(0, second);
    ASSERT_EQ(second.size(), 3);
    EXPECT_EQ(second[0], first[0]);
    EXPECT_NE(second[1], first[1]);  // a new identity on every update ...
    EXPECT_EQ(saved("Input/portNames").size(), 4); // ... and one more saved entry
    // The port after the twins keeps its own identity, not a twin's.
    EXPECT_EQ(second[2], first[2]);
}

TEST_F(PortIdentities, MissingNamesGetDefaults)
{
    // The empty third port name becomes "Dev Port #3", its index plus one. The empty device name
    // becomes "Unknown Device". "Box Port1" already starts with the device name, so the name is
    // not doubled.
    service().plugDevice("Dev", QStringList{"A", "B", ""}, {});
    service().plugDevice("", QStringList{"Solo"}, {});
    service().plugDevice("Box", QStringList{"Box Port1", "Port2"}, {});
    const QStringList list = accessor()->getInputPortList();
    EXPECT_TRUE(list.contains("3;Dev Port #3")) << list.join(", ").toStdString();
    EXPECT_TRUE(list.contains("4;Unknown Device Solo"));
    EXPECT_TRUE(list.contains("5;Box Port1"));
    EXPECT_TRUE(list.contains("6;Box Port2"));
}

TEST(PortAccessor, IdentifierRule)
{
    // A port name that starts with the device name is used unchanged. Otherwise the device name
    // and a space go in front. With both names empty, the index plus one is used: index 4 gives
    // "Port #5".
    EXPECT_EQ(TUniMIDIPortAccessor::makeIdentifier("D", "D Port1", 0), "D Port1");
    EXPECT_EQ(TUniMIDIPortAccessor::makeIdentifier("D", "Port2", 1), "D Port2");
    EXPECT_EQ(TUniMIDIPortAccessor::makeIdentifier("D", "d Port2", 1), "D d Port2"); // case-sensitive
    EXPECT_EQ(TUniMIDIPortAccessor::makeIdentifier("", "", 4), "Unknown Device Port #5");
}

TEST(PortAccessor, UnknownIdentities)
{
    // With no ports known, both a null identity and an unknown one give ID 0 and the "<unknown
    // port name>" text. Direction 5 gives an empty list.
    TMIDIPortAccessor empty;
    EXPECT_EQ(empty.encodedName(QUuid()), "0;<unknown port name>");
    EXPECT_EQ(empty.portID(QUuid()), 0);
    EXPECT_EQ(empty.friendlyName(QUuid()), "<unknown port name>");
    EXPECT_EQ(empty.portID(QUuid::createUuid()), 0);
    EXPECT_TRUE(empty.getPortList(5).isEmpty());
}

TEST_F(PortIdentities, AnIniFileCanTakeThePlaceOfTheSettings)
{
    service().plugDevice("Dev", 1, 1);
    const QString ini = QDir::home().filePath("ports.ini");
    auto a = std::unique_ptr<TUniMIDIPortAccessor>(MIDIPortAccessor());
    // After setSettingsFile, updatePortInfo writes the lists to the INI file under the same keys
    // the native store uses.
    a->setSettingsFile(ini);
    a->updatePortInfo();
    QSettings file(ini, QSettings::IniFormat);
    EXPECT_EQ(file.value("/preferences/SystemPorts/Output/portNames").toStringList(), QStringList{"1;Dev Port1<[Out]>"});
}

// The store is replaced by a new file on every write, so a write shows as a
// new inode or a new modification time.
std::pair<ino_t, timespec> fileStamp(const QString& path)
{
    // A failed stat returns inode 0, which the caller's ASSERT_NE takes to mean the store file was
    // never written. st_mtim is the POSIX nanosecond modification time.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {0, {}};
    return {st.st_ino, st.st_mtim};
}

// timespec has no operator==, so this one compares seconds and nanoseconds.
bool operator==(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

TEST_F(PortIdentities, TheSameListsAreNotWrittenAgainButAChangeIs)
{
    service().plugDevice(kKeyboard, 2, 2);
    // The accessor is built and destroyed within this statement; building it is enough to write
    // the lists.
    accessor();
    const QString path = settings()->fileName();
    const auto written = fileStamp(path);
    ASSERT_NE(written.first, 0u);

    // Same ports and same lists: the file keeps both its inode and its modification time.
    accessor();
    const auto again = fileStamp(path);
    EXPECT_EQ(again.first, written.first);
    EXPECT_TRUE(again.second == written.second);

    // One more input changes the lists, so the file is replaced. The keyboard's 2 inputs and
    // Synth's 1 make 3 saved entries.
    service().plugDevice("Synth", 1, 0);
    accessor();
    EXPECT_NE(fileStamp(path).first, written.first);
    EXPECT_EQ(saved("Input/portNames").size(), 3);
}

} // namespace

// The memory API with the real routes, encoder, decoder and watcher, talking
// over the virtual MIDI service to an emulated keyboard.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QThread>

#include <atomic>

#include "editor/file/EditorData.h"
#include "editor/file/EditorFile.h"
#include "editor/memory/RemoteMemAPI.h"
#include "editor/midi/MIDIBackend.h"
#include "editor/protocol/ComuRouteProvider.h"
#include "editor/protocol/ConnectionWatcher.h"
#include "editor/protocol/MessageDecoder.h"
#include "editor/protocol/MessageEncoder.h"
#include "shared/clock/Clock.h"
#include "KeyboardEmulator.h"
#include "KeyboardMarker.h"
#include "ProtocolTestSupport.h"

using namespace prototest;

namespace {

// The watcher's period, on the tests' own clock.
constexpr int kWatchPeriodMs = 300;

class LinkEndToEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ZenoMIDI::selectBackend(ZenoMIDI::Backend::Virtual); }

    LinkEndToEndTest()
    {
        VirtualMIDIService::instance().unplugAll();
        keyboard = std::make_unique<KeyboardEmulator>();
        auto owned = std::make_unique<ComuRouteProvider>(kWatchPeriodMs, &clock);
        provider = owned.get();
        api = std::make_unique<RemoteMemAPI>();
        api->setRouteProvider(std::move(owned));
        // Counted where they are raised, on the pump threads. Queued onto this
        // thread they would travel through Qt's posted-event list, whose lock
        // the thread sanitizer cannot see, and every hand-over would be
        // reported as a race inside Qt.
        QObject::connect(api.get(), &RemoteMemAPI::completeBulkReceive, &context, [this] { ++bulkReceived; },
                         Qt::DirectConnection);
        QObject::connect(api.get(), &RemoteMemAPI::completeBulkTransmit, &context, [this] { ++bulkTransmitted; },
                         Qt::DirectConnection);
        QObject::connect(api.get(), &RemoteMemAPI::portActivated, &context, [this] { ++portActivated; },
                         Qt::DirectConnection);
        QObject::connect(api.get(), &RemoteMemAPI::notifiedCurrentTemplateNumber, &context,
                         [this] { ++templateNotified; }, Qt::DirectConnection);
    }
    ~LinkEndToEndTest() override
    {
        api.reset();
        keyboard.reset();
    }
    void SetUp() override
    {
        ASSERT_TRUE(api->createMIDIComunicationRoute(keyboard->watchInput(), keyboard->dataInput(),
                                                     keyboard->output()));
    }

    // What the keyboard heard up to a marker (see KeyboardMarker).
    std::vector<std::string> receivedUpToMarker() { return marker.receivedUpToMarker(*api, *keyboard); }
    // The keyboard turns knob D3's CC number on the template it shows to a
    // fresh value, and the test waits until the editor holds it: every
    // message the keyboard sent before has then been handled, and whatever
    // the editor was going to send in answer has gone out.
    void keyboardMarker()
    {
        const int value = 0x40 + (++markers % 32);
        keyboard->sendToEditor({0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x1B, 0x18, static_cast<unsigned char>(value), 0xF7});
        ASSERT_TRUE(waitUntil([&] { return number(0, api->keyboardTemplateNumber(), 11, 1) == value; }));
    }
    // Active sensing on the watch port, handed over once the watcher has it.
    void sensing()
    {
        const auto before = provider->watcher()->eventsHeard();
        keyboard->activeSensing();
        ASSERT_TRUE(waitUntil([&] { return provider->watcher()->eventsHeard() > before; }));
    }
    int number(int b, int t, int c, int p) { return api->getParam(ParamAddress(b, t, c, p)).getCurrentValue(); }
    QString text(int b, int t, int c, int p) { return api->getParamQString(ParamAddress(b, t, c, p)); }

    QObject context;
    zeno::ManualClock clock; // the watcher's period passes only when a test says so
    std::unique_ptr<KeyboardEmulator> keyboard;
    ComuRouteProvider* provider = nullptr;
    std::unique_ptr<RemoteMemAPI> api;
    std::atomic<int> bulkReceived{0};
    std::atomic<int> bulkTransmitted{0};
    std::atomic<int> portActivated{0};
    std::atomic<int> templateNotified{0};
    int markers = 0;
    KeyboardMarker marker;
};

TEST_F(LinkEndToEndTest, EditsOfTheCurrentBankGoOutAsParameterChanges)
{
    api->setParam(ParamAddress(0, 52, -1, -1), 3L); // off line: the keyboard already shows it
    api->setONLINEstate(1);
    ASSERT_TRUE(api->setParam(ParamAddress(0, 3, 0, 1), 0x15L));
    ASSERT_TRUE(api->setParam(ParamAddress(1, 3, 0, 1), 0x16L)); // editor backup: never sent
    ASSERT_TRUE(api->setParam(ParamAddress(0, 3, 13, -1), QString("Bass")));
    const auto sent = receivedUpToMarker();
    ASSERT_EQ(sent.size(), 14u);
    EXPECT_EQ(sent[0], "F0 43 10 7F 17 01 10 18 15 F7");
    EXPECT_EQ(sent[1], "F0 43 10 7F 17 01 00 00 42 F7");
    EXPECT_EQ(sent[13], "F0 43 10 7F 17 01 00 0C 20 F7");
}

// A change message acts on the template the keyboard shows: a value of any
// other template reaches that template's edit buffer as its dump.
TEST_F(LinkEndToEndTest, AnEditOfAnotherTemplateGoesOutAsItsDump)
{
    api->setParam(ParamAddress(0, 52, -1, -1), 3L);
    api->setONLINEstate(1);
    const int shownBefore = keyboard->editBuffer(3).ccNumber(0);
    ASSERT_TRUE(api->setParam(ParamAddress(0, 5, 0, 1), 0x15L));
    const auto sent = receivedUpToMarker();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].substr(0, 23), "F0 43 00 7F 17 00 00 0E") << "a dump's header";
    EXPECT_EQ(keyboard->editBuffer(5).ccNumber(0), 0x15);
    EXPECT_EQ(keyboard->editBuffer(3).ccNumber(0), shownBefore) << "the shown template is left alone";
}

TEST_F(LinkEndToEndTest, NothingGoesOutWhileOffline)
{
    ASSERT_TRUE(api->setParam(ParamAddress(0, 3, 0, 1), 0x15L));
    api->setONLINEstate(1);
    EXPECT_TRUE(receivedUpToMarker().empty());
}

TEST_F(LinkEndToEndTest, ReceivedValuesAreNeverSentBack)
{
    api->setONLINEstate(1);
    api->setParam(ParamAddress(0, 52, -1, -1), 2L);
    const auto before = receivedUpToMarker().size();
    keyboard->sendToEditor({0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x10, 0x18, 0x33, 0xF7});
    keyboard->sendToEditor({0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x10, 0x09, 0x5A, 0xF7});
    ASSERT_TRUE(waitUntil([&] { return number(0, 2, 0, 1) == 0x33 && text(0, 2, 0, 0) == "Z"; }));
    EXPECT_EQ(receivedUpToMarker().size(), before + KeyboardMarker::kMessages) << "only the marker edits went out";
}

TEST_F(LinkEndToEndTest, TemplateSelectionsAreNotBouncedBack)
{
    api->setONLINEstate(1);
    ASSERT_TRUE(api->setParam(ParamAddress(0, 52, -1, -1), 7L));
    ASSERT_TRUE(waitUntil([&] { return api->pendingTemplateSelects().isEmpty() && templateNotified == 1; }));
    EXPECT_EQ(number(0, 52, -1, -1), 7);
    const auto sent = receivedUpToMarker();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "F0 43 10 7F 17 01 20 00 07 F7");
}

TEST_F(LinkEndToEndTest, WholeKeyboardIsReceivedIntoBanksTwoAndThree)
{
    api->setBulkReceivePending(true);
    ASSERT_TRUE(api->sendHardWareDataReq(true));
    ASSERT_TRUE(waitUntil([&] { return bulkReceived == 1; }, 20000));
    for (int t : {0, 17, 49}) {
        EXPECT_EQ(text(2, t, 13, -1).toStdString(), KeyboardEmulator::templateName(0x60, t));
        EXPECT_EQ(text(3, t, 13, -1).toStdString(), KeyboardEmulator::templateName(0x6F, t));
        EXPECT_EQ(text(2, t, 15, -1), "Synth");
        EXPECT_EQ(number(3, t, 14, -1), t & 1);
        for (int k : {0, 11}) {
            EXPECT_EQ(number(2, t, k, 1), KeyboardEmulator::ccOf(0x60, t, k));
            EXPECT_EQ(number(3, t, k, 1), KeyboardEmulator::ccOf(0x6F, t, k));
            EXPECT_EQ(text(3, t, k, 0), QString("Knob %1").arg(k));
            EXPECT_EQ(text(3, t, k, 3), "100000401");
        }
    }
    EXPECT_EQ(number(-6, -1, -1, -1), 1);
    EXPECT_EQ(number(0, 52, -1, -1), 12);
    EXPECT_EQ(provider->decoder()->transmitedBulkReqCounter(), 0);
    EXPECT_FALSE(api->isBulkReceivePending());

    const auto sent = keyboard->received();
    ASSERT_EQ(sent.size(), 102u);
    EXPECT_EQ(hex(sent[0]), "F0 43 20 7F 17 0E 60 00 F7");
    EXPECT_EQ(hex(sent[49]), "F0 43 20 7F 17 0E 60 31 F7");
    EXPECT_EQ(hex(sent[50]), "F0 43 30 7F 17 01 23 00 F7");
    EXPECT_EQ(hex(sent[51]), "F0 43 30 7F 17 01 20 00 F7");
    EXPECT_EQ(hex(sent[101]), "F0 43 20 7F 17 0E 6F 31 F7");
    EXPECT_EQ(provider->encoder()->queuedGroupCount(), 0);
}

TEST_F(LinkEndToEndTest, ReceiveWithADamagedBlockDoesNotComplete)
{
    api->setParam(ParamAddress(2, 17, 5, 0), QString("Before"));
    keyboard->damageNextDump(0x60, 17, 5);
    api->setBulkReceivePending(true);
    ASSERT_TRUE(api->sendHardWareDataReq(true));
    // The keyboard answers every request, and a report sent after the last
    // dump arrives behind it on the same port.
    ASSERT_TRUE(waitUntil([&] { return keyboard->received().size() == 102u; }, 20000));
    ASSERT_TRUE(waitUntil([&] { return text(3, 49, 11, 0) == "Knob 11"; }, 20000));
    keyboard->sendToEditor({0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x20, 0x00, 0x21, 0xF7});
    ASSERT_TRUE(waitUntil([&] { return number(0, 52, -1, -1) == 0x21; }));
    QCoreApplication::processEvents();

    EXPECT_EQ(bulkReceived.load(), 0);
    EXPECT_TRUE(api->isBulkReceivePending());
    EXPECT_EQ(provider->decoder()->transmitedBulkReqCounter(), 1) << "the damaged dump answers no request";
    EXPECT_EQ(text(2, 17, 5, 0), "Before");
    EXPECT_EQ(text(2, 17, 4, 0), "Knob 4");

    // What a failed run does, then the same receive again, intact this time.
    api->clearTransmitedBulkReqCounter();
    api->clearTransmitQueue();
    ASSERT_TRUE(api->sendHardWareDataReq(true));
    ASSERT_TRUE(waitUntil([&] { return bulkReceived == 1; }, 20000));
    EXPECT_EQ(text(2, 17, 5, 0), "Knob 5");
    EXPECT_EQ(provider->decoder()->transmitedBulkReqCounter(), 0);
    EXPECT_FALSE(api->isBulkReceivePending());
}

TEST_F(LinkEndToEndTest, WholeBankIsSentOneDumpPerAcknowledgement)
{
    for (int t = 0; t < 50; ++t)
        api->setParam(ParamAddress(0, t, 13, -1), QString("Mine %1").arg(t));
    api->setParam(ParamAddress(0, 52, -1, -1), 4L);
    api->setBulkTransmitPending(true);
    keyboard->setAutoAck(false);
    ASSERT_TRUE(api->sendEditorAllData(false));

    // Nothing more goes out until the keyboard acknowledges.
    for (int dump = 1; dump <= 3; ++dump) {
        ASSERT_TRUE(waitUntil([&] { return keyboard->received().size() == 15u * dump; }));
        keyboardMarker();
        EXPECT_EQ(keyboard->received().size(), 15u * dump);
        keyboard->ackHeld();
    }
    keyboard->setAutoAck(true);
    // The fourth dump may have been held back before auto-acknowledging began.
    ASSERT_TRUE(waitUntil([&] { return keyboard->ackHeld() || keyboard->acksSent() > 3; }));
    ASSERT_TRUE(waitUntil([&] { return bulkTransmitted == 1; }, 20000));

    const auto sent = keyboard->received();
    ASSERT_EQ(sent.size(), 50u * 15 * 2 + 1);
    EXPECT_EQ(keyboard->unpacedDumps(), 0);
    EXPECT_EQ(hex(sent[0]), "F0 43 00 7F 17 00 00 0E 6F 00 03 F7");
    EXPECT_EQ(std::string(sent[1].begin() + 10, sent[1].begin() + 23), "Mine 0       ");
    EXPECT_EQ(hex(sent[750]), "F0 43 10 7F 17 01 20 00 04 F7");
    EXPECT_EQ(sent[751][8], 0x60);
    EXPECT_EQ(provider->decoder()->transmitedBulkCounter(), 0);
    EXPECT_FALSE(api->isBulkTransmitPending());
    keyboardMarker();
    EXPECT_EQ(bulkTransmitted.load(), 1);
}

TEST_F(LinkEndToEndTest, KeyboardStoreCopiesTheCurrentBank)
{
    api->setParam(ParamAddress(0, 6, 13, -1), QString("Organ"));
    keyboard->sendToEditor({0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x22, 0x00, 0xF7});
    ASSERT_TRUE(waitUntil([&] { return text(1, 6, 13, -1) == "Organ"; }));
}

TEST_F(LinkEndToEndTest, SilentWatchPortDropsTheLink)
{
    api->setONLINEstate(1);
    // Active sensing in every period keeps it up...
    for (int period = 0; period < 3; ++period) {
        sensing();
        clock.advanceMs(kWatchPeriodMs);
        EXPECT_TRUE(api->isONLINE()) << "period " << period;
    }
    // ...and one whole period of silence takes it down, not a moment sooner.
    clock.advanceMs(kWatchPeriodMs - 1);
    EXPECT_TRUE(api->isONLINE());
    clock.advanceMs(1);
    EXPECT_FALSE(api->isONLINE());
}

TEST_F(LinkEndToEndTest, ActiveSensingWhileOfflineReportsThePort)
{
    api->setWatchPortActivate(true);
    keyboard->activeSensing();
    ASSERT_TRUE(waitUntil([&] { return portActivated == 1; }));
    api->setWatchPortActivate(false);
    sensing();
    keyboard->sendToEditor({0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x22, 0x00, 0xF7}); // other port: no effect
    keyboardMarker();
    EXPECT_EQ(portActivated.load(), 1);
}

TEST_F(LinkEndToEndTest, ClosedPortEmptiesTheQueue)
{
    VirtualMIDIService::instance().setDestinationFails(keyboard->device(), KeyboardEmulator::kDataDestination, true);
    EXPECT_FALSE(api->sendEditorAllData(false));
    EXPECT_EQ(provider->encoder()->queuedGroupCount(), 0);
    EXPECT_FALSE(api->sendHardWareDataReq(false));
    EXPECT_EQ(provider->encoder()->queuedGroupCount(), 0);
    VirtualMIDIService::instance().setDestinationFails(keyboard->device(), KeyboardEmulator::kDataDestination, false);
}

TEST_F(LinkEndToEndTest, FailedRouteLeavesNothingOpen)
{
    api->deleteMIDIComunicationRoute();
    EXPECT_FALSE(api->createMIDIComunicationRoute(keyboard->watchInput(), 77, keyboard->output()));
    EXPECT_FALSE(api->hasInputPair());
    EXPECT_FALSE(provider->controller().isPortActive(0, keyboard->watchInput()));
    EXPECT_FALSE(api->createMIDIComunicationRoute(77, keyboard->dataInput(), keyboard->output()));
    EXPECT_FALSE(provider->controller().isPortActive(0, keyboard->dataInput()));
    EXPECT_EQ(provider->decoder(), nullptr);
    EXPECT_FALSE(api->createMIDIComunicationRoute(keyboard->watchInput(), keyboard->dataInput(), 77));
    EXPECT_FALSE(api->hasEncoder());
    EXPECT_TRUE(api->createMIDIComunicationRoute(keyboard->watchInput(), keyboard->dataInput(), keyboard->output()));
    EXPECT_EQ(provider->watcher()->periodMs(), kWatchPeriodMs);
}

} // namespace

namespace {

// Closing the route while the keyboard's dumps are still arriving: nothing
// may crash, and the half-received keyboard must not be reported as received.
TEST_F(LinkEndToEndTest, RouteClosedWhileADumpArrives)
{
    api->setBulkReceivePending(true);
    ASSERT_TRUE(api->sendHardWareDataReq(true));
    ASSERT_TRUE(waitUntil([&] { return text(2, 3, 13, -1) == "Stored 03"; }, 20000));
    api->deleteMIDIComunicationRoute();
    EXPECT_EQ(provider->decoder(), nullptr);
    const auto heard = keyboard->received().size();
    EXPECT_LT(heard, 102u);
    QCoreApplication::processEvents();
    EXPECT_EQ(bulkReceived.load(), 0);
    EXPECT_TRUE(api->isBulkReceivePending());
    EXPECT_EQ(text(3, 0, 13, -1), "") << "the edit buffers were never asked for";

    // A new route works, and what the old one left half-way stays unreported.
    ASSERT_TRUE(api->createMIDIComunicationRoute(keyboard->watchInput(), keyboard->dataInput(), keyboard->output()));
    api->setONLINEstate(1);
    receivedUpToMarker();
    EXPECT_EQ(bulkReceived.load(), 0);
}

// Reading a bank file or pasting a template while on line is the editor's
// own business: the marker edit sent afterwards is the first thing the
// keyboard hears.
TEST_F(LinkEndToEndTest, LoadingABankFileSendsNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bank.X5R");
    api->setParam(ParamAddress(1, 2, 13, -1), QString("Saved"));
    api->setParam(ParamAddress(0, 2, 3, 1), 33L);
    ASSERT_TRUE(EditorFile::save(api.get(), 1, path));
    api->setParam(ParamAddress(1, 2, 13, -1), QString("Other"));
    api->setParam(ParamAddress(0, 2, 3, 1), 44L);
    api->setONLINEstate(1);
    QString error;
    ASSERT_TRUE(EditorFile::load(api.get(), 1, path, true, &error)) << error.toStdString();
    EXPECT_EQ(text(1, 2, 13, -1), "Saved");
    EXPECT_EQ(number(0, 2, 3, 1), 33);
    EXPECT_TRUE(receivedUpToMarker().empty());
}

const char* const kTemplateDocument =
    "<!DOCTYPE ZenoA_ZenoB_RemoteEditorTemplate><template number=\"3\" banknumber=\"4\">"
    "<name>Pasted</name><vstiname>Synth</vstiname><controltype>1</controltype>"
    "<knobA1><displayname>Cut</displayname><ccnumber>74</ccnumber><displayformat>1</displayformat>"
    "<remotenumber>100000401</remotenumber></knobA1></template>";
const char* const kKnobDocument =
    "<!DOCTYPE ZenoA_ZenoB_RemoteEditorKnob><controller number=\"0\"><displayname>Cut</displayname>"
    "<ccnumber>74</ccnumber><displayformat>1</displayformat><remotenumber>100000401</remotenumber></controller>";

TEST_F(LinkEndToEndTest, PastingATemplateIntoTheLibrarySendsNothing)
{
    api->setONLINEstate(1);
    EditorData::pasteTemplateMimeData(api.get(), kTemplateDocument, 5, 7);
    EXPECT_EQ(text(5, 7, 13, -1), "Pasted");
    EXPECT_EQ(number(5, 7, 0, 1), 74);
    EXPECT_TRUE(receivedUpToMarker().empty());
}

// A knob is pasted into the bank being edited: its changed values reach the
// keyboard like any edit of that bank, and nothing else does.
TEST_F(LinkEndToEndTest, PastingAKnobSendsOnlyItsChangedValues)
{
    api->setParam(ParamAddress(0, 52, -1, -1), 6L);
    api->setParam(ParamAddress(0, 6, 2, 0), QString("Cut"));
    api->setParam(ParamAddress(0, 6, 2, 2), 1L);
    api->setParam(ParamAddress(0, 6, 2, 3), QString("100000401"));
    api->setONLINEstate(1);
    receivedUpToMarker();
    const auto before = keyboard->received().size();
    EditorData::pasteKnobMimeData(api.get(), kKnobDocument, 6, 2);
    EXPECT_EQ(number(0, 6, 2, 1), 74);
    const auto sent = receivedUpToMarker();
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(sent.back(), "F0 43 10 7F 17 01 12 18 4A F7");
}

// A paste aimed outside the memory (no such bank, template or knob, or a
// number that names a bank's flags or a template-level value) is refused,
// changes nothing and sends nothing.
TEST_F(LinkEndToEndTest, PasteOutsideTheMemoryChangesNothing)
{
    api->setONLINEstate(1);
    auto snapshot = [&] {
        std::vector<BankData> banks;
        for (int b = 0; b < api->getQuantityOfBank(); ++b)
            banks.push_back(*api->getBank(b));
        return std::make_pair(banks, number(-6, -1, -1, -1));
    };
    auto same = [](const auto& a, const auto& b) {
        if (a.second != b.second || a.first.size() != b.first.size())
            return false;
        for (std::size_t i = 0; i < a.first.size(); ++i) {
            if (a.first[i].getCurrentTemplateNumber() != b.first[i].getCurrentTemplateNumber() ||
                a.first[i].getBankAvailableFlag() != b.first[i].getBankAvailableFlag())
                return false;
            for (int t = 0; t < 50; ++t)
                if (*a.first[i].getTemplate(t) != *b.first[i].getTemplate(t))
                    return false;
        }
        return true;
    };
    struct Target {
        int bank, templ;
    } const templates[] = {{-1, 0}, {9, 0}, {99, 0}, {5, -1}, {5, 50}, {5, 51}, {5, 52}, {-6, 0}};
    for (const Target& t : templates) {
        SCOPED_TRACE(testing::Message() << "template paste into bank " << t.bank << " template " << t.templ);
        const auto was = snapshot();
        EXPECT_FALSE(EditorData::pasteTemplateMimeData(api.get(), kTemplateDocument, t.bank, t.templ));
        EXPECT_TRUE(same(snapshot(), was));
    }
    struct Knob {
        int templ, knob;
    } const knobs[] = {{0, -1}, {0, 12}, {0, 13}, {0, 14}, {0, 15}, {0, 16}, {-1, 0}, {50, 0}, {52, 0}};
    for (const Knob& k : knobs) {
        SCOPED_TRACE(testing::Message() << "knob paste into template " << k.templ << " knob " << k.knob);
        const auto was = snapshot();
        EXPECT_FALSE(EditorData::pasteKnobMimeData(api.get(), kKnobDocument, k.templ, k.knob));
        EXPECT_TRUE(same(snapshot(), was));
    }
    EXPECT_TRUE(receivedUpToMarker().empty());
}

} // namespace

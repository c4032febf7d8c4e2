// The decoder fed with events directly, writing into a real memory API whose
// route is a fake that records what the API asks it to send. The keyboard's
// messages are built with the simulator's codec, which shares no code with
// the editor's, so a misreading of the formats cannot cancel itself out.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <functional>
#include <string>
#include <vector>

#include "editor/memory/RemoteMemAPI.h"
#include "editor/protocol/MessageDecoder.h"
#include "editor/protocol/SysExParamChangeAddressTransTable.h"
#include "ProtocolTestSupport.h"
#include "sim/SimCodec.h"

using namespace prototest;
using namespace SysExMsg;

namespace {

// Stands in for the route's output. It counts queued values, sends and store messages so tests can
// prove that received data is never sent back. Every other send just succeeds. Its public fields
// script the recovery answers that steer the decoder through acknowledgement and damaged-dump
// paths.
class FakeEncoder : public EncoderLink {
public:
    // Both overloads bump the same counter, so any single queued value, text or number, makes
    // enqueued nonzero.
    bool enqueueParamChange(const ParamAddress&, int) override { return ++enqueued, true; }
    bool enqueueParamChange(const ParamAddress&, const QString&) override { return ++enqueued, true; }
    // Tests read sends to see whether the decoder resumed the transmit queue. queueEmpty is
    // reported only when the caller passes a pointer.
    bool sendMessage(bool* wasEmpty) override
    {
        ++sends;
        if (wasEmpty)
            *wasEmpty = queueEmpty;
        return true;
    }
    bool sendBulk(int, int) override { return true; }
    bool sendParamChangeOfController(int, int, int) override { return true; }
    bool sendHardWareDataReq(bool) override { return true; }
    bool sendEditorAllData(bool) override { return true; }
    bool send1TemplateDataParamChange(int, int) override { return true; }
    bool sendStoreMessage() override { return ++stores, true; }
    bool enqueueStoreToFlash() override { return true; }
    void clearTransmitQueue(bool) override {}
    // A transfer's books, scripted by the test.
    bool recovering() override { return recoveringTransfer; }
    bool takeAcknowledge() override { return acknowledgementAnswers; }
    // A whole dump is always Answered. A damaged one gets whatever the test set in
    // damagedDumpAnswer, NotTracked by default. Each call is counted, whole or not.
    LinkRecovery::DumpAnswer takeDump(int, int, bool whole) override
    {
        ++dumpsTaken;
        return whole ? LinkRecovery::DumpAnswer::Answered : damagedDumpAnswer;
    }
    // With these defaults the link acts as if idle: no transfer recovering, every acknowledgement
    // taken, damaged dumps untracked.
    bool recoveringTransfer = false;
    bool acknowledgementAnswers = true;
    LinkRecovery::DumpAnswer damagedDumpAnswer = LinkRecovery::DumpAnswer::NotTracked;
    int dumpsTaken = 0;

    int enqueued = 0;
    int sends = 0;
    int stores = 0;
    // AcknowledgementsResumeAndCompleteTransmit flips this to tell the decoder whether more is
    // waiting after the resumed send.
    bool queueEmpty = true;
};

// Hands the API the test's encoder as its output and no input.
class FakeProvider : public RouteProvider {
public:
    explicit FakeProvider(FakeEncoder* encoder) : m_encoder(encoder) {}
    DecoderLink* openInput(RemoteMemAPI&, int, int) override { return nullptr; }
    EncoderLink* openOutput(RemoteMemAPI&, int) override { return m_encoder; }
    void closeRoute() override {}
    QStringList getInputPortList() override { return {}; }
    QStringList getOutputPortList() override { return {}; }

private:
    // Not owned: it points at the fixture's encoder.
    FakeEncoder* m_encoder;
};

class MessageDecoderTest : public ::testing::Test {
protected:
    // The members are declared in the order encoder, api, table, decoder, so the decoder is built
    // after the table and the API it is given. The encoder outlives the API's route, which the
    // destructor deletes first in any case.
    MessageDecoderTest() : decoder(&table, api.rxModelId(), 5, &api)
    {
        // The provider has to be in place before createMIDIOutput, which asks it for the output
        // and gets the shared FakeEncoder. The fake opens no input, so every message reaches the
        // decoder through feed.
        api.setRouteProvider(std::make_unique<FakeProvider>(&encoder));
        EXPECT_TRUE(api.createMIDIOutput(5));
    }
    ~MessageDecoderTest() override { api.deleteMIDIComunicationRoute(); }

    // Returns Process's verdict. True means the decoder took the message, even when it took it
    // only to skip it, as with the unknown block 0x30.
    bool feed(Bytes bytes)
    {
        tagMPEVENT event = sysexEvent(bytes);
        return decoder.Process(event);
    }
    // The data is the text followed by the tail bytes, framed by the simulator's codec. Passing
    // kTx instead of kRx gives a block in the editor's own model, which the decoder refuses.
    static Bytes block(unsigned char am, const std::string& text, std::initializer_list<unsigned char> tail,
                       const unsigned char* model = kRx)
    {
        Bytes data(text.begin(), text.end());
        data.insert(data.end(), tail);
        return sim::makeBulk(0, model, 0x01, am, 0x00, data.data(), data.size());
    }
    // Header and footer differ only in 0x0E against 0x0F. As the first test shows, kind 0x60 lands
    // in bank 2 and 0x6F in bank 3, while t selects the template.
    static Bytes header(unsigned char kind, int t)
    {
        return sim::makeBulk(0, kRx, 0x0E, kind, static_cast<unsigned char>(t), nullptr, 0);
    }
    static Bytes footer(unsigned char kind, int t)
    {
        return sim::makeBulk(0, kRx, 0x0F, kind, static_cast<unsigned char>(t), nullptr, 0);
    }
    // A whole template dump as the keyboard sends it: header, common block,
    // the blocks of knobs 0 to 11, footer (15 messages).
    static std::vector<Bytes> wholeDump(unsigned char kind, int t, const std::string& tag)
    {
        // The tag is padded or cut to 13 characters ahead of the 12-character "Synth" field. Tag
        // "Four" comes back trimmed as "Four" at control 13.
        std::vector<Bytes> d{header(kind, t), block(0x00, (tag + "            ").substr(0, 13) + "Synth       ", {1, 0})};
        for (int k = 0; k < kKnobCount; ++k) {
            // For tag "Four" and k = 11, this gives "Four 11" plus spaces to 15 characters, which
            // reads back as "Four 11".
            const std::string name = (tag + " " + std::to_string(k) + "               ").substr(0, 15);
            // Block ids run 0x10 + k, so knob 5 is block 0x15. The first tail byte is k + 1, so
            // knob 11 reads 12 and knob 5 reads 6. In the vector, knob k sits at index k + 2,
            // after the header and the common block.
            d.push_back(block(static_cast<unsigned char>(0x10 + k), "100000401" + name,
                              {static_cast<unsigned char>(k + 1), 0}));
        }
        d.push_back(footer(kind, t));
        return d;
    }
    // Each Process result is dropped; callers check the state afterwards.
    void feedAll(std::vector<Bytes> messages)
    {
        for (Bytes& m : messages)
            feed(std::move(m));
    }
    QString text(int b, int t, int c, int p) { return api.getParamQString(ParamAddress(b, t, c, p)); }
    int number(int b, int t, int c, int p) { return api.getParam(ParamAddress(b, t, c, p)).getCurrentValue(); }

    FakeEncoder encoder;
    RemoteMemAPI api;
    SysExParamChangeAddressTransTable table;
    MessageDecoder decoder;
};

// The common block's two names land at controls 13 and 15, and its first tail byte at 14. Block
// 0x13 lands at control 3: its first nine characters go to p 3, the name to p 0, and the tail
// bytes to p 1 and p 2.
TEST_F(MessageDecoderTest, TemplateDumpsLandInBanksTwoAndThree)
{
    struct Case {
        unsigned char kind;
        int bank;
    } const cases[] = {{0x60, 2}, {0x6F, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bank);
        EXPECT_TRUE(feed(header(c.kind, 5)));
        EXPECT_TRUE(decoder.isReceiving());
        EXPECT_TRUE(feed(block(0x00, "Piano        Grand       ", {1, 0})));
        EXPECT_TRUE(feed(block(0x13, "100001069Pan            ", {10, 1})));
        // The footer's own result is not checked here, only that reception has ended.
        feed(footer(c.kind, 5));
        EXPECT_FALSE(decoder.isReceiving());
        EXPECT_EQ(text(c.bank, 5, 13, -1), "Piano");
        EXPECT_EQ(text(c.bank, 5, 15, -1), "Grand");
        EXPECT_EQ(number(c.bank, 5, 14, -1), 1);
        EXPECT_EQ(text(c.bank, 5, 3, 3), "100001069");
        EXPECT_EQ(text(c.bank, 5, 3, 0), "Pan");
        EXPECT_EQ(number(c.bank, 5, 3, 1), 10);
        EXPECT_EQ(number(c.bank, 5, 3, 2), 1);
    }
    // Bank 0 stays empty, so neither dump kind reaches it.
    EXPECT_EQ(text(0, 5, 13, -1), "");
    EXPECT_EQ(encoder.enqueued, 0) << "received values must never be sent back";
}

TEST_F(MessageDecoderTest, DamagedOrMisplacedBlocksWriteNothing)
{
    ASSERT_TRUE(api.setParam(ParamAddress(2, 5, 13, -1), QString("Before")));
    const Bytes good = block(0x00, "After        Synth       ", {0, 0});
    Bytes badSum = good;
    // Flipping a bit of the byte before the end breaks the block's checksum and nothing else.
    badSum[badSum.size() - 2] ^= 0x01;
    // Ten bytes taken from inside good make a block whose sum holds but whose data is too short
    // for the layout.
    Bytes cut = sim::makeBulk(0, kRx, 0x01, 0x00, 0x00, good.data() + 10, 10); // valid sum, too short

    // Outside a header/footer pair.
    EXPECT_FALSE(feed(good));
    EXPECT_EQ(text(2, 5, 13, -1), "Before");

    feed(header(0x60, 5));
    EXPECT_FALSE(feed(badSum));
    EXPECT_FALSE(feed(cut));
    // 0x1C would be knob 12, one past the last knob, and is refused. The unknown 0x30 is accepted
    // but writes nothing.
    EXPECT_FALSE(feed(block(0x1C, "100001069Pan            ", {10, 1}))); // knob 12
    EXPECT_TRUE(feed(block(0x30, "100001069Pan            ", {10, 1})));  // unknown block: skipped
    feed(footer(0x60, 5));
    EXPECT_FALSE(decoder.isReceiving()) << "a damaged dump is still finished by its footer";
    EXPECT_EQ(text(2, 5, 13, -1), "Before");

    // A block in the editor's own model, and dumps while reception is off.
    feed(header(0x60, 5));
    EXPECT_FALSE(feed(block(0x00, "After        Synth       ", {0, 0}, kTx)));
    // With reception revoked, even the intact block is refused.
    api.revokeReceivedBulk();
    EXPECT_FALSE(feed(good));
    EXPECT_EQ(text(2, 5, 13, -1), "Before");
}

TEST_F(MessageDecoderTest, ParameterChangesLandInCurrentTemplateOfBankZero)
{
    // Template 4 is made current through (0, 52). The later changes land in template 4 without
    // naming it.
    api.setParam(ParamAddress(0, 52, -1, -1), 4L);
    api.setParam(ParamAddress(0, 4, 1, 0), QString("Cut"));
    api.setONLINEstate(1);
    // The counter is zeroed so that only what follows the setup is counted.
    encoder.enqueued = 0;

    // The change replaces the third character of knob 1's name, so "Cut" becomes "CuA". For knob
    // 2, which had no name, the same change comes out padded with two spaces.
    EXPECT_TRUE(feed({0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x11, 0x0B, 0x41, 0xF7}));
    EXPECT_EQ(text(0, 4, 1, 0), "CuA");
    EXPECT_TRUE(feed({0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x12, 0x0B, 0x41, 0xF7}));
    EXPECT_EQ(text(0, 4, 2, 0), "  A");
    EXPECT_TRUE(feed({0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x15, 0x18, 0x21, 0xF7}));
    EXPECT_EQ(number(0, 4, 5, 1), 0x21);
    // A nine-character value built with the codec lands whole at knob 0, p 3.
    Bytes remote = sim::makeParamChange(0, kRx, 0x10, 0x00, reinterpret_cast<const unsigned char*>("100000401"), 9);
    EXPECT_TRUE(feed(remote));
    EXPECT_EQ(text(0, 4, 0, 3), "100000401");
    // This one lands outside the current template, at the address (-6, -1, -1, -1).
    EXPECT_TRUE(feed({0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x23, 0x00, 0x01, 0xF7}));
    EXPECT_EQ(number(-6, -1, -1, -1), 1);
    EXPECT_EQ(encoder.enqueued, 0) << "received values must never be sent back";
    EXPECT_TRUE(api.isAllowToSendSysEx());

    // Ignored: the editor's own model, too short for the value, reserved byte.
    EXPECT_FALSE(feed({0xF0, 0x43, 0x10, 0x7F, 0x17, 0x01, 0x15, 0x18, 0x22, 0xF7}));
    EXPECT_FALSE(feed({0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x15, 0x18, 0xF7}));
    EXPECT_FALSE(feed({0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x10, 0x00, 0x31, 0x32, 0xF7}));
    EXPECT_FALSE(feed({0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x00, 0x1A, 0x05, 0xF7}));
    EXPECT_FALSE(feed({0xF0, 0x43, 0x10, 0x7F, 0x19}));
    EXPECT_EQ(number(0, 4, 5, 1), 0x21);
    EXPECT_EQ(text(0, 4, 0, 3), "100000401");

    // Not ours at all.
    EXPECT_FALSE(feed({0xF0, 0x41, 0x10, 0x7F, 0x19, 0x01, 0x15, 0x18, 0x22, 0xF7}));
    // A note event is not SysEx, and Process refuses it.
    tagMPEVENT noteOn;
    noteOn.kind = MPEV_NOTEON;
    EXPECT_FALSE(decoder.Process(noteOn));
}

TEST_F(MessageDecoderTest, CurrentTemplateReportsAndEchoes)
{
    // Every report emits the notification, including the echoes that are consumed without being
    // written.
    QSignalSpy notified(&api, &RemoteMemAPI::notifiedCurrentTemplateNumber);
    const Bytes report7{0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x20, 0x00, 0x07, 0xF7};

    EXPECT_TRUE(feed(report7));
    EXPECT_EQ(number(0, 52, -1, -1), 7);
    EXPECT_EQ(notified.count(), 1);
    EXPECT_EQ(encoder.enqueued, 0);

    // Our own selection of 7 comes back: consumed, not written.
    api.setONLINEstate(1);
    // Selecting 3 and then 7 while online queues both in pendingTemplateSelects. The selection of
    // 1 made with sending off queues nothing, so the list stays {3, 7}.
    api.setParam(ParamAddress(0, 52, -1, -1), 3L);
    ASSERT_TRUE(api.setParam(ParamAddress(0, 52, -1, -1), 7L));
    ASSERT_EQ(api.pendingTemplateSelects(), (QList<int>{3, 7}));
    api.setAllowToSendSysExFlag(false);
    api.setParam(ParamAddress(0, 52, -1, -1), 1L);
    api.setAllowToSendSysExFlag(true);
    // The echoes of 3 and 7 empty the list but leave the value at 1. The notification count goes
    // from 1 to 3.
    EXPECT_TRUE(feed({0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x20, 0x00, 0x03, 0xF7}));
    EXPECT_TRUE(feed(report7));
    EXPECT_TRUE(api.pendingTemplateSelects().isEmpty());
    EXPECT_EQ(number(0, 52, -1, -1), 1);
    EXPECT_EQ(notified.count(), 3);

    // A report that is not the echo is written and leaves the list alone.
    api.setParam(ParamAddress(0, 52, -1, -1), 7L);
    EXPECT_TRUE(feed({0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x20, 0x00, 0x09, 0xF7}));
    EXPECT_EQ(number(0, 52, -1, -1), 9);
    EXPECT_EQ(api.pendingTemplateSelects(), QList<int>{7});

    // The echo releases a held selection.
    api.holdTemplateSelect();
    EXPECT_TRUE(feed(report7));
    EXPECT_FALSE(api.isTemplateSelectHeld());
}

TEST_F(MessageDecoderTest, StoreReportCopiesTheCurrentBankWithoutSending)
{
    // Text set in bank 0, template 3, reappears in bank 1, template 3, and (-3, -1, -1, -1) goes
    // from 0 to 1. stores stays 0, so the copy sends no store message.
    api.setParam(ParamAddress(0, 3, 13, -1), QString("Keys"));
    api.setParam(ParamAddress(-3, -1, -1, -1), 0L);
    EXPECT_TRUE(feed({0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x22, 0x00, 0xF7}));
    EXPECT_EQ(text(1, 3, 13, -1), "Keys");
    EXPECT_EQ(number(-3, -1, -1, -1), 1);
    EXPECT_EQ(encoder.stores, 0);
}

TEST_F(MessageDecoderTest, WholeDumpsCountDownRequestsAndCompleteOnce)
{
    QSignalSpy received(&api, &RemoteMemAPI::completeBulkReceive);
    // One outstanding request: the first dump counts it down to 0, clears the pending flag,
    // completes once and resumes the queue with one send.
    decoder.incrementTransmitedBulkReqCounter();
    api.setBulkReceivePending(true);
    feedAll(wholeDump(0x60, 0, "One"));
    EXPECT_EQ(decoder.transmitedBulkReqCounter(), 0);
    EXPECT_FALSE(api.isBulkReceivePending());
    EXPECT_EQ(received.count(), 1);
    EXPECT_EQ(encoder.sends, 1) << "a footer resumes the transmit queue";
    // With no request left, a further dump keeps the counter at 0 and emits no completion.
    feedAll(wholeDump(0x60, 1, "Two"));
    EXPECT_EQ(decoder.transmitedBulkReqCounter(), 0);
    EXPECT_EQ(received.count(), 1);

    // Two outstanding requests: only the second dump completes.
    decoder.incrementTransmitedBulkReqCounter();
    decoder.incrementTransmitedBulkReqCounter();
    api.setBulkReceivePending(true);
    feedAll(wholeDump(0x6F, 0, "Three"));
    EXPECT_EQ(decoder.transmitedBulkReqCounter(), 1);
    EXPECT_EQ(received.count(), 1);
    feedAll(wholeDump(0x6F, 1, "Four"));
    EXPECT_EQ(received.count(), 2);
    EXPECT_EQ(text(3, 1, 13, -1), "Four");
    EXPECT_EQ(text(3, 1, 11, 0), "Four 11");
    EXPECT_EQ(number(3, 1, 11, 1), 12);
}

// A dump that lost any block on the way must not pass for the keyboard's
// data: its footer resumes the queue but answers no request, so the receive
// does not complete. The same dump sent again intact completes it.
TEST_F(MessageDecoderTest, DamagedDumpIsNotCountedAsReceived)
{
    // Vector indices: the common block is at 1 and knob 5 at 5 + 2 = 7.
    constexpr int kCommon = 1, kKnob5 = 7;
    using Damage = std::function<void(std::vector<Bytes>&)>;
    const Bytes tooShort{0x43, 0x00, 0x7F, 0x19, 0x00, 0x1A, 0x01, 0x15, 0xF7};
    struct Case {
        const char* name;
        Damage damage;
        // Blocks are written as they arrive. Damage to knob 5 still leaves the common block's
        // "Damaged" name written, while a dump without a valid header writes nothing.
        bool knob5Kept;       // the damaged dump left knob 5 as it was
        const char* nameAfter; // template name after the damaged dump
    } const cases[] = {
        {"bad checksum in a knob block", [](auto& d) { d[kKnob5][d[kKnob5].size() - 2] ^= 0x01; }, true, "Damaged"},
        {"knob block of another model", [](auto& d) { d[kKnob5][4] = 0x17; }, true, "Damaged"},
        {"knob block cut to a few bytes", [&](auto& d) { d[kKnob5] = tooShort; }, true, "Damaged"},
        {"knob block shorter than its layout",
         [](auto& d) { d[kKnob5] = sim::makeBulk(0, kRx, 0x01, 0x15, 0x00, d[kKnob5].data() + 10, 20); }, true, "Damaged"},
        {"knob block missing", [](auto& d) { d.erase(d.begin() + kKnob5); }, true, "Damaged"},
        {"common block missing", [](auto& d) { d.erase(d.begin() + kCommon); }, false, "Before"},
        {"header damaged", [](auto& d) { d[0][d[0].size() - 2] ^= 0x01; }, true, "Before"},
        {"header missing", [](auto& d) { d.erase(d.begin()); }, true, "Before"},
    };
    // Each case starts from the same names, one outstanding request and a pending receive. The
    // spies are made per case so that counts do not carry over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(api.setParam(ParamAddress(2, 5, 13, -1), QString("Before")));
        ASSERT_TRUE(api.setParam(ParamAddress(2, 5, 5, 0), QString("Old knob")));
        ASSERT_TRUE(api.setParam(ParamAddress(2, 5, 5, 1), 99L));
        decoder.clearTransmitedBulkReqCounter();
        decoder.incrementTransmitedBulkReqCounter();
        api.setBulkReceivePending(true);
        QSignalSpy received(&api, &RemoteMemAPI::completeBulkReceive);
        QSignalSpy damagedReported(&api, &RemoteMemAPI::damagedBulkReceive);
        const int sendsBefore = encoder.sends;

        std::vector<Bytes> damaged = wholeDump(0x60, 5, "Damaged");
        c.damage(damaged);
        feedAll(damaged);
        EXPECT_EQ(received.count(), 0);
        EXPECT_EQ(damagedReported.count(), 1) << "the damage answers the request: said once";
        EXPECT_EQ(decoder.transmitedBulkReqCounter(), 1) << "the request stays outstanding";
        EXPECT_TRUE(api.isBulkReceivePending());
        EXPECT_FALSE(decoder.isReceiving());
        EXPECT_EQ(encoder.sends, sendsBefore + 1) << "the queue still resumes at the footer";
        EXPECT_EQ(text(2, 5, 13, -1), c.nameAfter);
        if (c.knob5Kept) {
            EXPECT_EQ(text(2, 5, 5, 0), "Old knob");
            EXPECT_EQ(number(2, 5, 5, 1), 99);
        }

        // Sent again intact, the dump answers the request and overwrites knob 5 with "Intact 5"
        // and 6.
        feedAll(wholeDump(0x60, 5, "Intact"));
        EXPECT_EQ(received.count(), 1);
        EXPECT_EQ(damagedReported.count(), 1) << "a whole dump says nothing of damage";
        EXPECT_EQ(decoder.transmitedBulkReqCounter(), 0);
        EXPECT_FALSE(api.isBulkReceivePending());
        EXPECT_EQ(text(2, 5, 13, -1), "Intact");
        EXPECT_EQ(text(2, 5, 5, 0), "Intact 5");
        EXPECT_EQ(number(2, 5, 5, 1), 6);
    }
}

// Only a damaged dump that answers a request on its way is reported: the
// musician's own dumps from the keyboard, damaged or not, concern no run.
TEST_F(MessageDecoderTest, DamageIsReportedOnlyForADumpThatAnswersARequest)
{
    // Knob 3 sits at index 3 + 2 = 5. Its block gets a broken checksum.
    constexpr int kKnob3 = 5;
    const auto damaged = [](unsigned char kind, int t) {
        std::vector<Bytes> d = wholeDump(kind, t, "Damaged");
        d[kKnob3][d[kKnob3].size() - 2] ^= 0x01;
        return d;
    };
    QSignalSpy reported(&api, &RemoteMemAPI::damagedBulkReceive);

    // Nothing asked for at all.
    feedAll(damaged(0x60, 4));
    EXPECT_EQ(reported.count(), 0);

    // Edit buffer 9 asked for and its request on the way.
    decoder.expectBulkAnswer(0x6F, 9);
    decoder.bulkRequestSent(0x6F, 9);
    feedAll(damaged(0x60, 9));
    feedAll(damaged(0x6F, 8));
    EXPECT_EQ(reported.count(), 0) << "the stored template 9 and edit buffer 8 answer nothing";
    feedAll(wholeDump(0x6F, 8, "Whole"));
    EXPECT_EQ(reported.count(), 0);
    feedAll(damaged(0x6F, 9));
    EXPECT_EQ(reported.count(), 1);

    // Its dump lost the footer: said when the next dump begins, once.
    std::vector<Bytes> cut = wholeDump(0x6F, 9, "Cut");
    cut.pop_back();
    feedAll(cut);
    EXPECT_EQ(reported.count(), 1);
    feedAll(wholeDump(0x6F, 2, "Other"));
    EXPECT_EQ(reported.count(), 2);

    // The intact answer reports nothing and leaves no request outstanding.
    feedAll(wholeDump(0x6F, 9, "Whole"));
    EXPECT_EQ(reported.count(), 2);
    EXPECT_EQ(decoder.transmitedBulkReqCounter(), 0);
}

TEST_F(MessageDecoderTest, FooterWithoutItsDumpAnswersNoRequest)
{
    QSignalSpy received(&api, &RemoteMemAPI::completeBulkReceive);
    decoder.incrementTransmitedBulkReqCounter();
    api.setBulkReceivePending(true);
    // A footer without its header is refused and leaves the request counted.
    EXPECT_FALSE(feed(footer(0x60, 0)));
    EXPECT_EQ(decoder.transmitedBulkReqCounter(), 1);
    EXPECT_EQ(received.count(), 0);

    // A dump whose footer was lost does not count once the next header
    // comes; the next whole dump still does.
    decoder.incrementTransmitedBulkReqCounter();
    std::vector<Bytes> first = wholeDump(0x60, 0, "Lost");
    first.pop_back();
    feedAll(first);
    feedAll(wholeDump(0x60, 1, "Kept"));
    EXPECT_EQ(decoder.transmitedBulkReqCounter(), 1);
    EXPECT_EQ(received.count(), 0);
}

TEST_F(MessageDecoderTest, AcknowledgementsResumeAndCompleteTransmit)
{
    QSignalSpy transmitted(&api, &RemoteMemAPI::completeBulkTransmit);
    const Bytes ack{0xF0, 0x43, 0x60, 0x02, 0xF7};
    // Two bulks sent. The first acknowledgement, with the queue not empty, counts down to 1 and
    // resumes the queue. The second, with the queue empty, reaches 0, completes the transmit and
    // clears both flags.
    decoder.incrementTransmitedBulkCounter();
    decoder.incrementTransmitedBulkCounter();
    api.setBulkTransmitPending(true);

    encoder.queueEmpty = false;
    EXPECT_TRUE(feed(ack));
    EXPECT_EQ(decoder.transmitedBulkCounter(), 1);
    EXPECT_EQ(transmitted.count(), 0);
    EXPECT_EQ(encoder.sends, 1);

    encoder.queueEmpty = true;
    EXPECT_TRUE(feed(ack));
    EXPECT_EQ(decoder.transmitedBulkCounter(), 0);
    EXPECT_EQ(transmitted.count(), 1);
    EXPECT_FALSE(api.isBulkTransmitPending());
    EXPECT_FALSE(api.getBulkRecieveEnableFlag());

    // A surplus acknowledgement keeps the counter at 0 and emits nothing.
    feed(ack);
    EXPECT_EQ(decoder.transmitedBulkCounter(), 0) << "never below zero";
    EXPECT_EQ(transmitted.count(), 1);

    decoder.incrementTransmitedBulkCounter();
    decoder.clearTransmitedBulkCounter();
    EXPECT_EQ(decoder.transmitedBulkCounter(), 0);
}

} // namespace

// While a transfer recovers, a damaged dump that answers its request is asked
// for again (by the link) instead of ending the run: nothing is reported and
// the queue waits for the new answer. Only when the link has asked as often
// as it may is the damage reported, once.
TEST_F(MessageDecoderTest, DuringARecoveringTransferDamageIsReportedOnlyWhenTheLinkGivesUp)
{
    constexpr int kKnob3 = 5;
    std::vector<Bytes> damaged = wholeDump(0x60, 6, "Damaged");
    damaged[kKnob3][damaged[kKnob3].size() - 2] ^= 0x01;
    // The link is scripted as recovering. takeDump is consulted once for the damaged answer to
    // template 6 of kind 0x60.
    encoder.recoveringTransfer = true;
    QSignalSpy reported(&api, &RemoteMemAPI::damagedBulkReceive);
    QSignalSpy received(&api, &RemoteMemAPI::completeBulkReceive);
    decoder.expectBulkAnswer(0x60, 6);
    decoder.bulkRequestSent(0x60, 6);
    api.setBulkReceivePending(true);
    const int sendsBefore = encoder.sends;

    // AskedAgain: nothing is reported and the queue is not resumed, so sends stays put while the
    // request waits.
    encoder.damagedDumpAnswer = LinkRecovery::DumpAnswer::AskedAgain;
    feedAll(damaged);
    EXPECT_EQ(encoder.dumpsTaken, 1);
    EXPECT_EQ(reported.count(), 0) << "asked for again, not given up";
    EXPECT_EQ(encoder.sends, sendsBefore) << "the queue waits for the answer to the request sent again";
    EXPECT_EQ(decoder.transmitedBulkReqCounter(), 1);

    // GaveUp: the damage is reported once. The request still stays outstanding and no receive
    // completes.
    encoder.damagedDumpAnswer = LinkRecovery::DumpAnswer::GaveUp;
    feedAll(damaged);
    EXPECT_EQ(reported.count(), 1);
    EXPECT_EQ(received.count(), 0);
    EXPECT_EQ(decoder.transmitedBulkReqCounter(), 1) << "nothing damaged answers the request";
}

// An acknowledgement the link does not take (the second one of a dump sent
// twice) neither counts a dump as acknowledged nor lets the next one go.
TEST_F(MessageDecoderTest, AnAcknowledgementTheLinkDoesNotTakeChangesNothing)
{
    const Bytes ack{0x43, 0x60, 0x02, 0xF7};
    decoder.incrementTransmitedBulkCounter();
    // A declined acknowledgement is refused, keeping the count at 1 with no send. Once the link
    // takes it, the count reaches 0 and the queue resumes with one send.
    encoder.acknowledgementAnswers = false;
    const int sendsBefore = encoder.sends;
    EXPECT_FALSE(feed(ack));
    EXPECT_EQ(decoder.transmitedBulkCounter(), 1);
    EXPECT_EQ(encoder.sends, sendsBefore);
    encoder.acknowledgementAnswers = true;
    feed(ack);
    EXPECT_EQ(decoder.transmitedBulkCounter(), 0);
    EXPECT_EQ(encoder.sends, sendsBefore + 1);
}

// The editor's encoder and decoder against the simulator's keyboard, wired
// by hand and stepped one message at a time, so that the tests decide exactly
// which answers of the keyboard have arrived when the editor draws a
// conclusion. The keyboard's side is the simulator's own code, which shares
// nothing with the editor's message code.
#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "editor/memory/RemoteMemAPI.h"
#include "editor/protocol/MessageDecoder.h"
#include "editor/protocol/MessageEncoder.h"
#include "editor/protocol/SysExParamChangeAddressTransTable.h"
#include "sim/KeyboardSim.h"
#include "ProtocolTestSupport.h"

using namespace prototest;

namespace {

constexpr int kDataPort = 5;

class DirectProvider : public RouteProvider {
public:
    DirectProvider(SysExParamChangeAddressTransTable& table, ComuController& wire) : m_table(table), m_wire(wire) {}
    DecoderLink* openInput(RemoteMemAPI& api, int, int) override
    {
        decoder = std::make_unique<MessageDecoder>(&m_table, api.rxModelId(), kDataPort, &api);
        return decoder.get();
    }
    EncoderLink* openOutput(RemoteMemAPI& api, int) override
    {
        encoder = std::make_unique<MessageEncoder>(api.txModelId(), m_table, m_wire, kDataPort, &api);
        return encoder.get();
    }
    void closeRoute() override
    {
        encoder.reset();
        decoder.reset();
    }
    QStringList getInputPortList() override { return {}; }
    QStringList getOutputPortList() override { return {}; }

    std::unique_ptr<MessageDecoder> decoder;
    std::unique_ptr<MessageEncoder> encoder;

private:
    SysExParamChangeAddressTransTable& m_table;
    ComuController& m_wire;
};

class LinkAnswersTest : public ::testing::Test {
protected:
    LinkAnswersTest()
    {
        auto owned = std::make_unique<DirectProvider>(table, wire);
        provider = owned.get();
        api.setRouteProvider(std::move(owned));
        EXPECT_TRUE(api.createMIDIInput(1, kDataPort));
        EXPECT_TRUE(api.createMIDIOutput(kDataPort));
        QObject::connect(&api, &RemoteMemAPI::completeBulkTransmit, &context, [this] {
            ++transmitCompleted;
            acknowledgementsHeardAtCompletion = acknowledgementsHeard;
        });
        QObject::connect(&api, &RemoteMemAPI::completeBulkReceive, &context, [this] { ++receiveCompleted; });
    }
    ~LinkAnswersTest() override { api.deleteMIDIComunicationRoute(); }

    // Hands everything the editor sent so far to the keyboard; its answers
    // wait until the test lets them through.
    void carryToKeyboard()
    {
        const auto sent = wire.sent();
        wire.clear();
        for (const auto& message : sent) {
            for (auto& out : keyboard.receive(kDataPort, message)) {
                if (out.port == kDataPort)
                    answers.push_back(std::move(out.bytes));
            }
        }
    }
    void toEditor(Bytes message)
    {
        tagMPEVENT event = sysexEvent(message);
        provider->decoder->Process(event);
    }
    // Lets the keyboard's answers in one by one, carrying whatever each one
    // releases, until neither side has anything left to say.
    void exchangeOneAnswerAtATime()
    {
        carryToKeyboard();
        while (!answers.empty()) {
            Bytes next = std::move(answers.front());
            answers.pop_front();
            // F0 43 6n 02 F7: a dump acknowledgement.
            if (next.size() >= 4 && (next[2] & 0xF0) == 0x60 && next[3] == 0x02)
                ++acknowledgementsHeard;
            toEditor(std::move(next));
            carryToKeyboard();
        }
    }
    int number(int b, int t, int c, int p) { return api.getParam(ParamAddress(b, t, c, p)).getCurrentValue(); }
    QString text(int b, int t, int c, int p) { return api.getParamQString(ParamAddress(b, t, c, p)); }

    QObject context;
    SysExParamChangeAddressTransTable table;
    RecordingController wire;
    sim::KeyboardSim keyboard;
    RemoteMemAPI api;
    DirectProvider* provider = nullptr;
    std::deque<Bytes> answers;
    int transmitCompleted = 0;
    int receiveCompleted = 0;
    int acknowledgementsHeard = 0;
    int acknowledgementsHeardAtCompletion = -1;
};

// A bulk dump request, written out: F0 43 2n 7F 17 0E kind template F7.
Bytes dumpRequest(unsigned char kind, int templateIndex)
{
    return {0xF0, 0x43, 0x20, 0x7F, 0x17, 0x0E, kind, static_cast<unsigned char>(templateIndex), 0xF7};
}

TEST_F(LinkAnswersTest, TransferWithStoreCompletesOnlyOnceTheLastDumpIsAcknowledged)
{
    for (int t = 0; t < 50; ++t)
        api.setParam(ParamAddress(0, t, 0, 1), long(t + 1)); // knob A1 CC number
    api.setBulkTransmitPending(true);
    // The store request goes in behind the running transfer and lets one
    // dump more out before its predecessor is acknowledged.
    api.setStoreFlag(true);
    ASSERT_TRUE(api.sendEditorAllData(true));

    exchangeOneAnswerAtATime();

    EXPECT_EQ(transmitCompleted, 1);
    EXPECT_EQ(acknowledgementsHeard, 50);
    EXPECT_EQ(acknowledgementsHeardAtCompletion, 50) << "completed before the keyboard acknowledged every dump";
    EXPECT_EQ(keyboard.editBuffer(49).ccNumber(0), 50);
    EXPECT_EQ(keyboard.stats().dumpsAccepted, 50);
}

TEST_F(LinkAnswersTest, DumpTheMusicianSendsDuringAReceiveAnswersNoRequest)
{
    // Another keyboard of the same kind makes the dump the musician would
    // send by hand: a whole, valid dump of stored template 3.
    sim::KeyboardSim other;
    std::vector<Bytes> unsolicited;
    for (auto& out : other.receive(kDataPort, dumpRequest(0x60, 3)))
        unsolicited.push_back(out.bytes);
    ASSERT_EQ(unsolicited.size(), 15u);

    api.setBulkReceivePending(true);
    ASSERT_TRUE(api.sendHardWareDataReq(false));
    carryToKeyboard();
    // Template 0's request is out; before its answer, template 3 arrives
    // unasked.
    for (auto& message : unsolicited)
        toEditor(message);
    for (const auto& m : wire.sent()) ADD_FAILURE() << "an unasked dump released " << hex(m);
    EXPECT_EQ(provider->decoder->transmitedBulkReqCounter(), 50);

    exchangeOneAnswerAtATime();
    EXPECT_EQ(receiveCompleted, 1);
    EXPECT_EQ(provider->decoder->transmitedBulkReqCounter(), 0);
}

TEST_F(LinkAnswersTest, ReceiveDoesNotCompleteOneTemplateEarlyAfterAnUnaskedDump)
{
    sim::KeyboardSim other;
    std::vector<Bytes> unsolicited;
    for (auto& out : other.receive(kDataPort, dumpRequest(0x60, 7)))
        unsolicited.push_back(out.bytes);

    api.setBulkReceivePending(true);
    ASSERT_TRUE(api.sendHardWareDataReq(false));
    carryToKeyboard();
    // Let 49 of the 50 stored templates arrive, then the unasked one.
    for (int answered = 0; answered < 49 * 15; ++answered) {
        ASSERT_FALSE(answers.empty());
        Bytes next = std::move(answers.front());
        answers.pop_front();
        toEditor(std::move(next));
        carryToKeyboard();
    }
    for (auto& message : unsolicited)
        toEditor(message);
    EXPECT_EQ(receiveCompleted, 0) << "completed while template 49 had not arrived";
    exchangeOneAnswerAtATime();
    EXPECT_EQ(receiveCompleted, 1);
}

TEST_F(LinkAnswersTest, KnobChangeFromTheKeyboardLandsInTheTemplateItShowsWhileOurSelectIsUnconfirmed)
{
    ASSERT_TRUE(keyboard.setCurrentTemplate(4));
    api.setParam(ParamAddress(0, 52, -1, -1), 4L);
    api.setONLINEstate(1);

    // The editor selects template 9; the keyboard has not yet heard it.
    api.setParam(ParamAddress(0, 52, -1, -1), 9L);
    ASSERT_EQ(api.pendingTemplateSelects(), QList<int>{9});
    // Meanwhile the musician turns knob A1's CC number on template 4.
    std::string error;
    const auto edit = keyboard.userEditKnob(0, "cc", "77", &error);
    ASSERT_FALSE(edit.empty()) << error;
    for (const auto& out : edit) {
        if (out.port == kDataPort)
            toEditor(out.bytes);
    }
    EXPECT_EQ(number(0, 4, 0, 1), 77);
    EXPECT_EQ(number(0, 9, 0, 1), 0);

    // Once the keyboard has confirmed, its edits land in template 9.
    wire.clear();
    toEditor({0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x20, 0x00, 0x09, 0xF7});
    EXPECT_TRUE(api.pendingTemplateSelects().isEmpty());
    toEditor({0xF0, 0x43, 0x10, 0x7F, 0x19, 0x01, 0x10, 0x18, 0x21, 0xF7});
    EXPECT_EQ(number(0, 9, 0, 1), 0x21);
    EXPECT_EQ(number(0, 4, 0, 1), 77);
    EXPECT_TRUE(wire.sent().empty()) << "received values were sent back";
}

} // namespace

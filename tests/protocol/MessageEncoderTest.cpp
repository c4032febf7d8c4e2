// The encoder's messages, grouping and waiting rules, seen through a route
// manager that records what it is asked to send.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "editor/memory/RemoteMemAPI.h"
#include "editor/midi/MIDIBackend.h"
#include "editor/protocol/MessageEncoder.h"
#include "editor/protocol/SysExParamChangeAddressTransTable.h"
#include "ProtocolTestSupport.h"

using namespace prototest;

namespace {

constexpr long kPort = 5;

class MessageEncoderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ZenoMIDI::selectBackend(ZenoMIDI::Backend::Virtual); }

    // The encoder is built from the members below, so api, table and route must stay declared
    // before encoder: members are constructed in declaration order, and the encoder needs the
    // others to exist first.
    MessageEncoderTest() : encoder(api.txModelId(), table, route, kPort, &api) {}

    // Sends what one answer of the keyboard would release; returns what went out.
    std::vector<Bytes> pass()
    {
        // The route is cleared first so that the returned list holds only the messages this one
        // pass released.
        route.clear();
        // A null wasEmpty pointer and an ignored result: only the recorded messages matter here.
        encoder.sendMessage(nullptr);
        return route.sent();
    }

    // A bulk dump request for template t, written out from the message layout.
    static std::string request(unsigned kind, int t)
    {
        char buf[40];
        // For example, request(0x60, 1) gives "F0 43 20 7F 17 0E 60 01 F7". t is cast to unsigned
        // so that it matches %02X. The 26 characters and the terminator fit in buf.
        std::snprintf(buf, sizeof buf, "F0 43 20 7F 17 0E %02X %02X F7", kind, unsigned(t));
        return buf;
    }
    // A bulk header up to its template number (the checksum follows).
    static std::string headerStart(unsigned kind, int t)
    {
        char buf[40];
        // For example, headerStart(0x6F, 1) gives "F0 43 00 7F 17 00 00 0E 6F 01", which is the
        // first ten bytes of a header. The test at 214 compares only that prefix.
        std::snprintf(buf, sizeof buf, "F0 43 00 7F 17 00 00 0E %02X %02X", kind, unsigned(t));
        return buf;
    }

    RemoteMemAPI api;
    SysExParamChangeAddressTransTable table;
    RecordingController route;
    MessageEncoder encoder;
};

// A single numeric change is released by one sendMessage. It reaches the route on kPort, and the
// queue is empty afterwards.
TEST_F(MessageEncoderTest, NumberGoesOutAtOnce)
{
    ASSERT_TRUE(encoder.enqueueParamChange(ParamAddress(0, 0, 0, 1), 0x40));
    ASSERT_TRUE(encoder.sendMessage(nullptr));
    const auto sent = route.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(hex(sent[0]), "F0 43 10 7F 17 01 10 18 40 F7");
    EXPECT_EQ(route.ports(), std::vector<int>{kPort});
    EXPECT_EQ(encoder.queuedGroupCount(), 0);
}

TEST_F(MessageEncoderTest, TextsGoOutPaddedAtFullWidth)
{
    struct Case {
        ParamAddress address;
        QString text;
        std::vector<std::string> expected;
    };
    // Builds one expected message per character, with the low address byte rising from firstLow.
    // For example, "Lead" padded to 13 characters gives 13 messages with low bytes 0x00 to 0x0C.
    auto perChar = [](const std::string& prefix, int firstLow, const std::string& text) {
        std::vector<std::string> out;
        for (std::size_t j = 0; j < text.size(); ++j) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%s %02X %02X F7", prefix.c_str(), unsigned(firstLow + j),
                          unsigned(static_cast<unsigned char>(text[j])));
            out.push_back(buf);
        }
        return out;
    };
    // The cases cover padding, truncation and one-message texts. "SuperSynthPro1" is cut to 12
    // characters, starting at 0x0D. A knob name is padded to 15 characters from 0x09. "1069" goes
    // out as one message of nine characters padded with spaces.
    const Case cases[] = {
        {{0, 0, 13, -1}, "Lead", perChar("F0 43 10 7F 17 01 00", 0x00, "Lead         ")},
        {{0, 0, 15, -1}, "SuperSynthPro1", perChar("F0 43 10 7F 17 01 00", 0x0D, "SuperSynthPr")},
        {{0, 0, 1, 0}, "Cut", perChar("F0 43 10 7F 17 01 11", 0x09, "Cut            ")},
        {{0, 0, 5, 3}, "1069", {"F0 43 10 7F 17 01 15 00 31 30 36 39 20 20 20 20 20 F7"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Each case must see only its own messages.
        route.clear();
        ASSERT_TRUE(encoder.enqueueParamChange(c.address, c.text));
        ASSERT_TRUE(encoder.sendMessage(nullptr));
        std::vector<std::string> got;
        for (const auto& m : route.sent())
            got.push_back(hex(m));
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(MessageEncoderTest, AddressWithoutKeyboardCounterpartLeavesQueueAlone)
{
    ASSERT_TRUE(encoder.enqueueParamChange(ParamAddress(0, 0, 0, 1), 1));
    // Each rejected address returns false and leaves the group already queued at 103 untouched, so
    // the count stays at 1.
    EXPECT_FALSE(encoder.enqueueParamChange(ParamAddress(-2, -1, -1, -1), 1));
    EXPECT_FALSE(encoder.enqueueParamChange(ParamAddress(0, 0, 14, -1), QString("x")));
    EXPECT_FALSE(encoder.enqueueParamChange(ParamAddress(0, 0, 12, 1), 3));
    EXPECT_EQ(encoder.queuedGroupCount(), 1);
}

TEST_F(MessageEncoderTest, TemplateDumpLayoutFromMemory)
{
    api.setParam(ParamAddress(0, 7, 13, -1), QString("Strings"));
    api.setParam(ParamAddress(0, 7, 15, -1), QString("Orchestra"));
    api.setParam(ParamAddress(0, 7, 14, -1), 1L);
    api.setParam(ParamAddress(0, 7, 11, 3), QString("100000401"));
    api.setParam(ParamAddress(0, 7, 11, 0), QString("Volume"));
    api.setParam(ParamAddress(0, 7, 11, 1), 7L);
    api.setParam(ParamAddress(0, 7, 11, 2), 1L);

    // A dump is 15 messages: the header, the common block, one block for each of the 12 knobs
    // (sent[2] to sent[13]), and the footer.
    ASSERT_TRUE(encoder.sendBulk(0, 7));
    const auto sent = route.sent();
    ASSERT_EQ(sent.size(), 15u);
    // Checksums: the bytes from the byte count to the last data byte, negated modulo 128.
    EXPECT_EQ(hex(sent[0]), "F0 43 00 7F 17 00 00 0E 6F 07 7C F7");
    EXPECT_EQ(hex(sent[14]), "F0 43 00 7F 17 00 00 0F 6F 07 7B F7");
    // "Strings" padded to 13, "Orchestra" to 12, control type 1, reserved 0.
    EXPECT_EQ(hex(sent[1]), "F0 43 00 7F 17 00 1B 01 00 00 "
                            "53 74 72 69 6E 67 73 20 20 20 20 20 20 "
                            "4F 72 63 68 65 73 74 72 61 20 20 20 "
                            "01 00 2E F7");
    // Knob D3: remote number, "Volume" padded to 15, CC 7, format 1.
    EXPECT_EQ(hex(sent[13]), "F0 43 00 7F 17 00 1A 01 1B 00 "
                             "31 30 30 30 30 30 34 30 31 "
                             "56 6F 6C 75 6D 65 20 20 20 20 20 20 20 20 20 "
                             "07 01 74 F7");
    for (int k = 0; k < 12; ++k) {
        // Byte 8 numbers the knob block from 0x10. D3 is the twelfth block, so it carries 0x1B.
        // Every knob block is 10+9+15+2+2 = 38 bytes long.
        EXPECT_EQ(sent[2 + k][8], 0x10 + k);
        EXPECT_EQ(sent[2 + k].size(), 38u);
    }
    // The editor backup goes to the stored templates.
    route.clear();
    ASSERT_TRUE(encoder.sendBulk(1, 0));
    // Bank 1 puts 0x60 where bank 0 puts 0x6F at byte 8.
    EXPECT_EQ(route.sent().front()[8], 0x60);
}

TEST_F(MessageEncoderTest, SeparateDumpsGoOutWithoutWaiting)
{
    ASSERT_TRUE(encoder.sendBulk(0, 7));
    ASSERT_TRUE(encoder.sendBulk(0, 8));
    // sendBulk sends its 15 messages straight away, so two calls record 30 messages with no pass
    // in between.
    EXPECT_EQ(route.sent().size(), 30u);
}

TEST_F(MessageEncoderTest, WaitingGroupHoldsTheRestUntilNextPass)
{
    ASSERT_TRUE(encoder.enqueue1TemplateBulk(0, 1));
    ASSERT_TRUE(encoder.enqueueParamChange(ParamAddress(0, 0, 0, 1), 5));
    // The first pass releases only the waiting dump group. The parameter change queued behind it
    // stays queued until the next pass.
    EXPECT_EQ(pass().size(), 15u);
    EXPECT_EQ(encoder.queuedGroupCount(), 1);
    const auto second = pass();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(hex(second[0]), "F0 43 10 7F 17 01 10 18 05 F7");
    EXPECT_EQ(encoder.queuedGroupCount(), 0);
    bool wasEmpty = false;
    // Once the queue is empty, sendMessage still succeeds and sets wasEmpty.
    EXPECT_TRUE(encoder.sendMessage(&wasEmpty));
    EXPECT_TRUE(wasEmpty);
}

TEST_F(MessageEncoderTest, HardwareRequestWithoutEditBuffersIsPacedByAnswers)
{
    QSignalSpy done(&api, &RemoteMemAPI::completeBulkTransmit);
    // The request for template 0 goes out at once. Every later request waits for one pass.
    ASSERT_TRUE(encoder.sendHardWareDataReq(false));
    ASSERT_EQ(route.sent().size(), 1u);
    EXPECT_EQ(hex(route.sent()[0]), "F0 43 20 7F 17 0E 60 00 F7");
    EXPECT_EQ(encoder.queuedGroupCount(), 50); // 49 requests and the flag request
    for (int t = 1; t < 50; ++t) {
        const auto sent = pass();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(hex(sent[0]), request(0x60, t));
    }
    // completeBulkTransmit is raised only after the pass that sends the final message, not after
    // the last template request.
    EXPECT_EQ(done.count(), 0);
    const auto last = pass();
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(hex(last[0]), "F0 43 30 7F 17 01 23 00 F7");
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(encoder.queuedGroupCount(), 0);
}

TEST_F(MessageEncoderTest, HardwareRequestWithEditBuffersOrder)
{
    ASSERT_TRUE(encoder.sendHardWareDataReq(true));
    std::vector<Bytes> all = route.sent();
    // The bound of 200 passes stops the loop from running forever if the queue never drains.
    for (int i = 0; i < 200 && encoder.queuedGroupCount() > 0; ++i) {
        const auto sent = pass();
        all.insert(all.end(), sent.begin(), sent.end());
    }
    // The 102 messages are 50 requests for 0x60, two single messages at positions 50 and 51, then
    // 50 requests for 0x6F.
    ASSERT_EQ(all.size(), 102u);
    for (int t = 0; t < 50; ++t) {
        EXPECT_EQ(hex(all[t]), request(0x60, t));
        EXPECT_EQ(hex(all[52 + t]), request(0x6F, t));
    }
    EXPECT_EQ(hex(all[50]), "F0 43 30 7F 17 01 23 00 F7");
    EXPECT_EQ(hex(all[51]), "F0 43 30 7F 17 01 20 00 F7");
}

TEST_F(MessageEncoderTest, EditorAllDataOneDumpPerAnswerThenSelect)
{
    // The value 9 set here is the last data byte of the final message at 224 and 235.
    api.setParam(ParamAddress(0, 52, -1, -1), 9L);
    QSignalSpy done(&api, &RemoteMemAPI::completeBulkTransmit);
    ASSERT_TRUE(encoder.sendEditorAllData(true));
    EXPECT_EQ(route.sent().size(), 15u);
    for (int t = 1; t < 50; ++t) {
        const auto sent = pass();
        ASSERT_EQ(sent.size(), 15u);
        EXPECT_EQ(hex(Bytes(sent[0].begin(), sent[0].begin() + 10)), headerStart(0x6F, t));
        if (t == 1) {
            // For t = 1 the checksum is 0x0E+0x6F+0x01 = 126, and 128-126 = 0x02. For t = 49
            // (0x31) the sum is 174, which is 46 modulo 128, giving 128-46 = 0x52.
            EXPECT_EQ(hex(sent[0]), "F0 43 00 7F 17 00 00 0E 6F 01 02 F7");
        } else if (t == 49) {
            EXPECT_EQ(hex(sent[0]), "F0 43 00 7F 17 00 00 0E 6F 31 52 F7");
        }
    }
    EXPECT_EQ(done.count(), 0);
    const auto last = pass();
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(hex(last[0]), "F0 43 10 7F 17 01 20 00 09 F7");
    EXPECT_EQ(done.count(), 1);

    // With the stored templates too: the select goes out right after the
    // 50th acknowledgement, followed by the first stored-template dump.
    route.clear();
    ASSERT_TRUE(encoder.sendEditorAllData(false));
    for (int t = 1; t < 50; ++t)
        pass();
    const auto boundary = pass();
    ASSERT_EQ(boundary.size(), 16u);
    EXPECT_EQ(hex(boundary[0]), "F0 43 10 7F 17 01 20 00 09 F7");
    // The first stored-template dump follows in the same pass: 0x0E+0x60+0x00 = 110 gives a
    // checksum of 0x12. The 49 remaining dumps stay queued.
    EXPECT_EQ(hex(boundary[1]), "F0 43 00 7F 17 00 00 0E 60 00 12 F7");
    EXPECT_EQ(encoder.queuedGroupCount(), 49);
}

TEST_F(MessageEncoderTest, RefusedMessagesEmptyTheQueue)
{
    // A request while a dump's footer is missing.
    MessageEncoder::Event header;
    ASSERT_TRUE(encoder.createBulkHeaderFooter(MessageEncoder::BulkEditBuffer, MessageEncoder::BulkHeader, 3, &header));
    // A header on its own opens a group, which stays open until its footer arrives.
    ASSERT_TRUE(encoder.bufferingMsg(header));
    EXPECT_TRUE(encoder.hasOpenGroup());
    MessageEncoder::Event second;
    ASSERT_TRUE(encoder.createBulkHeaderFooter(MessageEncoder::BulkEditBuffer, MessageEncoder::BulkHeader, 4, &second));
    // A second header is refused while a group is open. The event keeps its bytes and the queue
    // keeps its one group.
    EXPECT_FALSE(encoder.bufferingMsg(second)); // refused, stays with the caller
    EXPECT_FALSE(second.bytes.empty());
    EXPECT_EQ(encoder.queuedGroupCount(), 1);
    // Enqueueing a request while the footer is still missing fails and empties the whole queue,
    // including the open group.
    EXPECT_FALSE(encoder.enqueueBulkReqHeaderFooter(MessageEncoder::BulkNormal, MessageEncoder::BulkHeader, 0));
    EXPECT_EQ(encoder.queuedGroupCount(), 0);
    EXPECT_FALSE(encoder.hasOpenGroup());

    // A whole dump refused half-way leaves nothing behind.
    ASSERT_TRUE(encoder.bufferingMsg(header = MessageEncoder::Event{kPort, SysExMsg::bulkDump(kTx, 0x0E, 0x6F, 1, nullptr, 0)}));
    // A template dump that cannot be queued behind an open header leaves no events at all, not
    // even the ones it added before failing.
    EXPECT_FALSE(encoder.enqueue1TemplateBulk(0, 2));
    EXPECT_EQ(encoder.queuedEventCount(), 0);

    ASSERT_TRUE(encoder.enqueueParamChange(ParamAddress(0, 0, 0, 1), 1));
    // Bank 2 is refused, and the refusal also drops the change queued at 261.
    EXPECT_FALSE(encoder.enqueue1TemplateBulk(2, 0));
    EXPECT_EQ(encoder.queuedGroupCount(), 0);

    MessageEncoder::Event footer{kPort, SysExMsg::bulkDump(kTx, 0x0F, 0x6F, 1, nullptr, 0)};
    // A footer or a block that arrives with no open header is refused.
    EXPECT_FALSE(encoder.bufferingMsg(footer));
    MessageEncoder::Event block{kPort, SysExMsg::bulkDump(kTx, 0x01, 0x10, 0, nullptr, 0)};
    EXPECT_FALSE(encoder.bufferingMsg(block));

    MessageEncoder::Event request;
    // Each of these create calls returns false: a request footer, bulk type 2, content with the
    // arguments 13, 0, 0, and a parameter change given null pointers.
    EXPECT_FALSE(encoder.createBulkReqHeaderFooter(MessageEncoder::BulkNormal, MessageEncoder::BulkFooter, 0, &request));
    EXPECT_FALSE(encoder.createBulkReqHeaderFooter(static_cast<MessageEncoder::BulkType>(2), MessageEncoder::BulkHeader, 0, &request));
    EXPECT_FALSE(encoder.createBulkContent(13, 0, 0, &request));
    EXPECT_FALSE(encoder.createParamChange(nullptr, nullptr, nullptr, 0));
}

TEST_F(MessageEncoderTest, FailedSendEmptiesTheQueue)
{
    ASSERT_TRUE(encoder.enqueue1TemplateBulk(0, 0));
    ASSERT_TRUE(encoder.enqueue1TemplateBulk(0, 1));
    // The route takes three messages and then refuses. sendMessage returns false and the rest of
    // both dumps is dropped.
    route.failAfter(3);
    EXPECT_FALSE(encoder.sendMessage(nullptr));
    EXPECT_EQ(route.sent().size(), 3u);
    EXPECT_EQ(encoder.queuedGroupCount(), 0);
    // With the first send refused, both functions that send at once fail and leave nothing queued.
    route.failAfter(0);
    EXPECT_FALSE(encoder.sendHardWareDataReq(false));
    EXPECT_EQ(encoder.queuedGroupCount(), 0);
    EXPECT_FALSE(encoder.sendEditorAllData(false));
    EXPECT_EQ(encoder.queuedGroupCount(), 0);
}

TEST_F(MessageEncoderTest, KnobAndTemplateParameterChanges)
{
    api.setParam(ParamAddress(0, 2, 4, 0), QString("Reso"));
    api.setParam(ParamAddress(0, 2, 4, 1), 74L);
    // The 18 messages are 15 name characters, two number messages and one remote-number text. 0x14
    // in the address corresponds to knob 4, and 0x4A is the CC value 74 set at 295.
    ASSERT_TRUE(encoder.sendParamChangeOfController(0, 2, 4));
    auto sent = route.sent();
    ASSERT_EQ(sent.size(), 18u);
    EXPECT_EQ(hex(sent[0]), "F0 43 10 7F 17 01 14 09 52 F7");
    EXPECT_EQ(hex(sent[15]), "F0 43 10 7F 17 01 14 18 4A F7");
    EXPECT_EQ(hex(sent[16]), "F0 43 10 7F 17 01 14 19 00 F7");
    EXPECT_EQ(hex(sent[17]), "F0 43 10 7F 17 01 14 00 32 30 34 31 34 33 64 66 66 F7");

    route.clear();
    ASSERT_TRUE(encoder.send1TemplateDataParamChange(0, 2));
    sent = route.sent();
    // The whole template goes out as 243 single parameter changes.
    ASSERT_EQ(sent.size(), 243u);
    EXPECT_EQ(hex(sent[26]), "F0 43 10 7F 17 01 00 1A 00 F7");
    // Controller 12 has no such change and is refused.
    EXPECT_FALSE(encoder.sendParamChangeOfController(0, 2, 12));
}

TEST_F(MessageEncoderTest, StoreMessages)
{
    // The store message goes out at once. The flash store waits in the queue, so both messages
    // leave in this order after the sendMessage call.
    ASSERT_TRUE(encoder.sendStoreMessage());
    ASSERT_TRUE(encoder.enqueueStoreToFlash());
    ASSERT_TRUE(encoder.sendMessage(nullptr));
    const auto sent = route.sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(hex(sent[0]), "F0 43 10 7F 17 01 22 00 F7");
    EXPECT_EQ(hex(sent[1]), "F0 43 00 7F 17 00 00 11 00 00 6F F7");
}

TEST_F(MessageEncoderTest, NamesWithoutSevenBitCodesStayInsideTheFrame)
{
    api.setParam(ParamAddress(0, 0, 13, -1), QString::fromUtf8("Größe ½ Ü"));
    ASSERT_TRUE(encoder.sendBulk(0, 0));
    const auto sent = route.sent();
    const Bytes& common = sent.at(1);
    // Characters with no 7-bit code become '?', and "ö" and "Ü" lose their marks. The name is
    // padded to 13 characters at bytes 10 to 22 of the common block.
    EXPECT_EQ(std::string(common.begin() + 10, common.begin() + 23), "Gro?e ? U    ");
    for (const auto& m : sent)
        for (std::size_t i = 1; i + 1 < m.size(); ++i)
            ASSERT_LT(m[i], 0x80) << hex(m);
}

} // namespace

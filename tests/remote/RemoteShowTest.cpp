// show: each template's control type by name, and its CC knobs and remote
// assignments counted apart, in the table, for one template and in JSON.
#include "tests/remote/RemoteFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace sim;
using namespace remote_test;

// Sets up three templates, one per kind of knob use, and checks that the text table, the JSON and
// the single-template view all report the same control type name, CC knob count and remote
// assignment count.
TEST_F(RemoteCommands, ShowCountsCcKnobsAndRemoteAssignmentsApart)
{
    // Control type 1: twelve control changes; 0: host parameters.
    SimTemplate ccOnly;
    ccOnly.setTemplateName("Twelve CC");
    ASSERT_TRUE(ccOnly.setControlType(1));
    // Every knob gets a CC number from 20 upward, so all twelve count as CC knobs and the expected
    // row shows 12 and 0.
    for (int k = 0; k < kKnobCount; ++k) ASSERT_TRUE(ccOnly.setCcNumber(k, 20 + k));
    SimTemplate remoteOnly;
    remoteOnly.setTemplateName("Three remote");
    ASSERT_TRUE(remoteOnly.setControlType(0));
    // Knobs 0, 5 and 11 carry an identifier on a template of control type 0, so the expected row
    // shows 0 CC knobs and 3 remote assignments.
    for (int k : {0, 5, 11}) remoteOnly.setRemoteNumber(k, "100000401");
    SimTemplate mixed;
    mixed.setTemplateName("Mixed");
    // The mixed template is of the CC type but also holds a remote identifier on knob 4; its
    // expected row counts 2 CC knobs and 1 remote assignment.
    ASSERT_TRUE(mixed.setControlType(1));
    mixed.setDisplayName(2, "Cutoff");
    ASSERT_TRUE(mixed.setCcNumber(7, 74));
    mixed.setRemoteNumber(4, "000000007");
    keyboard.setStored(0, ccOnly);
    keyboard.setStored(1, remoteOnly);
    keyboard.setStored(2, mixed);
    // The edit buffers are set to the stored templates, so both copies of each template agree
    // before the bank is saved.
    for (int t = 0; t < 3; ++t) keyboard.setEditBuffer(t, keyboard.stored(t));
    std::string error;
    ASSERT_TRUE(saveBankFile(keyboard, path("types.X5R").toStdString(), error)) << error;

    // One entry per template; `number` is the 1-based template number the command prints, so the
    // JSON array is read at number - 1.
    const struct {
        int number;
        const char* row;
        const char* typeName;
        int ccKnobs;
        int remoteAssignments;
    } cases[] = {
        {1, "  1   Twelve CC                    CC            12                   0\n", "CC", 12, 0},
        {2, "  2   Three remote                 Remote         0                   3\n", "Remote", 0, 3},
        {3, "  3   Mixed                        CC             2                   1\n", "CC", 2, 1},
    };
    const Result table = remote({"show", path("types.X5R")});
    ASSERT_EQ(table.code, remote::ExitOk) << table.err.toStdString();
    EXPECT_TRUE(table.out.contains(" No   Template name  VSTi name     Type    CC knobs  Remote assignments\n"))
        << table.out.toStdString();
    EXPECT_TRUE(table.out.contains("Type: what the template's knobs do - CC: send MIDI control changes"))
        << "a legend explains the columns";
    const Result json = remote({"show", "--json", path("types.X5R")});
    ASSERT_EQ(json.code, remote::ExitOk) << json.err.toStdString();
    // A reply that fails to parse gives an empty array, so the size check below fails instead of
    // indexing past the end.
    const QJsonArray templates = QJsonDocument::fromJson(json.out.toUtf8()).object()["templates"].toArray();
    // The JSON lists every template in the bank, not only the three set above.
    ASSERT_EQ(templates.size(), kTemplateCount);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_TRUE(table.out.contains(QLatin1String(c.row))) << table.out.toStdString();
        const QJsonObject o = templates[c.number - 1].toObject();
        EXPECT_EQ(o["controlTypeName"].toString(), QLatin1String(c.typeName));
        // A default of -1 makes a missing key fail the check instead of passing as 0.
        EXPECT_EQ(o["ccKnobs"].toInt(-1), c.ccKnobs);
        EXPECT_EQ(o["remoteAssignments"].toInt(-1), c.remoteAssignments);
        // The third argument picks one template by its 1-based number.
        const Result one = remote({"show", path("types.X5R"), QString::number(c.number)});
        ASSERT_EQ(one.code, remote::ExitOk);
        EXPECT_TRUE(one.out.contains(QStringLiteral("control type %1 (%2 CC knobs, %3 remote assignments)")
                                         .arg(QLatin1String(c.typeName))
                                         .arg(c.ccKnobs)
                                         .arg(c.remoteAssignments)))
            << one.out.toStdString();
    }
}

// Reading parameter descriptions: expressions, ids, groups and templates,
// and the bounds that keep a hostile description from running away.

#include "editor/vstidb/VSTXML.h"

#include "PresetTestSupport.h"

#include <gtest/gtest.h>

using vstidb::test::parsed;

namespace {

// Parses the text and reads its root with no variables and an empty group path; the map the
// reading fills is discarded.
QList<VSTiParameter> readDescription(const QString& xml)
{
    const QDomDocument doc = parsed(xml);
    QList<VSTiParameter> list;
    VSTiParameterMap map;
    vstidb::appendParameterTreeFromVSTXML(&list, &map, doc.documentElement(), {}, {});
    return list;
}

// Wraps a body in the root element that a description must have.
QString described(const QString& body)
{
    return QStringLiteral("<VSTParametersStructure>%1</VSTParametersStructure>").arg(body);
}

struct ExpressionCase {
    const char* expression;
    int expected;
};

void PrintTo(const ExpressionCase& c, std::ostream* os)
{
    *os << vstidb::test::plainLabel(c.expression);
}

class Expression : public testing::TestWithParam<ExpressionCase> {};

// Variables the expressions may use: startID is 10 and x is 3.
TEST_P(Expression, EvaluatesLikeTheDescriptionFormat)
{
    const QHash<QString, int> variables{{QStringLiteral("startID"), 10}, {QStringLiteral("x"), 3}};
    EXPECT_EQ(vstidb::getIntValue(QString::fromLatin1(GetParam().expression), variables), GetParam().expected)
        << GetParam().expression;
}

// The expected values show multiplication splitting before addition and subtraction, with the
// right side taken whole: 2+3*4 is (2+3)*4 = 20, 10-2-3 is 10-(2-3) = 11, and x*2+1 is 3*(2+1) =
// 9. Unknown names, trailing letters, an empty text and 7* all give 0. Past 32 bits the values
// wrap: 4294967297 keeps its low bits, 1, and 2^32 squared gives 0.
INSTANTIATE_TEST_SUITE_P(
    Table, Expression,
    testing::Values(ExpressionCase{"2+3*4", 20}, ExpressionCase{"10-2-3", 11}, ExpressionCase{"-5", -5},
                    ExpressionCase{"nosuchname", 0}, ExpressionCase{"startID+1", 11},
                    ExpressionCase{" startID ", 10}, ExpressionCase{"x*2+1", 9}, ExpressionCase{"2*3*4", 24},
                    ExpressionCase{"12abc", 0}, ExpressionCase{"", 0}, ExpressionCase{"7*", 0},
                    // Beyond 32 bits the arithmetic wraps instead of overflowing.
                    ExpressionCase{"2147483647+1", -2147483647 - 1}, ExpressionCase{"4294967296*4294967296", 0},
                    ExpressionCase{"9223372036854775807+1", 0}, ExpressionCase{"4294967297", 1},
                    ExpressionCase{"99999999999999999999", 0}));

// With 200000 operators, an evaluation that recursed once per operator could exhaust the stack;
// the sum must still come to 200001, and the chain of ones times 3 to 3.
TEST(Expression, LongTextIsEvaluatedWithoutDeepRecursion)
{
    QString sum;
    for (int i = 0; i < 200000; ++i)
        sum += QStringLiteral("1+");
    sum += QStringLiteral("1");
    EXPECT_EQ(vstidb::getIntValue(sum, {}), 200001);

    QString product;
    for (int i = 0; i < 200000; ++i)
        product += QStringLiteral("1*");
    product += QStringLiteral("3");
    EXPECT_EQ(vstidb::getIntValue(product, {}), 3);
}

struct IdCase {
    const char* label;
    const char* body;
    const char* expected; // nullptr: no parameter
};

void PrintTo(const IdCase& c, std::ostream* os)
{
    *os << c.label;
}

class ParamId : public testing::TestWithParam<IdCase> {};

// An id is offset by 4201 and written as a leading 0 and eight hex digits, so id 0 gives 4201, hex
// 1069.
TEST_P(ParamId, BecomesAKindZeroTag)
{
    const QList<VSTiParameter> list = readDescription(described(QString::fromLatin1(GetParam().body)));
    if (GetParam().expected == nullptr) {
        EXPECT_TRUE(list.isEmpty()) << GetParam().body;
        return;
    }
    ASSERT_EQ(list.size(), 1) << GetParam().body;
    EXPECT_EQ(list.first().remoteTagID, QString::fromLatin1(GetParam().expected)) << GetParam().body;
}

// In TemplateValues, startID=10 gives id 11 and tag 4212 (hex 1074). Without a template, startID
// is unknown and counts as 0, so id 1 gives hex 106a. The range held is -4201 (tag 0) to
// 4294963094 (tag ffffffff); ids one step outside it, and parameters without a name or a usable
// id, yield nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, ParamId,
    testing::Values(
        IdCase{"Zero", R"(<Param name="P" id="0"/>)", "000001069"},
        IdCase{"TemplateValues", R"(<Template name="T"><Param name="P" id="startID+1"/></Template>
                  <Group name="G" template="T" values="startID=10"/>)",
               "000001074"},
        // `values` counts only for a template's expansion.
        IdCase{"GroupValuesIgnored",
               R"(<Group name="G" values="startID=10"><Param name="P" id="startID+1"/></Group>)", "00000106a"},
        IdCase{"BypassNumber", R"(<Param name="P" id="10000001"/>)", "00098a6ea"},
        IdCase{"LowestTag", R"(<Param name="P" id="-4201"/>)", "000000000"},
        IdCase{"HighestTag", R"(<Param name="P" id="4294963094"/>)", "0ffffffff"},
        // Numbers the host's 32-bit tag cannot hold are passed over.
        IdCase{"BelowZero", R"(<Param name="P" id="-4202"/>)", nullptr},
        IdCase{"AboveThirtyTwoBits", R"(<Param name="P" id="4294963095"/>)", nullptr},
        IdCase{"FarAbove", R"(<Param name="P" id="9223372036854775807"/>)", nullptr},
        IdCase{"NoId", R"(<Param name="P"/>)", nullptr},
        IdCase{"EmptyId", R"(<Param name="P" id=""/>)", nullptr},
        IdCase{"NoName", R"(<Param id="1"/>)", nullptr}));

// Group names prefix the names inside them. Again reuses id 0 and is dropped because Volume came
// first. A group without a name and an unknown element contribute nothing, and Last, at id 3,
// follows in document order.
TEST(DescriptionTree, GroupsNamesOrderAndFirstOfAnIdWin)
{
    const QList<VSTiParameter> list = readDescription(described(QStringLiteral(R"(
        <Param name="Volume" id="0"/>
        <Group name="Filter">
            <Param name="Cutoff" id="1"/>
            <Group name="Env"><Param name="Attack" id="2"/></Group>
            <Param name="Again" id="0"/>
        </Group>
        <Group><Param name="Unnamed group" id="5"/></Group>
        <Other><Param name="Elsewhere" id="6"/></Other>
        <Param name="Last" id="3"/>)")));
    const QList<VSTiParameter> expected{
        {QStringLiteral("000001069"), {QStringLiteral("Volume")}},
        {QStringLiteral("00000106a"), {QStringLiteral("Filter"), QStringLiteral("Cutoff")}},
        {QStringLiteral("00000106b"), {QStringLiteral("Filter"), QStringLiteral("Env"), QStringLiteral("Attack")}},
        {QStringLiteral("00000106c"), {QStringLiteral("Last")}},
    };
    EXPECT_EQ(list, expected);
}

// One's values make base 100 and step 101, tags 4301 and 4302 (hex 10cd and 10ce); the empty item
// and loose add nothing. In Two both names are unknown and count as 0, so B repeats A's tag 1069
// and is dropped. Two's own child is not read because the group uses a template.
TEST(DescriptionTree, TemplateVariablesStayInTheirGroup)
{
    // The second use of T sees neither the first group's `base` nor `step`;
    // a definition may use the ones before it.
    const QList<VSTiParameter> list = readDescription(described(QStringLiteral(R"(
        <Template name="T"><Param name="A" id="base"/><Param name="B" id="step"/></Template>
        <Group name="One" template="T" values=" base = 100 ; step=base+1;;loose"/>
        <Group name="Two" template="T" values="unrelated=7">
            <Param name="Ignored child" id="50"/>
        </Group>)")));
    const QList<VSTiParameter> expected{
        {QStringLiteral("0000010cd"), {QStringLiteral("One"), QStringLiteral("A")}},
        {QStringLiteral("0000010ce"), {QStringLiteral("One"), QStringLiteral("B")}},
        {QStringLiteral("000001069"), {QStringLiteral("Two"), QStringLiteral("A")}},
    };
    EXPECT_EQ(list, expected);
}

// Children of a group that names a missing template are not read either.
TEST(DescriptionTree, UnknownTemplateAddsNothingEvenWithChildren)
{
    const QList<VSTiParameter> list = readDescription(described(QStringLiteral(R"(
        <Template name="Known"><Param name="K" id="1"/></Template>
        <Group name="G" template="Missing"><Param name="Child" id="2"/></Group>)")));
    EXPECT_TRUE(list.isEmpty());
}

TEST(DescriptionTree, FirstTemplateOfANameIsUsed)
{
    const QList<VSTiParameter> list = readDescription(described(QStringLiteral(R"(
        <Template name="T"><Param name="First" id="1"/></Template>
        <Template name="T"><Param name="Second" id="2"/></Template>
        <Group name="G" template="T"/>)")));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.first().namePath, (QStringList{QStringLiteral("G"), QStringLiteral("First")}));
}

// While T is being expanded, the Again group's use of T is skipped, which leaves only G/P; its n
// is unknown, so its tag is 1069.
TEST(DescriptionBounds, TemplateUsedInsideItsOwnExpansionAddsNothingMore)
{
    const QList<VSTiParameter> self = readDescription(described(QStringLiteral(R"(
        <Template name="T"><Param name="P" id="n"/><Group name="Again" template="T" values="n=n+1"/></Template>
        <Group name="G" template="T"/>)")));
    EXPECT_EQ(self, (QList<VSTiParameter>{{QStringLiteral("000001069"), {QStringLiteral("G"), QStringLiteral("P")}}}));

    const QList<VSTiParameter> mutual = readDescription(described(QStringLiteral(R"(
        <Template name="A"><Param name="a" id="1"/><Group name="toB" template="B"/></Template>
        <Template name="B"><Param name="b" id="2"/><Group name="toA" template="A"/></Template>
        <Group name="G" template="A"/><Group name="H" template="A"/>)")));
    // G expands A, whose toB expands B, whose toA is skipped because A is still in progress. H
    // repeats ids 1 and 2, so the first-of-an-id rule drops everything it adds.
    const QList<VSTiParameter> expected{
        {QStringLiteral("00000106a"), {QStringLiteral("G"), QStringLiteral("a")}},
        {QStringLiteral("00000106b"), {QStringLiteral("G"), QStringLiteral("toB"), QStringLiteral("b")}},
    };
    EXPECT_EQ(mutual, expected);
}

// Forty templates chain T0 to T40 with one parameter each. Expansion stops after 32 levels, so the
// last parameter is P31, id 31, tag 4232 (hex 1088).
TEST(DescriptionBounds, TemplateChainsStopAtThirtyTwoLevels)
{
    QString body;
    for (int i = 0; i < 40; ++i)
        body += QStringLiteral(
                    R"(<Template name="T%1"><Param name="P%1" id="%1"/><Group name="g" template="T%2"/></Template>)")
                    .arg(i)
                    .arg(i + 1);
    body += QStringLiteral(R"(<Group name="top" template="T0"/>)");
    const QList<VSTiParameter> list = readDescription(described(body));
    ASSERT_EQ(list.size(), 32);
    EXPECT_EQ(list.last().remoteTagID, QStringLiteral("000001088"));
    EXPECT_EQ(list.last().namePath.last(), QStringLiteral("P31"));
}

// Level i holds ten groups that all use level i + 1: without a bound on the
// work, `levels` levels are 10^levels expansions.
QString fanOut(int levels, const QString& leaf)
{
    QString body;
    for (int i = 0; i < levels; ++i) {
        body += QStringLiteral("<Template name=\"L%1\">").arg(i);
        // Each group sets n to its own digit plus ten times the n it inherits, so n gains one
        // decimal digit per level; along g3, g1 and g4, n becomes 3, then 31, then 314.
        for (int j = 0; j < 10; ++j)
            body += QStringLiteral(R"(<Group name="g%1" template="L%2" values="n=%1+n+n+n+n+n+n+n+n+n+n"/>)")
                        .arg(j)
                        .arg(i + 1);
        body += QStringLiteral("</Template>");
    }
    body += QStringLiteral("<Template name=\"L%1\">%2</Template>").arg(levels).arg(leaf);
    body += QStringLiteral(R"(<Group name="top" template="L0"/>)");
    return described(body);
}

TEST(DescriptionBounds, RepeatedExpansionEndsAfterABoundedAmountOfWork)
{
    // Nine levels would be a billion expansions of a leaf whose id is always 0, and the test only
    // ends if reading stops early; every expansion repeats tag 1069, so one parameter remains.
    const QList<VSTiParameter> list = readDescription(fanOut(9, QStringLiteral(R"(<Param name="P" id="0"/>)")));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.first().remoteTagID, QStringLiteral("000001069"));
}

TEST(DescriptionBounds, ADescriptionProducesAtMostOneHundredThousandParameters)
{
    // Six levels number a million distinct parameters (n = 0 .. 999999).
    const QList<VSTiParameter> list = readDescription(fanOut(6, QStringLiteral(R"(<Param name="P" id="n"/>)")));
    // The first two come from n = 0, along g0 at every level, and from n = 1, where only the last
    // group is g1. Their tags, 1069 and 106a, show that reading proceeds in document order until
    // it stops.
    EXPECT_LE(list.size(), 100000);
    ASSERT_GE(list.size(), 2);
    EXPECT_EQ(list.at(0).remoteTagID, QStringLiteral("000001069"));
    EXPECT_EQ(list.at(1).remoteTagID, QStringLiteral("00000106a"));
}

TEST(DescriptionBounds, LongExpressionsAndForeignElementsCountAsWork)
{
    // The id text is 400001 characters that sum to 1. Every one of the thousand leaves under three
    // levels gives tag 106a, so only the first, along g0, remains, and evaluating that text must
    // count toward the bound.
    QString longId;
    for (int i = 0; i < 200000; ++i)
        longId += QStringLiteral("0+");
    longId += QStringLiteral("1");
    const QList<VSTiParameter> byText =
        readDescription(fanOut(3, QStringLiteral(R"(<Param name="P" id="%1"/>)").arg(longId)));
    EXPECT_EQ(byText, (QList<VSTiParameter>{{QStringLiteral("00000106a"),
                                             {QStringLiteral("top"), QStringLiteral("g0"), QStringLiteral("g0"),
                                              QStringLiteral("g0"), QStringLiteral("P")}}}));

    // Five levels make 100000 leaves, each with 1000 unknown elements: 100 million visits if
    // skipping them cost nothing against the bound.
    QString foreign;
    for (int i = 0; i < 1000; ++i)
        foreign += QStringLiteral("<Note/>");
    const QList<VSTiParameter> byElements =
        readDescription(fanOut(5, foreign + QStringLiteral(R"(<Param name="P" id="0"/>)")));
    ASSERT_EQ(byElements.size(), 1);
    EXPECT_EQ(byElements.first().remoteTagID, QStringLiteral("000001069"));
}

TEST(DescriptionBounds, DeepGroupsBuiltInMemoryDoNotExhaustTheStack)
{
    // The parser refuses such a file; a document built in code has no limit.
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("VSTParametersStructure"));
    doc.appendChild(root);
    // Built from the inside out: attaching below a deep parent would make
    // each step walk all its ancestors.
    QDomElement inner = doc.createElement(QStringLiteral("Param"));
    inner.setAttribute(QStringLiteral("name"), QStringLiteral("Deep"));
    inner.setAttribute(QStringLiteral("id"), QStringLiteral("0"));
    // 100000 groups end up nested around Deep.
    for (int i = 0; i < 100000; ++i) {
        QDomElement group = doc.createElement(QStringLiteral("Group"));
        group.setAttribute(QStringLiteral("name"), QStringLiteral("g"));
        group.appendChild(inner);
        inner = group;
    }
    root.appendChild(inner);
    QDomElement shallow = doc.createElement(QStringLiteral("Param"));
    shallow.setAttribute(QStringLiteral("name"), QStringLiteral("Shallow"));
    shallow.setAttribute(QStringLiteral("id"), QStringLiteral("1"));
    root.appendChild(shallow);

    QList<VSTiParameter> list;
    VSTiParameterMap map;
    vstidb::appendParameterTreeFromVSTXML(&list, &map, root, {}, {});
    // Only Shallow is read: Deep, far beyond any depth bound, is dropped without overflowing the
    // stack, and its sibling is still read.
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.first().namePath, QStringList{QStringLiteral("Shallow")});
}

// The expansion is called with the group element, the outer path Outer and the template name.
// base=3 comes from the group's values, so id 6 gives tag 4207 (hex 106f), and the group's own
// name G is not added to the path.
TEST(DescriptionTree, TemplateExpansionCanBeAskedForDirectly)
{
    const QDomDocument doc = parsed(described(QStringLiteral(R"(
        <Template name="T"><Param name="P" id="base*2"/></Template>
        <Group name="G" values="base=3"/>)")));
    const QDomElement group = doc.documentElement().firstChildElement(QStringLiteral("Group"));
    QList<VSTiParameter> list;
    VSTiParameterMap map;
    vstidb::appendParameterTemplateFromVSTXML(&list, &map, group, {}, {QStringLiteral("Outer")},
                                              QStringLiteral("T"));
    const QStringList path{QStringLiteral("Outer"), QStringLiteral("P")};
    EXPECT_EQ(list, (QList<VSTiParameter>{{QStringLiteral("00000106f"), path}}));
    // The map is filled with the same tag and path as the list.
    EXPECT_EQ(map.value(QStringLiteral("00000106f")), path);
}

} // namespace

/*
 * Turns a parameter description document into name paths keyed by parameter tag, then applies them
 * to one instrument's tables. readTree walks the Param and Group children of an element. A Group
 * with a template attribute is replaced by the root's Template of that name, read with variables
 * taken from the group's values. A Param's id expression is evaluated, offset by 4201 and written
 * as a nine-digit hexadecimal tag. One Reading is shared by the whole walk, carrying the template
 * index, the templates under expansion and the element and text budgets; the finished list is then
 * merged into the tables or used to filter them.
 */
#include "editor/vstidb/VSTXML.h"

#include "editor/file/EditorData.h"
#include "editor/vstidb/Lookups.h"

#include <QFile>
#include <QSet>

namespace vstidb {

namespace {

constexpr const char* TagVSTParametersStructure = "VSTParametersStructure";
constexpr const char* TagParam = "Param";
constexpr const char* TagGroup = "Group";
constexpr const char* TagControlTemplate = "Template";
constexpr const char* AttributeParamName = "name";
constexpr const char* AttributeParamID = "id";
constexpr const char* AttributeGroupName = "name";
constexpr const char* AttributeGroupTemplate = "template";
constexpr const char* AttributeGroupValues = "values";
constexpr const char* AttributeTemplateName = "name";

// Each template expansion starts over with the parser's depth.
constexpr int MaxGroupNesting = (MaxTemplateNesting + 1) * EditorData::MaxElementDepth;

// The host numbers a plug-in's parameters from here.
constexpr qint64 ParameterTagOffset = 4201;

// What one reading of a description shares across its recursion: the
// templates by name, those being expanded, and how much work is left.
struct Reading {
    // Templates are looked up among the children of the document's root element, whatever element
    // the reading starts from.
    explicit Reading(const QDomElement& anyElement) : root(anyElement.ownerDocument().documentElement()) {}

    QDomElement findTemplate(const QString& name)
    {
        // The index is built on the first look-up and reused by every later expansion of this
        // reading; a name not found gives a null element.
        if (!indexed) {
            // The first template of a name is the one that counts.
            for (QDomElement t = root.firstChildElement(QLatin1String(TagControlTemplate)); !t.isNull();
                 t = t.nextSiblingElement(QLatin1String(TagControlTemplate))) {
                const QString key = t.attribute(QLatin1String(AttributeTemplateName));
                if (!templates.contains(key))
                    templates.insert(key, t);
            }
            indexed = true;
        }
        return templates.value(name);
    }

    QDomElement root;
    QHash<QString, QDomElement> templates;
    bool indexed = false;
    QSet<QString> expanding;
    int templateNesting = 0;
    int groupNesting = 0;
    int elementsLeft = MaxDescriptionElements;
    qsizetype expressionTextLeft = MaxDescriptionExpressionText;

    // Text may be used up exactly, since only going below zero stops the reading, while the
    // element count stops at zero.
    bool exhausted() const { return elementsLeft <= 0 || expressionTextLeft < 0; }
};

void readTree(Reading& reading, QList<VSTiParameter>* list, VSTiParameterMap* map, const QDomElement& element,
              const QHash<QString, int>& variables, const QStringList& groups);

// Arithmetic runs on unsigned 64-bit values, which wrap where signed ones
// would overflow.
quint64 atomValue(QStringView text, const QHash<QString, int>& variables)
{
    const QStringView trimmed = text.trimmed();
    // A variable is looked up before the text is parsed as a number, so a defined name wins even
    // when it reads as digits; a negative variable is sign-extended before it becomes unsigned.
    const auto variable = variables.constFind(trimmed.toString());
    if (variable != variables.constEnd())
        return quint64(qint64(*variable));
    bool ok = false;
    const qint64 number = trimmed.toLongLong(&ok, 10);
    return ok ? quint64(number) : 0;
}

// One factor: atoms joined by "+" and "-", grouped to the right, so it is
// folded from its end (no recursion, however long the text).
quint64 sumValue(QStringView text, const QHash<QString, int>& variables)
{
    qsizetype end = text.size();
    quint64 value = 0;
    bool first = true;
    // Atoms are taken from the right, and each is combined with the value so far by the sign just
    // after it: "10-3-2" gives 2, then 3-2=1, then 10-1=9. The pass at i == -1 takes the leftmost
    // atom, which is empty and so 0 when the text starts with a sign: "-5" becomes 0-5, the
    // unsigned form of -5.
    for (qsizetype i = text.size() - 1; i >= -1; --i) {
        if (i >= 0 && text[i] != QLatin1Char('+') && text[i] != QLatin1Char('-'))
            continue;
        const quint64 atom = atomValue(text.mid(i + 1, end - i - 1), variables);
        if (first)
            value = atom;
        else
            value = text[end] == QLatin1Char('+') ? atom + value : atom - value;
        first = false;
        end = i;
    }
    return value;
}

quint64 expressionValue(const QString& expression, const QHash<QString, int>& variables)
{
    quint64 product = 1;
    qsizetype start = 0;
    for (;;) {
        const qsizetype star = expression.indexOf(QLatin1Char('*'), start);
        const qsizetype end = star < 0 ? expression.size() : star;
        // Each piece between stars is a sum, and the product wraps modulo 2^64: "2*3+1" is 2*(3+1)
        // = 8.
        product *= sumValue(QStringView(expression).mid(start, end - start), variables);
        if (star < 0)
            return product;
        start = star + 1;
    }
}

void readParam(Reading& reading, QList<VSTiParameter>* list, VSTiParameterMap* map, const QDomElement& param,
               const QHash<QString, int>& variables, const QStringList& groups)
{
    const QString expression = param.attribute(QLatin1String(AttributeParamID));
    if (!param.hasAttribute(QLatin1String(AttributeParamName)) || expression.isEmpty())
        return;
    // The id text is charged before it is evaluated, so a Param later passed over for its range or
    // a repeated tag still uses up budget.
    reading.expressionTextLeft -= expression.size();
    if (reading.exhausted())
        return;
    // A number the host cannot hold in its 32-bit tag names no parameter of
    // the plug-in: such a Param is passed over rather than wrapped onto one.
    const qint64 tag = qint64(expressionValue(expression, variables) + quint64(ParameterTagOffset));
    if (tag < 0 || tag > qint64(0xFFFFFFFFu))
        return;
    const QString id = QStringLiteral("%1").arg(tag, 9, 16, QLatin1Char('0'));
    // The first Param with a given tag wins, and this includes tags already in the map passed in.
    if (map->contains(id))
        return;
    const QStringList path = groups + QStringList{param.attribute(QLatin1String(AttributeParamName))};
    list->append({id, path});
    map->insert(id, path);
}

// `variables` is taken by value, so this group's definitions reach only its own expansion and
// never its siblings.
void expandTemplate(Reading& reading, QList<VSTiParameter>* list, VSTiParameterMap* map, const QDomElement& group,
                    QHash<QString, int> variables, const QStringList& groups, const QString& templateName)
{
    const QString values = group.attribute(QLatin1String(AttributeGroupValues));
    reading.expressionTextLeft -= values.size();
    if (reading.exhausted())
        return;
    const QStringList pieces = values.split(QLatin1Char(';'));
    // Pieces are read in order, and each value is evaluated with the earlier ones already defined:
    // "a=2;b=a*3" sets b to 6. A piece without "=" uses its whole text as both name and value, and
    // every value is cut to 32 bits.
    for (const QString& piece : pieces) {
        const qsizetype equals = piece.indexOf(QLatin1Char('='));
        const QString name = (equals < 0 ? piece : piece.left(equals)).trimmed();
        const QString value = (equals < 0 ? piece : piece.mid(equals + 1)).trimmed();
        if (!name.isEmpty() && !value.isEmpty())
            variables.insert(name, getIntValue(value, variables));
    }
    const QDomElement body = reading.findTemplate(templateName);
    // The values are charged and defined before this check, so a template that is missing, already
    // under expansion or too deep still costs its text but adds nothing.
    if (body.isNull() || reading.expanding.contains(templateName) || reading.templateNesting >= MaxTemplateNesting)
        return;
    // The name stays in `expanding` only while its own expansion runs, so a later sibling may use
    // the same template again.
    reading.expanding.insert(templateName);
    ++reading.templateNesting;
    readTree(reading, list, map, body, variables, groups);
    --reading.templateNesting;
    reading.expanding.remove(templateName);
}

void readTree(Reading& reading, QList<VSTiParameter>* list, VSTiParameterMap* map, const QDomElement& element,
              const QHash<QString, int>& variables, const QStringList& groups)
{
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        // Every element counts, read or passed over: a template full of
        // foreign elements costs its walk each time it is used.
        if (reading.exhausted())
            return;
        --reading.elementsLeft;
        const QString tag = child.tagName();
        const bool isParam = tag == QLatin1String(TagParam);
        if (!isParam && tag != QLatin1String(TagGroup))
            continue;
        if (isParam) {
            readParam(reading, list, map, child, variables, groups);
            continue;
        }
        // A Group without a name attribute is skipped together with everything inside it.
        if (!child.hasAttribute(QLatin1String(AttributeGroupName)))
            continue;
        const QStringList inner = groups + QStringList{child.attribute(QLatin1String(AttributeGroupName))};
        const QString templateName = child.attribute(QLatin1String(AttributeGroupTemplate));
        // A Group with a template has its own children ignored and only the template's body read.
        // A Group without one descends only below MaxGroupNesting, and a deeper one is skipped
        // whole.
        if (!templateName.isEmpty()) {
            expandTemplate(reading, list, map, child, variables, inner, templateName);
        } else if (reading.groupNesting < MaxGroupNesting) {
            // The parser bounds a file's depth; a document built in memory
            // has no such bound.
            ++reading.groupNesting;
            readTree(reading, list, map, child, variables, inner);
            --reading.groupNesting;
        }
    }
}

void mergeDescription(VSTiTables* tables, const QList<VSTiParameter>& described, const QString& instrument)
{
    QList<VSTiParameter>& list = tables->parameterLists[instrument];
    VSTiParameterMap& map = tables->parameterMaps[instrument];
    // New tags are appended in description order, while a tag already present keeps its place and
    // takes the described name path.
    for (const VSTiParameter& d : described) {
        if (!map.contains(d.remoteTagID)) {
            list.append(d);
        } else {
            for (VSTiParameter& present : list) {
                if (present.remoteTagID == d.remoteTagID) {
                    present.namePath = d.namePath;
                    break;
                }
            }
        }
        map.insert(d.remoteTagID, d.namePath);
    }
}

void filterByDescription(VSTiTables* tables, QList<VSTiParameter> described, const QString& instrument)
{
    QList<VSTiParameter>& list = tables->parameterLists[instrument];
    VSTiParameterMap& map = tables->parameterMaps[instrument];
    const QString bypass = QString::fromLatin1(BypassID);
    // A reported bypass entry is put in front with its reported name path, so it stays even when
    // the description leaves it out.
    if (map.contains(bypass)) {
        for (const VSTiParameter& present : std::as_const(list)) {
            if (present.remoteTagID == bypass) {
                described.prepend(present);
                break;
            }
        }
    }
    // A copy of the reported tags decides what may stay, since the map itself is emptied next.
    // Described parameters the plug-in did not report are dropped, and so are reported ones the
    // description omits.
    const VSTiParameterMap reported = map;
    list.clear();
    map.clear();
    for (const VSTiParameter& d : std::as_const(described)) {
        // A description that lists the bypass switch itself would otherwise
        // put it in the list twice, behind the one kept in front.
        if (!reported.contains(d.remoteTagID) || map.contains(d.remoteTagID))
            continue;
        list.append(d);
        map.insert(d.remoteTagID, d.namePath);
    }
}

} // namespace

int getIntValue(const QString& expression, const QHash<QString, int>& variables)
{
    // Only the low 32 bits are kept, as a signed int: 0xFFFFFFFF comes back as -1.
    return int(quint32(expressionValue(expression, variables)));
}

void appendParameterTreeFromVSTXML(QList<VSTiParameter>* list, VSTiParameterMap* map, const QDomElement& element,
                                   QHash<QString, int> variables, const QStringList& groups)
{
    // Each call gets a fresh Reading, so its budgets and template index cover only this one walk.
    Reading reading(element);
    readTree(reading, list, map, element, variables, groups);
}

void appendParameterTemplateFromVSTXML(QList<VSTiParameter>* list, VSTiParameterMap* map, const QDomElement& group,
                                       QHash<QString, int> variables, const QStringList& groups,
                                       const QString& templateName)
{
    Reading reading(group);
    expandTemplate(reading, list, map, group, std::move(variables), groups, templateName);
}

void updateParameterListFromVSTXMLDomDocument(VSTiTables* tables, const QDomDocument& document,
                                              const QString& instrument, bool merge)
{
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String(TagVSTParametersStructure))
        return;
    QList<VSTiParameter> described;
    VSTiParameterMap describedMap;
    // The walk fills a separate map used only to drop repeated tags; the instrument's tables are
    // touched only in the step below.
    appendParameterTreeFromVSTXML(&described, &describedMap, root, {}, {});
    if (merge)
        mergeDescription(tables, described, instrument);
    else
        filterByDescription(tables, std::move(described), instrument);
}

void updateParameterListFromVSTXMLFile(VSTiTables* tables, QFile& file, const QString& instrument, bool merge)
{
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = file.readAll();
    file.close();
    QDomDocument document;
    if (!EditorData::parseDocument(data, &document))
        return;
    updateParameterListFromVSTXMLDomDocument(tables, document, instrument, merge);
}

} // namespace vstidb

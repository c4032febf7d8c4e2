/*
 * Moves the remote memory to and from XML elements. The get functions build one element per bank,
 * template or knob, with one child per value. The set functions find each expected child through
 * FirstChildren, write whatever they find, try every value, and return false if any value was
 * missing. Bank reads and writes hold the memory lock throughout. Template and knob documents wrap
 * these elements with source-number attributes for the clipboard and drag, and the paste functions
 * refuse targets outside the templates and knobs. Parsing checks element depth before any tree is
 * built, and the last functions convert remote parameter strings between a decimal and a hex form.
 */
#include "editor/file/EditorData.h"

#include "editor/app/EditorConstants.h"
#include "editor/file/XmlDepth.h"
#include "editor/memory/ParamAddress.h"
#include "editor/memory/RemoteMemAPI.h"

#include <QDomDocumentType>
#include <QDomImplementation>
#include <QHash>
#include <QXmlStreamReader>

#include <optional>

namespace {

constexpr int TemplateCount = ParamAddress::TemplateCount;
constexpr int KnobCount = ParamAddress::ControllerCount;

QString tagOr(const QString& tag, const char* fallback)
{
    return tag.isEmpty() ? QString::fromLatin1(fallback) : tag;
}

ParamAddress templateAddress(int bank, int templ, int controller)
{
    return ParamAddress(bank, templ, controller, ParamAddress::None);
}

ParamAddress knobAddress(int bank, int templ, int knob, int parameter)
{
    return ParamAddress(bank, templ, knob, parameter);
}

// Hex digits of either case are accepted; anything else gives -1, which parseUnsigned32 takes as a
// refusal.
int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Unsigned 32-bit number from digits of the given base; nothing else is
// accepted (no sign, no blanks, no prefix).
std::optional<quint32> parseUnsigned32(QStringView text, int base)
{
    // Empty text is refused. "ff" in base 16 gives 255, and "12a" in base 10 is refused at its
    // third character.
    if (text.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (QChar c : text) {
        const int digit = digitValue(c);
        if (digit < 0 || digit >= base)
            return std::nullopt;
        value = value * quint64(base) + quint64(digit);
        // Checking after each digit keeps the value within 32 bits before the next multiply, so
        // the 64-bit product never wraps. "4294967296" in base 10 is refused at its last digit.
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    return quint32(value);
}

// The first child element of each name, found in one pass: reading looks up
// every expected element by name, and a hostile file may hold a great many
// siblings.
class FirstChildren {
public:
    // Only the first element of each name is kept, the same one firstChildElement would find.
    // Later duplicates are ignored, and an absent name gives a null element.
    explicit FirstChildren(const QDomElement& parent)
    {
        for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            const QString name = e.tagName();
            if (!m_children.contains(name))
                m_children.insert(name, e);
        }
    }
    QDomElement operator[](const QString& name) const { return m_children.value(name); }

private:
    QHash<QString, QDomElement> m_children;
};

void writeText(RemoteMemAPI* api, const QDomElement& child, const ParamAddress& address)
{
    QString text = child.text();
    // A controller's remote tag id is stored in lower case; every other text is written as it
    // stands.
    if (address.isControllerAdr() && address.isRemoteTagIDAdr())
        text = text.toLower();
    api->setParam(address, text);
}

void writeNumber(RemoteMemAPI* api, const QDomElement& child, const ParamAddress& address)
{
    // Text that is not a number writes 0, which memory may refuse.
    api->setParam(address, long(child.text().toInt()));
}

// Gives false when the element is absent, and memory is then left untouched.
bool readText(RemoteMemAPI* api, const FirstChildren& children, const char* tag, const ParamAddress& address)
{
    const QDomElement child = children[QLatin1String(tag)];
    if (child.isNull())
        return false;
    writeText(api, child, address);
    return true;
}

bool readNumber(RemoteMemAPI* api, const FirstChildren& children, const char* tag, const ParamAddress& address)
{
    const QDomElement child = children[QLatin1String(tag)];
    if (child.isNull())
        return false;
    writeNumber(api, child, address);
    return true;
}

QDomDocument documentOfType(const char* docType)
{
    QDomImplementation impl;
    return QDomDocument(impl.createDocumentType(QString::fromLatin1(docType), QString(), QString()));
}

} // namespace

// ---- One value ---------------------------------------------------------------

void EditorData::getStringParamToDomElement(RemoteMemAPI* api, QDomDocument& doc, QDomElement& parent,
                                            const QString& tag, const ParamAddress& address)
{
    QDomElement child = doc.createElement(tag);
    const QString value = api->getParamQString(address);
    // An empty value gives an element with no text node, which reads back as an empty string.
    if (!value.isEmpty())
        child.appendChild(doc.createTextNode(value));
    parent.appendChild(child);
}

void EditorData::getNumericParamToDomElement(RemoteMemAPI* api, QDomDocument& doc, QDomElement& parent,
                                             const QString& tag, const ParamAddress& address)
{
    QDomElement child = doc.createElement(tag);
    child.appendChild(doc.createTextNode(QString::number(api->getParam(address).getCurrentValue())));
    parent.appendChild(child);
}

// These two search the parent once per call; the bulk readers below use FirstChildren instead.
bool EditorData::setStringParamFromDomElement(RemoteMemAPI* api, const QDomElement& parent,
                                              const QString& tag, const ParamAddress& address)
{
    const QDomElement child = parent.firstChildElement(tag);
    if (child.isNull())
        return false;
    writeText(api, child, address);
    return true;
}

bool EditorData::setNumericParamFromDomElement(RemoteMemAPI* api, const QDomElement& parent,
                                               const QString& tag, const ParamAddress& address)
{
    const QDomElement child = parent.firstChildElement(tag);
    if (child.isNull())
        return false;
    writeNumber(api, child, address);
    return true;
}

// ---- Memory -> elements ------------------------------------------------------

QDomElement EditorData::getControllerDomElement(RemoteMemAPI* api, QDomDocument& doc, int bank, int templ,
                                                int knob, const QString& tag)
{
    QDomElement e = doc.createElement(tagOr(tag, TagController));
    getStringParamToDomElement(api, doc, e, QLatin1String(TagControllerDisplayName),
                               knobAddress(bank, templ, knob, ParamAddress::ParamDisplayName));
    getNumericParamToDomElement(api, doc, e, QLatin1String(TagControllerCCNumber),
                                knobAddress(bank, templ, knob, ParamAddress::ParamCCNumber));
    getNumericParamToDomElement(api, doc, e, QLatin1String(TagControllerDisplayFormat),
                                knobAddress(bank, templ, knob, ParamAddress::ParamDisplayFormat));
    getStringParamToDomElement(api, doc, e, QLatin1String(TagControllerRemoteNumber),
                               knobAddress(bank, templ, knob, ParamAddress::ParamRemoteTagID));
    return e;
}

QDomElement EditorData::getTemplateDomElement(RemoteMemAPI* api, QDomDocument& doc, int bank, int templ,
                                              const QString& tag)
{
    QDomElement e = doc.createElement(tagOr(tag, TagTemplate));
    getStringParamToDomElement(api, doc, e, QLatin1String(TagTemplateName),
                               templateAddress(bank, templ, ParamAddress::ControllerTemplateName));
    getStringParamToDomElement(api, doc, e, QLatin1String(TagTemplateVSTiName),
                               templateAddress(bank, templ, ParamAddress::ControllerVSTiName));
    getNumericParamToDomElement(api, doc, e, QLatin1String(TagTemplateControlType),
                                templateAddress(bank, templ, ParamAddress::ControllerControlType));
    // Knob elements are named from TagKnobNames in knob order, one per knob.
    for (int k = 0; k < KnobCount; ++k)
        e.appendChild(getControllerDomElement(api, doc, bank, templ, k, QLatin1String(TagKnobNames[k])));
    return e;
}

QDomElement EditorData::getBankDomElement(RemoteMemAPI* api, QDomDocument& doc, int bank, const QString& tag,
                                          bool withEditBuffer)
{
    QDomElement root = doc.createElement(tagOr(tag, TagEditorBank));
    // One lock for the whole bank, so the file shows one moment of memory
    // even while the keyboard is sending.
    std::lock_guard lock(api->memoryLock());
    // Templates are tagged by filling the pattern with their 1-based number, so template index 0
    // gets the pattern filled with 1.
    for (int t = 0; t < TemplateCount; ++t)
        root.appendChild(getTemplateDomElement(api, doc, bank, t, QString::fromLatin1(TagTemplateNumber).arg(t + 1)));
    // With the edit buffer, the current bank's templates follow under their own tag pattern, then
    // one info element holding the current template number.
    if (withEditBuffer) {
        for (int t = 0; t < TemplateCount; ++t)
            root.appendChild(getTemplateDomElement(api, doc, RemoteMemory::CurrentBank, t,
                                                   QString::fromLatin1(TagEditBuffTemplateNumber).arg(t + 1)));
        QDomElement info = doc.createElement(QLatin1String(TagBankInfo));
        getNumericParamToDomElement(api, doc, info, QLatin1String(TagCurrentTemplateNumber),
                                    ParamAddress(RemoteMemory::CurrentBank,
                                                 ParamAddress::TemplateCurrentTemplateNumber,
                                                 ParamAddress::None, ParamAddress::None));
        root.appendChild(info);
    }
    return root;
}

// ---- Elements -> memory ------------------------------------------------------

bool EditorData::setControllerDomElement(RemoteMemAPI* api, const QDomElement& element, int bank, int templ,
                                         int knob, const QString& /*docType*/, const QString& tag)
{
    if (element.isNull())
        return false;
    // A non-empty tag must match the element's name; an empty tag accepts any name.
    if (!tag.isEmpty() && element.tagName() != tag)
        return false;
    // Every value is attempted, even after one is missing.
    const FirstChildren children(element);
    bool complete = true;
    complete &= readText(api, children, TagControllerDisplayName,
                         knobAddress(bank, templ, knob, ParamAddress::ParamDisplayName));
    complete &= readNumber(api, children, TagControllerCCNumber,
                           knobAddress(bank, templ, knob, ParamAddress::ParamCCNumber));
    complete &= readNumber(api, children, TagControllerDisplayFormat,
                           knobAddress(bank, templ, knob, ParamAddress::ParamDisplayFormat));
    complete &= readText(api, children, TagControllerRemoteNumber,
                         knobAddress(bank, templ, knob, ParamAddress::ParamRemoteTagID));
    return complete;
}

bool EditorData::setTemplateDomElement(RemoteMemAPI* api, const QDomElement& element, int bank, int templ,
                                       const QString& docType, const QString& tag)
{
    if (element.isNull())
        return false;
    if (!tag.isEmpty() && element.tagName() != tag)
        return false;
    const FirstChildren children(element);
    bool complete = true;
    complete &= readText(api, children, TagTemplateName,
                         templateAddress(bank, templ, ParamAddress::ControllerTemplateName));
    complete &= readText(api, children, TagTemplateVSTiName,
                         templateAddress(bank, templ, ParamAddress::ControllerVSTiName));
    complete &= readNumber(api, children, TagTemplateControlType,
                           templateAddress(bank, templ, ParamAddress::ControllerControlType));
    for (int k = 0; k < KnobCount; ++k) {
        // A missing knob element is null, so setControllerDomElement returns false for it while
        // the other knobs are still read.
        const QDomElement knob = children[QLatin1String(TagKnobNames[k])];
        complete &= setControllerDomElement(api, knob, bank, templ, k, docType, QString());
    }
    return complete;
}

bool EditorData::setBankDomElement(RemoteMemAPI* api, const QDomElement& element, int bank,
                                   const QString& docType, bool editBuffer, const QString& tag)
{
    if (element.isNull())
        return false;
    if (!tag.isEmpty() && element.tagName() != tag)
        return false;
    // A document of another type is accepted without anything being written.
    if (docType != QLatin1String(DocType))
        return true;
    // editBuffer only chooses which element names are read; the values go into the bank given
    // either way.
    const QString pattern = QString::fromLatin1(editBuffer ? TagEditBuffTemplateNumber : TagTemplateNumber);
    std::lock_guard lock(api->memoryLock());
    const FirstChildren children(element);
    bool complete = true;
    // Element numbers are 1-based and template indexes 0-based, so element 1 fills template 0.
    for (int i = 1; i <= TemplateCount; ++i) {
        const QDomElement t = children[pattern.arg(i)];
        complete &= setTemplateDomElement(api, t, bank, i - 1, docType, QString());
    }
    return complete;
}

// ---- Clipboard and drag documents ------------------------------------------

QDomDocument EditorData::getTemplateDocument(RemoteMemAPI* api, int bank, int templ)
{
    QDomDocument doc = documentOfType(TemplateDocType);
    QDomElement root = getTemplateDomElement(api, doc, bank, templ, QLatin1String(TagTemplate));
    // The source template and bank are kept as attributes so that a paste can report where the
    // data came from.
    root.setAttribute(QLatin1String(AttributeTemplateNumber), templ);
    root.setAttribute(QLatin1String(AttributeBankNumber), bank);
    doc.appendChild(root);
    return doc;
}

QDomDocument EditorData::getKnobDocument(RemoteMemAPI* api, int templ, int knob)
{
    QDomDocument doc = documentOfType(KnobDocType);
    // A knob document is always read from the current bank.
    QDomElement root = getControllerDomElement(api, doc, RemoteMemory::CurrentBank, templ, knob,
                                               QLatin1String(TagController));
    root.setAttribute(QLatin1String(AttributeKnobNumber), knob);
    doc.appendChild(root);
    return doc;
}

QByteArray EditorData::getTemplateMimeData(RemoteMemAPI* api, int bank, int templ)
{
    // toByteArray(1) indents each level by one space.
    return getTemplateDocument(api, bank, templ).toByteArray(1);
}

QByteArray EditorData::getKnobMimeData(RemoteMemAPI* api, int templ, int knob)
{
    return getKnobDocument(api, templ, knob).toByteArray(1);
}

namespace {

int intAttribute(const QDomElement& root, const char* name)
{
    if (root.isNull() || !root.hasAttribute(QLatin1String(name)))
        return -1;
    bool ok = false;
    // Blanks around the number are dropped and anything else fails: " 7 " gives 7, "7a" gives -1,
    // and a missing attribute also gives -1.
    const int value = root.attribute(QLatin1String(name)).trimmed().toInt(&ok);
    return ok ? value : -1;
}

bool parseRoot(const QByteArray& data, QDomElement* root)
{
    QDomDocument doc;
    if (!EditorData::parseDocument(data, &doc))
        return false;
    *root = doc.documentElement();
    // A document without a root element counts as a failed parse.
    return !root->isNull();
}

} // namespace

int EditorData::getTemplateNumberAttribute(const QDomElement& root)
{
    return intAttribute(root, AttributeTemplateNumber);
}

int EditorData::getBankNumberAttribute(const QDomElement& root)
{
    return intAttribute(root, AttributeBankNumber);
}

int EditorData::getKnobNumberAttribute(const QDomElement& root)
{
    const int knob = intAttribute(root, AttributeKnobNumber);
    // Out-of-range knob numbers are reported as -1.
    return (knob >= 0 && knob < KnobCount) ? knob : -1;
}

bool EditorData::pasteTemplateMimeData(RemoteMemAPI* api, const QByteArray& data, int bank, int templ,
                                       int* sourceTemplate, int* sourceBank)
{
    QDomElement root;
    const bool parsed = parseRoot(data, &root);
    // The source numbers are reported before the target is checked, so a refused paste still tells
    // where its data came from. Data that does not parse reports -1 for both.
    if (sourceTemplate)
        *sourceTemplate = parsed ? getTemplateNumberAttribute(root) : -1;
    if (sourceBank)
        *sourceBank = parsed ? getBankNumberAttribute(root) : -1;
    if (!parsed)
        return false;
    // Template numbers 50 and up and negative banks address the banks' own
    // flags and the keyboard's state, not templates: a paste must not reach them.
    if (!api || bank < 0 || bank >= api->getQuantityOfBank() || templ < 0 || templ >= ParamAddress::TemplateCount)
        return false;
    // The root's tag name is not checked, and each value present is written even when others are
    // missing.
    return setTemplateDomElement(api, root, bank, templ, QLatin1String(DocType), QString());
}

bool EditorData::pasteKnobMimeData(RemoteMemAPI* api, const QByteArray& data, int templ, int knob,
                                   int* sourceKnob)
{
    QDomElement root;
    const bool parsed = parseRoot(data, &root);
    if (sourceKnob)
        *sourceKnob = parsed ? getKnobNumberAttribute(root) : -1;
    if (!parsed)
        return false;
    // Controller numbers past the knobs name the template's own values.
    if (templ < 0 || templ >= ParamAddress::TemplateCount || knob < 0 || knob >= KnobCount)
        return false;
    // Knob pastes always write into the current bank.
    return setControllerDomElement(api, root, RemoteMemory::CurrentBank, templ, knob,
                                   QLatin1String(DocType), QString());
}

// ---- Parsing -------------------------------------------------------------------

bool EditorData::parseDocument(const QByteArray& data, QDomDocument* doc, QString* errorText, int* errorLine)
{
    // A streaming pass first: it needs no memory per level, so depth can be
    // checked before the tree (whose building and freeing recurse) exists.
    // Bank files are plain enough for a look at the bytes to settle it; the
    // tokenising pass, as dear as building the tree, is for the others.
    QXmlStreamReader scan(data);
    scan.setNamespaceProcessing(true);
    int depth = 0;
    // When the quick byte check settles the depth, the token pass is skipped entirely.
    const bool shallow = xmldepth::certainlyWithin(data, MaxElementDepth);
    while (!shallow && !scan.atEnd()) {
        const QXmlStreamReader::TokenType token = scan.readNext();
        // Depth rises on each start tag and falls on each end tag, so only nesting counts, not the
        // number of siblings. The first start tag past MaxElementDepth ends the parse, reporting
        // its line.
        if (token == QXmlStreamReader::StartElement && ++depth > MaxElementDepth) {
            if (errorText)
                *errorText = QStringLiteral("elements are nested too deeply");
            if (errorLine)
                *errorLine = int(scan.lineNumber());
            return false;
        }
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    // Syntax errors are left to the tree parser, which reports them itself.
    int column = 0;
    int line = 0;
    QString text;
    // setContent parses with namespace processing, as the scan does, and hands back its own
    // message and line on failure; the column is not passed on.
    if (!doc->setContent(data, true, &text, &line, &column)) {
        if (errorText)
            *errorText = text;
        if (errorLine)
            *errorLine = line;
        return false;
    }
    return true;
}

// ---- Remote numbers ----------------------------------------------------------

QString EditorData::translatePellremoteparam2Sremoteparam(const QString& pell)
{
    // The decimal form is one type character followed by ten decimal digits, padded on the left
    // with zeros. "12345" pads to "00000012345", giving type "0" and value 12345 = 0x3039, so the
    // result is "000003039". Digits that are not decimal, or a value past 32 bits, give value 0.
    const QString padded = pell.rightJustified(11, QLatin1Char('0'));
    const quint32 value = parseUnsigned32(QStringView(padded).right(10), 10).value_or(0);
    return padded.left(1) + QString::number(value, 16).rightJustified(8, QLatin1Char('0'));
}

QString EditorData::translateSremoteparam2Pellremoteparam(const QString& s)
{
    const quint32 value = getRemoteParamContentsFromSRemoteStringParam(s);
    // The reverse direction: "000003039" reads 0x3039 = 12345 from its last eight characters and
    // gives "0" followed by "0000012345".
    return s.left(1) + QString::number(value).rightJustified(10, QLatin1Char('0'));
}

quint32 EditorData::getRemoteParamContentsFromSRemoteStringParam(const QString& s)
{
    // The last eight characters are read as hex. A shorter string is read whole, and text that is
    // not hex gives 0.
    return parseUnsigned32(QStringView(s).right(8), 16).value_or(0);
}

int EditorData::getRemoteParamTypeFromSRemoteStringParam(const QString& s)
{
    // The first character is read as one hex digit, so "a00003039" gives 10. An empty string or a
    // non-hex character gives 0.
    return int(parseUnsigned32(QStringView(s).left(1), 16).value_or(0));
}

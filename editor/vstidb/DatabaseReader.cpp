/*
 * Reads the database file as a token stream and collects one edition's instruments. `Walker` puts
 * `QXmlStreamReader` or the fast tokenizer behind one interface and counts element depth itself.
 * `walkDatabase` checks the document type and root and hands each child of `dawlist` to a
 * callback, `readDatabase` picks the first `daw` of the edition, `readEdition` turns its `vsti`
 * elements into entries, and `readTree` recurses through groups. Each reader is called on a start
 * tag and returns on that element's end tag, since callers compare the depth with the level
 * outside to know where they stop.
 */
#include "editor/vstidb/DatabaseReader.h"

#include "editor/file/EditorData.h"
#include "editor/vstidb/DatabaseFastReader.h"

#include <algorithm>

namespace vstidb::database {

namespace {

const QLatin1String TagDawList("dawlist");
const QLatin1String TagDaw("daw");
const QLatin1String TagVSTi("vsti");
const QLatin1String TagGroup("group");
const QLatin1String TagParameter("parameter");
const QLatin1String AttributeName("name");
const QLatin1String AttributeId("id");

// The host's identifier of a parameter from the file's form of it, without
// the general conversion's temporaries in the usual case of eleven digits.
QString hostIdentifier(const QString& pell)
{
    // Any other form goes to the general conversion. The fast path copies the first character and
    // writes the other ten decimal digits as eight lowercase hex digits, e.g. "51234567890" gives
    // 1234567890 = 0x499602d2 and so "5499602d2".
    if (pell.size() != 11
        || !std::all_of(pell.begin(), pell.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return EditorData::translatePellremoteparam2Sremoteparam(pell);
    quint64 value = 0;
    for (qsizetype i = 1; i < 11; ++i)
        value = value * 10 + quint64(pell.at(i).unicode() - u'0');
    // Ten digits may exceed 32 bits; such an identifier reads as 0.
    if (value > 0xFFFFFFFFull)
        value = 0;
    // Nine characters: the copied first one, then eight digits filled from the right, lowest four
    // bits first, so unused high positions become zeros, e.g. the overflowing "19999999999" gives
    // "100000000".
    QString id(9, Qt::Uninitialized);
    QChar* out = id.data();
    out[0] = pell.at(0);
    for (int i = 8; i >= 1; --i, value >>= 4)
        out[i] = QLatin1Char("0123456789abcdef"[value & 0xF]);
    return id;
}

// The children of the `vsti` or `group` element the walker stands on.
// `groups` is the path of the group, so each parameter's path is one copy.
void readTree(Walker& walker, QStringList* groups, Entry* entry)
{
    // The walker stands on the start tag, so its depth counts this element; after its end tag the
    // depth drops to `outside`, and this call returns there.
    const int outside = walker.depth() - 1;
    while (walker.next()) {
        if (walker.isEndElement() && walker.depth() == outside)
            return;
        if (!walker.isStartElement())
            continue;
        if (walker.nameIs(TagParameter)) {
            const QString pell = walker.attribute(AttributeId);
            // A parameter without an id or a name is dropped. When an id comes twice in one
            // instrument only its first occurrence is kept, so the list and the map hold the same
            // parameters, the list in document order.
            if (!pell.isEmpty() && walker.hasAttribute(AttributeName)) {
                QString id = hostIdentifier(pell);
                if (!entry->map.contains(id)) {
                    QStringList path;
                    path.reserve(groups->size() + 1);
                    path.append(*groups);
                    path.append(walker.attribute(AttributeName));
                    entry->parameters.append({id, path});
                    entry->map.insert(std::move(id), std::move(path));
                }
            }
            walker.skipElement();
        } else if (walker.nameIs(TagGroup) && walker.hasAttribute(AttributeName)) {
            // A nameless group is skipped with everything inside it. A named one adds its name to
            // the shared path for the recursion and removes it afterwards, so its siblings see the
            // path unchanged.
            groups->append(walker.attribute(AttributeName));
            readTree(walker, groups, entry);
            groups->removeLast();
        } else {
            walker.skipElement();
        }
    }
}

} // namespace

// A fast walker gives its reader no data, so that reader stays unused.
Walker::Walker(const QByteArray& data, Tokens tokens)
    : m_reader(tokens == Tokens::General ? data : QByteArray())
{
    if (tokens == Tokens::Fast)
        m_fast = std::make_unique<FastTokenizer>(data);
    // Prefixes mean nothing in this file; resolving them costs a tenth of the read.
    m_reader.setNamespaceProcessing(false);
}

Walker::~Walker() = default;

bool Walker::next()
{
    m_kind = Kind::Other;
    // Once failed, the walker stays at its end; `failed()` also reports the general reader's own
    // errors.
    if (m_failed)
        return false;
    if (m_fast) {
        switch (m_fast->next()) {
        case FastTokenizer::Token::StartElement:
            m_kind = Kind::Start;
            break;
        case FastTokenizer::Token::EndElement:
            m_kind = Kind::End;
            break;
        // Document types, like text and comments on the general path, leave the depth unchanged.
        case FastTokenizer::Token::DocType:
            m_kind = Kind::DocType;
            return true;
        case FastTokenizer::Token::End:
            return false;
        case FastTokenizer::Token::Declined:
            m_failed = true;
            return false;
        }
    } else {
        if (m_reader.atEnd())
            return false;
        switch (m_reader.readNext()) {
        case QXmlStreamReader::StartElement:
            m_kind = Kind::Start;
            break;
        case QXmlStreamReader::EndElement:
            m_kind = Kind::End;
            break;
        case QXmlStreamReader::DTD:
            m_kind = Kind::DocType;
            return true;
        case QXmlStreamReader::Invalid:
            return false;
        default:
            return true;
        }
    }
    if (m_kind == Kind::End) {
        --m_depth;
        return true;
    }
    // A start tag opens a level; a level beyond the editor's limit ends the walk as a failure.
    if (++m_depth > EditorData::MaxElementDepth) {
        m_failed = true;
        return false;
    }
    return true;
}

void Walker::skipElement()
{
    // Called on a start tag, this reads on until the depth falls back below that element, leaving
    // the walker on its end tag.
    const int outside = m_depth - 1;
    while (next()) {
        if (isEndElement() && m_depth == outside)
            return;
    }
}

bool Walker::nameIs(QLatin1String name) const
{
    if (m_fast)
        return m_fast->name() == name;
    // Namespace processing is off, so the qualified name keeps any prefix and "a:daw" does not
    // match "daw".
    return (m_kind == Kind::DocType ? m_reader.dtdName() : m_reader.qualifiedName()) == name;
}

bool Walker::hasAttribute(QLatin1String name) const
{
    if (m_kind != Kind::Start)
        return false;
    return m_fast ? m_fast->hasAttribute(name) : m_reader.attributes().hasAttribute(name);
}

QString Walker::attribute(QLatin1String name) const
{
    QString value;
    if (m_kind != Kind::Start)
        return value;
    if (m_fast)
        m_fast->attribute(name, &value);
    else
        value = m_reader.attributes().value(name).toString();
    return value;
}

bool walkDatabase(const QByteArray& data, const std::function<void(Walker&)>& child, Tokens tokens)
{
    Walker walker(data, tokens);
    bool doctype = false;
    bool root = false;
    while (walker.next()) {
        if (walker.isDocType()) {
            // A document type read after the root changes nothing, because any start element after
            // the root is rejected.
            doctype = walker.nameIs(QLatin1String("VSTiDatabase"));
            continue;
        }
        if (!walker.isStartElement())
            continue;
        // A second top-level element, a root with a missing or wrong document type, or a root of
        // another name means the data is not a database.
        if (root || !doctype || !walker.nameIs(TagDawList))
            return false;
        root = true;
        // Each start seen here is a direct child of `dawlist`, because `child` reads it to its end
        // first; the end tag at depth 0 closes the root.
        while (walker.next()) {
            if (walker.isEndElement() && walker.depth() == 0)
                break;
            if (walker.isStartElement())
                child(walker);
        }
    }
    // Tokens after the root are still read, so a syntax error there still rejects the file.
    return root && !walker.failed();
}

bool isEdition(const Walker& walker, const QString& edition)
{
    return walker.isStartElement() && walker.nameIs(TagDaw) && walker.attribute(AttributeName) == edition;
}

void readEdition(Walker& walker, std::vector<Entry>* entries)
{
    const int outside = walker.depth() - 1;
    while (walker.next()) {
        if (walker.isEndElement() && walker.depth() == outside)
            return;
        if (!walker.isStartElement())
            continue;
        if (!walker.nameIs(TagVSTi)) {
            walker.skipElement();
            continue;
        }
        // Missing attributes give empty strings; an instrument without parameters still becomes an
        // entry, with an empty list and map.
        Entry entry;
        entry.name = walker.attribute(AttributeName);
        entry.path = walker.attribute(QLatin1String("path"));
        entry.time = walker.attribute(QLatin1String("time"));
        entry.size = walker.attribute(QLatin1String("size"));
        entry.version = walker.attribute(QLatin1String("version"));
        QStringList groups;
        readTree(walker, &groups, &entry);
        entries->push_back(std::move(entry));
    }
}

std::optional<std::vector<Entry>> readDatabase(const QByteArray& data, const QString& edition, Tokens tokens)
{
    // Only the first element of the edition counts; the rest of the file is
    // still read, since a file broken further on is not taken as a database.
    std::vector<Entry> entries;
    bool seen = false;
    const bool whole = walkDatabase(
        data,
        [&](Walker& walker) {
            // Later `daw` elements of the same edition and those of every other edition are
            // skipped.
            if (!seen && isEdition(walker, edition)) {
                seen = true;
                readEdition(walker, &entries);
            } else {
                walker.skipElement();
            }
        },
        tokens);
    if (!whole)
        return std::nullopt;
    return entries;
}

} // namespace vstidb::database

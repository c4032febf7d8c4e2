#include "editor/vstidb/DatabaseFile.h"

#include "editor/file/EditorData.h"
#include "editor/vstidb/DatabaseReader.h"
#include "editor/vstidb/PluginFileStamp.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include <cstdio>

namespace vstidb {

namespace {

const QString DocTypeName = QStringLiteral("VSTiDatabase");
const QString TagDawList = QStringLiteral("dawlist");
const QString TagDaw = QStringLiteral("daw");
const QString TagVSTi = QStringLiteral("vsti");
const QString TagGroup = QStringLiteral("group");
const QString TagParameter = QStringLiteral("parameter");
const QString AttributeName = QStringLiteral("name");
const QString AttributePath = QStringLiteral("path");
const QString AttributeTime = QStringLiteral("time");
const QString AttributeSize = QStringLiteral("size");
const QString AttributeVersion = QStringLiteral("version");
const QString AttributeId = QStringLiteral("id");

// Hundreds of instruments with thousands of parameters stay far below this;
// a bigger file is not a database this program wrote.
constexpr qint64 MaxDatabaseBytes = 256 * 1024 * 1024;

// dawlist, daw, vsti and parameter take four levels of the reader's limit;
// a deeper tree would make the whole file unreadable at the next start.
constexpr int MaxGroupDepth = EditorData::MaxElementDepth - 4;

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

bool hasControlCharacter(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20; });
}

// XML cannot carry C0 controls (and a newline in a name would change it on
// the way back); unpaired surrogates and non-characters cannot be encoded.
QString cleanText(const QString& text)
{
    QString clean = text;
    for (qsizetype i = 0; i < clean.size(); ++i) {
        const char16_t c = clean.at(i).unicode();
        if (c < 0x20) {
            clean[i] = QLatin1Char(' ');
        } else if (QChar::isHighSurrogate(c) && i + 1 < clean.size()
                   && QChar::isLowSurrogate(clean.at(i + 1).unicode())) {
            ++i;
        } else if (QChar::isSurrogate(c) || c == 0xFFFE || c == 0xFFFF) {
            clean[i] = QChar::ReplacementCharacter;
        }
    }
    return clean;
}

// The plug-in search finds ".so" files and ".vst"/".vst3" bundles only; an
// entry naming anything else (a folder such as "/", a document) was not
// written by a scan and is not measured.
bool isPluginPath(const QString& path)
{
    if (!QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path)
        return false;
    const QString fileName = path.section(QLatin1Char('/'), -1);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return false;
    const QString suffix = fileName.mid(dot + 1).toLower();
    return suffix == QLatin1String("so") || suffix == QLatin1String("vst") || suffix == QLatin1String("vst3");
}

enum class FileState { Missing, Present, Unreadable };

struct ExistingFile {
    FileState state = FileState::Missing;
    QByteArray data;
};

ExistingFile readExisting(const QString& path)
{
    ExistingFile existing;
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return existing;
    existing.state = FileState::Unreadable;
    // A pipe or a device would block the read or never end.
    if (!info.isFile())
        return existing;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return existing;
    // Into room for the size the file has now (within the limit) and one
    // byte more, which finds its end; should it grow while it is read, the
    // rest comes in pieces, since room for the limit at once would be
    // claimed in full.
    QByteArray data;
    data.reserve(qsizetype(std::min(file.size(), MaxDatabaseBytes)) + 1);
    while (data.size() <= MaxDatabaseBytes) {
        const qsizetype had = data.size();
        const qsizetype piece = had < data.capacity() ? data.capacity() - had : 1024 * 1024;
        data.resize(had + piece);
        const qint64 got = file.read(data.data() + had, piece);
        data.resize(had + std::max<qint64>(got, 0));
        if (got <= 0)
            break;
    }
    if (data.size() > MaxDatabaseBytes || file.error() != QFileDevice::NoError)
        return existing;
    existing.state = FileState::Present;
    existing.data = data;
    return existing;
}

// Keeps a file that cannot be read as a database for the user (it may hold
// every other edition's entries) instead of writing over it. Empty when it
// could not be moved.
QString moveAside(const QString& path)
{
    const QString base = path + QStringLiteral(".unreadable-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n <= 100; ++n) {
        const QString candidate = n == 1 ? base : base + QLatin1Char('-') + QString::number(n);
        const QFileInfo taken(candidate);
        if (taken.exists() || taken.isSymLink())
            continue;
        if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(candidate).constData()) == 0)
            return candidate;
        return {};
    }
    return {};
}

// One `vsti` element; false when it is not taken over.
bool takeOver(database::Entry& entry, VSTiTables* tables)
{
    if (entry.name.isEmpty() || entry.path.isEmpty() || entry.time.isEmpty() || entry.size.isEmpty())
        return false;
    if (tables->fileRecords.contains(entry.name) || hasControlCharacter(entry.name) || hasControlCharacter(entry.path)
        || !isPluginPath(entry.path))
        return false;
    bool ok = false;
    const int version = entry.version.toInt(&ok, 10);
    if (!ok || (version != 2 && version != 3))
        return false;
    const qint64 size = entry.size.toLongLong(&ok, 10);
    if (!ok || size < 0)
        return false;
    for (const VSTiParameter& parameter : std::as_const(entry.parameters)) {
        if (std::any_of(parameter.namePath.begin(), parameter.namePath.end(), hasControlCharacter))
            return false;
    }
    const PluginStamp stamp = measurePlugin(entry.path);
    if (!stamp.exists || stamp.time != entry.time || stamp.size != size)
        return false;

    tables->parameterLists.insert(entry.name, std::move(entry.parameters));
    if (!entry.map.isEmpty())
        tables->parameterMaps.insert(entry.name, std::move(entry.map));
    tables->fileRecords.insert(entry.name, {entry.path, version});
    return true;
}

// An instrument's parameters as the nested elements the file holds: a group
// met again reuses its first element, wherever the parameter stands.
class ParameterTreeWriter {
public:
    explicit ParameterTreeWriter(const QList<VSTiParameter>& parameters)
    {
        m_nodes.push_back({});
        for (const VSTiParameter& parameter : parameters) {
            int at = 0;
            for (const QString& group : groupsOf(parameter.namePath))
                at = groupNode(at, group);
            const QString name = parameter.namePath.isEmpty() ? QString() : cleanText(parameter.namePath.last());
            m_nodes.push_back(
                {true, name, EditorData::translateSremoteparam2Pellremoteparam(cleanText(parameter.remoteTagID)), {}});
            m_nodes[size_t(at)].children.push_back(int(m_nodes.size()) - 1);
        }
    }

    void write(QXmlStreamWriter* w) const { writeChildren(w, 0); }

private:
    struct Node {
        bool isParameter = false;
        QString name;
        QString id;
        std::vector<int> children;
    };

    static QStringList groupsOf(const QStringList& namePath)
    {
        QStringList groups;
        for (qsizetype i = 0; i + 1 < namePath.size(); ++i)
            groups.append(cleanText(namePath.at(i)));
        if (groups.size() > MaxGroupDepth) {
            const QString innermost = groups.mid(MaxGroupDepth - 1).join(QStringLiteral(" / "));
            groups = groups.mid(0, MaxGroupDepth - 1);
            groups.append(innermost);
        }
        return groups;
    }

    int groupNode(int parent, const QString& name)
    {
        const auto key = std::make_pair(parent, name);
        const auto found = m_groups.constFind(key);
        if (found != m_groups.constEnd())
            return found.value();
        m_nodes.push_back({false, name, {}, {}});
        const int index = int(m_nodes.size()) - 1;
        m_nodes[size_t(parent)].children.push_back(index);
        m_groups.insert(key, index);
        return index;
    }

    void writeChildren(QXmlStreamWriter* w, int parent) const
    {
        for (const int index : m_nodes[size_t(parent)].children) {
            const Node& node = m_nodes[size_t(index)];
            if (node.isParameter) {
                w->writeEmptyElement(TagParameter);
                w->writeAttribute(AttributeId, node.id);
                w->writeAttribute(AttributeName, node.name);
            } else {
                w->writeStartElement(TagGroup);
                w->writeAttribute(AttributeName, node.name);
                writeChildren(w, index);
                w->writeEndElement();
            }
        }
    }

    std::vector<Node> m_nodes;
    QHash<std::pair<int, QString>, int> m_groups;
};

// Instruments in name order and attributes in a fixed order, so the same
// plug-ins give the same bytes whatever order the tables hold them in.
void writeEdition(QXmlStreamWriter* w, const QString& daw, const VSTiTables& tables)
{
    w->writeStartElement(TagDaw);
    w->writeAttribute(AttributeName, daw);
    QStringList names = tables.fileRecords.keys();
    std::sort(names.begin(), names.end());
    for (const QString& name : std::as_const(names)) {
        const VSTiFileInfo record = tables.fileRecords.value(name);
        if (record.path.isEmpty() || (record.version != 2 && record.version != 3) || hasControlCharacter(record.path))
            continue;
        const QString path = QDir::cleanPath(QFileInfo(record.path).absoluteFilePath());
        const PluginStamp stamp = measurePlugin(path);
        if (!stamp.exists)
            continue;
        w->writeStartElement(TagVSTi);
        w->writeAttribute(AttributeName, cleanText(name));
        w->writeAttribute(AttributePath, cleanText(path));
        w->writeAttribute(AttributeSize, QString::number(stamp.size));
        w->writeAttribute(AttributeTime, stamp.time);
        w->writeAttribute(AttributeVersion, QString::number(record.version));
        ParameterTreeWriter(tables.parameterLists.value(name)).write(w);
        w->writeEndElement();
    }
    w->writeEndElement();
}

// Writes the token the reader stands on. Names are written as they stand,
// prefixes and all: namespaces are not resolved in this file.
void copyToken(QXmlStreamReader& r, QXmlStreamWriter* w)
{
    if (r.isStartElement()) {
        w->writeStartElement(r.qualifiedName().toString());
        for (const QXmlStreamAttribute& attribute : r.attributes())
            w->writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
    } else if (r.isEndElement()) {
        w->writeEndElement();
    } else if (!(r.isCharacters() && r.isWhitespace())) {
        w->writeCurrentToken(r);
    }
}

// Another edition's element, token by token; the writer does the layout.
void copyElement(database::Walker& walker, QXmlStreamWriter* w)
{
    QXmlStreamReader& r = walker.reader();
    const int outside = walker.depth() - 1;
    copyToken(r, w);
    while (walker.next()) {
        copyToken(r, w);
        if (r.isEndElement() && walker.depth() == outside)
            return;
    }
}

// Nothing when `existing` is not a database.
std::optional<QByteArray> databaseBytes(const QByteArray* existing, const QString& daw, const VSTiTables& tables)
{
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(4);
    w.writeDTD(QStringLiteral("<!DOCTYPE %1>").arg(DocTypeName));
    w.writeStartElement(TagDawList);
    bool written = false;
    if (existing) {
        const bool whole = database::walkDatabase(*existing, [&](database::Walker& walker) {
            if (!written && database::isEdition(walker, daw)) {
                writeEdition(&w, daw, tables);
                written = true;
                walker.skipElement();
            } else {
                copyElement(walker, &w);
            }
        });
        if (!whole)
            return std::nullopt;
    }
    if (!written)
        writeEdition(&w, daw, tables);
    w.writeEndElement();
    w.writeEndDocument();
    // The writer puts a line break before the document type as well.
    if (bytes.startsWith('\n'))
        bytes.remove(0, 1);
    if (!bytes.endsWith('\n'))
        bytes.append('\n');
    return bytes;
}

} // namespace

DatabaseLoad createParameterListFromDatabase(const QString& path, const QString& daw, VSTiTables* tables)
{
    return database::loadDatabase(path, daw, tables, database::Tokens::Fast);
}

DatabaseLoad database::loadDatabase(const QString& path, const QString& daw, VSTiTables* tables, Tokens first)
{
    DatabaseLoad result;
    if (!tables)
        return result;
    tables->clearTables();
    const ExistingFile existing = readExisting(path);
    if (existing.state == FileState::Missing)
        return result;
    result.found = true;
    // The fast tokenizer reads the files this program writes; whatever it
    // declines, the general reader reads again and decides on.
    const QString edition = cleanText(daw);
    std::optional<std::vector<database::Entry>> entries;
    if (existing.state == FileState::Present) {
        if (first == Tokens::Fast)
            entries = database::readDatabase(existing.data, edition, Tokens::Fast);
        if (!entries)
            entries = database::readDatabase(existing.data, edition, Tokens::General);
    }
    if (!entries) {
        result.movedAsideTo = moveAside(path);
        return result;
    }
    result.readable = true;
    for (database::Entry& entry : *entries) {
        if (takeOver(entry, tables))
            ++result.taken;
        else
            ++result.dropped;
    }
    return result;
}

bool writeParameterListDatabase(const QString& path, const QString& daw, const VSTiTables& tables, QString* error)
{
    if (daw.isEmpty()) {
        setError(error, QStringLiteral("No host edition is chosen."));
        return false;
    }
    const QString edition = cleanText(daw);
    const ExistingFile existing = readExisting(path);
    std::optional<QByteArray> bytes;
    if (existing.state == FileState::Present)
        bytes = databaseBytes(&existing.data, edition, tables);
    if (!bytes) {
        if (existing.state != FileState::Missing && moveAside(path).isEmpty()) {
            setError(error, QStringLiteral("The file in the way of the database could not be moved aside: ") + path);
            return false;
        }
        bytes = databaseBytes(nullptr, edition, tables);
    }

    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        setError(error, QStringLiteral("The database could not be written: ") + out.errorString());
        return false;
    }
    // A write that fits the file's buffer only reaches the disk when the
    // buffer is emptied, and a failure there would not stop the commit: it
    // would replace the database with the part that fitted.
    if (out.write(*bytes) != bytes->size() || !out.flush() || !out.commit()) {
        const QString cause = out.errorString();
        out.cancelWriting();
        setError(error, QStringLiteral("The database could not be written: ") + cause);
        return false;
    }
    return true;
}

} // namespace vstidb

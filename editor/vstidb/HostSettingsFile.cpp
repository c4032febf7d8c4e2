// The VST 2 folders a host lists in its plug-in settings file. The file is
// the user's (or whatever was put in its place), so it is read with bounds:
// a size limit, the parser's depth limit, and a walk that only descends the
// fixed path to the folder records.

#include "editor/vstidb/DAWDetection.h"

#include "editor/file/EditorData.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <initializer_list>
#include <utility>

namespace vstidb {

namespace {

// Far beyond any real list of folders; larger is not a settings file.
constexpr qint64 MaxSettingsFileSize = 16 * 1024 * 1024;

using Attributes = std::initializer_list<std::pair<const char*, const char*>>;

bool hasAttributes(const QDomElement& element, Attributes attributes)
{
    for (const auto& [name, value] : attributes) {
        if (element.attribute(QLatin1String(name)) != QLatin1String(value))
            return false;
    }
    return true;
}

// Every child element of that name and those attributes, in document order.
QList<QDomElement> children(const QDomElement& parent, const char* tag, Attributes attributes = {})
{
    QList<QDomElement> found;
    const QString tagName = QLatin1String(tag);
    for (QDomElement child = parent.firstChildElement(tagName); !child.isNull();
         child = child.nextSiblingElement(tagName)) {
        if (hasAttributes(child, attributes))
            found.append(child);
    }
    return found;
}

QString folderKey(const QString& folder)
{
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

// Path and Name are joined as written: the host keeps the separator in Path.
QString folderOf(const QDomElement& object)
{
    QString name;
    QString path;
    for (const QDomElement& string : children(object, "string")) {
        const QString role = string.attribute(QStringLiteral("name"));
        if (role == QLatin1String("Name"))
            name = string.attribute(QStringLiteral("value"));
        else if (role == QLatin1String("Path"))
            path = string.attribute(QStringLiteral("value"));
    }
    if (name.isEmpty() || path.isEmpty())
        return {};
    return path + name;
}

// The folder records of one item of the plug-in manager.
void appendManagerFolders(const QDomElement& item, QSet<QString>* known, QStringList* folders)
{
    QList<QDomElement> lists;
    for (const QDomElement& values : children(item, "member", {{"name", "Values"}})) {
        for (const QDomElement& pathList : children(values, "member", {{"name", "PathList"}}))
            lists += children(pathList, "list", {{"name", "paths"}, {"type", "obj"}});
    }
    for (const QDomElement& paths : std::as_const(lists)) {
        for (const QDomElement& object : children(paths, "obj", {{"class", "FNPath"}})) {
            const QString folder = folderOf(object);
            // A relative folder would be searched from wherever the editor
            // happened to start.
            if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
                continue;
            const QString key = folderKey(folder);
            if (!known->contains(key)) {
                known->insert(key);
                folders->append(folder);
            }
        }
    }
}

bool readBounded(const QString& path, QByteArray* data)
{
    // Only a regular file: a pipe or a device in its place could block the
    // editor or never end.
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxSettingsFileSize)
        return false;
    // The file may grow while it is read.
    *data = file.read(MaxSettingsFileSize + 1);
    return data->size() <= MaxSettingsFileSize;
}

} // namespace

void analyzeXmlToFindVST2Folders(const QString& path, QStringList* folders)
{
    QByteArray data;
    QDomDocument document;
    if (!folders || !readBounded(path, &data) || !EditorData::parseDocument(data, &document))
        return;
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("Vst2xPlugins"))
        return;

    QSet<QString> known;
    for (const QString& folder : std::as_const(*folders))
        known.insert(folderKey(folder));
    for (const QDomElement& entries : children(root, "list", {{"name", "Entries"}, {"type", "list"}})) {
        for (const QDomElement& item : children(entries, "item")) {
            if (!children(item, "string", {{"name", "Group"}, {"value", "Vst2xPlugManager"}}).isEmpty())
                appendManagerFolders(item, &known, folders);
        }
    }
}

} // namespace vstidb

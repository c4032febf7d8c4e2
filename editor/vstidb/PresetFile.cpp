#include "editor/vstidb/PresetFile.h"

#include "editor/file/EditorData.h"
#include "editor/vstidb/Lookups.h"
#include "editor/vstidb/ParameterTree.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>

namespace vstidb {

namespace {

constexpr const char* PresetDocType = "VSTiPreset";
constexpr const char* TagVSTiList = "vstilist";
constexpr const char* TagVSTi = "vsti";
constexpr const char* AttributeVSTiName = "name";

} // namespace

void createParameterListFromPreset(VSTiTables* tables, QFile& file)
{
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = file.readAll();
    file.close();
    QDomDocument doc;
    if (!EditorData::parseDocument(data, &doc))
        return;
    const QDomElement root = doc.documentElement();
    if (doc.doctype().name() != QLatin1String(PresetDocType) || root.tagName() != QLatin1String(TagVSTiList))
        return;
    for (QDomElement vsti = root.firstChildElement(QLatin1String(TagVSTi)); !vsti.isNull();
         vsti = vsti.nextSiblingElement(QLatin1String(TagVSTi))) {
        const QString name = vsti.attribute(QLatin1String(AttributeVSTiName));
        // An instrument the scan read keeps its own parameters, and the first
        // entry of a name wins over later ones.
        if (name.isEmpty() || tables->parameterMaps.contains(name))
            continue;
        QList<VSTiParameter> list;
        VSTiParameterMap& map = tables->parameterMaps[name];
        appendParameterTree(&list, &map, vsti, {});
        tables->parameterLists.insert(name, list);
    }
}

void appendPreset(VSTiTables* tables, const QString& initialDir)
{
    // Without a resources folder there is no preset file; an empty folder
    // name would otherwise read whatever file the working folder holds.
    if (!initialDir.isEmpty()) {
        QFile file(QDir(initialDir).filePath(QLatin1String(PresetFileName)));
        createParameterListFromPreset(tables, file);
    }
    for (const char* pseudo : {AudioTrackName, MIDITrackName, GenericName}) {
        const QString name = QString::fromLatin1(pseudo);
        if (tables->parameterLists.contains(name))
            continue;
        tables->parameterLists.insert(name, {});
        tables->fileRecords.insert(name, VSTiFileInfo{});
        // The instrument list outlives the tables when they are cleared for
        // another host; the name must not end up there twice.
        if (!tables->instrumentList.contains(name))
            tables->instrumentList.append(name);
    }
}

} // namespace vstidb

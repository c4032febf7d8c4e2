#include "editor/vstidb/DatabaseReader.h"

#include "editor/file/EditorData.h"

namespace vstidb::database {

namespace {

// The children of the `vsti` or `group` element the walker stands on.
void readTree(Walker& walker, QStringList* groups, Entry* entry)
{
    QXmlStreamReader& r = walker.reader();
    const int outside = walker.depth() - 1;
    while (walker.next()) {
        if (r.isEndElement() && walker.depth() == outside)
            return;
        if (!r.isStartElement())
            continue;
        const QStringView tag = r.qualifiedName();
        const QXmlStreamAttributes attributes = r.attributes();
        if (tag == QLatin1String("parameter")) {
            const QString pell = attributes.value(QLatin1String("id")).toString();
            if (!pell.isEmpty() && attributes.hasAttribute(QLatin1String("name"))) {
                const QString id = EditorData::translatePellremoteparam2Sremoteparam(pell);
                if (!entry->map.contains(id)) {
                    const QStringList path = *groups + QStringList{attributes.value(QLatin1String("name")).toString()};
                    entry->parameters.append({id, path});
                    entry->map.insert(id, path);
                }
            }
            walker.skipElement();
        } else if (tag == QLatin1String("group") && attributes.hasAttribute(QLatin1String("name"))) {
            groups->append(attributes.value(QLatin1String("name")).toString());
            readTree(walker, groups, entry);
            groups->removeLast();
        } else {
            walker.skipElement();
        }
    }
}

} // namespace

Walker::Walker(const QByteArray& data)
    : m_reader(data)
{
    // Prefixes mean nothing in this file; resolving them costs a tenth of the read.
    m_reader.setNamespaceProcessing(false);
}

bool Walker::next()
{
    if (m_failed || m_reader.atEnd())
        return false;
    switch (m_reader.readNext()) {
    case QXmlStreamReader::StartElement:
        if (++m_depth > EditorData::MaxElementDepth) {
            m_failed = true;
            return false;
        }
        return true;
    case QXmlStreamReader::EndElement:
        --m_depth;
        return true;
    case QXmlStreamReader::Invalid:
        return false;
    default:
        return true;
    }
}

void Walker::skipElement()
{
    const int outside = m_depth - 1;
    while (next()) {
        if (m_reader.isEndElement() && m_depth == outside)
            return;
    }
}

bool walkDatabase(const QByteArray& data, const std::function<void(Walker&)>& child)
{
    Walker walker(data);
    QXmlStreamReader& r = walker.reader();
    bool doctype = false;
    bool root = false;
    while (walker.next()) {
        if (r.isDTD()) {
            doctype = r.dtdName() == QLatin1String("VSTiDatabase");
            continue;
        }
        if (!r.isStartElement())
            continue;
        if (root || !doctype || r.qualifiedName() != QLatin1String("dawlist"))
            return false;
        root = true;
        while (walker.next()) {
            if (r.isEndElement() && walker.depth() == 0)
                break;
            if (r.isStartElement())
                child(walker);
        }
    }
    return root && !walker.failed();
}

void readEdition(Walker& walker, std::vector<Entry>* entries)
{
    QXmlStreamReader& r = walker.reader();
    const int outside = walker.depth() - 1;
    while (walker.next()) {
        if (r.isEndElement() && walker.depth() == outside)
            return;
        if (!r.isStartElement())
            continue;
        if (r.qualifiedName() != QLatin1String("vsti")) {
            walker.skipElement();
            continue;
        }
        const QXmlStreamAttributes attributes = r.attributes();
        Entry entry;
        entry.name = attributes.value(QLatin1String("name")).toString();
        entry.path = attributes.value(QLatin1String("path")).toString();
        entry.time = attributes.value(QLatin1String("time")).toString();
        entry.size = attributes.value(QLatin1String("size")).toString();
        entry.version = attributes.value(QLatin1String("version")).toString();
        QStringList groups;
        readTree(walker, &groups, &entry);
        entries->push_back(std::move(entry));
    }
}

} // namespace vstidb::database

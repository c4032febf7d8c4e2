/*
 * Walks an element's children recursively: each named `group` adds its name to the path passed
 * down, and each named `parameter` with an id becomes one list entry and one map entry, keyed by
 * its converted id.
 */
#include "editor/vstidb/ParameterTree.h"

#include "editor/file/EditorData.h"

namespace vstidb {

void appendParameterTree(QList<VSTiParameter>* list, VSTiParameterMap* map, const QDomElement& element,
                         const QStringList& groups)
{
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("parameter")) {
            const QString pell = child.attribute(QStringLiteral("id"));
            if (pell.isEmpty() || !child.hasAttribute(QStringLiteral("name"))) continue;
            const QString id = EditorData::translatePellremoteparam2Sremoteparam(pell);
            // The check uses the converted id, so two stored ids that convert to the same one keep
            // only the first in document order.
            if (map->contains(id)) continue;
            const QStringList path = groups + QStringList{child.attribute(QStringLiteral("name"))};
            list->append({id, path});
            map->insert(id, path);
        } else if (child.tagName() == QLatin1String("group")) {
            if (!child.hasAttribute(QStringLiteral("name"))) continue;
            appendParameterTree(list, map, child, groups + QStringList{child.attribute(QStringLiteral("name"))});
        }
    }
}

} // namespace vstidb

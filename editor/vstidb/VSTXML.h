#pragma once
// Parameter descriptions that come with a plug-in (".vstxml"): they rename,
// regroup and filter the parameters the info finder reported, or add to a
// plug-in that reported only its bypass switch.

#include "editor/vstidb/VSTiTables.h"

#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QString>

class QFile;

namespace vstidb {

// Applies one description file to one instrument of `tables`: `merge` adds
// and renames, otherwise only the described parameters the plug-in reported
// stay (bypass first). A missing, unreadable or foreign file changes nothing.
void updateParameterListFromVSTXMLFile(VSTiTables* tables, QFile& file, const QString& instrument, bool merge);
void updateParameterListFromVSTXMLDomDocument(VSTiTables* tables, const QDomDocument& document,
                                              const QString& instrument, bool merge);

// Reads the `Param` and `Group` children of one element.
void appendParameterTreeFromVSTXML(QList<VSTiParameter>* list, VSTiParameterMap* map, const QDomElement& element,
                                   QHash<QString, int> variables, const QStringList& groups);

// Evaluates an `id` or `values` expression ("*" loosest, right-grouping, no
// parentheses); unknown names and non-numbers count 0.
int getIntValue(const QString& expression, const QHash<QString, int>& variables);

} // namespace vstidb

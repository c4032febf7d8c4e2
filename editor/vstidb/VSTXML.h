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

// Bounds on what one description may make the editor do. Templates may use
// templates: one used inside its own expansion adds nothing more, expansions
// nest at most MaxTemplateNesting deep, and reading stops after
// MaxDescriptionElements elements or MaxDescriptionExpressionText characters
// of `id` and `values` texts (every expansion counts again), so a small file
// cannot multiply itself without end. What was read until then is kept.
inline constexpr int MaxTemplateNesting = 32;
inline constexpr int MaxDescriptionElements = 100000;
inline constexpr qsizetype MaxDescriptionExpressionText = 4000000;

// Applies one description file to one instrument of `tables`: `merge` adds
// and renames, otherwise only the described parameters the plug-in reported
// stay (bypass first). A missing, unreadable or foreign file changes nothing.
void updateParameterListFromVSTXMLFile(VSTiTables* tables, QFile& file, const QString& instrument, bool merge);
void updateParameterListFromVSTXMLDomDocument(VSTiTables* tables, const QDomDocument& document,
                                              const QString& instrument, bool merge);

// Reads the `Param` and `Group` children of one element. A `Param` whose
// id + 4201 does not fit 32 bits unsigned is passed over.
void appendParameterTreeFromVSTXML(QList<VSTiParameter>* list, VSTiParameterMap* map, const QDomElement& element,
                                   QHash<QString, int> variables, const QStringList& groups);

// Expands the document's first `Template` named `templateName` for `group`,
// with the group's `values` defined on top of `variables`. No such template
// adds nothing.
void appendParameterTemplateFromVSTXML(QList<VSTiParameter>* list, VSTiParameterMap* map, const QDomElement& group,
                                       QHash<QString, int> variables, const QStringList& groups,
                                       const QString& templateName);

// Evaluates an `id` or `values` expression ("*" loosest, right-grouping, no
// parentheses); unknown names and non-numbers count 0. The arithmetic is
// 64-bit and wraps; the result is its low 32 bits.
int getIntValue(const QString& expression, const QHash<QString, int>& variables);

} // namespace vstidb

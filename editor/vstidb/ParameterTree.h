#pragma once
// Reads a parameter tree of `group` and `parameter` elements (ids in the
// eleven-digit stored form), as the database file and the preset file hold
// them.

#include "editor/vstidb/VSTiTables.h"

#include <QDomElement>

namespace vstidb {

// Appends the parameters below `element` to `list` in document order, each
// with `groups` and the names of its enclosing `group` elements in front of
// its own name. An id already in `map` is passed over; every id taken is
// recorded in `map`. Elements without the needed attributes are passed over.
void appendParameterTree(QList<VSTiParameter>* list, VSTiParameterMap* map, const QDomElement& element,
                         const QStringList& groups);

} // namespace vstidb

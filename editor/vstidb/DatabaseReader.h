#pragma once
// Reading "VSTiDatabase.xml" as a stream: a host change loads one edition of
// a file that may hold several, each with thousands of parameters, and a
// document tree of all of it costs ten times the time. The rules are those
// of the other XML files of the editor: the same element depth limit, and
// parameter trees read as `appendParameterTree` reads them.

#include "editor/vstidb/VSTiTables.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <functional>
#include <vector>

namespace vstidb::database {

class Walker {
public:
    explicit Walker(const QByteArray& data);

    // The next token; false at the end of the document, on a syntax error
    // or when elements nest deeper than the limit.
    bool next();
    // From an element's start to just after its end.
    void skipElement();

    QXmlStreamReader& reader() { return m_reader; }
    // Elements open around the current token, counting a start as open.
    int depth() const { return m_depth; }
    bool failed() const { return m_failed || m_reader.hasError(); }

private:
    QXmlStreamReader m_reader;
    int m_depth = 0;
    bool m_failed = false;
};

// Walks the whole document: a `VSTiDatabase` document type and a `dawlist`
// document element. `child` is called on the start of each element directly
// below `dawlist` and reads it to its end. False when the data is not a whole
// database (nothing `child` saw may be used then).
bool walkDatabase(const QByteArray& data, const std::function<void(Walker&)>& child);

// One `vsti` element as the file holds it.
struct Entry {
    QString name;
    QString path;
    QString time;
    QString size;
    QString version;
    QList<VSTiParameter> parameters;
    VSTiParameterMap map;
};

// The `vsti` elements of the `daw` element the walker stands on.
void readEdition(Walker& walker, std::vector<Entry>* entries);

} // namespace vstidb::database

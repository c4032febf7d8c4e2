#pragma once
// Reading "VSTiDatabase.xml" as a stream: a host change loads one edition of
// a file that may hold several, each with thousands of parameters, and a
// document tree of all of it costs ten times the time. The rules are those
// of the other XML files of the editor: the same element depth limit, and
// parameter trees read as `appendParameterTree` reads them.

#include "editor/vstidb/DatabaseFile.h"
#include "editor/vstidb/VSTiTables.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vstidb::database {

class FastTokenizer;

// Where a walker's tokens come from: the general XML reader, or the fast
// tokenizer of the form this program writes, which declines anything else.
enum class Tokens { General, Fast };

class Walker {
public:
    explicit Walker(const QByteArray& data, Tokens tokens = Tokens::General);
    ~Walker();
    Walker(const Walker&) = delete;
    Walker& operator=(const Walker&) = delete;

    // The next token; false at the end of the document, on a syntax error,
    // when elements nest deeper than the limit or when the fast tokenizer
    // declines.
    bool next();
    // From an element's start to just after its end.
    void skipElement();

    bool isStartElement() const { return m_kind == Kind::Start; }
    bool isEndElement() const { return m_kind == Kind::End; }
    bool isDocType() const { return m_kind == Kind::DocType; }
    // The element's name (prefix and all), or the document type's.
    bool nameIs(QLatin1String name) const;
    // Of the start tag the walker stands on; empty when it has none.
    bool hasAttribute(QLatin1String name) const;
    QString attribute(QLatin1String name) const;

    // The general reader, for copying its tokens; not for a fast walker.
    QXmlStreamReader& reader() { return m_reader; }
    // Elements open around the current token, counting a start as open.
    int depth() const { return m_depth; }
    bool failed() const { return m_failed || m_reader.hasError(); }

private:
    enum class Kind { Other, Start, End, DocType };

    QXmlStreamReader m_reader;
    std::unique_ptr<FastTokenizer> m_fast;
    Kind m_kind = Kind::Other;
    int m_depth = 0;
    bool m_failed = false;
};

// Walks the whole document: a `VSTiDatabase` document type and a `dawlist`
// document element. `child` is called on the start of each element directly
// below `dawlist` and reads it to its end. False when the data is not a whole
// database, or the fast tokenizer declined it (nothing `child` saw may be
// used then).
bool walkDatabase(const QByteArray& data, const std::function<void(Walker&)>& child, Tokens tokens = Tokens::General);

// Whether the walker stands on the start of `edition`'s `daw` element.
bool isEdition(const Walker& walker, const QString& edition);

// One `vsti` element as the file holds it.
struct Entry {
    QString name;
    QString path;
    QString time;
    QString size;
    QString version;
    QList<VSTiParameter> parameters;
    VSTiParameterMap map;
    friend bool operator==(const Entry&, const Entry&) = default;
};

// The `vsti` elements of the `daw` element the walker stands on.
void readEdition(Walker& walker, std::vector<Entry>* entries);

// The entries of the first `daw` element of `edition` (as the file holds
// the name); nothing when the data is not a whole database or the fast
// tokenizer declined it.
std::optional<std::vector<Entry>> readDatabase(const QByteArray& data, const QString& edition, Tokens tokens);

// `createParameterListFromDatabase`, reading with the general reader alone
// or with the fast tokenizer first; the two must never differ.
DatabaseLoad loadDatabase(const QString& path, const QString& daw, VSTiTables* tables, Tokens first);

} // namespace vstidb::database

#pragma once
// A tokenizer for the narrow form of XML this program writes its database
// in: UTF-8, a plain document type line, tags whose attribute values use the
// predefined entities and character references, whitespace and comments
// between elements. Loading the database at a host change spends most of its
// time in a general XML reader; this one reads the usual file in a fraction
// of it. It never decides whether a file is broken: on anything outside its
// form (other markup, other encodings, odd characters, broken markup) it
// declines, and the caller reads the file again with the general reader,
// whose verdict stands.

#include <QByteArray>
#include <QString>

#include <vector>

namespace vstidb::database {

class FastTokenizer {
public:
    enum class Token { StartElement, EndElement, DocType, End, Declined };

    explicit FastTokenizer(const QByteArray& data);

    // The next element start or end or the document type; whitespace,
    // comments and the XML declaration are passed over. `End` once the
    // document element closed and only whitespace and comments followed.
    // `Declined` from the first thing outside the form on, for good.
    Token next();

    // The element's name (the document type's name for `DocType`).
    QLatin1String name() const { return m_name; }
    // The attribute's value with its references resolved; false when the
    // current start tag has no such attribute.
    bool attribute(QLatin1String name, QString* value) const;
    bool hasAttribute(QLatin1String name) const { return find(name) != nullptr; }

private:
    struct Attribute {
        QLatin1String name;
        const char* value = nullptr;
        qsizetype size = 0;
        bool references = false;
    };

    const Attribute* find(QLatin1String name) const;
    Token decline();
    bool whitespaceAndComments();
    bool readDeclaration();
    bool readDocType();
    Token readStartTag();
    Token readEndTag();
    bool readName(QLatin1String* name);
    bool readAttributeValue(Attribute* attribute);
    void skipSpace();

    const char* m_at;
    const char* m_end;
    bool m_declined = false;
    bool m_pendingEnd = false; // an empty element's end is still to come
    bool m_rootSeen = false;
    bool m_docTypeSeen = false;
    bool m_rootClosed = false;
    QLatin1String m_name;
    std::vector<Attribute> m_attributes;
    std::vector<QLatin1String> m_open;
};

} // namespace vstidb::database

#include "editor/file/XmlDepth.h"

#include <QByteArrayView>

#include <algorithm>
#include <cstring>

namespace xmldepth {

namespace {

bool startsWith(QByteArrayView data, qsizetype at, QByteArrayView prefix)
{
    return data.size() - at >= prefix.size() && data.sliced(at, prefix.size()) == prefix;
}

// Index just past `end` searched from `from`, or -1.
qsizetype pastTerminator(QByteArrayView data, qsizetype from, QByteArrayView end)
{
    const qsizetype at = data.indexOf(end, from);
    return at < 0 ? -1 : at + end.size();
}

// Only an XML declaration that names UTF-8 (or none at all) keeps the bytes
// meaning what they say: another encoding could spell markup differently.
bool plainEncoding(QByteArrayView data)
{
    if (data.isEmpty() || data.contains('\0'))
        return false;
    const uchar first = static_cast<uchar>(data.front());
    if (first == 0xfe || first == 0xff)
        return false; // a UTF-16 byte order mark
    // The declaration is the document's first thing; a later one is an
    // error the reader stops at, with the text read as UTF-8 until then.
    const qsizetype start = data.first(std::min<qsizetype>(data.size(), 1024)).indexOf("<?xml");
    if (start < 0)
        return true;
    const qsizetype end = data.indexOf("?>", start);
    if (end < 0)
        return false;
    const QByteArray declaration = data.sliced(start, end - start).toByteArray().toLower();
    const qsizetype encoding = declaration.indexOf("encoding");
    if (encoding < 0)
        return true;
    const QByteArray rest = declaration.mid(encoding + 8).simplified().replace(' ', "");
    return rest.startsWith("=\"utf-8\"") || rest.startsWith("='utf-8'");
}

} // namespace

bool certainlyWithin(const QByteArray& bytes, int limit)
{
    const QByteArrayView data(bytes);
    if (!plainEncoding(data))
        return false;
    // A bank file is mostly tags: they are walked with plain pointers.
    const char* const begin = data.data();
    const char* const end = begin + data.size();
    int depth = 0;
    qsizetype pos = 0;
    while (true) {
        const char* open = static_cast<const char*>(std::memchr(begin + pos, '<', static_cast<size_t>(end - begin - pos)));
        if (!open)
            return true;
        const qsizetype at = open - begin;
        const char next = open + 1 < end ? open[1] : '\0';
        if (next == '!') {
            if (startsWith(data, at, "<!--")) {
                pos = pastTerminator(data, at + 4, "-->");
            } else if (startsWith(data, at, "<![CDATA[")) {
                pos = pastTerminator(data, at + 9, "]]>");
            } else {
                // A document type without an internal subset or quoted
                // identifiers; anything richer may declare entities that
                // expand to elements.
                pos = pastTerminator(data, at + 2, ">");
                if (pos < 0 || !startsWith(data, at, "<!DOCTYPE"))
                    return false;
                const QByteArrayView declaration = data.sliced(at, pos - at);
                if (declaration.contains('[') || declaration.contains('"') || declaration.contains('\''))
                    return false;
            }
        } else if (next == '?') {
            pos = pastTerminator(data, at + 2, "?>");
        } else if (next == '/') {
            const void* close = std::memchr(open, '>', static_cast<size_t>(end - open));
            pos = close ? static_cast<const char*>(close) + 1 - begin : -1;
            // More ends than starts: the parser stops there; so does this.
            if (--depth < 0)
                return false;
        } else {
            // A start tag: '>' inside a quoted attribute value does not end it.
            const char* i = open + 1;
            char quote = 0;
            for (; i < end; ++i) {
                const char c = *i;
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            if (i >= end)
                return false;
            // An empty element still reaches one level down.
            if (depth + 1 > limit)
                return false;
            if (i[-1] != '/')
                ++depth;
            pos = i + 1 - begin;
        }
        if (pos < 0)
            return false;
    }
}

} // namespace xmldepth

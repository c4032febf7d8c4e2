#include "editor/file/XmlDepth.h"

#include <QByteArrayView>

#include <algorithm>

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
    const qsizetype start = data.indexOf("<?xml");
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
    int depth = 0;
    qsizetype pos = 0;
    while (true) {
        const qsizetype open = data.indexOf('<', pos);
        if (open < 0)
            return true;
        if (startsWith(data, open, "<!--")) {
            pos = pastTerminator(data, open + 4, "-->");
        } else if (startsWith(data, open, "<![CDATA[")) {
            pos = pastTerminator(data, open + 9, "]]>");
        } else if (startsWith(data, open, "<?")) {
            pos = pastTerminator(data, open + 2, "?>");
        } else if (startsWith(data, open, "<!")) {
            // A document type without an internal subset or quoted
            // identifiers; anything richer may declare entities that expand
            // to elements.
            pos = pastTerminator(data, open + 2, ">");
            if (pos < 0 || !startsWith(data, open, "<!DOCTYPE"))
                return false;
            const QByteArrayView declaration = data.sliced(open, pos - open);
            if (declaration.contains('[') || declaration.contains('"') || declaration.contains('\''))
                return false;
        } else if (startsWith(data, open, "</")) {
            pos = pastTerminator(data, open + 2, ">");
            // More ends than starts: the parser stops there; so does this.
            if (--depth < 0)
                return false;
        } else {
            // A start tag: '>' inside a quoted attribute value does not end it.
            qsizetype i = open + 1;
            char quote = 0;
            for (; i < data.size(); ++i) {
                const char c = data[i];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            if (i >= data.size())
                return false;
            // An empty element still reaches one level down.
            if (depth + 1 > limit)
                return false;
            if (data[i - 1] != '/')
                ++depth;
            pos = i + 1;
        }
        if (pos < 0)
            return false;
    }
}

} // namespace xmldepth

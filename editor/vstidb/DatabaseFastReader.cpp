/*
 * Reads a UTF-8 byte buffer as start tags, end tags and one document type, and stops for good at
 * the first thing outside a narrow form. The constructor skips a byte-order mark, checks the whole
 * buffer as strict UTF-8 of plain characters and reads an optional declaration. next() then skips
 * whitespace and comments and dispatches on the character after '<'. Names and values are views
 * into the buffer, so the byte array must outlive the tokenizer unchanged. A stack of open names
 * pairs each end tag with its start tag, and references are resolved only when attribute() asks.
 */
#include "editor/vstidb/DatabaseFastReader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vstidb::database {

namespace {

// readStartTag declines a 17th attribute, so the check for doubles makes at most 0+1+…+15 = 120
// name comparisons per tag.
constexpr size_t MaxAttributes = 16;

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

// Only ASCII letters and '_' may start a name; a name starting with a digit, a colon or a
// non-ASCII letter makes readName fail, and the tokenizer declines.
bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Prefixed names are left to the general reader: what it makes of a second
// colon is its own business.
bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// What a value's scan must look at: its ends, references and what the
// tokenizer declines.
bool isSpecialInValue(char c)
{
    // Built at compile time with true for the seven listed bytes, so the value loop needs one
    // lookup per byte and passes bytes 0x80 and above as ordinary.
    static constexpr auto Table = [] {
        std::array<bool, 256> table{};
        for (const unsigned char c : {'"', '\'', '&', '<', '\n', '\t', '\r'})
            table[c] = true;
        return table;
    }();
    return Table[static_cast<unsigned char>(c)];
}

// Characters XML allows, less those whose treatment by readers varies
// (controls, which the writer never leaves in a name, C1 controls and
// non-characters) and those an attribute value would have to normalise.
bool isPlainCharacter(char32_t c)
{
    // Tab and line ends fail here too; isPlainText accepts them separately, but a reference such
    // as &#9; resolves to nothing, so its value is declined.
    if (c < 0x20)
        return false;
    if (c >= 0x7F && c <= 0x9F)
        return false;
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    if (c >= 0xFDD0 && c <= 0xFDEF)
        return false;
    // Masking off the lowest bit rejects the last two code points of every plane, e.g. 0xFFFE,
    // 0x1FFFF and 0x10FFFE.
    if ((c & 0xFFFE) == 0xFFFE)
        return false;
    return c <= 0x10FFFF;
}

// Strict UTF-8 of plain characters, with tabs and line ends between them.
bool isPlainText(const unsigned char* at, const unsigned char* end)
{
    constexpr quint64 Ones = 0x0101010101010101ull;
    constexpr quint64 Highs = 0x8080808080808080ull;
    while (at < end) {
        // Eight printable ASCII characters at a time: no high bit, no byte
        // below 0x20, no DEL.
        if (end - at >= 8) {
            quint64 word;
            std::memcpy(&word, at, 8);
            const quint64 del = word ^ (Ones * 0x7F);
            // Each term sets a byte's high bit. `word` does so for bytes 0x80 and above. The
            // subtraction with `& ~word` does so for bytes below 0x20 (0x09 − 0x20 borrows to
            // 0xE9). The same on `del` catches 0x7F, whose byte there is zero. Any set high bit
            // sends the word to the byte-by-byte path.
            if (((word | ((word - Ones * 0x20) & ~word) | ((del - Ones) & ~del)) & Highs) == 0) {
                at += 8;
                continue;
            }
        }
        const unsigned char c = *at;
        if (c >= 0x20 && c < 0x7F) {
            ++at;
            continue;
        }
        if (c == '\n' || c == '\t' || c == '\r') {
            ++at;
            continue;
        }
        int follow = 0;
        char32_t code = 0;
        char32_t least = 0;
        // Lead bytes 0xC0 and 0xC1 could only start overlong forms, and 0xF5 and above would
        // exceed 0x10FFFF, so they are refused along with stray continuation bytes.
        if (c >= 0xC2 && c <= 0xDF) {
            follow = 1;
            code = c & 0x1F;
            least = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            follow = 2;
            code = c & 0x0F;
            least = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            follow = 3;
            code = c & 0x07;
            least = 0x10000;
        } else {
            return false;
        }
        if (end - at <= follow)
            return false;
        for (int i = 1; i <= follow; ++i) {
            if ((at[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (at[i] & 0x3F);
        }
        // `least` catches overlong forms: E0 80 80 decodes to 0, which is below 0x800.
        // isPlainCharacter catches ED A0 80 = 0xD800 and F4 90 80 80 = 0x110000.
        if (code < least || !isPlainCharacter(code))
            return false;
        at += follow + 1;
    }
    return true;
}

// A reference after its '&' up to and including the ';': its character, or
// 0 when it is not one this tokenizer resolves.
char32_t readReference(const char** at, const char* end)
{
    const char* p = *at;
    const auto named = [&](const char* text, char32_t c) -> char32_t {
        const size_t length = std::strlen(text);
        if (size_t(end - p) < length || std::memcmp(p, text, length) != 0)
            return 0;
        *at = p + length;
        return c;
    };
    if (p == end)
        return 0;
    if (*p != '#') {
        for (const auto& [text, c] : {std::pair{"lt;", U'<'}, std::pair{"gt;", U'>'}, std::pair{"amp;", U'&'},
                                      std::pair{"quot;", U'"'}, std::pair{"apos;", U'\''}}) {
            if (const char32_t found = named(text, c))
                return found;
        }
        return 0;
    }
    ++p;
    // Only a lowercase 'x' marks hex; in &#X41; the 'X' counts as a non-digit, so the reference
    // resolves to nothing.
    const bool hex = p < end && *p == 'x';
    if (hex)
        ++p;
    char32_t code = 0;
    int digits = 0;
    for (; p < end && *p != ';'; ++p, ++digits) {
        const char c = *p;
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        // At most eight digits keep `code` within 32 bits (0xFFFFFFFF or 99999999). Leading zeros
        // count, so &#000000065; is refused.
        if (digit < 0 || digits >= 8)
            return 0;
        code = code * (hex ? 16 : 10) + char32_t(digit);
    }
    if (p == end || digits == 0 || !isPlainCharacter(code))
        return 0;
    *at = p + 1;
    return code;
}

// Code points above 0xFFFF become a UTF-16 pair: U+1F600 gives 0xD83D then 0xDE00.
void appendCharacter(QString* text, char32_t c)
{
    if (c > 0xFFFF) {
        text->append(QChar(QChar::highSurrogate(c)));
        text->append(QChar(QChar::lowSurrogate(c)));
    } else {
        text->append(QChar(char16_t(c)));
    }
}

} // namespace

FastTokenizer::FastTokenizer(const QByteArray& data)
    : m_at(data.constData())
    , m_end(data.constData() + data.size())
{
    if (data.startsWith("\xEF\xBB\xBF"))
        m_at += 3;
    m_open.reserve(32);
    m_attributes.reserve(8);
    // The buffer is checked once here, so later steps can read markup byte by byte. A declaration
    // is read only when '<?xml' stands at the very start. A failure sets m_declined before the
    // first next().
    m_declined = !isPlainText(reinterpret_cast<const unsigned char*>(m_at), reinterpret_cast<const unsigned char*>(m_end))
        || (m_end - m_at >= 5 && std::memcmp(m_at, "<?xml", 5) == 0 && !readDeclaration());
}

FastTokenizer::Token FastTokenizer::decline()
{
    m_declined = true;
    return Token::Declined;
}

FastTokenizer::Token FastTokenizer::next()
{
    if (m_declined)
        return Token::Declined;
    // An empty element such as '<a/>' gives its EndElement on the following call; `m_name` still
    // holds the element's name.
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_open.pop_back();
        m_rootClosed = m_open.empty();
        return Token::EndElement;
    }
    if (!whitespaceAndComments())
        return decline();
    // Input may end only after the document element closed, so an empty buffer or an unclosed
    // element declines.
    if (m_at == m_end)
        return m_rootClosed ? Token::End : decline();
    if (m_rootClosed || m_end - m_at < 2)
        return decline();
    switch (m_at[1]) {
    case '/':
        return readEndTag();
    case '!':
        // A document type is accepted only before the document element. Any other '<!' markup,
        // such as CDATA, fails readDocType and declines.
        return !m_rootSeen && readDocType() ? Token::DocType : decline();
    case '?':
        return decline();
    default:
        return readStartTag();
    }
}

const FastTokenizer::Attribute* FastTokenizer::find(QLatin1String name) const
{
    for (const Attribute& attribute : m_attributes) {
        if (attribute.name == name)
            return &attribute;
    }
    return nullptr;
}

// Without references, the slice is decoded whole. Otherwise the runs between '&' characters are
// decoded and each reference is resolved in turn: `a&amp;b` gives "a", '&' and "b".
bool FastTokenizer::attribute(QLatin1String name, QString* value) const
{
    const Attribute* found = find(name);
    if (!found)
        return false;
    if (!found->references) {
        *value = QString::fromUtf8(found->value, found->size);
        return true;
    }
    value->clear();
    const char* at = found->value;
    const char* const end = at + found->size;
    while (at < end) {
        const char* amp = static_cast<const char*>(std::memchr(at, '&', size_t(end - at)));
        if (!amp)
            amp = end;
        value->append(QString::fromUtf8(at, amp - at));
        at = amp;
        if (at < end) {
            ++at;
            appendCharacter(value, readReference(&at, end));
        }
    }
    return true;
}

// False on text (other than whitespace) or a broken comment.
bool FastTokenizer::whitespaceAndComments()
{
    for (;;) {
        skipSpace();
        if (m_at == m_end)
            return true;
        if (*m_at != '<')
            return false;
        if (m_end - m_at < 4 || std::memcmp(m_at, "<!--", 4) != 0)
            return true;
        // "--" may only end a comment.
        const char* from = m_at + 4;
        for (;;) {
            // Walks from dash to dash: a single '-' is passed over, and '--' must be followed by
            // '>'. So '<!-- a-b -->' closes at its end, while '<!-- a--b -->' declines.
            const char* dash = static_cast<const char*>(std::memchr(from, '-', size_t(m_end - from)));
            if (!dash || m_end - dash < 3)
                return false;
            if (dash[1] == '-') {
                if (dash[2] != '>')
                    return false;
                m_at = dash + 3;
                break;
            }
            from = dash + 1;
        }
    }
}

// `<?xml version="1.0" encoding="UTF-8"?>`, the encoding optional, either
// quote; anything more is left to the general reader.
bool FastTokenizer::readDeclaration()
{
    m_at += 5;
    // Each pseudo-attribute needs whitespace before it, exactly the given name and one of the
    // listed values, with no references.
    const auto pseudoAttribute = [this](QLatin1String name, std::initializer_list<QLatin1String> values) {
        const char* start = m_at;
        skipSpace();
        if (m_at == start)
            return false;
        QLatin1String found;
        Attribute value;
        if (!readName(&found) || found != name)
            return false;
        skipSpace();
        if (m_at == m_end || *m_at != '=')
            return false;
        ++m_at;
        skipSpace();
        if (!readAttributeValue(&value) || value.references)
            return false;
        const QLatin1String text(value.value, value.size);
        return std::find(values.begin(), values.end(), text) != values.end();
    };
    if (!pseudoAttribute(QLatin1String("version"), {QLatin1String("1.0")}))
        return false;
    const char* afterVersion = m_at;
    // A missing or different encoding restores the position after the version. With
    // encoding="ISO-8859-1", the '?>' check below then fails.
    if (!pseudoAttribute(QLatin1String("encoding"), {QLatin1String("UTF-8"), QLatin1String("utf-8")}))
        m_at = afterVersion;
    skipSpace();
    if (m_end - m_at < 2 || m_at[0] != '?' || m_at[1] != '>')
        return false;
    m_at += 2;
    return true;
}

// `<!DOCTYPE name>` alone: an identifier or an internal subset is the
// general reader's.
bool FastTokenizer::readDocType()
{
    static constexpr char Keyword[] = "<!DOCTYPE";
    constexpr qsizetype length = sizeof(Keyword) - 1;
    // Reached for any '<!' that is not a comment. The exact keyword, at least one space and a name
    // must follow, then only optional space and '>'.
    if (m_end - m_at < length || std::memcmp(m_at, Keyword, size_t(length)) != 0)
        return false;
    m_at += length;
    const char* start = m_at;
    skipSpace();
    if (m_at == start || !readName(&m_name))
        return false;
    skipSpace();
    if (m_at == m_end || *m_at != '>')
        return false;
    ++m_at;
    m_attributes.clear();
    // A second document type is an error the general reader reports.
    if (m_docTypeSeen)
        return false;
    m_docTypeSeen = true;
    return true;
}

FastTokenizer::Token FastTokenizer::readStartTag()
{
    ++m_at;
    if (!readName(&m_name))
        return decline();
    m_attributes.clear();
    for (;;) {
        // `before` marks where the space before an attribute must start. In `<a b="1"c="2">` the
        // second attribute has none, so the tag declines.
        const char* before = m_at;
        skipSpace();
        if (m_at == m_end)
            return decline();
        if (*m_at == '>') {
            ++m_at;
            break;
        }
        if (*m_at == '/') {
            if (m_end - m_at < 2 || m_at[1] != '>')
                return decline();
            m_at += 2;
            m_pendingEnd = true;
            break;
        }
        Attribute attribute;
        if (m_at == before || !readName(&attribute.name))
            return decline();
        skipSpace();
        if (m_at == m_end || *m_at != '=')
            return decline();
        ++m_at;
        skipSpace();
        if (!readAttributeValue(&attribute))
            return decline();
        // A tag with a great many attributes would make the check for
        // doubles slow; the file's tags have at most five.
        if (m_attributes.size() >= MaxAttributes)
            return decline();
        for (const Attribute& other : m_attributes) {
            if (other.name == attribute.name)
                return decline();
        }
        m_attributes.push_back(attribute);
    }
    m_open.push_back(m_name);
    m_rootSeen = true;
    return Token::StartElement;
}

FastTokenizer::Token FastTokenizer::readEndTag()
{
    m_at += 2;
    // An end tag must name the innermost open element, so `<a></b>` declines, as does an end tag
    // with nothing open.
    if (!readName(&m_name) || m_open.empty() || m_name != m_open.back())
        return decline();
    skipSpace();
    if (m_at == m_end || *m_at != '>')
        return decline();
    ++m_at;
    m_attributes.clear();
    m_open.pop_back();
    m_rootClosed = m_open.empty();
    return Token::EndElement;
}

bool FastTokenizer::readName(QLatin1String* name)
{
    const char* start = m_at;
    if (m_at == m_end || !isNameStart(*m_at))
        return false;
    ++m_at;
    while (m_at < m_end && isNameChar(*m_at))
        ++m_at;
    *name = QLatin1String(start, m_at - start);
    return true;
}

// A quoted value: no '<', no tab or line end (a reader would turn those into
// spaces), references only of the resolved kinds.
bool FastTokenizer::readAttributeValue(Attribute* attribute)
{
    if (m_at == m_end || (*m_at != '"' && *m_at != '\''))
        return false;
    const char quote = *m_at++;
    attribute->value = m_at;
    attribute->references = false;
    // Only the opening quote character ends the value, so the apostrophe in "it's" falls through
    // to the plain advance below.
    while (m_at < m_end && *m_at != quote) {
        const char c = *m_at;
        if (!isSpecialInValue(c)) {
            ++m_at;
            continue;
        }
        if (c == '<' || c == '\n' || c == '\t' || c == '\r')
            return false;
        if (c == '&') {
            ++m_at;
            if (readReference(&m_at, m_end) == 0)
                return false;
            attribute->references = true;
            continue;
        }
        ++m_at;
    }
    if (m_at == m_end)
        return false;
    attribute->size = m_at - attribute->value;
    ++m_at;
    return true;
}

void FastTokenizer::skipSpace()
{
    while (m_at < m_end && isSpace(*m_at))
        ++m_at;
}

} // namespace vstidb::database

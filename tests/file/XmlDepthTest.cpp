// The byte-level depth look: it may only say "within" where a stream reader
// finds the document no deeper; everything unusual is left to the reader.
#include "editor/app/EditorConstants.h"
#include "editor/app/EditorFolders.h"
#include "editor/file/EditorData.h"
#include "editor/file/XmlDepth.h"

#include <QDomDocument>
#include <QFile>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// The deepest level a stream reader reaches before the end or its first
// error: the reference the look must never undercut.
int readerDepth(const QByteArray& data)
{
    QXmlStreamReader reader(data);
    int depth = 0;
    int deepest = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement)
            deepest = std::max(deepest, ++depth);
        else if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    return deepest;
}

struct Case {
    const char* what;
    QByteArray document;
    bool within; // the look's answer for a limit of 2
    int depth;   // what a stream reader finds
};

TEST(XmlDepth, SaysWithinOnlyWhereTheReaderAgrees)
{
    const Case cases[] = {
        {"two levels", "<a><b></b><c>text</c></a>", true, 2},
        {"an empty element is a level", "<a><b><c/></b></a>", false, 3},
        {"an empty element at the limit", "<a><b/></a>", true, 2},
        {"three levels", "<a><b><c></c></b></a>", false, 3},
        {"declaration, type and comment", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE a>\n<!-- x --><a><b/></a>",
         true, 2},
        {"escaped markup in text", "<a>1 &lt;/a&gt; &lt;/a&gt; <b>2 > 1</b></a>", true, 2},
        {"ends hidden in a comment", "<a><!-- </a></a> --><b><c/></b></a>", false, 3},
        {"ends hidden in CDATA", "<a><![CDATA[</a></a>]]><b><c/></b></a>", false, 3},
        {"ends hidden in a processing instruction", "<a><?pi </a></a> ?><b><c/></b></a>", false, 3},
        {"an empty-tag end inside an attribute value", "<a x='/>' y=\"/>\"><b><c/></b></a>", false, 3},
        {"'>' inside an attribute value", "<a x='>'><b y=\">\"/></a>", true, 2},
        {"more ends than starts", "<a></a></a></a><a><b><c/></b></a>", false, 1},
        {"entities that expand to elements",
         "<!DOCTYPE a [<!ENTITY e \"<b><c/></b>\">]><a>&e;</a>", false, 3},
        {"latin-1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", false, 1},
        {"UTF-16", QByteArray("\xff\xfe<\0a\0/\0>\0", 10), false, 1},
        {"a comment that does not end", "<a><!-- <b>", false, 1},
        {"a start tag that does not end", "<a><b x='>", false, 1},
        {"no markup at all", "just text", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readerDepth(c.document), c.depth);
        EXPECT_EQ(xmldepth::certainlyWithin(c.document, 2), c.within);
    }
}

TEST(XmlDepth, DocumentsTheLookLeavesAsideStillParse)
{
    // Shallow, but not in the plain form: the full reader settles them.
    const QByteArray documents[] = {
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><bank><name>Caf\xe9</name></bank>",
        "<!DOCTYPE bank [<!ENTITY n \"Lead\">]><bank><name>&n;</name></bank>",
    };
    for (const QByteArray& document : documents) {
        SCOPED_TRACE(document.constData());
        EXPECT_FALSE(xmldepth::certainlyWithin(document, EditorData::MaxElementDepth));
        QDomDocument doc;
        EXPECT_TRUE(EditorData::parseDocument(document, &doc));
        EXPECT_EQ(doc.documentElement().tagName(), "bank");
    }
}

TEST(XmlDepth, TheShippedPresetBankTakesTheQuickLook)
{
    QFile preset(getInitialDirectory().absoluteFilePath(QString::fromLatin1(PresetBankFile).arg(1)
                                                        + QLatin1String(EditorFileExtension)));
    ASSERT_TRUE(preset.open(QIODevice::ReadOnly));
    EXPECT_TRUE(xmldepth::certainlyWithin(preset.readAll(), EditorData::MaxElementDepth));
}

} // namespace

// zeno-remote plugins: the editor's plug-in scan from the command line, on
// a folder of fixture plug-ins named by VST_PATH, with the real info finder
// tool.
#include "editor/app/EditorFolders.h"
#include "editor/vstidb/PluginScan.h"
#include "remote/RemoteCommands.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Each test starts from a temporary tree whose vst folder holds copies of the two fixture
// plug-ins, with VST_PATH pointing at that folder and the database and not-synth list removed from
// the application data folder, so the first scan knows nothing yet.
class RemotePlugins : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tree.isValid());
        // QFile::copy does not create folders, so the vst folder must exist before the copies
        // below.
        QDir(tree.path()).mkpath(QStringLiteral("vst"));
        for (const char* name : {"FixtureSynth.so", "FixtureEffect.so"}) {
            const QString from = QStringLiteral(VIF_FIXTURE_DIR "/") + QLatin1String(name);
            ASSERT_TRUE(QFile::copy(from, tree.filePath(QStringLiteral("vst/")) + QLatin1String(name)));
        }
        // Kept so that TearDown can put back whatever VST_PATH held before this test changed it.
        saved = qgetenv("VST_PATH");
        qputenv("VST_PATH", tree.filePath(QStringLiteral("vst")).toUtf8());
        // Without these two files, every plug-in counts as new, which is why the first run of the
        // JSON test can expect "examined 2".
        QDir data = getAppDataDirectory();
        for (const char* name : {"VSTiDatabase.xml", "NotSynthList.txt"})
            QFile::remove(data.absoluteFilePath(QLatin1String(name)));
    }
    void TearDown() override { qputenv("VST_PATH", saved); }

    // Runs one command in-process, with --quiet added, and gathers its two streams into out and
    // err. Both are cleared first so that each call's output stands alone, which the JSON test
    // relies on when it compares two runs.
    int run(QStringList args)
    {
        out.clear();
        err.clear();
        args.append(QStringLiteral("--quiet"));
        remote::Options options;
        QString error;
        EXPECT_TRUE(remote::parseArguments(args, options, error)) << error.toStdString();
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        return remote::run(options, outStream, errStream);
    }
    // The scan counts come last on the error stream; an empty err gives an empty string rather
    // than an out-of-range access.
    QString lastErrorLine() const
    {
        const QStringList lines = err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return lines.isEmpty() ? QString() : lines.last();
    }

    QTemporaryDir tree;
    QByteArray saved;
    QString out;
    QString err;
};

// Of the two fixtures, only the synth is an instrument: the effect shows up in the counts as "not
// instruments 1" and never in the JSON array.
TEST_F(RemotePlugins, JsonListsTheInstrumentsAndTheCountsEndOnTheErrorStream)
{
    ASSERT_EQ(run({"plugins", "--json"}), remote::ExitOk) << err.toStdString();
    const QJsonDocument doc = QJsonDocument::fromJson(out.toUtf8());
    ASSERT_TRUE(doc.isArray()) << out.toStdString();
    const QJsonArray array = doc.array();
    ASSERT_EQ(array.size(), 1) << "the effect is not an instrument";
    const QJsonObject synth = array.first().toObject();
    EXPECT_EQ(synth.value("name").toString(), "FixtureSynth");
    EXPECT_EQ(synth.value("shortName").toString(), "FixtureSynth");
    EXPECT_EQ(synth.value("version").toInt(), 2);
    EXPECT_TRUE(synth.value("path").toString().endsWith("/vst/FixtureSynth.so"));
    const QJsonArray parameters = synth.value("parameters").toArray();
    ASSERT_EQ(parameters.size(), 4);
    // Parameter ids are compared as the exact strings the JSON holds.
    EXPECT_EQ(parameters[0].toObject().value("id").toString(), "00098a6ea");
    EXPECT_EQ(parameters[0].toObject().value("name").toString(), "Bypass");
    EXPECT_EQ(parameters[1].toObject().value("id").toString(), "000001069");
    EXPECT_EQ(parameters[1].toObject().value("name").toString(), "Cutoff");
    EXPECT_EQ(parameters[1].toObject().value("group").toString(), "");
    EXPECT_EQ(lastErrorLine(), "examined 2, unchanged 0, not instruments 1, failed 0");

    // The second run finds everything known: no plug-in is examined, and
    // the answer is the same.
    const QString first = out;
    // The database written by the first run is still in place, so this run examines nothing and
    // must print the same array.
    ASSERT_EQ(run({"plugins", "--json"}), remote::ExitOk) << err.toStdString();
    EXPECT_EQ(out, first);
    EXPECT_TRUE(lastErrorLine().startsWith("examined 0,")) << err.toStdString();
}

TEST_F(RemotePlugins, TextNamesShortNameVersionPathAndParameters)
{
    ASSERT_EQ(run({"plugins"}), remote::ExitOk) << err.toStdString();
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Five lines are the synth's header line followed by its four parameters, so lines[2] is the
    // second parameter, Cutoff.
    ASSERT_EQ(lines.size(), 5) << out.toStdString();
    EXPECT_TRUE(lines[0].startsWith("FixtureSynth  [FixtureSynth]  VST 2  /")) << out.toStdString();
    EXPECT_EQ(lines[2].trimmed(), "000001069  Cutoff");
}

TEST_F(RemotePlugins, ALockedDataFolderOrAnUnknownEditionIsAClearError)
{
    QDir data = getAppDataDirectory();
    data.mkpath(QStringLiteral("."));
    {
        // A second lock on the data folder, held only inside this block, makes the scan fail with
        // status 1 and print nothing on standard output. The lock is released at the closing
        // brace, so the unknown edition check below runs unlocked.
        vstidb::DataFolderLock other(data.absolutePath());
        QString error;
        ASSERT_TRUE(other.tryLock(&error)) << error.toStdString();
        EXPECT_EQ(run({"plugins"}), 1);
        EXPECT_TRUE(err.startsWith("zeno-remote: ")) << err.toStdString();
        EXPECT_TRUE(out.isEmpty());
    }
    EXPECT_EQ(run({"plugins", "--daw", "Cantor Pro 99"}), 1);
    EXPECT_TRUE(err.contains("\"Cantor Pro 99\" is not installed")) << err.toStdString();
}

// Scan options are accepted only after "plugins". --update and --full-scan exclude each other, and
// the plugins command takes no extra word.
TEST(RemotePluginsArguments, ScanOptionsBelongToThePluginsCommand)
{
    struct Case {
        QStringList args;
        bool ok;
    };
    const Case cases[] = {
        {{"plugins", "--update"}, true},
        {{"plugins", "--full-scan", "--daw", "X"}, true},
        {{"plugins", "--update", "--full-scan"}, false},
        {{"ports", "--update"}, false},
        {{"check", "a.X5R", "--daw", "X"}, false},
        {{"plugins", "extra"}, false},
    };
    for (const Case& c : cases) {
        remote::Options options;
        QString error;
        EXPECT_EQ(remote::parseArguments(c.args, options, error), c.ok) << c.args.join(' ').toStdString();
    }
}

} // namespace

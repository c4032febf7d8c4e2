// The database object as the editor drives it: an edition is selected, the
// scan examines the plug-ins (here with a stand-in tool whose answer each
// fake plug-in file carries), the findings are entered, the database is
// written, and a later run takes the unchanged plug-ins over from it.
#include "editor/vstidb/DAWDetection.h"
#include "editor/vstidb/PluginScan.h"
#include "editor/vstidb/VSTiInfo.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// Runs VSTiInfo through the calls the editor makes: select an edition, scan, enter the findings.
// It runs against a temporary tree with vst, data and resources folders. Each plug-in is a text
// file that a shell script, set as env.toolPath, turns into an exit code and an output file, so
// every fake plug-in chooses its own answer. The fixture builds that tree, writes plug-in files,
// makes a fresh VSTiInfo for each run and reads back the written data/VSTiDatabase.xml. Several
// tests make a second VSTiInfo on the same tree to see what the first one recorded.
const QString kLinux = QStringLiteral("Linux Plug-in Folders");

// The stand-in tool: the plug-in file's first line is the exit code, the
// rest is what the tool writes to its output file.
const char kTool[] = "#!/bin/sh\n"
                     "code=$(head -n 1 \"$1\")\n"
                     "tail -n +2 \"$1\" > \"$2\"\n"
                     "exit $code\n";

// Each test gets its own temporary tree, removed with the fixture, so no database or lock carries
// over between tests.
class VSTiInfoScan : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tree.isValid());
        QDir root(tree.path());
        // Only these three folders are made; opt, config and components are named in env below but
        // never created.
        for (const char* folder : {"vst", "data", "resources"})
            root.mkpath(QLatin1String(folder));
        write(QStringLiteral("resources/tool"), kTool);
        // The script is run by its path, so it needs the owner's execute bit; without it every
        // plug-in examination would fail.
        QFile::setPermissions(tree.filePath(QStringLiteral("resources/tool")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.applicationsRoot = tree.filePath(QStringLiteral("opt"));
        env.configHome = tree.filePath(QStringLiteral("config"));
        env.homeDir = tree.path();
        env.linuxVST2Folders = {tree.filePath(QStringLiteral("vst"))};
        env.componentsFolder = tree.filePath(QStringLiteral("components"));
        env.toolPath = tree.filePath(QStringLiteral("resources/tool"));
    }

    void write(const QString& relative, const QByteArray& content)
    {
        QFile file(tree.filePath(relative));
        // An ASSERT inside a void helper only returns from write, so the calling test goes on, but
        // the failure is still recorded.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    // A fake plug-in the stand-in tool reads as one instrument with the
    // given parameters (number, name).
    void plugin(const char* file, const char* instrument, const QList<QPair<int, QString>>& parameters)
    {
        // For example, plugin("a.so", "Alpha", {{4201, "Level"}}) writes
        // "0\n1\nAlpha\n1\n4201\nLevel\n0\n". The script exits with 0 and copies everything after
        // the first line to its output file.
        QByteArray text = "0\n1\n" + QByteArray(instrument) + "\n" + QByteArray::number(parameters.size()) + "\n";
        for (const auto& [number, name] : parameters)
            text += QByteArray::number(number) + "\n" + name.toUtf8() + "\n0\n";
        write(QStringLiteral("vst/") + QLatin1String(file), text);
    }

    std::unique_ptr<VSTiInfo> makeInfo()
    {
        // The resources folder is given for both of the first two folders, and it holds the script
        // and any VSTiPreset.xml; data is where the database is written.
        return std::make_unique<VSTiInfo>(QDir(tree.filePath(QStringLiteral("resources"))),
                                          QDir(tree.filePath(QStringLiteral("resources"))),
                                          QDir(tree.filePath(QStringLiteral("data"))), env);
    }
    // One scan as the panel runs it.
    bool scan(VSTiInfo& info)
    {
        info.selectDAW(kLinux);
        // The scan's result is kept, but entryVSTiParameter still runs after a failed or stopped
        // scan, and the tests check that such a run changes nothing.
        const bool ok = info.analyzeVSTi();
        info.entryVSTiParameter();
        return ok;
    }
    QString database()
    {
        QFile file(tree.filePath(QStringLiteral("data/VSTiDatabase.xml")));
        // An absent file reads as an empty string, and the tests use that to mean nothing was
        // written.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    static QStringList names(const QList<VSTiParameter>& list)
    {
        QStringList out;
        for (const VSTiParameter& p : list)
            out << p.namePath.join(QLatin1Char('/'));
        return out;
    }

    QTemporaryDir tree;
    VSTiHostEnvironment env;
};

TEST_F(VSTiInfoScan, InstrumentsSortedWithoutRegardToCaseThenThePseudoInstruments)
{
    plugin("b.so", "beta", {{4201, "Level"}});
    plugin("a.so", "Alpha", {{4201, "Level"}});
    plugin("g.so", "Gamma", {{4201, "Level"}});
    auto info = makeInfo();
    ASSERT_EQ(info->getDAWList(), QStringList{kLinux});
    QSignalSpy files(info.get(), &VSTiInfo::analyzingVSTi);
    ASSERT_TRUE(scan(*info)) << info->scanError().toStdString();
    // Lowercase "beta" sits between "Alpha" and "Gamma", so the order ignores case, and the three
    // pseudo instruments always follow the scanned ones.
    EXPECT_EQ(info->getVSTiList(),
              (QStringList{"Alpha", "beta", "Gamma", "Audio Track", "MIDI Track", "Generic"}));
    ASSERT_FALSE(files.isEmpty());
    // After the last plug-in, analyzingVSTi is emitted once more with an empty name.
    EXPECT_EQ(files.last().at(0).toString(), QString()) << "the scan's end is said with an empty name";
    EXPECT_EQ(info->getParameterName("Alpha", "000001069"), QStringList{"Level"});
}

TEST_F(VSTiInfoScan, AScanOnAWorkerIsEnteredOnTheCallingThread)
{
    plugin("a.so", "Alpha", {{4201, "Level"}});
    plugin("b.so", "Beta", {{4201, "Level"}});
    auto info = makeInfo();
    info->selectDAW(kLinux);
    std::atomic<int> named{0};
    std::atomic<int> lastDone{-1};
    // Direct connections make the slots run on the worker thread inside analyzeVSTi, which is why
    // the counters are atomics.
    QObject::connect(info.get(), &VSTiInfo::analyzingVSTi, info.get(), [&named](const QString& name) {
        if (!name.isEmpty())
            ++named;
    }, Qt::DirectConnection);
    QObject::connect(info.get(), &VSTiInfo::scanProgress, info.get(), [&lastDone](int done, int) {
        lastDone = done;
    }, Qt::DirectConnection);
    bool ok = false;
    // The lambda captures ok by reference; it is read only after join, so no other synchronisation
    // is needed.
    std::thread worker([&] { ok = info->analyzeVSTi(); });
    worker.join();
    ASSERT_TRUE(ok) << info->scanError().toStdString();
    // The findings are entered on the calling thread, after the worker has finished.
    info->entryVSTiParameter();
    EXPECT_EQ(named.load(), 2);
    // With two plug-ins the final scanProgress reports done as 2.
    EXPECT_EQ(lastDone.load(), 2) << "the end says all are done";
    EXPECT_EQ(info->scanStats().examined, 2);
    EXPECT_EQ(info->getVSTiList().mid(0, 2), (QStringList{"Alpha", "Beta"}));
}

TEST_F(VSTiInfoScan, UnchangedPluginsAreTakenOverFromTheDatabaseByTheNextRun)
{
    plugin("a.so", "Alpha", {{4201, "Level"}, {4202, "Tone"}});
    {
        auto first = makeInfo();
        ASSERT_TRUE(scan(*first));
        EXPECT_EQ(first->scanStats().examined, 1);
    }
    auto second = makeInfo();
    ASSERT_TRUE(scan(*second));
    // a.so is unchanged since the first run, so it is taken from the database and not examined
    // again.
    EXPECT_EQ(second->scanStats().examined, 0) << "nothing changed, nothing examined";
    EXPECT_EQ(names(second->getVSTiParameterList("Alpha")), (QStringList{"Level", "Tone"}));
    EXPECT_EQ(second->getVSTiList().first(), "Alpha");
}

TEST_F(VSTiInfoScan, ADescriptionBesideAVst2PluginRenamesEveryTimeButIsNeverStored)
{
    plugin("a.so", "Alpha", {{4201, "Level"}, {4202, "Tone"}});
    write(QStringLiteral("vst/Alpha.vstxml"),
          "<VSTParametersStructure><Group name=\"Amp\"><Param name=\"Volume\" id=\"0\"/></Group>"
          "</VSTParametersStructure>");
    // The second run takes Alpha from the database, so it shows that the description is applied
    // again on load and not only after an examination.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        auto info = makeInfo();
        ASSERT_TRUE(scan(*info));
        // Filtered: only the described parameter the plug-in reported stays,
        // under the description's name and group.
        EXPECT_EQ(names(info->getVSTiParameterList("Alpha")), QStringList{"Amp/Volume"});
        // The database keeps the plug-in's own parameter names, such as Tone, and never the names
        // from the description.
        EXPECT_FALSE(database().contains(QLatin1String("Volume"))) << database().toStdString();
        EXPECT_TRUE(database().contains(QLatin1String("Tone")));
    }
}

TEST_F(VSTiInfoScan, AnInstrumentWithoutParametersGetsThePresetTreeAlsoAfterTheNextStart)
{
    // Written by hand because plugin() always writes a parameter count; here the count is 0.
    write(QStringLiteral("vst/n.so"), "0\n1\nNoKnobs\n0\n");
    write(QStringLiteral("resources/VSTiPreset.xml"),
          "<!DOCTYPE VSTiPreset>\n<vstilist><vsti name=\"NoKnobs\">"
          "<parameter id=\"00010004202\" name=\"Bypass\"/><group name=\"Osc\">"
          "<parameter id=\"00000004201\" name=\"Wave\"/></group></vsti></vstilist>");
    // On the second run NoKnobs comes from the database and must still get the tree from
    // VSTiPreset.xml.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        auto info = makeInfo();
        ASSERT_TRUE(scan(*info));
        EXPECT_EQ(names(info->getVSTiParameterList("NoKnobs")), (QStringList{"Bypass", "Osc/Wave"}));
    }
}

TEST_F(VSTiInfoScan, BeforeAnyScanThePresetTreesAnswerLookUps)
{
    write(QStringLiteral("resources/VSTiPreset.xml"),
          "<!DOCTYPE VSTiPreset>\n<vstilist><vsti name=\"Kestrel Aria\">"
          "<parameter id=\"00010004202\" name=\"Bypass\"/><group name=\"Osc\">"
          "<parameter id=\"00000004201\" name=\"Wave\"/></group></vsti></vstilist>");
    auto info = makeInfo();
    // With no scan and no edition selected, the list holds only the three pseudo instruments.
    EXPECT_EQ(info->getVSTiList(), (QStringList{"Audio Track", "MIDI Track", "Generic"}));
    EXPECT_EQ(info->getParameterName(QString(), "100000401"), QStringList{"Volume"});
    EXPECT_EQ(info->getParameterName("Kestrel Aria", "000001069"), (QStringList{"Osc", "Wave"}));
    // The name without its space still leads to the preset's instrument name.
    EXPECT_EQ(info->getVSTiNameFromVSTiExtensionName("KestrelAria"), "Kestrel Aria");
    EXPECT_EQ(info->getVSTiList(), (QStringList{"Audio Track", "MIDI Track", "Generic"}))
        << "reading the preset file adds no instrument";
}

TEST_F(VSTiInfoScan, AnUnreadableDatabaseIsKeptAsideAndSaidSo)
{
    plugin("a.so", "Alpha", {{4201, "Level"}});
    // The XML is cut off with open elements, so it cannot be read.
    write(QStringLiteral("data/VSTiDatabase.xml"), "<dawlist><daw name=\"Linux Plug-in Folders\">");
    auto info = makeInfo();
    info->selectDAW(kLinux);
    EXPECT_FALSE(info->databaseNotice().isEmpty());
    // The pattern needs at least one more character after ".xml", so it matches the renamed copy
    // and not a newly written database.
    const QStringList aside = QDir(tree.filePath(QStringLiteral("data")))
                                  .entryList({QStringLiteral("VSTiDatabase.xml?*")}, QDir::Files);
    EXPECT_EQ(aside.size(), 1) << "the damaged file is kept for the musician";
    // The scan still works and writes a new database in place of the damaged one.
    ASSERT_TRUE(info->analyzeVSTi());
    info->entryVSTiParameter();
    EXPECT_TRUE(database().contains(QLatin1String("Alpha")));
}

TEST_F(VSTiInfoScan, TwoEditorsNeverScanIntoOneDataFolder)
{
    plugin("a.so", "Alpha", {{4201, "Level"}});
    // The lock is held on the same data folder that the VSTiInfo will use, like a second editor
    // would hold it.
    vstidb::DataFolderLock other(tree.filePath(QStringLiteral("data")));
    QString error;
    ASSERT_TRUE(other.tryLock(&error)) << error.toStdString();
    auto info = makeInfo();
    EXPECT_FALSE(scan(*info));
    EXPECT_FALSE(info->scanError().isEmpty());
    EXPECT_EQ(info->getVSTiList(), (QStringList{"Audio Track", "MIDI Track", "Generic"}));
    EXPECT_TRUE(database().isEmpty()) << "nothing written";
    other.unlock();
    // The same VSTiInfo scans again once the lock is released; the failed attempt left nothing
    // behind that blocks it.
    EXPECT_TRUE(scan(*info)) << "once the other scan is over, the folder is free";
}

TEST_F(VSTiInfoScan, AStoppedScanRecordsNothing)
{
    plugin("a.so", "Alpha", {{4201, "Level"}});
    auto info = makeInfo();
    info->selectDAW(kLinux);
    // Stop asked for as the first plug-in is about to be examined.
    QObject::connect(info.get(), &VSTiInfo::analyzingVSTi, info.get(), [&info](const QString& name) {
        if (!name.isEmpty())
            info->stopScan();
    }, Qt::DirectConnection);
    EXPECT_FALSE(info->analyzeVSTi());
    info->entryVSTiParameter();
    EXPECT_FALSE(info->getVSTiList().contains(QStringLiteral("Alpha")));
    EXPECT_TRUE(database().isEmpty());
}

} // namespace

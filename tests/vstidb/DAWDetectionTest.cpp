// Which host editions count as installed, and the folders of each.

#include "editor/vstidb/DAWDetection.h"

#include "HostTree.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QRegularExpression>
#include <QSet>

using hoststest::HostTree;
using hoststest::settingsXml;
using vstidb::InstalledEditions;

namespace {

using Edition = QPair<QString, QString>;

// Each row is shown by its display name, or by its application name when that is empty. No shown
// name may occur twice, because that name keys the detected editions. The 31 rows split over the
// five settings suffixes as 9, 7, 7, 4 and 4.
TEST(DAWEditionTable, HasTheFiveFamiliesWithTheirNamingRules)
{
    const QList<vstidb::DAWEdition>& table = vstidb::dawEditionTable();
    ASSERT_EQ(table.size(), 31);

    QMap<QString, QStringList> applicationsBySuffix;
    QMap<QString, QStringList> displaysBySuffix;
    QSet<QString> shownNames;
    for (const vstidb::DAWEdition& row : table) {
        const QString shown = row.displayName.isEmpty() ? row.applicationName : row.displayName;
        EXPECT_FALSE(shownNames.contains(shown)) << shown.toStdString();
        shownNames.insert(shown);
        applicationsBySuffix[row.settingsSuffix].append(row.applicationName);
        displaysBySuffix[row.settingsSuffix].append(shown);
    }
    const QMap<QString, int> expectedCounts{{"Solvang", 9},
                                            {"Cantor", 7},
                                            {"Cantor Artist", 7},
                                            {"Cantor Elements", 4},
                                            {"Cantor AI", 4}};
    // QMap keys come sorted, so this compares the exact set of suffixes, not their order in the
    // table.
    ASSERT_EQ(applicationsBySuffix.keys(), expectedCounts.keys());
    for (auto it = expectedCounts.cbegin(); it != expectedCounts.cend(); ++it)
        EXPECT_EQ(applicationsBySuffix[it.key()].size(), it.value()) << it.key().toStdString();

    // Editions sharing a bundle: the same applications, version for version.
    EXPECT_EQ(applicationsBySuffix["Cantor Artist"], applicationsBySuffix["Cantor"]);
    // Row i of one family and row i of the other point at the same application folder. They differ
    // only in suffix and shown name.
    EXPECT_EQ(applicationsBySuffix["Cantor AI"], applicationsBySuffix["Cantor Elements"]);

    // A version is digits with at most one digit after a point: "8" and "9.5" match, "9.55" does
    // not.
    const QString version = QStringLiteral("([0-9]+(\\.[0-9])?)");
    // The pattern is anchored at both ends, so each shown name must be the family words and a
    // version and nothing more. Rows are picked by their index within the suffix, in table order.
    const auto matchAll = [&](const QString& suffix, const QString& pattern, int from, int to) {
        const QRegularExpression re(QLatin1Char('^') + pattern + QLatin1Char('$'));
        for (int i = from; i < to; ++i)
            EXPECT_TRUE(re.match(displaysBySuffix[suffix][i]).hasMatch())
                << suffix.toStdString() << ": " << displaysBySuffix[suffix][i].toStdString();
    };
    matchAll("Solvang", "Solvang " + version, 0, 9);
    // Within the full family the first four rows carry "Pro" in their shown name and the last
    // three do not.
    matchAll("Cantor", "Cantor Pro " + version, 0, 4); // newest first
    matchAll("Cantor", "Cantor " + version, 4, 7);
    matchAll("Cantor Artist", "Cantor Artist " + version, 0, 7);
    matchAll("Cantor Elements", "Cantor Elements " + version, 0, 4);
    matchAll("Cantor AI", "Cantor AI " + version, 0, 4);
    // The Elements rows, and through the check above the AI rows, use application folders with
    // this prefix.
    for (const QString& application : applicationsBySuffix["Cantor Elements"])
        EXPECT_TRUE(application.startsWith("Cantor LE AI Elements ")) << application.toStdString();
}

// One installation scenario. Each expected entry maps a shown name to the application folder and
// the settings file name that detection reports.
struct DetectionCase {
    const char* name;
    QStringList applications;                   // folders made under the applications root
    QList<QPair<QString, QString>> settings;    // (application, file name) written
    QMap<QString, Edition> expected;
};

class Detection : public ::testing::TestWithParam<DetectionCase> {};

// An edition is offered only when its application folder and one of its settings files both exist.
// The reported file name is always the plain one, without the 64-bit tag.
TEST_P(Detection, OffersTheEditionsWhoseApplicationAndSettingsFileArePresent)
{
    const DetectionCase& c = GetParam();
    HostTree tree;
    for (const QString& application : c.applications)
        tree.installApplication(application);
    for (const auto& [application, file] : c.settings)
        tree.writeSettings(application, file, settingsXml({}));

    // Detection is given tree.env, which points it at the folders this case created.
    const InstalledEditions editions = vstidb::detectInstalledEditions(tree.env);
    EXPECT_EQ(editions, c.expected);
    // The menu lists them in this order.
    EXPECT_EQ(editions.keys(), c.expected.keys());
}

// An application alone or a settings file alone yields nothing. In a shared bundle only the
// edition whose suffix has a file is offered, and a 64-bit file alone is enough. Several
// installations come back keyed and sorted by shown name, each version picking its own row. File
// names matching no row's suffix count for nothing, even one that spells a shown name.
INSTANTIATE_TEST_SUITE_P(
    Hosts, Detection,
    ::testing::Values(
        DetectionCase{"ApplicationWithoutSettings", {"Cantor 8", "Solvang 5"}, {}, {}},
        DetectionCase{"SettingsWithoutApplication", {}, {{"Cantor 8", "Vst2xPlugins Cantor.xml"}}, {}},
        DetectionCase{"OnlyTheArtistFileOfASharedBundle",
                      {"Cantor 8"},
                      {{"Cantor 8", "Vst2xPlugins Cantor Artist.xml"}},
                      {{"Cantor Artist 8", {"Cantor 8", "Vst2xPlugins Cantor Artist.xml"}}}},
        DetectionCase{"OnlyThe64BitFile",
                      {"Cantor 8"},
                      {{"Cantor 8", "Vst2xPlugins Cantor (x86_64).xml"}},
                      {{"Cantor Pro 8", {"Cantor 8", "Vst2xPlugins Cantor.xml"}}}},
        DetectionCase{"SortedByDisplayName",
                      {"Solvang 5", "Cantor LE AI Elements 8", "Cantor 8", "Cantor 5"},
                      {{"Solvang 5", "Vst2xPlugins Solvang.xml"},
                       {"Cantor 8", "Vst2xPlugins Cantor.xml"},
                       {"Cantor LE AI Elements 8", "Vst2xPlugins Cantor AI.xml"},
                       {"Cantor LE AI Elements 8", "Vst2xPlugins Cantor Elements (x86_64).xml"},
                       {"Cantor 5", "Vst2xPlugins Cantor.xml"}},
                      {{"Cantor 5", {"Cantor 5", "Vst2xPlugins Cantor.xml"}},
                       {"Cantor AI 8", {"Cantor LE AI Elements 8", "Vst2xPlugins Cantor AI.xml"}},
                       {"Cantor Elements 8", {"Cantor LE AI Elements 8", "Vst2xPlugins Cantor Elements.xml"}},
                       {"Cantor Pro 8", {"Cantor 8", "Vst2xPlugins Cantor.xml"}},
                       {"Solvang 5", {"Solvang 5", "Vst2xPlugins Solvang.xml"}}}},
        // A file name that the table does not know is no settings file.
        DetectionCase{"UnknownSettingsFileName",
                      {"Cantor 8"},
                      {{"Cantor 8", "Vst2xPlugins.xml"}, {"Cantor 8", "Vst2xPlugins Cantor Pro.xml"}},
                      {}}),
    [](const ::testing::TestParamInfo<DetectionCase>& info) { return std::string(info.param.name); });

// Type matters, not mere existence. An application path that is a file gives no edition, and
// neither do settings paths that are folders in both the plain and the 64-bit form.
TEST(Detection, AnApplicationOrSettingsFileOfTheWrongKindIsNotAnInstallation)
{
    HostTree tree;
    // An application that is a plain file, with its settings.
    tree.writeFile("apps/Cantor 8", "not a folder");
    tree.writeSettings("Cantor 8", "Vst2xPlugins Cantor.xml", settingsXml({}));
    // An application whose "settings file" is a folder.
    tree.installApplication("Solvang 5");
    tree.makeFolder("config/Solvang 5/Vst2xPlugins Solvang.xml");
    tree.makeFolder("config/Solvang 5/Vst2xPlugins Solvang (x86_64).xml");

    EXPECT_TRUE(vstidb::detectInstalledEditions(tree.env).isEmpty());
}

// With no plug-in folder at all the Linux edition is absent, and one existing folder of either
// list is enough to offer it. The lists it then gives are built from tree.env whether or not each
// folder exists.
TEST(Detection, LinuxEditionIsOfferedWhenAnyOfItsFoldersExists)
{
    HostTree tree;
    EXPECT_FALSE(vstidb::detectInstalledEditions(tree.env).contains(vstidb::linuxEditionName()));

    tree.makeFolder("usr/lib/vst3"); // the last folder of the VST 3 list only
    const InstalledEditions editions = vstidb::detectInstalledEditions(tree.env);
    // Exactly one key, so the bare folder makes no host edition appear.
    EXPECT_EQ(editions.keys(), QStringList{"Linux Plug-in Folders"});

    EXPECT_EQ(vstidb::getVSTi2Folder(tree.env, editions, "Linux Plug-in Folders"),
              (QStringList{tree.path("home/.vst"), tree.path("usr/lib/vst")}));
    EXPECT_EQ(vstidb::getVSTi3Folder(tree.env, editions, "Linux Plug-in Folders"),
              (QStringList{tree.path("home/.vst3"), tree.path("usr/lib/vst3")}));
}

// With an empty suffix the settings file is "Vst2xPlugins.xml" or its " (x86_64)" form with a
// single space, so Tool 3's double space is not recognised. An empty display name keys the entry
// by application name. The recorded file is the plain name even for Tool 2, which has only the
// 64-bit file.
TEST(InstallDAWJudgment, WithoutSuffixTheFilesAreThePlainNames)
{
    HostTree tree;
    tree.installApplication("Tool 1");
    tree.installApplication("Tool 2");
    tree.installApplication("Tool 3");
    tree.writeSettings("Tool 1", "Vst2xPlugins.xml", settingsXml({}));
    tree.writeSettings("Tool 2", "Vst2xPlugins (x86_64).xml", settingsXml({}));
    tree.writeSettings("Tool 3", "Vst2xPlugins  (x86_64).xml", settingsXml({}));

    InstalledEditions editions;
    vstidb::installDAWJudgment(tree.env, &editions, "Tool 1", "", "");
    vstidb::installDAWJudgment(tree.env, &editions, "Tool 2", "Second Tool", "");
    vstidb::installDAWJudgment(tree.env, &editions, "Tool 3", "", "");
    EXPECT_EQ(editions, (InstalledEditions{{"Tool 1", {"Tool 1", "Vst2xPlugins.xml"}},
                                           {"Second Tool", {"Tool 2", "Vst2xPlugins.xml"}}}));

    // The same display name again replaces the entry.
    vstidb::installDAWJudgment(tree.env, &editions, "Tool 2", "Tool 1", "");
    // The entry keyed "Tool 1" now points at Tool 2's application and plain file.
    EXPECT_EQ(editions.value("Tool 1"), Edition("Tool 2", "Vst2xPlugins.xml"));

    // No application name: the applications folder itself is no application.
    tree.writeSettings("", "Vst2xPlugins.xml", settingsXml({}));
    InstalledEditions none;
    // Even with a settings file directly under the configuration root, an empty application name
    // gives no edition.
    vstidb::installDAWJudgment(tree.env, &none, "", "", "");
    EXPECT_TRUE(none.isEmpty());
}

TEST(DAWFolders, SettingsFolderIsTheApplicationsFolderInTheConfigurationHome)
{
    HostTree tree;
    // The settings folder is the configuration home joined with the application folder name,
    // although no such folder was made.
    EXPECT_EQ(vstidb::getDAWSettingFolder(tree.env, "Cantor 8").path(), tree.path("config/Cantor 8"));
}

// The VST 2 list starts with the application's own vst folder, then the 32-bit file's entries in
// file order, b before a. Then come the 64-bit file's entries not yet listed. "a/" counts as "a",
// and the entry naming the application's vst folder counts as that folder, so only "c" is new.
// Each settings entry is a folder joined with a name.
TEST(DAWFolders, VST2FoldersAreTheBundlesThenThe32ThenThe64BitFiles)
{
    HostTree tree;
    tree.installApplication("Cantor 8");
    // The bundle's own folder is listed though it does not exist.
    tree.writeSettings("Cantor 8", "Vst2xPlugins Cantor Artist.xml",
                       settingsXml({{"/srv/plugins/", "b"}, {"/srv/plugins/", "a"}}));
    tree.writeSettings("Cantor 8", "Vst2xPlugins Cantor Artist (x86_64).xml",
                       settingsXml({{"/srv/plugins/", "a/"}, {"/srv/plugins/", "c"}, {tree.root() + "/apps/", "Cantor 8/vst"}}));
    // The full edition's files are not the Artist's.
    tree.writeSettings("Cantor 8", "Vst2xPlugins Cantor.xml", settingsXml({{"/srv/", "full"}}));

    const InstalledEditions editions = vstidb::detectInstalledEditions(tree.env);
    EXPECT_EQ(vstidb::getVSTi2Folder(tree.env, editions, "Cantor Artist 8"),
              (QStringList{tree.path("apps/Cantor 8/vst"), "/srv/plugins/b", "/srv/plugins/a", "/srv/plugins/c"}));
    // The VST 3 list is the application's vst3 folder followed by two system folders that lie
    // outside the test tree.
    EXPECT_EQ(vstidb::getVSTi3Folder(tree.env, editions, "Cantor Artist 8"),
              (QStringList{tree.path("apps/Cantor 8/vst3"), "/usr/local/lib/vst3", "/usr/lib/vst3"}));
}

TEST(DAWFolders, OnlyThe64BitFileStillGivesItsFolders)
{
    HostTree tree;
    tree.installApplication("Solvang 5");
    tree.writeSettings("Solvang 5", "Vst2xPlugins Solvang (x86_64).xml", settingsXml({{"/srv/", "vst64"}}));

    const InstalledEditions editions = vstidb::detectInstalledEditions(tree.env);
    // The 64-bit file alone supplies every entry after the application's own folder.
    EXPECT_EQ(vstidb::getVSTi2Folder(tree.env, editions, "Solvang 5"),
              (QStringList{tree.path("apps/Solvang 5/vst"), "/srv/vst64"}));
}

TEST(DAWFolders, NoEditionOrAnUnknownOneHasNoFolders)
{
    HostTree tree;
    tree.installApplication("Cantor 8");
    tree.writeSettings("Cantor 8", "Vst2xPlugins Cantor.xml", settingsXml({{"/srv/", "vst"}}));
    const InstalledEditions editions = vstidb::detectInstalledEditions(tree.env);
    // Only the full edition is detected here.
    ASSERT_EQ(editions.keys(), QStringList{"Cantor Pro 8"});

    // Each of these names gives empty VST 2 and VST 3 lists: an empty name, a family member that
    // was not detected, an unknown name, and the Linux edition without its folders.
    for (const QString& name : {QString(), QStringLiteral("Cantor Artist 8"), QStringLiteral("Other"),
                                vstidb::linuxEditionName()}) {
        EXPECT_TRUE(vstidb::getVSTi2Folder(tree.env, editions, name).isEmpty()) << name.toStdString();
        EXPECT_TRUE(vstidb::getVSTi3Folder(tree.env, editions, name).isEmpty()) << name.toStdString();
    }
}

} // namespace

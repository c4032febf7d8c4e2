// The window's plug-in scans with the real scan panel, database and info
// finder tool, on a plug-in folder of fixture plug-ins: at start-up for the
// stored host edition, when another edition is chosen, and on the File menu's
// Full Scan and Update. The panel's start delay runs on a clock the test
// drives; the scan itself runs real child processes.
#include "WindowStandIns.h"

#include "editor/app/panels/AnalyzeVSTi.h"
#include "editor/app/views/EditorTemplate.h"
#include "editor/widgets/COnOffButton.h"
#include "editor/widgets/CPopupList.h"
#include "editor/widgets/CPopupListWidget.h"
#include "editor/vstidb/DAWDetection.h"
#include "editor/vstidb/VSTiInfo.h"
#include "editor/widgets/CText.h"
#include "tests/protocol/ProtocolTestSupport.h"

using prototest::waitUntil;

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// An edition the window scans for; "Other" gets no scan.
const QString kLinux = QStringLiteral("Linux Plug-in Folders");

// Fixture running the real scan panel and database over a temporary plug-in tree. SetUp builds the
// tree and the host environment, start plugs in the parts, and runScan drives the panel's clock
// and waits for the scan to end.
class WindowPluginScan : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tree.isValid());
        // Only vst is created; the vst3, opt, config and components paths are named in env but not
        // made.
        QDir(tree.path()).mkpath(QStringLiteral("vst"));
        // Two plug-ins are examined. The tests expect FixtureSynth to be listed as an instrument
        // and FixtureEffect.so to go to NotSynthList.txt.
        for (const char* name : {"FixtureSynth.so", "FixtureEffect.so"}) {
            const QString from = QStringLiteral(VIF_FIXTURE_DIR "/") + QLatin1String(name);
            ASSERT_TRUE(QFile::copy(from, pluginPath(name))) << from.toStdString();
        }
        env.applicationsRoot = tree.filePath(QStringLiteral("opt"));
        env.configHome = tree.filePath(QStringLiteral("config"));
        env.homeDir = tree.path();
        env.linuxVST2Folders = {tree.filePath(QStringLiteral("vst"))};
        env.linuxVST3Folders = {tree.filePath(QStringLiteral("vst3"))};
        env.componentsFolder = tree.filePath(QStringLiteral("components"));
        env.toolPath = QStringLiteral(ZENO_BUILD_RESOURCE_DIR "/vif_zenoa_zenob");
        // 60 s for each run of the info tool.
        env.toolTimeoutMs = 60000;
    }

    QString pluginPath(const char* name) const { return tree.filePath(QStringLiteral("vst/")) + QLatin1String(name); }

    EditorMainWindow& start(const QString& storedDAW, bool realView = false)
    {
        // An empty name leaves the stored edition as it is.
        if (!storedDAW.isEmpty())
            EditorSettings().setDAWName(storedDAW);
        rig.extraParts = [this, realView](EditorParts& parts) {
            if (realView) {
                // Only with realView is the template view the real EditorTemplate, kept so the
                // test can reach its form.
                parts.templateView = [this](EditorWindowServices* w, QWidget* parent) -> TemplateViewFace* {
                    realTemplateView = new EditorTemplate(w, parent);
                    return realTemplateView;
                };
            }
            parts.analyzeVSTi = [this](EditorWindowServices* w, const QString& daw) -> QWidget* {
                // Counts every scan panel the window asks for; the test without a host checks that
                // nothing new is made.
                ++panelsMade;
                // The panel gets the test's clock, so its start delay passes only when the test
                // advances it.
                return new AnalyzeVSTi(w, daw, clock);
            };
            // The third folder is ignored: the database goes to data under the tree, where the
            // tests look for its files.
            parts.vstiInfo = [this](const QDir& resources, const QDir& initial, const QDir&) {
                return std::make_unique<VSTiInfo>(resources, initial, QDir(tree.filePath(QStringLiteral("data"))),
                                                  env);
            };
        };
        EditorMainWindow& window = rig.start();
        // The panel's start delay begins when it is shown.
        window.show();
        WindowRig::settle();
        return window;
    }

    // Null when no scan panel is open, including after a good scan has closed it.
    AnalyzeVSTi* scanPanel() const { return qobject_cast<AnalyzeVSTi*>(rig.panel(OverlayPanel::AnalyzeVSTi)); }

    // Lets the panel's start delay pass and waits for the scan to end.
    void runScan()
    {
        ASSERT_NE(scanPanel(), nullptr) << "no scan panel";
        EXPECT_FALSE(scanPanel()->isRunning()) << "the scan waits for the panel's start delay";
        // Exactly the start delay; the scan then runs real child processes in real time.
        clock.advanceMs(AnalyzeVSTi::StartDelayMs);
        ASSERT_TRUE(waitUntil(
            [this] {
                // Each poll settles first so the scan's results reach the panel through the event
                // loop.
                WindowRig::settle();
                AnalyzeVSTi* panel = scanPanel();
                // Ends either way: a good scan closes the panel, a failed one leaves it open with
                // an error.
                return !panel || panel->isErrorShown();
            },
            120000))
            << "the scan did not end";
    }

    // The window must have been started.
    VSTiInfo& info() { return *rig.window->vstiInfo(); }
    QStringList parameterIds(const QString& instrument)
    {
        QStringList ids;
        // Tag IDs in the database's order: Bypass first, then the parameters by index.
        for (const VSTiParameter& p : info().getVSTiParameterList(instrument))
            ids << p.remoteTagID;
        return ids;
    }

    QTemporaryDir tree;
    VSTiHostEnvironment env;
    zeno::ManualClock clock;
    // Declared after clock, env and tree, so it is destroyed before them; the window's panels hold
    // the clock.
    WindowRig rig;
    int panelsMade = 0;
    EditorTemplate* realTemplateView = nullptr;
};

TEST_F(WindowPluginScan, StartUpScansTheStoredEditionAndTheViewsRefresh)
{
    start(kLinux);
    runScan();
    EXPECT_EQ(scanPanel(), nullptr) << "the panel closes after a good scan";
    // The scanned instrument comes first, ahead of the three built-in entries.
    EXPECT_EQ(info().getVSTiList(),
              (QStringList{"FixtureSynth", "Audio Track", "MIDI Track", "Generic"}));
    // Bypass, Cutoff (index 0), the unnamed one (2) and the cleaned name (3).
    EXPECT_EQ(parameterIds("FixtureSynth"), (QStringList{"00098a6ea", "000001069", "00000106b", "00000106c"}));
    EXPECT_EQ(info().getParameterName("FixtureSynth", "000001069"), QStringList{"Cutoff"});
    EXPECT_GE(rig.view->dawUpdates, 1) << "the template view refreshed its host lists";
    // A good scan writes the database and the list of non-instruments under data.
    EXPECT_TRUE(QFile::exists(tree.filePath(QStringLiteral("data/VSTiDatabase.xml"))));
    QFile notSynth(tree.filePath(QStringLiteral("data/NotSynthList.txt")));
    ASSERT_TRUE(notSynth.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(notSynth.readAll()).contains(QLatin1String("FixtureEffect.so")));
    EXPECT_EQ(info().scanStats().examined, 2);
}

TEST_F(WindowPluginScan, TheTemplateViewOffersTheScannedInstruments)
{
    start(kLinux, true);
    runScan();
    ASSERT_NE(realTemplateView, nullptr);
    COnOffButton* button = realTemplateView->form().btnVSTiName;
    ASSERT_TRUE(button->isVisibleTo(realTemplateView)) << "a host with instruments shows the instrument key";
    QStringList offered;
    // Queued before the click, so it runs once the list is open. The expectation after click
    // relies on the list being read and closed with Escape before click returns.
    QTimer::singleShot(0, [&] {
        auto* popup = qobject_cast<CPopupList*>(QApplication::activePopupWidget());
        if (!popup) {
            ADD_FAILURE() << "no instrument list open";
            return;
        }
        CPopupListWidget* list = popup->listWidget();
        for (int i = 0; i < list->count(); ++i)
            offered << list->item(i)->text();
        QTest::keyClick(list, Qt::Key_Escape);
    });
    button->click();
    EXPECT_EQ(offered, (QStringList{"FixtureSynth", "Audio Track", "MIDI Track", "Generic"}));
}

TEST_F(WindowPluginScan, UpdateLooksAgainAtNonInstrumentsAndFullScanAtEverything)
{
    start(kLinux);
    runScan();
    struct Case {
        const char* what;
        void (EditorMainWindow::*command)();
        int examined;
    };
    // Update examines only the one non-instrument again; Full Scan examines both. The instrument
    // keeps its four parameters either way.
    const Case cases[] = {
        {"Update", &EditorMainWindow::fileVSTiDatabaseUpdate, 1},
        {"Full Scan", &EditorMainWindow::fileVSTiDatabaseFullScan, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        (rig.window.get()->*c.command)();
        runScan();
        EXPECT_EQ(info().scanStats().examined, c.examined);
        EXPECT_EQ(parameterIds("FixtureSynth").size(), 4);
    }
}

TEST_F(WindowPluginScan, ChoosingAnEditionScansItAndOtherScansNothing)
{
    start(QStringLiteral("Other"));
    WindowRig::settle();
    EXPECT_EQ(scanPanel(), nullptr) << "no host, no scan";
    // Choosing a known edition raises a scan panel.
    rig.window->setDAWName(kLinux);
    runScan();
    EXPECT_TRUE(info().getVSTiList().contains(QStringLiteral("FixtureSynth")));
    // With "Other" chosen, neither command may make another panel.
    const int made = panelsMade;
    rig.window->setDAWName(QStringLiteral("Other"));
    rig.window->fileVSTiDatabaseFullScan();
    rig.window->fileVSTiDatabaseUpdate();
    WindowRig::settle();
    EXPECT_EQ(panelsMade, made) << "with no host the database commands do nothing";
}

TEST_F(WindowPluginScan, AToolThatCannotStartStopsTheScanWithAReasonAndRecordsNothing)
{
    // The path points inside the tree, where nothing by that name exists.
    env.toolPath = tree.filePath(QStringLiteral("no-such-tool"));
    start(kLinux);
    runScan();
    AnalyzeVSTi* panel = scanPanel();
    ASSERT_NE(panel, nullptr) << "the reason stays on screen";
    EXPECT_TRUE(panel->isErrorShown());
    auto* text = panel->findChild<QLabel*>(QStringLiteral("txtError"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("The plug-in information tool %1 is missing or cannot be run; no plug-in "
                                           "was examined.")
                                .arg(QDir::toNativeSeparators(env.toolPath)))
        << text->text().toStdString();
    EXPECT_FALSE(panel->isCloseLocked()) << "the musician can close it";
    // Only the built-in entries remain.
    EXPECT_EQ(info().getVSTiList(), (QStringList{"Audio Track", "MIDI Track", "Generic"}));
    EXPECT_FALSE(QFile::exists(tree.filePath(QStringLiteral("data/NotSynthList.txt"))))
        << "no plug-in was written off because the tool was missing";
    EXPECT_FALSE(QFile::exists(tree.filePath(QStringLiteral("data/VSTiDatabase.xml"))));
    // Close is not locked after the error, so it succeeds.
    EXPECT_TRUE(panel->close());
}

TEST_F(WindowPluginScan, TheWindowCannotCloseWhileAScanRuns)
{
    start(kLinux);
    ASSERT_NE(scanPanel(), nullptr);
    clock.advanceMs(AnalyzeVSTi::StartDelayMs);
    // Either state counts, depending on how far the scan has got after the delay.
    ASSERT_TRUE(scanPanel()->isRunning() || scanPanel()->isCloseLocked());
    EXPECT_FALSE(rig.window->close()) << "the scan holds the window open";
    // Waits for the scan to finish so its child processes are done before the fixture is torn
    // down.
    ASSERT_TRUE(waitUntil(
        [this] {
            WindowRig::settle();
            return scanPanel() == nullptr;
        },
        120000));
}

} // namespace

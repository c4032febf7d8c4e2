/*
 * The constructor locks closing. The first show starts a one-shot timer whose start selects the
 * host, runs the worker at the lowest priority and starts the light strip and wait cursor. Queued
 * connections bring the worker's file and progress reports and its end to the interface thread.
 * finish enters the findings, emits finished, unlocks closing, then either closes or shows the
 * notice and error with a close key. The destructor stops a scan still running and enters its
 * findings when finish has not.
 */
#include "editor/app/panels/AnalyzeVSTi.h"

#include "editor/app/EditorConstants.h"
#include "editor/app/EditorWindowServices.h"
#include "editor/app/panels/PanelKit.h"
#include "editor/app/panels/PortMessages.h"
#include "editor/vstidb/VSTiInfo.h"
#include "editor/widgets/COnOffButton.h"
#include "editor/widgets/CText.h"
#include "editor/widgets/skin/Skin.h"
#include "editor/widgets/skin/SkinTable.h"
#include "shared/clock/ClockTimer.h"

#include <QLabel>

namespace {

// Places on the start screen's plate.
constexpr QRect kMessage{91, 212, 263, 14};
constexpr QRect kAnimation{91, 198, 259, 10};
constexpr QRect kAnalyzeFile{91, 232, 263, 12};
constexpr QRect kProgress{91, 248, 263, 12};
// The error sign and text take the place of the strip and message, which finish hides before
// showing them.
constexpr QRect kErrorSign{91, 200, 16, 16};
constexpr QRect kErrorText{113, 194, 241, 70};

} // namespace

void AnalyzeVSTiThread::run()
{
    m_info->analyzeVSTi();
}

// Runs on the steady clock.
AnalyzeVSTi::AnalyzeVSTi(EditorWindowServices* window, QString dawName)
    : AnalyzeVSTi(window, std::move(dawName), zeno::Clock::steady())
{
}

AnalyzeVSTi::AnalyzeVSTi(EditorWindowServices* window, QString dawName, zeno::Clock& clock)
    : EditorOverlap(window->overlayHost(), window->windowWidget()), m_window(window), m_info(window->vstiInfo()),
      m_dawName(std::move(dawName)), m_thread(std::make_unique<AnalyzeVSTiThread>(m_info)),
      m_startTimer(std::make_unique<zeno::ClockTimer>(clock)),
      m_animationTimer(std::make_unique<zeno::ClockTimer>(clock))
{
    setObjectName(QStringLiteral("AnalyzeVSTi"));
    setWindowTitle(QStringLiteral("AnalyzeVSTi"));
    setClock(clock);
    buildForm();

    // The scan's signals come from its thread; the panel shows them on its
    // own.
    connect(m_info, &VSTiInfo::analyzingVSTi, this, &AnalyzeVSTi::analyze, Qt::QueuedConnection);
    connect(m_info, &VSTiInfo::scanProgress, this, &AnalyzeVSTi::progress, Qt::QueuedConnection);
    // Queued, so finish runs on the panel's thread after run has returned.
    connect(m_thread.get(), &QThread::finished, this, &AnalyzeVSTi::finish, Qt::QueuedConnection);
    connect(m_startTimer.get(), &zeno::ClockTimer::timeout, this, &AnalyzeVSTi::start);
    connect(m_animationTimer.get(), &zeno::ClockTimer::timeout, this, &AnalyzeVSTi::animate);
    connect(btnClose, &QAbstractButton::clicked, this, &QWidget::close);
    // During the scan Escape does nothing; only the error state lets it press Close.
    installShortcut(QStringLiteral("Escape"), [this] {
        if (m_errorShown)
            emulateButtonPressing(btnClose);
    });
    // Closing stays locked until finish unlocks it.
    closeLock();
}

AnalyzeVSTi::~AnalyzeVSTi()
{
    // The window going away mid-scan: the worker ends after the plug-in it
    // is examining; what the scan had finished is still entered, and the
    // data folder is let go.
    if (m_thread->isRunning()) {
        m_info->stopScan();
        m_thread->wait();
    }
    // A scan was started but finish never entered its findings (for example, the finished signal
    // was still queued): they are entered here.
    if (m_started && !m_entered)
        m_info->entryVSTiParameter();
    m_animationTimer->stop();
    m_startTimer->stop();
    m_waitCursor.set(false);
}

void AnalyzeVSTi::buildForm()
{
    setBackgroundPixmap(Skin::pixmap(QStringLiteral("panel.start")));
    setFixedSize(PanelSize);

    txtMessage = PanelKit::text(this, QStringLiteral("Scanning VSTi"), kMessage);
    txtMessage->setObjectName(QStringLiteral("txtMessage"));
    // Ten points without antialiasing.
    QFont big(QString::fromLatin1(FontEBM10));
    big.setPointSize(10);
    big.setStyleStrategy(QFont::NoAntialias);
    txtMessage->setFont(big);
    setTextColour(txtMessage, skin::colors::green);
    txtAnalyzeFile = PanelKit::text(this, QString(), kAnalyzeFile);
    txtAnalyzeFile->setObjectName(QStringLiteral("txtAnalyzeFile"));
    txtProgress = PanelKit::text(this, QString(), kProgress);
    txtProgress->setObjectName(QStringLiteral("txtProgress"));
    lblAnimation = new QLabel(this);
    lblAnimation->setObjectName(QStringLiteral("lblAnimation"));
    lblAnimation->setGeometry(kAnimation);

    const PanelKit::ErrorLines error = PanelKit::errorLines(this, kErrorSign, kErrorText);
    lblError = error.sign;
    txtError = error.text;
    btnClose = PanelKit::key(this, "button.closePanel", PanelKit::kCloseKeyX, PanelKit::kCloseKeyY);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // The close key shows only with an error.
    btnClose->hide();
}

bool AnalyzeVSTi::isRunning() const
{
    return m_thread->isRunning();
}

void AnalyzeVSTi::showEvent(QShowEvent* event)
{
    EditorOverlap::showEvent(event);
    // Only the first show schedules the scan; a panel shown again does not scan again.
    if (m_shown)
        return;
    m_shown = true;
    // The scan begins StartDelayMs (100 ms) after the first show, timed on the panel's clock.
    m_startTimer->start(StartDelayMs, true);
}

void AnalyzeVSTi::start()
{
    // A second start while the worker runs is ignored.
    if (m_thread->isRunning())
        return;
    // The host is selected before the thread starts, so the worker scans for it.
    m_info->selectDAW(m_dawName);
    m_started = true;
    // Reset so that the destructor enters this run's findings if finish does not.
    m_entered = false;
    m_thread->start(QThread::LowestPriority);
    // The strip restarts from frame 0 and changes every AnimationPeriodMs (50 ms).
    m_step = 0;
    m_animationTimer->start(AnimationPeriodMs, false);
    m_waitCursor.set(true);
}

void AnalyzeVSTi::analyze(const QString& fileName)
{
    // An empty name clears the line; "a.so" shows as "[File: a.so]".
    txtAnalyzeFile->setText(fileName.isEmpty() ? QString() : QStringLiteral("[File: ") + fileName + QLatin1Char(']'));
}

void AnalyzeVSTi::progress(int done, int total)
{
    // No total clears the line; 3 done of 10 shows "3 of 10".
    txtProgress->setText(total > 0 ? tr("%1 of %2").arg(done).arg(total) : QString());
}

void AnalyzeVSTi::animate()
{
    // Each frame is drawn at the label's size and the screen's pixel ratio.
    lblAnimation->setPixmap(
        PanelKit::ledStripFrame(lblAnimation->size(), devicePixelRatioF(), AnimationStep, &m_step));
}

void AnalyzeVSTi::finish()
{
    m_waitCursor.set(false);
    m_animationTimer->stop();
    // The findings are entered before finished is emitted, so its receivers see them.
    m_info->entryVSTiParameter();
    m_entered = true;
    emit finished();
    // Unlocked before close, so the close goes through and an error panel can be closed.
    closeUnlock();
    QStringList lines;
    // The database notice and the scan error are each optional. When both are present they stand
    // on two lines; when both are empty the panel closes.
    for (const QString& line : {m_info->databaseNotice(), m_info->scanError()})
        if (!line.isEmpty())
            lines << line;
    const QString error = lines.join(QLatin1Char('\n'));
    if (error.isEmpty()) {
        close();
        return;
    }
    m_errorShown = true;
    lblAnimation->hide();
    txtMessage->hide();
    txtAnalyzeFile->hide();
    txtProgress->hide();
    txtError->setText(error);
    lblError->show();
    txtError->show();
    btnClose->show();
}


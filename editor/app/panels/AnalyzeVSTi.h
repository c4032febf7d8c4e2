#pragma once
// The plug-in scan panel: selects the host edition, runs the scan on a
// worker thread at the lowest priority and shows which plug-in is being
// examined, how far the scan has come and a sliding light strip; when the
// worker is done the findings are entered on the interface thread, the
// panel says `finished()` and closes. While the scan runs the panel cannot
// be closed and the application cannot quit. A scan that could not run, or
// whose database could not be kept, leaves the panel open with the reason
// and a close key.
//
// The start delay and the animation run on the clock the panel is given.

#include "editor/app/panels/PanelKit.h"
#include "editor/widgets/EditorOverlap.h"
#include "shared/clock/Clock.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QThread>

#include <memory>

class CText;
class COnOffButton;
class EditorWindowServices;
class QLabel;
class VSTiInfo;
namespace zeno {
class ClockTimer;
}

class AnalyzeVSTiThread : public QThread {
    Q_OBJECT
public:
    explicit AnalyzeVSTiThread(VSTiInfo* info, QObject* parent = nullptr) : QThread(parent), m_info(info) {}

protected:
    void run() override;

private:
    VSTiInfo* m_info;
};

class AnalyzeVSTi : public EditorOverlap {
    Q_OBJECT
public:
    static constexpr QSize PanelSize{442, 419};
    static constexpr int StartDelayMs = 100;
    static constexpr int AnimationPeriodMs = 50;
    static constexpr int AnimationStep = 7;

    AnalyzeVSTi(EditorWindowServices* window, QString dawName);
    AnalyzeVSTi(EditorWindowServices* window, QString dawName, zeno::Clock& clock);
    ~AnalyzeVSTi() override;

    QString dawName() const { return m_dawName; }
    bool isRunning() const;
    bool isErrorShown() const { return m_errorShown; }

public slots:
    void start();
    void finish();
    void analyze(const QString& fileName);
    void progress(int done, int total);

signals:
    void finished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildForm();
    void animate();

    EditorWindowServices* m_window;
    VSTiInfo* m_info;
    QString m_dawName;
    std::unique_ptr<AnalyzeVSTiThread> m_thread;
    std::unique_ptr<zeno::ClockTimer> m_startTimer;
    std::unique_ptr<zeno::ClockTimer> m_animationTimer;
    int m_step = 0;
    bool m_shown = false;
    bool m_started = false;
    bool m_entered = false;
    PanelKit::WaitCursor m_waitCursor;
    bool m_errorShown = false;

    CText* txtMessage = nullptr;
    CText* txtAnalyzeFile = nullptr;
    CText* txtProgress = nullptr;
    QLabel* lblAnimation = nullptr;
    QLabel* lblError = nullptr;
    QLabel* txtError = nullptr;
    COnOffButton* btnClose = nullptr;
};

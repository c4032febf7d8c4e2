#include "editor/app/EditorEntry.h"

#include "editor/app/EditorMainWindow.h"
#include "editor/app/EditorSettings.h"
#include "editor/app/FontWarmUp.h"
#include "editor/memory/RemoteMemAPI.h"
#include "editor/protocol/ComuRouteProvider.h"
#include "editor/widgets/RemoteEditorStyle.h"
#include "editor/widgets/skin/Skin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QFileOpenEvent>
#include <QImageWriter>
#include <QTimer>

#include <optional>
#include <vector>

#include <unistd.h>

void doNotOutputMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

CApplication::CApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void CApplication::setMainWindow(EditorMainWindow* window)
{
    m_window = window;
}

void bringWindowWithFile(EditorMainWindow* window, const QString& path)
{
    if (window->isMinimized())
        window->showNormal();
    window->activateWindow();
    window->raise();
    if (!path.isEmpty())
        window->applicationFileOpen(path);
}

bool CApplication::openFile(const QString& path)
{
    if (!m_window)
        return false;
    bringWindowWithFile(m_window, path);
    return true;
}

bool CApplication::event(QEvent* event)
{
    if (event->type() == QEvent::FileOpen && m_window) {
        openFile(static_cast<QFileOpenEvent*>(event)->file());
        return true;
    }
    return QApplication::event(event);
}

EditorCommandLine parseEditorCommandLine(const QStringList& arguments)
{
    EditorCommandLine line;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--snapshot") && i + 1 < arguments.size())
            line.snapshot = arguments.at(++i);
        else if (a == QLatin1String("--zoom") && i + 1 < arguments.size())
            line.zoom = nearestZoom(arguments.at(++i).trimmed().remove(QLatin1Char('%')).toDouble());
        else if (line.file.isEmpty())
            line.file = a;
    }
    line.noFileGiven = line.file.isEmpty();
    return line;
}

EditorRestart editorRestart(const QString& program, const QStringList& arguments, const QString& startFile,
                            const QString& file)
{
    EditorRestart restart;
    restart.wanted = true;
    restart.program = QFile::encodeName(program);
    restart.arguments.append(arguments.isEmpty() ? restart.program : QFile::encodeName(arguments.first()));
    bool startFileDropped = startFile.isEmpty();
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--zoom") && i + 1 < arguments.size()) {
            ++i;
            continue;
        }
        if (a == QLatin1String("--snapshot") && i + 1 < arguments.size()) {
            restart.arguments.append(QFile::encodeName(a));
            restart.arguments.append(QFile::encodeName(arguments.at(++i)));
            continue;
        }
        if (!startFileDropped && a == startFile) {
            startFileDropped = true;
            continue;
        }
        restart.arguments.append(QFile::encodeName(a));
    }
    if (!file.isEmpty())
        restart.arguments.append(QFile::encodeName(file));
    return restart;
}

void execEditorRestart(const EditorRestart& restart)
{
    if (!restart.wanted || restart.program.isEmpty())
        return;
    std::vector<char*> argv;
    QList<QByteArray> arguments = restart.arguments;
    for (QByteArray& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(restart.program.constData(), argv.data());
}

QByteArray zoomScaleFactor(int percent)
{
    return QByteArray::number(nearestZoom(percent) / 100.0, 'g', 6);
}

// ---- One editor per user ------------------------------------------------------

// ---- The program -----------------------------------------------------------------

namespace {

// PNG quality 80 is zlib's fastest level: the window's textured skin
// takes longer to squeeze than the whole start-up, for little gain.
constexpr int kSnapshotQuality = 80;

// Writes the window as a picture once it is painted and the start-up has
// settled, then ends the event loop with the outcome. Looked at right after
// each paint (a quiet start is done then) and every few milliseconds while a
// synchronisation runs.
class SnapshotWriter : public QObject {
public:
    SnapshotWriter(EditorMainWindow* window, QString path) : QObject(window), m_window(window), m_path(std::move(path))
    {
        window->installEventFilter(this);
        m_poll.setInterval(20);
        connect(&m_poll, &QTimer::timeout, this, &SnapshotWriter::check);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            QTimer::singleShot(0, this, &SnapshotWriter::check);
            m_poll.start();
        }
        return false;
    }

private:
    void check()
    {
        if (m_done || !m_window->hasSettled())
            return;
        m_done = true;
        m_poll.stop();
        // A PNG unless the name asks for another picture format the toolkit
        // writes (an uncompressed .bmp is the quickest to write).
        const QByteArray suffix = QFileInfo(m_path).suffix().toLower().toLatin1();
        const bool png = suffix.isEmpty() || !QImageWriter::supportedImageFormats().contains(suffix);
        const bool written = png ? m_window->grab().save(m_path, "PNG", kSnapshotQuality)
                                 : m_window->grab().save(m_path, suffix.constData());
        QCoreApplication::exit(written ? 0 : 1);
    }

    EditorMainWindow* m_window;
    QString m_path;
    QTimer m_poll;
    bool m_painted = false;
    bool m_done = false;
};

} // namespace

int runEditor(int argc, char** argv, EditorRestart* restart)
{
    std::future<void> fonts = warmUpFontConfiguration();
    qInstallMessageHandler(doNotOutputMessage);

    // The zoom is the toolkit's device-pixel scale, which it takes once, as
    // it starts: the command line's, else the stored one. It is the whole
    // scale: the screen's own scale is left out, as the zoom was chosen for
    // it. A scale the user set in the environment is theirs and wins.
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i)
        rawArguments.append(QString::fromLocal8Bit(argv[i]));
    const EditorCommandLine early = parseEditorCommandLine(rawArguments);
    const bool userScale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR");
    const std::optional<int> storedZoom = EditorSettings().getZoom();
    const std::optional<int> zoom = early.zoom ? std::optional<int>(early.zoom) : storedZoom;
    const bool applyZoom = zoom && !userScale;
    const std::optional<QByteArray> screenScaling = qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING")
        ? std::optional<QByteArray>(qgetenv("QT_ENABLE_HIGHDPI_SCALING"))
        : std::nullopt;
    if (applyZoom) {
        qputenv("QT_SCALE_FACTOR", zoomScaleFactor(*zoom));
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    }
    CApplication app(argc, argv);
    // Taken: the programs the editor starts do not inherit it.
    if (applyZoom) {
        qunsetenv("QT_SCALE_FACTOR");
        if (screenScaling)
            qputenv("QT_ENABLE_HIGHDPI_SCALING", *screenScaling);
        else
            qunsetenv("QT_ENABLE_HIGHDPI_SCALING");
    }
    const EditorCommandLine line = parseEditorCommandLine(app.arguments());

    // A second editor never opens the keyboard's ports: it hands its file
    // to the running one.
    InstanceChannel channel;
    if (channel.handOver(line.file))
        return line.snapshot.isEmpty() ? 0 : 1;

    // The first start takes the zoom that suits the screen; when that is not
    // the skin's own size the editor starts again at it before anything is
    // shown.
    if (!zoom && !userScale) {
        // The screen's resolution before the toolkit scaled it.
        const QScreen* screen = QGuiApplication::primaryScreen();
        const int fromScreen = screen ? zoomForLogicalDpi(screen->logicalDotsPerInch() * screen->devicePixelRatio())
                                      : EditorZoomSteps.front();
        EditorSettings settings;
        settings.setZoom(fromScreen);
        settings.sync();
        if (fromScreen != EditorZoomSteps.front() && restart) {
            *restart = editorRestart(QCoreApplication::applicationFilePath(), rawArguments, line.file, line.file);
            return 0;
        }
    }
    channel.listen();

    auto api = std::make_unique<RemoteMemAPI>();
    api->setRouteProvider(std::make_unique<ComuRouteProvider>());
    Skin::installFonts();
    QApplication::setStyle(new RemoteEditorStyle);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);

    EditorWindowSeams seams;
    if (!line.snapshot.isEmpty()) {
        // A picture run must not wait for anybody to answer a message.
        seams.messageBox = [](QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                              QMessageBox::StandardButtons buttons) {
            auto* box = new QMessageBox(icon, title, text, buttons, parent);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->show();
            return QMessageBox::Ok;
        };
    }
    fonts.wait();
    auto window = std::make_unique<EditorMainWindow>(api.get(), line.noFileGiven, defaultEditorParts(), seams);
    QObject::connect(&channel, &InstanceChannel::fileArrived, &app, [&app](const QString& path) { app.openFile(path); });
    if (applyZoom)
        window->showZoom(*zoom);
    if (!line.file.isEmpty())
        window->applicationFileOpen(line.file);
    window->show();
    window->updateWindowStaysOnTop();
    app.setMainWindow(window.get());
    app.setQuitOnLastWindowClosed(true);
    if (!line.snapshot.isEmpty())
        new SnapshotWriter(window.get(), line.snapshot);

    const int result = app.exec();
    app.setMainWindow(nullptr);
    if (restart && window->isRestartWanted() && line.snapshot.isEmpty())
        *restart = editorRestart(QCoreApplication::applicationFilePath(), rawArguments, line.file,
                                 window->restartFile());
    window.reset();
    api.reset();
    return result == 0 ? 0 : 1;
}

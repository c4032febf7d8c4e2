#pragma once
// Stand-ins for the pieces the main window is assembled from (its template
// view, its keyboard panels), a route provider that fails on demand, and a
// rig that starts a window on the virtual MIDI service with recorded message
// boxes and a scripted open dialog.

#include "editor/app/EditorMainWindow.h"
#include "editor/app/EditorParts.h"
#include "editor/app/EditorSettings.h"
#include "editor/file/EditorFile.h"
#include "editor/memory/MemBinding.h"
#include "editor/memory/RemoteMemAPI.h"
#include "editor/midi/MIDIBackend.h"
#include "editor/midi/virtual/Service.h"
#include "editor/protocol/ComuRouteProvider.h"
#include "editor/widgets/CSimpleNotifier.h"
#include "editor/widgets/EditorOverlap.h"
#include "editor/widgets/OverlayHost.h"
#include "shared/clock/Clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <vector>

// Counts each command the window calls. The can* answers come from the public flags, so a test
// changes what the menu allows by setting copyable, pastable, initializable or canSave.
class StandInTemplateView : public QWidget, public TemplateViewFace {
public:
    explicit StandInTemplateView(QWidget* parent) : QWidget(parent) {}
    QWidget* widget() override { return this; }
    void initializeEditBuffer() override { ++editBufferInits; }
    void initializeInitialTemplate() override {}
    // The count goes up even when saveSucceeds is false, so a failed save still shows in saves.
    bool saveBank() override
    {
        ++saves;
        return saveSucceeds;
    }
    // Both save commands go through saveBank, so saves counts the two together.
    bool saveBankAs() override { return saveBank(); }
    bool canSaveBank() const override { return canSave; }
    bool canSaveBankAs() const override { return canSave; }
    bool canCopy() const override { return copyable; }
    bool canPaste() const override { return pastable; }
    bool canInitialize() const override { return initializable; }
    void copyKnob() override { ++copies; }
    void pasteKnob() override { ++pastes; }
    void initializeTemplate() override {}
    int getCurrentTemplateNumber() const override { return 0; }
    void focusKnob() override {}
    void updateDAW() override { ++dawUpdates; }

    // Defaults: saving is allowed and succeeds, while copy, paste and initialize stay off until a
    // test sets them.
    bool saveSucceeds = true;
    bool canSave = true, copyable = false, pastable = false, initializable = false;
    int saves = 0, editBufferInits = 0, copies = 0, pastes = 0, dawUpdates = 0;
};

// One of the window's keyboard panels: what it was made with, and how often
// the keyboard's activation was passed to it.
class StandInPanel : public EditorOverlap {
    Q_OBJECT
public:
    // The panel is made on the window's overlay host with the window widget as its parent. Its
    // size is fixed at 442 by 402.
    StandInPanel(EditorWindowServices* window, QString what)
        : EditorOverlap(window->overlayHost(), window->windowWidget()), what(std::move(what)), services(window)
    {
        resize(442, 402);
    }
    QString what;
    EditorWindowServices* services;
    int activations = 0;
public slots:
    // Counts each keyboard activation passed to the panel.
    void activePort() { ++activations; }
};

// The real routes, except that opening fails while `failOpen` is set.
class FlakyRouteProvider : public RouteProvider {
public:
    explicit FlakyRouteProvider(zeno::Clock* clock) : real(300, clock) {}
    DecoderLink* openInput(RemoteMemAPI& api, int watchInput, int dataInput) override
    {
        // Every attempt is counted, including those that fail. While failOpen is set, the window
        // gets a null link instead of a route.
        ++opens;
        return failOpen ? nullptr : real.openInput(api, watchInput, dataInput);
    }
    EncoderLink* openOutput(RemoteMemAPI& api, int output) override { return real.openOutput(api, output); }
    void closeRoute() override { real.closeRoute(); }
    QStringList getInputPortList() override { return real.getInputPortList(); }
    QStringList getOutputPortList() override { return real.getOutputPortList(); }

    ComuRouteProvider real;
    bool failOpen = false;
    int opens = 0;
};

struct ShownMessage {
    QMessageBox::Icon icon;
    QString title;
    QString text;
};

class WindowRig {
public:
    WindowRig()
    {
        // The virtual backend is selected before anything touches MIDI. The settings are cleared
        // first and then given the port name, so no earlier test's stored values carry over.
        ZenoMIDI::selectBackend(ZenoMIDI::Backend::Virtual);
        VirtualMIDIService::instance().unplugAll();
        EditorSettings().store().clear();
        // No keyboard and no port-not-found panel unless a test asks for one.
        EditorSettings().setPortName(QStringLiteral("Not Assigned"));
        api = std::make_unique<RemoteMemAPI>();
        // The rig keeps a raw pointer after ownership moves to api. routes stays valid only as
        // long as api lives.
        auto owned = std::make_unique<FlakyRouteProvider>(&clock);
        routes = owned.get();
        api->setRouteProvider(std::move(owned));
    }
    ~WindowRig()
    {
        // Notifiers bound to the window's memory go first, then the window. Flushing deferred
        // deletes before api is reset destroys the objects the window queued with deleteLater
        // while api still exists.
        notifiers.clear();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        api.reset();
        VirtualMIDIService::instance().unplugAll();
    }

    // A keyboard's five ports each way, without anything answering on them.
    int plugKeyboard(const QString& name) { return VirtualMIDIService::instance().plugDevice(name, 5, 5); }

    EditorParts parts()
    {
        EditorParts p;
        p.templateView = [this](EditorWindowServices*, QWidget* parent) {
            view = new StandInTemplateView(parent);
            return view;
        };
        // Records the (send, editOnly) pair of each synchronisation the window starts. The start
        // tests expect exactly one {false, true}.
        p.autoSync = [this](EditorWindowServices* w, bool send, bool editOnly) {
            syncArguments.push_back({send, editOnly});
            return new StandInPanel(w, QStringLiteral("AutoSync"));
        };
        p.portNotFound = [this](EditorWindowServices* w) {
            ++portNotFound;
            return new StandInPanel(w, QStringLiteral("PortNotFound"));
        };
        p.portOpenError = [this](EditorWindowServices* w, const QString& name) {
            portOpenErrors.push_back(name);
            return new StandInPanel(w, QStringLiteral("PortOpenError"));
        };
        if (extraParts)
            extraParts(p);
        return p;
    }

    // Replaces or adds parts before the window is made.
    std::function<void(EditorParts&)> extraParts;

    EditorWindowSeams seams()
    {
        EditorWindowSeams s;
        // Every box is answered with Ok. The callback also records whether the window had the
        // stays-on-top flag at that moment.
        s.messageBox = [this](QWidget*, QMessageBox::Icon icon, const QString& title, const QString& text,
                              QMessageBox::StandardButtons) {
            messages.push_back({icon, title, text});
            onTopDuringBox = window && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            return QMessageBox::Ok;
        };
        // Returns dialogAnswer as it is when the dialog is asked for, so a test may set it after
        // start().
        s.openFileName = [this](QWidget*, const QString& title, const QString&, const QString&) {
            dialogTitles.push_back(title);
            return dialogAnswer;
        };
        s.openUrl = [this](const QUrl& url) {
            openedUrls.push_back(url);
            return urlOpens;
        };
        // These three are copied into the seams when the window is built; changing them later has
        // no effect on that window.
        s.presetBankPath = presetBankPath;
        s.manualLanguage = manualLanguage;
        s.manualFolder = manualFolder;
        // The window's watch over the ports looks only when a test moves
        // the rig's clock.
        s.clock = &clock;
        return s;
    }

    // Replaces any window built earlier.
    EditorMainWindow& start(bool noFileGiven = true)
    {
        window = std::make_unique<EditorMainWindow>(api.get(), noFileGiven, parts(), seams());
        return *window;
    }

    // A value of the window's memory seen through a bound notifier.
    CSimpleNotifier* notifier(const char* name)
    {
        // The rig keeps the notifier alive until it is destroyed. A window must already have been
        // started, because its memory factory is used here.
        notifiers.push_back(std::make_unique<CSimpleNotifier>(QString::fromLatin1(name)));
        createMemProxyController(window->memFactory(), notifiers.back().get());
        return notifiers.back().get();
    }

    // A valid bank file in the rig's folder.
    QString bankFile(const QString& name)
    {
        const QString path = files.filePath(name);
        RemoteMemAPI other;
        // Adds banks until there are at least two, so that bank index 1 exists for the save below.
        while (other.getQuantityOfBank() < 2)
            other.createBank();
        EditorFile::save(&other, 1, path);
        return path;
    }

    QWidget* panel(OverlayPanel kind) const { return window->overlayHost()->panel(kind); }
    static void settle()
    {
        // processEvents runs pending work. The explicit DeferredDelete pass destroys objects
        // queued with deleteLater, and the last pass handles events those deletions raise.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    zeno::ManualClock clock;
    std::unique_ptr<RemoteMemAPI> api;
    FlakyRouteProvider* routes = nullptr;
    std::unique_ptr<EditorMainWindow> window;
    StandInTemplateView* view = nullptr;
    std::vector<std::pair<bool, bool>> syncArguments;
    int portNotFound = 0;
    std::vector<QString> portOpenErrors;
    std::vector<ShownMessage> messages;
    std::vector<QString> dialogTitles;
    QString dialogAnswer;
    std::vector<QUrl> openedUrls;
    bool urlOpens = true;
    bool onTopDuringBox = false;
    QString presetBankPath;
    QString manualLanguage;
    QString manualFolder;
    // Declared before files, because files is initialised from folder.path() and members are built
    // in declaration order.
    QTemporaryDir folder;
    QDir files{folder.path()};
    std::vector<std::unique_ptr<CSimpleNotifier>> notifiers;
};

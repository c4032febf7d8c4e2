#pragma once
// The whole editor window, assembled from its real view and panels, on line
// with the simulator's keyboard over the virtual MIDI service. The
// synchronisation panel runs on the rig's clock, as the route's watcher does,
// so no time passes unless a test says so.

#include "tests/app/WindowStandIns.h"

#include "editor/app/panels/AutoSync.h"
#include "tests/protocol/KeyboardEmulator.h"

#include <QAbstractButton>
#include <QTest>

#include <memory>

class OnLineWindow {
public:
    OnLineWindow()
    {
        // After the rig: making it unplugs every device of the service.
        keyboard = std::make_unique<KeyboardEmulator>();
        EditorSettings().setPortName(QStringLiteral("Velmor Zeno Series"));
    }
    ~OnLineWindow()
    {
        rig.window.reset();
        WindowRig::settle();
        keyboard.reset();
    }

    EditorMainWindow& start(bool noFileGiven)
    {
        EditorParts parts = defaultEditorParts();
        parts.autoSync = [this](EditorWindowServices* w, bool send, bool editOnly) -> QWidget* {
            return new AutoSync(w, send, editOnly, rig.clock);
        };
        rig.window = std::make_unique<EditorMainWindow>(rig.api.get(), noFileGiven, parts, rig.seams());
        rig.window->show();
        online = rig.notifier("isOnline");
        return *rig.window;
    }
    template <typename T>
    T* find(const char* name)
    {
        return rig.window->findChild<T*>(QString::fromLatin1(name));
    }
    // The start-up panel waits for the user: its Start key runs it. False
    // when the panel or its key never came.
    bool clickStart()
    {
        if (!QTest::qWaitFor([&] { return rig.panel(OverlayPanel::AutoSync) != nullptr; }, 5000))
            return false;
        auto* startKey = rig.panel(OverlayPanel::AutoSync)->findChild<QAbstractButton*>(QStringLiteral("btnStart"));
        if (!startKey || !startKey->isVisible())
            return false;
        startKey->click();
        return true;
    }
    bool waitOnline()
    {
        return QTest::qWaitFor(
            [&] { return online->getMemAPICurrentValue() == 1 && !rig.panel(OverlayPanel::AutoSync); }, 20000);
    }

    WindowRig rig;
    std::unique_ptr<KeyboardEmulator> keyboard;
    CSimpleNotifier* online = nullptr;
};

/*
 * Stands in for the main window so the template view can be built and driven without one.
 * StandInWindow owns a fresh RemoteMemAPI and a MemControllerFactory built on that memory.
 * makeView creates the single EditorTemplate, binds it to bank 0, initialises its edit buffer and
 * applies the host name, in that order. Tests then act on the view while the window keeps counters
 * (locks, menu updates, view switches) and records each critical and question text as
 * "title|text". The host defaults to OtherDAW, so the remote half appears only after setDAWName
 * picks another name and the view's updateDAW runs.
 */
#pragma once
// What the template view's tests put in the main window's place: the real
// memory and binding, a plug-in database that knows two made-up instruments
// of one made-up host, and message boxes that answer from a script and keep
// what they were asked.

#include "editor/app/EditorConstants.h"
#include "editor/app/EditorWindowServices.h"
#include "editor/app/views/EditorTemplate.h"
#include "editor/memory/MemBinding.h"
#include "editor/memory/MemControllerFactory.h"
#include "editor/memory/RemoteMemAPI.h"
#include "editor/vstidb/VSTiInfo.h"

#include <QDir>
#include <QStringList>
#include <QWidget>

#include <deque>
#include <memory>

namespace templatetest {

// Two instruments: "Analog Synth Lead" (short "AnSyLd") with a filter group,
// and "Borealis Pad" ("BorPad") with no parameters; two track controls.
class TwoInstrumentInfo : public VSTiInfo {
public:
    // The three folders are default QDir objects; every lookup the tests use is overridden below
    // with fixed data.
    TwoInstrumentInfo() : VSTiInfo(QDir(), QDir(), QDir()) {}

    // Public so a test can replace the list before opening the instrument chooser; getVSTiList
    // returns it as it is at each call.
    QStringList instruments{QStringLiteral("Analog Synth Lead"), QStringLiteral("Borealis Pad")};

    QStringList getDAWList() const override { return {QStringLiteral("Cantor")}; }
    QStringList getVSTiList() const override { return instruments; }
    // Maps short name to full name; any other short name gives an empty string, which the view
    // shows as an empty name.
    QString getVSTiNameFromVSTiExtensionName(const QString& shortName) const override
    {
        if (shortName == QLatin1String("AnSyLd"))
            return QStringLiteral("Analog Synth Lead");
        if (shortName == QLatin1String("BorPad"))
            return QStringLiteral("Borealis Pad");
        return {};
    }
    QString getVSTiExtensionNameFromVSTiName(const QString& instrument) const override
    {
        if (instrument == QLatin1String("Analog Synth Lead"))
            return QStringLiteral("AnSyLd");
        if (instrument == QLatin1String("Borealis Pad"))
            return QStringLiteral("BorPad");
        return {};
    }
    // Track controls are searched first, so a track-control ID is named whatever the instrument.
    // For example "100000401" gives Volume even for an unknown instrument, while "000001069"
    // (Cutoff) differs from Pan's "100001069" only in its first character.
    QStringList getParameterName(const QString& instrument, const QString& id) const override
    {
        for (const Parameter& p : getTrackControlParameterList())
            if (p.remoteTagID == id)
                return p.namePath;
        for (const Parameter& p : getVSTiParameterList(instrument))
            if (p.remoteTagID == id)
                return p.namePath;
        return {};
    }
    QList<Parameter> getTrackControlParameterList() const override
    {
        return {{QStringLiteral("100000401"), {QStringLiteral("Volume")}},
                {QStringLiteral("100001069"), {QStringLiteral("Pan")}}};
    }
    QList<Parameter> getVSTiParameterList(const QString& instrument) const override
    {
        if (instrument != QLatin1String("Analog Synth Lead"))
            return {};
        // A two-entry namePath puts the parameter in a group (Filter); a one-entry path is a leaf
        // directly under the instrument.
        return {{QStringLiteral("000001069"), {QStringLiteral("Filter"), QStringLiteral("Cutoff")}},
                {QStringLiteral("00000106a"), {QStringLiteral("Filter"), QStringLiteral("Resonance")}},
                {QStringLiteral("00000106b"), {QStringLiteral("Amplifier Envelope Release")}}};
    }
};

class StandInWindow : public EditorWindowServices {
public:
    StandInWindow() : StandInWindow(std::make_unique<RemoteMemAPI>()) {}
    explicit StandInWindow(std::unique_ptr<RemoteMemAPI> memory)
        : api(std::move(memory)), factory(std::make_unique<MemControllerFactory>(api.get()))
    {
    }
    // The view is deleted first, while the factory and memory it is bound to still exist. The
    // factory holds the raw memory pointer, so it is reset before the memory.
    ~StandInWindow() override
    {
        delete view;
        factory.reset();
        api.reset();
    }

    // The view, bound in bank 0 as the window binds it, its edit buffer
    // initialised as at start-up.
    EditorTemplate* makeView()
    {
        // The view has no parent; the window owns it through this pointer and deletes it in the
        // destructor.
        view = new EditorTemplate(this, nullptr);
        createMemProxyController(factory.get(), view);
        assignBank(view, 0);
        view->initializeEditBuffer();
        view->updateDAW();
        return view;
    }

    QWidget* windowWidget() override { return view; }
    RemoteMemAPI* memAPI() override { return api.get(); }
    MemControllerFactory* memFactory() override { return factory.get(); }
    VSTiInfo* vstiInfo() override { return &info; }
    OverlayHost* overlayHost() override { return nullptr; }
    QFont windowFont() const override { return QFont(QString::fromLatin1(FontEBM8)); }
    // Tests set locks directly to make the view behave as if a panel held the window.
    int lockCount() const override { return locks; }
    void windowLock() override { ++locks; }
    void windowUnlock() override { --locks; }
    void updateWindowSize() override {}
    // Counted so a test can check that a file-flag change asked for a menu refresh.
    void updatesMenuEnabled() override { ++menuUpdates; }
    void viewTemplate() override {}
    void viewLibrary() override { ++libraryViews; }
    void viewStore() override { ++storeViews; }
    void editCopy() override {}
    void editPaste() override {}
    void autoSync(bool, bool) override {}
    void storeBank(bool) override {}
    void updatePortInfoList() override {}
    QStringList portNames() const override { return {}; }
    int portIndex() const override { return 0; }
    void setPortIndex(int) override {}
    QString getPortName() const override { return {}; }
    void setPortName(const QString&) override {}
    QStringList dawList() const override { return {QString::fromLatin1(OtherDAW), QStringLiteral("Cantor")}; }
    QString dawName() const override { return daw; }
    void setDAWName(const QString& name) override { daw = name; }
    // Any name other than OtherDAW counts, so "Cantor" switches the view to its remote half.
    bool isOsterbyDAW() const override { return daw != QLatin1String(OtherDAW); }
    void analyzeVSTi() override {}
    QString getWorkingFolder() const override { return workingFolder; }
    void setWorkingFolder(const QString& folder) override { workingFolder = folder; }
    bool fileSaveBank() override { return false; }
    void executefileNew() override {}
    bool selectFileOpen() override { return false; }
    void closeConfirm(NextActionType) override {}
    void closeWindowConfirmed() override {}
    void resetStoredData() override {}
    void restoreHWBackup() override {}
    void resetFactorySet() override {}

    // Records "title|text" and always answers Ok.
    QMessageBox::StandardButton critical(const QString& title, const QString& text) override
    {
        criticals << title + QLatin1Char('|') + text;
        return QMessageBox::Ok;
    }
    QMessageBox::StandardButton warning(const QString&, const QString&) override { return QMessageBox::Ok; }
    // Records "title|text" and answers from the front of the script. When the script is empty it
    // answers No, so an unscripted overwrite question declines.
    QMessageBox::StandardButton question(const QString& title, const QString& text, QMessageBox::StandardButtons) override
    {
        questions << title + QLatin1Char('|') + text;
        if (answers.empty())
            return QMessageBox::No;
        const QMessageBox::StandardButton answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::unique_ptr<RemoteMemAPI> api;
    std::unique_ptr<MemControllerFactory> factory;
    TwoInstrumentInfo info;
    EditorTemplate* view = nullptr;
    // Starts on OtherDAW, so a new view shows only the CC half until a test picks "Cantor".
    QString daw = QString::fromLatin1(OtherDAW);
    QString workingFolder;
    int locks = 0;
    int menuUpdates = 0;
    int libraryViews = 0;
    int storeViews = 0;
    QStringList criticals;
    QStringList questions;
    std::deque<QMessageBox::StandardButton> answers;
};

} // namespace templatetest

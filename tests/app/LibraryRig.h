#pragma once
// The whole window with its real views (template editor and library) on the
// window rig: recorded message boxes, a scripted open dialog, the rig's
// clock for flashes, auto-scroll and the synchronisation panel. Helpers
// send the drags and drops a platform without drag and drop cannot make.

#include "tests/app/WindowStandIns.h"

#include "editor/app/EditorConstants.h"
#include "editor/app/panels/AutoSync.h"
#include "editor/app/views/DragOrigin.h"
#include "editor/app/views/EditorLibrary.h"
#include "editor/file/EditorData.h"
#include "editor/widgets/CListView.h"
#include "editor/widgets/FlashFrame.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QAbstractButton>
#include <QMimeData>

#include <memory>

namespace librarytest {

inline ParamAddress nameOf(int bank, int templ)
{
    return ParamAddress(bank, templ, ParamAddress::ControllerTemplateName, -1);
}

class LibraryRig {
public:
    LibraryRig() { FlashFrame::setClock(&rig.clock); }
    ~LibraryRig()
    {
        DragOrigin::setStandIn(nullptr);
        QApplication::clipboard()->clear();
        rig.window.reset();
        WindowRig::settle();
        FlashFrame::setClock(nullptr);
    }

    EditorMainWindow& start(bool noFileGiven = true)
    {
        EditorParts parts = defaultEditorParts();
        parts.autoSync = [this](EditorWindowServices* w, bool send, bool editOnly) -> QWidget* {
            syncArguments.push_back({send, editOnly});
            return new AutoSync(w, send, editOnly, rig.clock);
        };
        rig.window = std::make_unique<EditorMainWindow>(rig.api.get(), noFileGiven, parts, rig.seams());
        rig.window->show();
        library()->setClock(&rig.clock);
        return *rig.window;
    }
    EditorLibrary* library() { return dynamic_cast<EditorLibrary*>(rig.window->libraryView()); }
    const Ui_EditorLibrary& ui() { return library()->form(); }
    RemoteMemAPI& api() { return *rig.api; }
    int flag(const char* name) { return notifier(name)->getMemAPICurrentValue(); }
    CSimpleNotifier* notifier(const char* name)
    {
        auto found = flags.find(name);
        if (found != flags.end())
            return found->second;
        return flags[name] = rig.notifier(name);
    }
    QString name(int bank, int templ) { return api().getParamQString(nameOf(bank, templ)); }
    void setName(int bank, int templ, const QString& text) { api().setParam(nameOf(bank, templ), text); }

    // A bank file whose template t is named prefix + number, e.g. "File 07"
    // for template 6.
    QString bankFile(const QString& fileName, const QString& prefix)
    {
        RemoteMemAPI other;
        while (other.getQuantityOfBank() < 2)
            other.createBank();
        for (int t = 0; t < 50; ++t)
            other.setParam(nameOf(1, t), prefix + QString::asprintf("%02d", t + 1));
        const QString path = rig.files.filePath(fileName);
        EditorFile::save(&other, 1, path);
        return path;
    }
    void importFile(const QString& path)
    {
        rig.dialogAnswer = path;
        rig.window->fileImportTemplate();
        WindowRig::settle();
    }
    void advance(int ms)
    {
        rig.clock.advanceMs(ms);
        WindowRig::settle();
    }

    // A drag from `origin` (null: another program) over `row` of the
    // template list, then dropped there. Returns whether the drop was taken
    // and its action.
    std::pair<bool, Qt::DropAction> drop(QObject* origin, QMimeData* data, int row, Qt::KeyboardModifiers modifiers)
    {
        CListView* list = ui().listTemplate;
        const QPoint at = list->itemRect(row).center();
        DragOrigin::setStandIn(origin);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(list, &enter);
        std::pair<bool, Qt::DropAction> result{false, Qt::IgnoreAction};
        if (enter.isAccepted() && enter.dropAction() != Qt::IgnoreAction) {
            QDropEvent dropped(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, modifiers);
            QApplication::sendEvent(list, &dropped);
            result = {dropped.isAccepted(), dropped.dropAction()};
        }
        DragOrigin::setStandIn(nullptr);
        return result;
    }
    std::unique_ptr<QMimeData> rowData(int bank, int templ)
    {
        return std::unique_ptr<QMimeData>(library()->createTemplateMimeData(bank, templ));
    }
    // The row rectangles the flashes outline in the template list.
    QList<QRect> flashes()
    {
        QList<QRect> rects;
        for (FlashFrame* f : ui().listTemplate->findChildren<FlashFrame*>())
            rects << f->geometry();
        return rects;
    }

    WindowRig rig;
    std::vector<std::pair<bool, bool>> syncArguments;
    std::map<std::string, CSimpleNotifier*> flags;
};

} // namespace librarytest

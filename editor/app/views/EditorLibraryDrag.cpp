// Rows as things the user moves around: drag within the template list to
// swap (with Control to copy), drag from the import list to copy, drops from
// elsewhere pasted by content, auto-scroll at the list's ends, and the
// template list's context menu.
#include "editor/app/views/EditorLibrary.h"

#include "editor/app/EditorConstants.h"
#include "editor/app/EditorWindowServices.h"
#include "editor/app/views/DragOrigin.h"
#include "editor/file/EditorData.h"
#include "editor/memory/RemoteMemAPI.h"
#include "editor/widgets/CListView.h"
#include "shared/clock/ClockTimer.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDomDocument>
#include <QDrag>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The one modifier that turns a drag into a copy (Command on the Mac, which
// Qt reports as Control).
bool copyModifier(Qt::KeyboardModifiers modifiers)
{
    // Only Control alone counts. The four modifiers are masked and compared with Control, so
    // Control+Shift or Control+Alt stays a move, and modifiers outside the four are not looked at.
    return (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        == Qt::ControlModifier;
}

} // namespace

// Yields {-1, -1} unless the drag began in one of the two lists, its document's bank attribute
// matches that list's bank and its template number is 0 to 49. A drag from the import list whose
// document says bank 4, template 12 gives {4, 12}. The same document dragged from the template
// list gives {-1, -1}, and a drop then pastes it by content.
EditorLibrary::LocalDrag EditorLibrary::localDrag(const QDropEvent* event) const
{
    // A drag of this view's own carries the bank and row it was started
    // from; those numbers are believed only for such a drag.
    QObject* origin = DragOrigin::of(event);
    const int bank = origin == m_ui.listTemplate ? LibraryBank : origin == m_ui.listImport ? ImportBank : -1;
    const QString type = QString::fromLatin1(TemplateMimeType);
    if (bank < 0 || !event->mimeData() || !event->mimeData()->hasFormat(type))
        return {};
    QDomDocument doc;
    if (!EditorData::parseDocument(event->mimeData()->data(type), &doc))
        return {};
    const int row = EditorData::getTemplateNumberAttribute(doc.documentElement());
    if (EditorData::getBankNumberAttribute(doc.documentElement()) != bank || row < 0 || row >= TemplateCount)
        return {};
    return {bank, row};
}

// Only the two lists are handled here; any other object goes to CFrame. Press and release only
// note or clear the press and return false, so the list still selects rows as usual.
bool EditorLibrary::eventFilter(QObject* watched, QEvent* event)
{
    CListView* list = watched == m_ui.listTemplate ? m_ui.listTemplate
                      : watched == m_ui.listImport ? m_ui.listImport
                                                   : nullptr;
    if (!list)
        return CFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_pressPosition = mouse->position().toPoint();
            m_pressList = list;
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        m_pressList = nullptr;
        return false;
    case QEvent::MouseMove:
        return listMouseMove(list, static_cast<QMouseEvent*>(event));
    case QEvent::DragEnter:
    case QEvent::DragMove:
        return listDragMove(list, static_cast<QDragMoveEvent*>(event));
    case QEvent::DragLeave:
        stopAutoScroll();
        return false;
    case QEvent::Drop:
        return listDrop(list, static_cast<QDropEvent*>(event));
    case QEvent::ContextMenu:
        return listContextMenu(list, event);
    default:
        return false;
    }
}

// A drag begins only while the left button is held after a press on this same list, and only once
// the pointer has gone the platform's drag distance. The row is the one under the press, not under
// the pointer. Template rows drag only while the library is the selected bank, and import rows
// only once a file is loaded.
bool EditorLibrary::listMouseMove(CListView* list, QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || m_pressList != list)
        return false;
    if ((event->position().toPoint() - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return false;
    const int row = list->rowAt(m_pressPosition);
    const bool allowed = list == m_ui.listImport ? m_importFileLoaded : m_librarySelected;
    if (row < 0 || !allowed)
        return false;
    m_pressList = nullptr;
    startRowDrag(list, row, event->modifiers());
    return true;
}

// The drag picture is the row redrawn by hand: its row colour, then its text in the list's font
// without antialiasing, two pixels right of the list's own text offset.
void EditorLibrary::startRowDrag(CListView* list, int row, Qt::KeyboardModifiers modifiers)
{
    const QRect rect = list->itemRect(row);
    QPixmap picture(rect.size());
    picture.fill(list->rowColor(row));
    {
        QPainter painter(&picture);
        QFont font = list->font();
        font.setStyleStrategy(QFont::NoAntialias);
        painter.setFont(font);
        painter.setPen(list->foregroundColor());
        painter.drawText(picture.rect().adjusted(list->textOffsetX() + 2, list->textOffsetY(), 0, 0),
                         Qt::AlignLeft | Qt::AlignVCenter, list->itemText(row));
    }
    const int bank = list == m_ui.listTemplate ? LibraryBank : ImportBank;
    auto* drag = new QDrag(list);
    drag->setMimeData(createTemplateMimeData(bank, row));
    drag->setPixmap(picture);
    // Keeps the picture where it was grabbed: a press at 30, 50 in a row whose top-left is 0, 44
    // gives a hot spot of 30, 6.
    drag->setHotSpot(m_pressPosition - rect.topLeft());
    // exec returns only when the drag is dropped or cancelled. Control alone proposes a copy,
    // anything else a move. Auto-scroll is stopped afterwards however the drag ended.
    drag->exec(Qt::CopyAction | Qt::MoveAction, copyModifier(modifiers) ? Qt::CopyAction : Qt::MoveAction);
    stopAutoScroll();
}

// Serves both enter and move. The import list, and any drag without a template document, are
// refused but still consumed. A pointer above the first visible row's top or below the last
// visible row's bottom, in the list's margins, sets the scroll direction. With first visible row
// 10 and eleven rows visible, the last is 20, and a pointer under row 20 gives 1.
bool EditorLibrary::listDragMove(CListView* list, QDragMoveEvent* event)
{
    const bool templates = event->mimeData() && event->mimeData()->hasFormat(QString::fromLatin1(TemplateMimeType));
    if (list != m_ui.listTemplate || !templates || !list->isEnabled()) {
        event->ignore();
        return true;
    }
    const QPoint pos = event->position().toPoint();
    const int first = list->firstVisibleRow();
    const int last = first + list->visibleRowCount() - 1;
    if (pos.y() < list->itemRect(first).top())
        m_scrollDirection = -1;
    else if (pos.y() > list->itemRect(last).bottom())
        m_scrollDirection = 1;
    else
        m_scrollDirection = 0;
    if (m_scrollDirection == 0)
        m_scrollTimer->stop();
    else if (!m_scrollTimer->isActive())
        m_scrollTimer->start(AutoScrollMs, false);

    const int row = list->rowAt(pos);
    const LocalDrag from = localDrag(event);
    if (row < 0 || (from.bank == LibraryBank && from.row == row)) {
        // Entering, the list takes the drag without an action, so that the
        // moves that follow (to a row, or to the ends to scroll) come here.
        if (event->type() == QEvent::DragEnter) {
            event->setDropAction(Qt::IgnoreAction);
            event->accept();
        } else {
            event->ignore();
        }
        return true;
    }
    // Only a row from this same list dragged without Control alone is a swap; import rows and
    // foreign documents always show as copies.
    const bool swap = from.bank == LibraryBank && !copyModifier(event->modifiers());
    event->setDropAction(swap ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
    return true;
}

// Only the template list takes the drop, on the row under the pointer. A local library row swaps
// with the target and both rows flash, or with Control alone it is copied over the target. An
// import row is copied into bank 5. Anything else goes through setTemplateMimeData, and a document
// it cannot read is refused. On success the target row becomes the selection and the library the
// selected bank.
bool EditorLibrary::listDrop(CListView* list, QDropEvent* event)
{
    stopAutoScroll();
    const int row = list->rowAt(event->position().toPoint());
    if (list != m_ui.listTemplate || row < 0 || !m_api) {
        event->ignore();
        return true;
    }
    // Numbers are taken only from a drag this view started; anything else
    // (another editor, another program) brings its template by content.
    const LocalDrag from = localDrag(event);
    if (from.bank == LibraryBank) {
        if (row == from.row) {
            event->ignore();
            return true;
        }
        if (copyModifier(event->modifiers())) {
            m_api->copyTemplate(LibraryBank, from.row, LibraryBank, row);
            event->setDropAction(Qt::CopyAction);
        } else {
            m_api->exchangeTemplate(LibraryBank, from.row, LibraryBank, row);
            event->setDropAction(Qt::MoveAction);
            flashRow(list, from.row);
        }
    } else if (from.bank == ImportBank) {
        m_api->copyTemplate(ImportBank, from.row, LibraryBank, row);
        event->setDropAction(Qt::CopyAction);
    } else if (setTemplateMimeData(event->mimeData(), LibraryBank, row)) {
        event->setDropAction(Qt::CopyAction);
    } else {
        event->ignore();
        return true;
    }
    flashRow(list, row);
    event->accept();
    list->setValue(row);
    setSelectedBank(list);
    return true;
}

// Each timer tick moves the template list's top row one step in the current direction; a direction
// of 0 stops the timer instead.
void EditorLibrary::stepAutoScroll()
{
    if (m_scrollDirection == 0) {
        m_scrollTimer->stop();
        return;
    }
    m_ui.listTemplate->setFirstVisibleRow(m_ui.listTemplate->firstVisibleRow() + m_scrollDirection);
}

void EditorLibrary::stopAutoScroll()
{
    m_scrollTimer->stop();
    m_scrollDirection = 0;
}

int EditorLibrary::autoScrollDirection() const
{
    return m_scrollTimer->isActive() ? m_scrollDirection : 0;
}

// Only the template list has a menu; for the import list, returning false lets the event carry on.
// A menu opened from the keyboard appears at the centre of the current row, or of the list when
// that row's rectangle is empty. Each entry's state is taken from the matching can-method when the
// menu opens. Copy and paste go through the window's Edit commands, while initialize goes straight
// to initializeTemplate.
bool EditorLibrary::listContextMenu(CListView* list, QEvent* event)
{
    if (list != m_ui.listTemplate)
        return false;
    auto* context = static_cast<QContextMenuEvent*>(event);
    QPoint at = context->globalPos();
    if (context->reason() != QContextMenuEvent::Mouse) {
        const QRect row = list->itemRect(list->value());
        at = list->mapToGlobal(row.isEmpty() ? list->rect().center() : row.center());
    }
    QMenu menu(this);
    menu.setFont(font());
    QAction* copy = menu.addAction(QString::fromUtf8(MenuEditCopy));
    copy->setShortcut(QKeySequence(QString::fromLatin1(ShortcutEditCopy)));
    copy->setEnabled(canCopy());
    QAction* paste = menu.addAction(QString::fromUtf8(MenuEditPaste));
    paste->setShortcut(QKeySequence(QString::fromLatin1(ShortcutEditPaste)));
    paste->setEnabled(canPaste());
    QAction* initialize = menu.addAction(QString::fromUtf8(MenuEditInitialize));
    initialize->setEnabled(canInitialize());
    if (m_window) {
        EditorWindowServices* window = m_window;
        connect(copy, &QAction::triggered, this, [window] { window->editCopy(); });
        connect(paste, &QAction::triggered, this, [window] { window->editPaste(); });
    }
    connect(initialize, &QAction::triggered, this, &EditorLibrary::initializeTemplate);
    menu.exec(at);
    return true;
}

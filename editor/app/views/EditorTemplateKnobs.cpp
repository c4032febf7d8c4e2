// Knobs as things the user moves around: copy and paste through the
// clipboard, drag to swap or (with Control) to copy, the knob menu, and the
// keys and double click that open a knob's chooser.
#include "editor/app/views/EditorTemplate.h"

#include "editor/app/EditorConstants.h"
#include "editor/app/EditorWindowServices.h"
#include "editor/app/views/DragOrigin.h"
#include "editor/file/EditorData.h"
#include "editor/memory/RemoteMemAPI.h"
#include "editor/widgets/CFrame.h"
#include "editor/widgets/CRadioButton.h"
#include "editor/widgets/CSpinButton.h"
#include "editor/widgets/CText.h"
#include "editor/widgets/CTextSlider.h"
#include "editor/widgets/FlashFrame.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDomDocument>
#include <QDrag>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>

namespace {

// The format that every knob copy, paste and drag here writes and every check here asks for; data
// without it is refused before any parsing.
QString knobMimeType()
{
    return QString::fromLatin1(KnobMimeType);
}

// The one modifier that turns a drag into a copy (Command on the Mac, which
// Qt reports as Control).
bool copyModifier(Qt::KeyboardModifiers modifiers)
{
    // Only the four listed modifiers are looked at, and Control must be the only one held. Control
    // alone gives true; Control with Shift gives false, and so does no modifier, so both of those
    // make a move.
    return (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        == Qt::ControlModifier;
}

} // namespace

// A knob number maps to itself while it lies inside 0 to KnobCount - 1. Anything else gives -1,
// which flashKnob and setKnobMimeData take as a refusal.
int EditorTemplate::getKnobAddressFromNumber(int knob)
{
    return knob >= 0 && knob < KnobCount ? knob : -1;
}

// A linear search over the knob buttons. A null or foreign widget gives -1, which eventFilter and
// localDragKnob use to tell knob events and knob drags from the rest.
int EditorTemplate::getKnobNumberFromKnobButton(QWidget* button) const
{
    for (int k = 0; k < KnobCount; ++k) {
        if (button && m_knobButton[size_t(k)] == button)
            return k;
    }
    return -1;
}

// Gives -1 when the format is missing, the bytes don't parse, or the knob attribute is absent or
// out of range. The number comes from the data alone and is not matched against whoever sent it.
int EditorTemplate::getKnobNumberFromKnobMimeData(const QMimeData* data)
{
    if (!data || !data->hasFormat(knobMimeType()))
        return -1;
    QDomDocument doc;
    if (!EditorData::parseDocument(data->data(knobMimeType()), &doc))
        return -1;
    return EditorData::getKnobNumberAttribute(doc.documentElement());
}

bool EditorTemplate::isSameString(const QString* a, const QString* b, bool ignoreCase)
{
    if (!a || !b)
        return false;
    return ignoreCase ? a->toLower() == b->toLower() : *a == *b;
}

// The new QMimeData goes to the clipboard or a QDrag, which take ownership of it. Without m_api it
// stays empty, so pasting it is refused for lacking the knob format.
QMimeData* EditorTemplate::createKnobMimeData(int knob) const
{
    auto* data = new QMimeData;
    if (m_api)
        data->setData(knobMimeType(), EditorData::getKnobMimeData(m_api, shownTemplate(), getKnobAddressFromNumber(knob)));
    return data;
}

// Writes the parsed values into the shown template's knob in bank 0. The root's tag name is not
// checked because the tag passed is empty, and values missing from the data leave the knob's own
// values in place.
void EditorTemplate::setKnobMimeData(const QMimeData* data, int knob)
{
    if (!m_api || !data || !data->hasFormat(knobMimeType()) || getKnobAddressFromNumber(knob) < 0)
        return;
    QDomDocument doc;
    if (!EditorData::parseDocument(data->data(knobMimeType()), &doc))
        return;
    EditorData::setControllerDomElement(m_api, doc.documentElement(), 0, shownTemplate(), knob,
                                        QString::fromLatin1(DocType), QString());
}

bool EditorTemplate::canPaste() const
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasFormat(knobMimeType());
}

void EditorTemplate::copyKnob()
{
    flashKnob(m_currentKnob);
    QApplication::clipboard()->setMimeData(createKnobMimeData(m_currentKnob));
}

void EditorTemplate::pasteKnob()
{
    flashKnob(m_currentKnob);
    // The gesture lives to the end of the method, so the up to four values the paste writes count
    // as one step.
    UserGesture gesture(m_api);
    setKnobMimeData(QApplication::clipboard()->mimeData(), m_currentKnob);
}

void EditorTemplate::flashKnob(int knob)
{
    if (getKnobAddressFromNumber(knob) < 0)
        return;
    // The flash outlines the knob's frame one pixel wider on every side: a 30x20 frame at (10,10)
    // flashes as 32x22 at (9,9).
    FlashFrame::start(m_ui.frameLCD, m_knobFrame[size_t(knob)]->geometry().adjusted(-1, -1, 1, 1));
}

// ---- Events ------------------------------------------------------------------

bool EditorTemplate::eventFilter(QObject* watched, QEvent* event)
{
    const int knob = isVisible() && watched->isWidgetType() ? getKnobNumberFromKnobButton(static_cast<QWidget*>(watched))
                                                            : -1;
    if (knob < 0) {
        if ((watched == m_ui.txtCCNumber || watched == m_ui.spinCCNumber)
            && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel)) {
            // The template turning into a CC template goes with the CC
            // number's change as one step: the control's hold, begun here,
            // ends with its release or its wheel turn.
            const bool leftPress = event->type() == QEvent::MouseButtonPress
                && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
            // A wheel turn on either CC control begins a hold, but a left press does so only on
            // txtCCNumber. A press on spinCCNumber, or with any other button, calls clickCC
            // without a hold.
            if (event->type() == QEvent::Wheel || (leftPress && watched == m_ui.txtCCNumber))
                dynamic_cast<MemProxy&>(*watched).beginUserHold();
            clickCC();
        }
        return CFrame::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The press point is kept in the button's coordinates for the drag threshold and the drag
        // picture's hot spot. Returning false lets the button check itself as usual.
        if (mouse->button() == Qt::LeftButton)
            m_pressPosition = mouse->position().toPoint();
        return false;
    }
    case QEvent::MouseButtonDblClick:
        return knobDoubleClick(knob);
    case QEvent::MouseMove:
        return knobMouseMove(knob, static_cast<QMouseEvent*>(event));
    case QEvent::KeyPress:
        return knobKeyPress(knob, static_cast<QKeyEvent*>(event));
    case QEvent::DragEnter:
    case QEvent::DragMove:
        return knobDragEnterOrMove(knob, static_cast<QDropEvent*>(event));
    case QEvent::Drop:
        return knobDrop(knob, static_cast<QDropEvent*>(event));
    case QEvent::ContextMenu:
        return knobContextMenu(knob, static_cast<QContextMenuEvent*>(event));
    default:
        return false;
    }
}

bool EditorTemplate::knobDoubleClick(int knob)
{
    QWidget* button = m_knobButton[size_t(knob)];
    // The remote chooser opens only when Remote is checked and the host is not another DAW; every
    // other case gets the CC chooser. Unlike the Return key, a double click does not look at the
    // window's lock count.
    if (m_ui.btnRemote->isChecked() && !isOtherDAW())
        popupRemoteControlParameter(button, QPoint());
    else
        popupCCNumberAndDisplayName(button, QPoint());
    return true;
}

bool EditorTemplate::knobMouseMove(int knob, QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return false;
    // The drag waits until the pointer has moved the platform's start distance from the press,
    // measured as |dx| + |dy|. With a distance of 10, a move from (4,4) to (9,8) gives 9, so no
    // drag starts.
    if ((event->position().toPoint() - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return false;
    startKnobDrag(knob, event->modifiers());
    return true;
}

void EditorTemplate::startKnobDrag(int knob, Qt::KeyboardModifiers modifiers)
{
    QLabel* frame = static_cast<QLabel*>(m_knobFrame[size_t(knob)]);
    CText* text = m_knobText[size_t(knob)];
    QPixmap picture = frame->pixmap();
    if (picture.isNull()) {
        picture = QPixmap(frame->size());
        picture.fill(Qt::transparent);
    }
    {
        QPainter painter(&picture);
        QFont font = text->font();
        font.setStyleStrategy(QFont::NoAntialias);
        painter.setFont(font);
        painter.setPen(text->palette().color(text->isEnabled() ? QPalette::Active : QPalette::Disabled,
                                             QPalette::WindowText));
        painter.drawText(QRect(QPoint(0, 0), picture.deviceIndependentSize().toSize()), Qt::AlignCenter, text->text());
    }
    auto* drag = new QDrag(m_knobButton[size_t(knob)]);
    drag->setMimeData(createKnobMimeData(knob));
    drag->setPixmap(picture);
    // The hot spot moves the press point from button coordinates to frame coordinates. A press at
    // (3,4) in a button at (50,20), over a frame at (48,18), puts the hot spot at (5,6), under the
    // pointer as it was.
    drag->setHotSpot(m_pressPosition + m_knobButton[size_t(knob)]->pos() - frame->pos());
    // exec runs until the drop ends. Both copy and move are offered, and the default is copy only
    // when Control alone is held.
    drag->exec(Qt::CopyAction | Qt::MoveAction, copyModifier(modifiers) ? Qt::CopyAction : Qt::MoveAction);
}

bool EditorTemplate::knobKeyPress(int knob, QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    // Any lock held on the window blocks the key path; with no window, nothing counts as locked.
    const bool locked = m_window && m_window->lockCount() > 0;
    if (!m_ui.btnRemote->isChecked() || isOtherDAW() || locked)
        return false;
    popupRemoteControlParameter(m_knobButton[size_t(knob)], QPoint());
    return true;
}

int EditorTemplate::localDragKnob(const QDropEvent* event) const
{
    // Only a drag started on one of this view's knobs says which knob it
    // carries; the number inside the data is trusted no further than that.
    QObject* source = DragOrigin::of(event);
    const int knob = source && source->isWidgetType() ? getKnobNumberFromKnobButton(static_cast<QWidget*>(source)) : -1;
    // A drag counts as local only when it started on a knob button and the knob number in its data
    // equals that button's. Any mismatch gives -1, and the drop is then handled as a paste by
    // content.
    return knob >= 0 && getKnobNumberFromKnobMimeData(event->mimeData()) == knob ? knob : -1;
}

bool EditorTemplate::knobDragEnterOrMove(int knob, QDropEvent* event)
{
    // Drag enter events are drag move events too; the answer holds for the
    // whole button, so the knob is not asked again while the pointer is on it.
    auto* move = static_cast<QDragMoveEvent*>(event);
    const QRect whole = m_knobButton[size_t(knob)]->rect();
    if (!move->mimeData() || !move->mimeData()->hasFormat(knobMimeType())) {
        move->ignore(whole);
        return true;
    }
    const int source = localDragKnob(move);
    if (source < 0) {
        // From elsewhere: pasted by content.
        move->setDropAction(Qt::CopyAction);
        move->accept(whole);
    } else if (source != knob) {
        move->setDropAction(copyModifier(move->modifiers()) ? Qt::CopyAction : Qt::MoveAction);
        move->accept(whole);
    } else {
        move->ignore(whole);
    }
    return true;
}

bool EditorTemplate::knobDrop(int target, QDropEvent* event)
{
    if (!m_api || !event->mimeData() || !event->mimeData()->hasFormat(knobMimeType()))
        return false;
    // A swap, a copy or a paste by content is one step.
    UserGesture gesture(m_api);
    const int source = localDragKnob(event);
    if (source < 0) {
        setKnobMimeData(event->mimeData(), target);
        event->setDropAction(Qt::CopyAction);
        flashKnob(target);
        event->accept();
        m_knobButton[size_t(target)]->click();
        return true;
    }
    if (source == target)
        return false;
    const int templ = shownTemplate();
    if (copyModifier(event->modifiers())) {
        setKnobMimeData(event->mimeData(), target);
        event->setDropAction(Qt::CopyAction);
        flashKnob(target);
    } else {
        // Without Control, the two knobs' controllers are exchanged within the shown template, so
        // both knobs change and both flash.
        m_api->exchangeController(0, templ, source, 0, templ, target);
        event->setDropAction(Qt::MoveAction);
        flashKnob(source);
        flashKnob(target);
    }
    event->accept();
    m_knobButton[size_t(target)]->click();
    return true;
}

bool EditorTemplate::knobContextMenu(int knob, QContextMenuEvent* event)
{
    // The knob is clicked first so that it is the checked one before Copy or Paste runs through
    // the window.
    m_knobButton[size_t(knob)]->click();
    QMenu menu(this);
    menu.setFont(font());
    QAction* copy = menu.addAction(QString::fromLatin1(MenuEditCopy));
    copy->setShortcut(QKeySequence(QString::fromLatin1(ShortcutEditCopy)));
    QAction* paste = menu.addAction(QString::fromLatin1(MenuEditPaste));
    paste->setShortcut(QKeySequence(QString::fromLatin1(ShortcutEditPaste)));
    paste->setEnabled(canPaste());
    // Without a window the actions are shown but do nothing. The lambdas hold the window pointer,
    // and with the view as context the connections end when the view does.
    if (m_window) {
        EditorWindowServices* window = m_window;
        connect(copy, &QAction::triggered, this, [window] { window->editCopy(); });
        connect(paste, &QAction::triggered, this, [window] { window->editPaste(); });
    }
    menu.exec(event->globalPos());
    return true;
}

// Outside the knobs nothing can be dropped.
void EditorTemplate::dragEnterEvent(QDragEnterEvent* event)
{
    // The enter is accepted with no drop action, so the view keeps getting the drag's events but
    // nothing can drop on its background.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

void EditorTemplate::dragMoveEvent(QDragMoveEvent* event)
{
    event->ignore();
}

#include "editor/widgets/CPopupList.h"

#include "editor/widgets/CPopupListWidget.h"
#include "editor/widgets/PopupPlacement.h"

#include <QFont>
#include <QKeyEvent>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

CPopupList::CPopupList(QWidget* parent)
    : QFrame(parent, Qt::Popup)
    , m_list(new CPopupListWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The views size their pop-ups to the pixel (an instrument list of three
    // names is 35 pixels high); neither the layout nor the inner widget's
    // own minimum may make it bigger, or it would no longer sit where it was
    // placed.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    m_list->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(m_list);
    setFocusProxy(m_list);
    connect(m_list, &CPopupListWidget::itemChosen, this, &CPopupList::choose);
}

QListWidgetItem* CPopupList::addItem(const QString& text)
{
    auto* item = new QListWidgetItem(text, m_list);
    return item;
}

void CPopupList::setGridSize(const QSize& size)
{
    m_list->setGridSize(size);
}

void CPopupList::setCurrentRow(int row)
{
    m_list->setCurrentRow(row);
}

int CPopupList::chosenRow() const
{
    return m_chosen ? m_list->row(m_chosen) : -1;
}

QListWidgetItem* CPopupList::exec(const QPoint& globalPos)
{
    const QRect screen = PopupPlacement::availableScreenArea(globalPos);
    return run(PopupPlacement::placeAtPoint(globalPos, size(), screen));
}

QListWidgetItem* CPopupList::exec(const QRect& globalRect)
{
    const QRect screen = PopupPlacement::availableScreenArea(globalRect.center());
    return run(PopupPlacement::placeBesideRect(globalRect, size(), screen));
}

QListWidgetItem* CPopupList::run(const QPoint& topLeft)
{
    m_chosen = nullptr;
    // The window's small panel font is raised to what the item grid has
    // room for, up to a comfortable reading size: a choice is read.
    if (const int room = std::min(10, m_list->gridSize().height() - 1); room > 0) {
        QFont font = m_list->font();
        if (font.pixelSize() > 0 && font.pixelSize() < room) {
            font.setPixelSize(room);
            m_list->setFont(font);
        }
    }
    if (!m_list->currentItem() && m_list->count() > 0)
        m_list->setCurrentRow(0);
    if (QListWidgetItem* current = m_list->currentItem())
        m_list->scrollToItem(current);
    QPointer<CPopupList> alive(this);
    PopupPlacement::execAt(this, topLeft, m_list);
    // Whoever deleted the pop-up while it was open took the choice with it.
    return alive ? m_chosen : nullptr;
}

void CPopupList::choose(QListWidgetItem* item)
{
    m_chosen = item;
    hide();
}

void CPopupList::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        hide();
        return;
    }
    QFrame::keyPressEvent(e);
}

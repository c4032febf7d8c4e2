#include "editor/widgets/CPopupTree.h"

#include "editor/widgets/CPopupTreeWidget.h"
#include "editor/widgets/PopupPlacement.h"

#include <QKeyEvent>
#include <QPointer>
#include <QVBoxLayout>

CPopupTree::CPopupTree(QWidget* parent)
    : QFrame(parent, Qt::Popup)
    , m_tree(new CPopupTreeWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The views size their pop-ups to the pixel (an instrument list of three
    // names is 35 pixels high); neither the layout nor the inner widget's
    // own minimum may make it bigger, or it would no longer sit where it was
    // placed.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    m_tree->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(m_tree);
    setFocusProxy(m_tree);
    connect(m_tree, &CPopupTreeWidget::itemChosen, this, &CPopupTree::choose);
}

QTreeWidgetItem* CPopupTree::addItem(const QString& text, QTreeWidgetItem* parent)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    item->setText(0, text);
    return item;
}

void CPopupTree::setCurrentItem(QTreeWidgetItem* item)
{
    m_tree->setCurrentItem(item);
}

QTreeWidgetItem* CPopupTree::exec(const QPoint& globalPos)
{
    const QRect screen = PopupPlacement::availableScreenArea(globalPos);
    return run(PopupPlacement::placeAtPoint(globalPos, size(), screen));
}

QTreeWidgetItem* CPopupTree::exec(const QRect& globalRect)
{
    const QRect screen = PopupPlacement::availableScreenArea(globalRect.center());
    return run(PopupPlacement::placeBesideRect(globalRect, size(), screen));
}

QTreeWidgetItem* CPopupTree::run(const QPoint& topLeft)
{
    m_chosen = nullptr;
    if (!m_tree->currentItem() && m_tree->topLevelItemCount() > 0)
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
    if (QTreeWidgetItem* current = m_tree->currentItem())
        m_tree->scrollToItem(current);
    m_tree->resizeScrollArea();
    QPointer<CPopupTree> alive(this);
    PopupPlacement::execAt(this, topLeft, m_tree);
    // Whoever deleted the pop-up while it was open took the choice with it.
    return alive ? m_chosen : nullptr;
}

void CPopupTree::choose(QTreeWidgetItem* item)
{
    m_chosen = item;
    hide();
}

void CPopupTree::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        hide();
        return;
    }
    QFrame::keyPressEvent(e);
}

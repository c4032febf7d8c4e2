#include "editor/widgets/CPopupTreeWidget.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

CPopupTreeWidget::CPopupTreeWidget(QWidget* parent)
    : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("CPopupTreeWidget"));
    setColumnCount(1);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The one column is sized by resizeScrollArea(), never stretched, so
    // that names wider than the pop-up make the area scroll.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    connect(this, &QTreeWidget::itemExpanded, this, &CPopupTreeWidget::resizeScrollArea);
    connect(this, &QTreeWidget::itemCollapsed, this, &CPopupTreeWidget::resizeScrollArea);
}

void CPopupTreeWidget::resizeScrollArea()
{
    // The items' layout is brought up to date first: the width of what is
    // shown depends on which groups are open.
    executeDelayedItemsLayout();
    doItemsLayout();
    const int wanted = std::max(sizeHintForColumn(0), viewport()->width());
    header()->resizeSection(0, wanted);
    updateGeometries();
}

void CPopupTreeWidget::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        const QList<QTreeWidgetItem*> selected = selectedItems();
        if (selected.size() == 1) {
            e->accept();
            emit itemChosen(selected.first());
            return;
        }
    }
    QTreeWidget::keyPressEvent(e);
}

void CPopupTreeWidget::mousePressEvent(QMouseEvent* e)
{
    // A press left of an item's text is on its expand arrow (or indentation):
    // it opens or closes the group and must not end in a choice.
    const QPoint pos = e->position().toPoint();
    const QModelIndex index = indexAt(pos);
    m_pressOnArrow = index.isValid() && pos.x() < visualRect(index).left();
    QTreeWidget::mousePressEvent(e);
}

void CPopupTreeWidget::mouseReleaseEvent(QMouseEvent* e)
{
    QTreeWidget::mouseReleaseEvent(e);
    const bool onArrow = std::exchange(m_pressOnArrow, false);
    if (e->button() != Qt::LeftButton || onArrow)
        return;
    QTreeWidgetItem* item = itemAt(e->position().toPoint());
    if (item && item->isSelected())
        emit itemChosen(item);
}

void CPopupTreeWidget::resizeEvent(QResizeEvent* e)
{
    QTreeWidget::resizeEvent(e);
    resizeScrollArea();
}

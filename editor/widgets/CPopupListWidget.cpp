/*
 * Turns input into itemChosen: Return or Enter with exactly one selected item, or a left-button
 * release over a selected item. Everything else is handled by QListWidget.
 */
#include "editor/widgets/CPopupListWidget.h"

#include <QKeyEvent>
#include <QMouseEvent>

CPopupListWidget::CPopupListWidget(QWidget* parent)
    : QListWidget(parent)
{
    setObjectName(QStringLiteral("CPopupListWidget"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    // The views give a grid and expect the items to follow the pop-up's size.
    setResizeMode(QListView::Adjust);
}

void CPopupListWidget::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        const QList<QListWidgetItem*> selected = selectedItems();
        // With no item or several selected, the key goes on to the list.
        if (selected.size() == 1) {
            e->accept();
            emit itemChosen(selected.first());
            return;
        }
    }
    QListWidget::keyPressEvent(e);
}

void CPopupListWidget::mouseReleaseEvent(QMouseEvent* e)
{
    // The base runs first, so the click has already selected the item that is checked below.
    QListWidget::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    QListWidgetItem* item = itemAt(e->position().toPoint());
    if (item && item->isSelected())
        emit itemChosen(item);
}

#pragma once
// A modal pop-up choice tree. exec() shows it, runs a local event loop until
// it hides and returns the item chosen, or nullptr when it was dismissed
// (Escape, a click outside, the view closing it).

#include <QFrame>

class CPopupTreeWidget;
class QTreeWidgetItem;

class CPopupTree : public QFrame {
    Q_OBJECT
public:
    explicit CPopupTree(QWidget* parent = nullptr);

    CPopupTreeWidget* treeWidget() const { return m_tree; }
    // Conveniences for filling: an item with the text at the top level or
    // under a parent; the current (and selected) item.
    QTreeWidgetItem* addItem(const QString& text, QTreeWidgetItem* parent = nullptr);
    void setCurrentItem(QTreeWidgetItem* item);

    // Top-left at the global point, kept on the screen that holds it.
    QTreeWidgetItem* exec(const QPoint& globalPos);
    // Just right of the global rectangle, kept on the screen that holds it.
    QTreeWidgetItem* exec(const QRect& globalRect);

    // The last choice, or nullptr.
    QTreeWidgetItem* chosenItem() const { return m_chosen; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QTreeWidgetItem* run(const QPoint& topLeft);
    void choose(QTreeWidgetItem* item);

    CPopupTreeWidget* m_tree;
    QTreeWidgetItem* m_chosen = nullptr;
};

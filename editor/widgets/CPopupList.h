#pragma once
// A modal pop-up choice list. exec() shows it, runs a local event loop until
// it hides and returns the item chosen, or nullptr when it was dismissed
// (Escape, a click outside, the view closing it).

#include <QFrame>

class CPopupListWidget;
class QListWidgetItem;

class CPopupList : public QFrame {
    Q_OBJECT
public:
    explicit CPopupList(QWidget* parent = nullptr);

    CPopupListWidget* listWidget() const { return m_list; }
    // Conveniences for filling: an item with the text; the item grid the
    // items are laid out on; the current (and selected) row.
    QListWidgetItem* addItem(const QString& text);
    void setGridSize(const QSize& size);
    void setCurrentRow(int row);

    // Top-left at the global point, kept on the screen that holds it.
    QListWidgetItem* exec(const QPoint& globalPos);
    // Just right of the global rectangle, kept on the screen that holds it.
    QListWidgetItem* exec(const QRect& globalRect);

    // The last choice, or nullptr; -1 for its row when there is none.
    QListWidgetItem* chosenItem() const { return m_chosen; }
    int chosenRow() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QListWidgetItem* run(const QPoint& topLeft);
    void choose(QListWidgetItem* item);

    CPopupListWidget* m_list;
    QListWidgetItem* m_chosen = nullptr;
};

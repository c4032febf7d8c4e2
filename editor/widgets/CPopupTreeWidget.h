#pragma once
// The tree inside a pop-up choice tree. It reports a choice (Return or Enter
// on the one selected item, or the left button released over a selected
// item, unless the press was on the expand arrow) and keeps its scroll area
// as wide as the items shown, so a deep or long name can be scrolled to. The
// style recognises it by its object name.

#include <QTreeWidget>

class CPopupTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    explicit CPopupTreeWidget(QWidget* parent = nullptr);

    // Fits the scrolled area to the items now shown; runs by itself when an
    // item expands or collapses and when the tree is resized.
    void resizeScrollArea();

signals:
    void itemChosen(QTreeWidgetItem* item);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    bool m_pressOnArrow = false;
};

#pragma once
// The list inside a pop-up choice list. It reports a choice (Return or Enter
// on the one selected item, or the left button released over a selected
// item); everything else is an ordinary list. The style recognises it by its
// object name.

#include <QListWidget>

class CPopupListWidget : public QListWidget {
    Q_OBJECT
public:
    explicit CPopupListWidget(QWidget* parent = nullptr);

signals:
    void itemChosen(QListWidgetItem* item);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
};

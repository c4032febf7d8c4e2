#pragma once
// A list view in a shown, active window, and probes for its pictures.

#include "editor/widgets/CListView.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

// Records the keys that reach the list's parent, to show what the list
// passed on.
class KeyRecorder : public QWidget {
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

class ListViewTest : public ::testing::Test {
protected:
    void SetUp() override;
    // Shows the window, makes it active and focuses the list.
    void showFocused();
    // The list as the screen shows it.
    QImage picture();

    std::unique_ptr<KeyRecorder> window = std::make_unique<KeyRecorder>();
    CListView* list = nullptr;
};

// True when a pixel inside the rectangle has exactly the colour.
bool containsColour(const QImage& image, const QRect& rect, const QColor& colour);

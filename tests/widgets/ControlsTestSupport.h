#pragma once
// What the control tests share: a memory with a factory to bind controls to,
// strips whose cells each have their own colour, and colour probes on what a
// control actually shows.

#include "editor/memory/MemBinding.h"
#include "editor/memory/MemChangeObserver.h"
#include "editor/memory/MemControllerFactory.h"
#include "editor/memory/RemoteMemAPI.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace controlstest {

// The colour of cell (column, row) in every test strip: chosen here, not by
// the code under test, so a probe names the cell it expects.
inline QColor cellColour(int column, int row)
{
    return QColor(40 + 50 * column, 30 + 90 * row, 200);
}

// A strip of `columns` × `rows` cells of `cell` logical pixels, drawn at
// `ratio` device pixels per logical pixel.
inline QPixmap makeStrip(int columns, int rows, QSize cell, qreal ratio = 1.0)
{
    QPixmap strip(QSize(columns * cell.width(), rows * cell.height()) * ratio);
    strip.setDevicePixelRatio(ratio);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            painter.fillRect(QRect(c * cell.width(), r * cell.height(), cell.width(), cell.height()), cellColour(c, r));
    return strip;
}

// What the widget shows, in logical pixels.
inline QImage shown(QWidget& widget)
{
    QImage image = widget.grab().toImage();
    if (image.devicePixelRatio() != 1.0)
        image = image.scaled(widget.size());
    return image;
}

inline QColor probe(QWidget& widget, QPoint at)
{
    return shown(widget).pixelColor(at);
}

inline bool showAndWait(QWidget& widget)
{
    widget.show();
    return QTest::qWaitForWindowExposed(&widget);
}

// A memory with its factory; a control or a whole tree is bound to bank 0,
// template `templ`.
struct Memory {
    RemoteMemAPI api;
    MemControllerFactory factory{&api};

    void bind(QObject* root, int templ = 0)
    {
        createMemProxyController(&factory, root);
        assignBank(root, 0);
        assignTemplate(root, templ);
    }
    int value(int c, int p, int templ = 0) { return api.getParam(ParamAddress(0, templ, c, p)).getCurrentValue(); }
    void set(int c, int p, long value, int templ = 0) { api.setParam(ParamAddress(0, templ, c, p), value); }
};

// Counts the changes the memory announces for one address: a write that
// changes the value is one, an unchanged write none.
struct ChangeCounter : MemChangeObserver {
    ChangeCounter(RemoteMemAPI& api, const ParamAddress& at) : address(at)
    {
        setMemAPI(&api);
        api.registObserver(&address, this);
    }
    ~ChangeCounter() override { unregisterFromMemAPI(); }
    void paramUpdate() override { ++changes; }
    ParamAddress address;
    int changes = 0;
};

} // namespace controlstest

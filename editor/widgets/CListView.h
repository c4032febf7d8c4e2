#pragma once
// The skinned list: rows of texts in columns, an optional icon and a marked
// frame per row. It is a vertical inverted slider whose value is the selected
// row, so it binds to one memory value like any other control and Up moves
// the selection towards the first row. The rows shown are a window onto the
// model that an attached scroll bar moves.

#include "editor/memory/MemProxy.h"
#include "editor/widgets/DoubleBuffer.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QScrollBar>
#include <QSlider>
#include <QString>
#include <QStringList>
#include <QVector>

class QFontMetrics;

class CListView : public QSlider, public MemProxy, public DoubleBufferPaintable {
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ getNamedAddress WRITE setNamedAddress)

    Q_PROPERTY(QColor foregroundColor READ foregroundColor WRITE setForegroundColor)
    Q_PROPERTY(QColor foregroundFocusColor READ foregroundFocusColor WRITE setForegroundFocusColor)
    Q_PROPERTY(QColor selectedFocusColor READ selectedFocusColor WRITE setSelectedFocusColor)
    Q_PROPERTY(QColor oddRowColor READ oddRowColor WRITE setOddRowColor)
    Q_PROPERTY(QColor evenRowColor READ evenRowColor WRITE setEvenRowColor)
    Q_PROPERTY(QColor backgroundFocusColor READ backgroundFocusColor WRITE setBackgroundFocusColor)
    Q_PROPERTY(QColor markedFrameColor READ markedFrameColor WRITE setMarkedFrameColor)

    Q_PROPERTY(int rowHeight READ rowHeight WRITE setRowHeight)
    Q_PROPERTY(int marginWidth READ marginWidth WRITE setMarginWidth)
    Q_PROPERTY(int marginHeight READ marginHeight WRITE setMarginHeight)
    Q_PROPERTY(int spacingWidth READ spacingWidth WRITE setSpacingWidth)
    Q_PROPERTY(int spacingHeight READ spacingHeight WRITE setSpacingHeight)
    Q_PROPERTY(int itemMarginWidth READ itemMarginWidth WRITE setItemMarginWidth)
    Q_PROPERTY(int itemMarginHeight READ itemMarginHeight WRITE setItemMarginHeight)
    Q_PROPERTY(int textOffsetX READ textOffsetX WRITE setTextOffsetX)
    Q_PROPERTY(int textOffsetY READ textOffsetY WRITE setTextOffsetY)
    Q_PROPERTY(int iconMargin READ iconMargin WRITE setIconMargin)
    Q_PROPERTY(int columnCount READ columnCount WRITE setColumnCount)
    Q_PROPERTY(int columnIcon READ columnIcon WRITE setColumnIcon)
    Q_PROPERTY(QString columnWidthHint READ columnWidthHint WRITE setColumnWidthHint)
    Q_PROPERTY(bool trim READ trim WRITE setTrim)
    Q_PROPERTY(QString trimLabel READ trimLabel WRITE setTrimLabel)

public:
    explicit CListView(QWidget* parent = nullptr);
    ~CListView() override;

    // Memory binding: bounds and value come from memory; a selection made
    // by the user is written back.
    void assignMemAPI() override;
    void updateMemAPI() override;

    // The rows. Setting the row count also makes 0..count-1 the range of
    // selectable rows; texts, icons and marks of removed rows are dropped.
    int rowCount() const { return int(m_rows.size()); }
    void setRowCount(int count);
    void clear();
    QString itemText(int row, int column = 0) const;
    void setItemText(int row, int column, const QString& text);
    // One call per row for the usual one-column list.
    void setItemText(int row, const QString& text) { setItemText(row, 0, text); }
    QPixmap itemIcon(int row) const;
    void setItemIcon(int row, const QPixmap& icon);
    bool isItemMarked(int row) const;
    void setItemMarked(int row, bool marked);
    void clearMarks();

    // Layout, always from the current size (also while hidden, when no
    // resize event arrives).
    int visibleRowCount() const;
    int firstVisibleRow() const { return m_firstRow; }
    // Scrolls so that the given row is the first shown (clamped to the rows).
    void setFirstVisibleRow(int row);
    // The rectangle of a model row; empty for rows not shown.
    QRect itemRect(int row) const;
    // The model row under a point of the widget, or -1 (margins, spacing,
    // rows not shown).
    int rowAt(const QPoint& pos) const;
    // The column under a point, or -1 (outside the columns or in a spacing).
    int columnAt(const QPoint& pos) const;
    QList<int> columnWidths() const;
    // Brings the scroll bar and the rows shown in line with the layout.
    void updateSize();

    // The scroll bar that moves the rows shown; it gets the page step of the
    // visible rows. Passing nullptr detaches it.
    void setScrollBar(QScrollBar* scrollBar);
    QScrollBar* scrollBar() const { return m_scrollBar; }
    // Scrolls just enough that the selected row is shown.
    void adjustScroll();

    // A text made to fit the width: unchanged when it fits, otherwise the
    // longest beginning that fits together with the label, then the label.
    static QString trimmedText(const QFontMetrics& metrics, const QString& text, int width,
                               const QString& label);

    // A row background colour: the first row (row 0, shown as number 1) is
    // an odd row.
    QColor rowColor(int row) const;

    QColor foregroundColor() const { return m_foreground; }
    void setForegroundColor(const QColor& c) { setColour(m_foreground, c); }
    QColor foregroundFocusColor() const { return m_foregroundFocus; }
    void setForegroundFocusColor(const QColor& c) { setColour(m_foregroundFocus, c); }
    QColor selectedFocusColor() const { return m_selectedFocus; }
    void setSelectedFocusColor(const QColor& c) { setColour(m_selectedFocus, c); }
    QColor oddRowColor() const { return m_oddRow; }
    void setOddRowColor(const QColor& c) { setColour(m_oddRow, c); }
    QColor evenRowColor() const { return m_evenRow; }
    void setEvenRowColor(const QColor& c) { setColour(m_evenRow, c); }
    QColor backgroundFocusColor() const { return m_backgroundFocus; }
    void setBackgroundFocusColor(const QColor& c) { setColour(m_backgroundFocus, c); }
    QColor markedFrameColor() const { return m_markedFrame; }
    void setMarkedFrameColor(const QColor& c) { setColour(m_markedFrame, c); }

    int rowHeight() const { return m_rowHeight; }
    void setRowHeight(int v) { setGeometryValue(m_rowHeight, v); }
    int marginWidth() const { return m_marginWidth; }
    void setMarginWidth(int v) { setGeometryValue(m_marginWidth, v); }
    int marginHeight() const { return m_marginHeight; }
    void setMarginHeight(int v) { setGeometryValue(m_marginHeight, v); }
    int spacingWidth() const { return m_spacingWidth; }
    void setSpacingWidth(int v) { setGeometryValue(m_spacingWidth, v); }
    int spacingHeight() const { return m_spacingHeight; }
    void setSpacingHeight(int v) { setGeometryValue(m_spacingHeight, v); }
    int itemMarginWidth() const { return m_itemMarginWidth; }
    void setItemMarginWidth(int v) { setGeometryValue(m_itemMarginWidth, v); }
    int itemMarginHeight() const { return m_itemMarginHeight; }
    void setItemMarginHeight(int v) { setGeometryValue(m_itemMarginHeight, v); }
    int textOffsetX() const { return m_textOffsetX; }
    void setTextOffsetX(int v) { setGeometryValue(m_textOffsetX, v); }
    int textOffsetY() const { return m_textOffsetY; }
    void setTextOffsetY(int v) { setGeometryValue(m_textOffsetY, v); }
    int iconMargin() const { return m_iconMargin; }
    void setIconMargin(int v) { setGeometryValue(m_iconMargin, v); }
    int columnCount() const { return m_columnCount; }
    // At least one column.
    void setColumnCount(int count);
    int columnIcon() const { return m_columnIcon; }
    void setColumnIcon(int v) { setGeometryValue(m_columnIcon, v); }
    QString columnWidthHint() const { return m_columnWidthHint; }
    void setColumnWidthHint(const QString& hint);
    bool trim() const { return m_trim; }
    void setTrim(bool on);
    QString trimLabel() const { return m_trimLabel; }
    void setTrimLabel(const QString& label);

    const DoubleBuffer& doubleBuffer() const { return m_buffer; }

signals:
    void itemDoubleClick(int index, int column);
    void listSelected(CListView* list);

protected:
    bool event(QEvent* e) override { return m_buffer.eventDoubleBuffer(e) || QSlider::event(e); }
    void paintDoubleBuffer(QPainter& painter) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    struct Row {
        QStringList texts;
        QPixmap icon;
        bool marked = false;
    };

    void setColour(QColor& field, const QColor& value);
    void setGeometryValue(int& field, int value);
    void writeSelectionToMemory(int value);
    void updateScrollBarRange();
    void paintRow(QPainter& painter, int row, const QList<int>& widths);
    QRect columnRect(const QRect& item, const QList<int>& widths, int column) const;

    DoubleBuffer m_buffer{this, this};
    QVector<Row> m_rows;
    QPointer<QScrollBar> m_scrollBar;

    int m_firstRow = 0;
    bool m_showingMemory = false;

    QColor m_foreground{182, 182, 182};
    QColor m_foregroundFocus{178, 178, 178};
    QColor m_selectedFocus{255, 255, 255};
    QColor m_oddRow{89, 89, 89};
    QColor m_evenRow{72, 71, 71};
    QColor m_backgroundFocus{0, 102, 0};
    QColor m_markedFrame{0, 255, 0};

    int m_rowHeight = 15;
    int m_marginWidth = 0;
    int m_marginHeight = 0;
    int m_spacingWidth = 2;
    int m_spacingHeight = 2;
    int m_itemMarginWidth = 0;
    int m_itemMarginHeight = 0;
    int m_textOffsetX = 0;
    int m_textOffsetY = 0;
    int m_iconMargin = 5;
    int m_columnCount = 1;
    int m_columnIcon = 0;
    QString m_columnWidthHint;
    bool m_trim = false;
    QString m_trimLabel = QStringLiteral("...");
};

/*
 * Turns a vertical slider into a list of rows with several columns: the slider's value is the
 * selected row and its range covers the rows. Each row keeps its texts, an icon and a mark. When
 * bound to memory, assignMemAPI takes the range and value from it, updateMemAPI shows the stored
 * value without writing it back, and each other change of value is written through valueChanged.
 * An optional scroll bar and the selection both move the first visible row. Geometry setters go
 * through updateSize, and every visible change refreshes the double buffer, which
 * paintDoubleBuffer fills with the visible rows.
 */
#include "editor/widgets/CListView.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {
// Row text is drawn at least this high where the row leaves room for it.
constexpr int kReadableRowTextPixels = 11;

// The hint as numbers; empty when it is empty or any entry is not a
// non-negative whole number (a bad entry voids the whole hint).
QList<int> parseColumnWidthHint(const QString& hint)
{
    QList<int> widths;
    if (hint.trimmed().isEmpty())
        return widths;
    // Splitting keeps empty entries, so "120," fails on its empty last entry and the whole hint
    // becomes empty, while " 120 , 80 " gives 120 and 80.
    for (const QString& entry : hint.split(QLatin1Char(','))) {
        bool ok = false;
        const int width = entry.trimmed().toInt(&ok);
        if (!ok || width < 0)
            return {};
        widths.append(width);
    }
    return widths;
}

// Hinted columns come first and take their width as far as it remains; the
// columns without a hint and the last column share the rest, the last one
// taking what division leaves over.
QList<int> layoutColumns(int available, int count, int spacing, const QString& hint)
{
    const QList<int> hints = parseColumnWidthHint(hint);
    QList<int> widths;
    int remaining = std::max(available, 0);
    // The last column never takes a hint, so sharing below is at least one as long as count is at
    // least one.
    const int hinted = std::min(int(hints.size()), count - 1);
    for (int c = 0; c < hinted; ++c) {
        const int width = std::min(hints[c], remaining);
        widths.append(width);
        remaining = std::max(remaining - width - spacing, 0);
    }
    const int sharing = count - hinted;
    // Example: 300 pixels, 3 columns, spacing 10, hint "100": the first column gets 100 and leaves
    // 190, the share is (190 - 10) / 2 = 90, and the widths become 100, 90 and 90. A hint of 400
    // would take all 300 and leave 0 for the others.
    const int share = std::max(remaining - (sharing - 1) * spacing, 0) / sharing;
    for (int c = hinted; c < count - 1; ++c) {
        widths.append(share);
        remaining = std::max(remaining - share - spacing, 0);
    }
    widths.append(remaining);
    return widths;
}

} // namespace

CListView::CListView(QWidget* parent)
    : QSlider(Qt::Vertical, parent)
{
    setInvertedAppearance(true);
    setInvertedControls(true);
    setFocusPolicy(Qt::StrongFocus);
    setRange(0, 0);
    setPageStep(1);
    // Each change of value, by the user or by showing memory, is offered to memory first and then
    // redrawn.
    connect(this, &QAbstractSlider::valueChanged, this, [this](int value) {
        writeSelectionToMemory(value);
        m_buffer.updateDoubleBuffer();
    });
    connect(this, &QAbstractSlider::rangeChanged, this, [this] { m_buffer.updateDoubleBuffer(); });
    updateSize();
}

CListView::~CListView()
{
    // Leave the memory before this part of the object goes: a notification
    // arriving now must not reach a half destroyed list.
    unregisterFromMemAPI();
}

void CListView::assignMemAPI()
{
    MemProxy::assignMemAPI();
    if (!isBound())
        return;
    setRange(getMemAPIMinimumValue(), getMemAPIMaximumValue());
    updateMemAPI();
}

void CListView::updateMemAPI()
{
    const int value = getMemAPICurrentValue();
    if (value == this->value())
        return;
    // Showing a value is no choice of the user's: when the list has fewer
    // rows than memory allows, the clamped row must not be written back
    // over the value just read.
    m_showingMemory = true;
    setValue(value);
    m_showingMemory = false;
    adjustScroll();
}

void CListView::writeSelectionToMemory(int value)
{
    // Skips the write while memory is only being shown, when unbound, or when memory already holds
    // the row.
    if (!m_showingMemory && isBound() && getMemAPICurrentValue() != value)
        setMemAPICurrentValue(value);
}

// ---- rows -------------------------------------------------------------------

void CListView::setRowCount(int count)
{
    count = std::max(count, 0);
    m_rows.resize(count);
    // An empty list keeps the range 0..0, so its value 0 names no row; the row accessors check
    // rowCount rather than the range.
    setRange(0, std::max(count - 1, 0));
    updateSize();
}

void CListView::clear()
{
    setRowCount(0);
}

QString CListView::itemText(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0)
        return {};
    return m_rows[row].texts.value(column);
}

void CListView::setItemText(int row, int column, const QString& text)
{
    if (row < 0 || row >= rowCount() || column < 0)
        return;
    QStringList& texts = m_rows[row].texts;
    // Missing columns before the one set are filled with empty texts, so the index always exists.
    while (texts.size() <= column)
        texts.append(QString());
    if (texts[column] == text)
        return;
    texts[column] = text;
    m_buffer.updateDoubleBuffer();
}

QPixmap CListView::itemIcon(int row) const
{
    return row >= 0 && row < rowCount() ? m_rows[row].icon : QPixmap();
}

void CListView::setItemIcon(int row, const QPixmap& icon)
{
    if (row < 0 || row >= rowCount())
        return;
    m_rows[row].icon = icon;
    m_buffer.updateDoubleBuffer();
}

bool CListView::isItemMarked(int row) const
{
    return row >= 0 && row < rowCount() && m_rows[row].marked;
}

void CListView::setItemMarked(int row, bool marked)
{
    if (row < 0 || row >= rowCount() || m_rows[row].marked == marked)
        return;
    m_rows[row].marked = marked;
    m_buffer.updateDoubleBuffer();
}

void CListView::clearMarks()
{
    for (Row& row : m_rows)
        row.marked = false;
    m_buffer.updateDoubleBuffer();
}

// ---- layout -----------------------------------------------------------------

int CListView::visibleRowCount() const
{
    const int pitch = m_rowHeight + m_spacingHeight;
    // A skin may give a row height and spacing that add up to nothing (or
    // less); such a list shows no rows rather than dividing by zero.
    const int room = height() + m_spacingHeight - 2 * m_marginHeight;
    return pitch > 0 && room > 0 ? room / pitch : 0;
}

QList<int> CListView::columnWidths() const
{
    const int itemWidth = std::max(width() - 2 * m_marginWidth, 0);
    const int available = std::max(itemWidth - 2 * m_itemMarginWidth, 0);
    return layoutColumns(available, m_columnCount, m_spacingWidth, m_columnWidthHint);
}

void CListView::updateSize()
{
    updateScrollBarRange();
    setFirstVisibleRow(m_firstRow);
    m_buffer.updateDoubleBuffer();
}

void CListView::setFirstVisibleRow(int row)
{
    // The first row stops where the last row fills the bottom slot: 20 rows with 5 visible allow
    // first rows 0 to 15.
    const int last = std::max(rowCount() - visibleRowCount(), 0);
    row = std::clamp(row, 0, last);
    if (m_scrollBar && m_scrollBar->value() != row)
        m_scrollBar->setValue(row);
    if (row == m_firstRow)
        return;
    m_firstRow = row;
    m_buffer.updateDoubleBuffer();
}

QRect CListView::itemRect(int row) const
{
    const int i = row - m_firstRow;
    // Only rows on screen get a rectangle; the empty one for any other row is how paintRow, rowAt
    // and columnAt skip it.
    if (row < 0 || row >= rowCount() || i < 0 || i >= visibleRowCount())
        return {};
    const int top = m_marginHeight + i * (m_rowHeight + m_spacingHeight);
    const int left = m_marginWidth;
    const int right = width() - m_marginWidth;
    return QRect(left, top, std::max(right - left, 0), m_rowHeight);
}

int CListView::rowAt(const QPoint& pos) const
{
    const int pitch = m_rowHeight + m_spacingHeight;
    // Points above the top margin are refused here because integer division would otherwise round
    // them into the first slot.
    if (pitch <= 0 || pos.y() < m_marginHeight)
        return -1;
    const int row = m_firstRow + (pos.y() - m_marginHeight) / pitch;
    // Points in the spacing under a row fall in that row's slot but outside its rectangle.
    // Example: margin 4, row height 16, pitch 18, y = 38 gives slot 1, whose rectangle covers y 22
    // to 37, so the answer is -1.
    return itemRect(row).contains(pos) ? row : -1;
}

QRect CListView::columnRect(const QRect& item, const QList<int>& widths, int column) const
{
    const QRect content = item.adjusted(m_itemMarginWidth, m_itemMarginHeight, -m_itemMarginWidth,
                                        -m_itemMarginHeight);
    int left = content.left();
    for (int c = 0; c < column; ++c)
        left += widths.value(c) + m_spacingWidth;
    return QRect(left, content.top(), widths.value(column), content.height());
}

int CListView::columnAt(const QPoint& pos) const
{
    const QRect item = itemRect(rowAt(pos));
    if (item.isEmpty())
        return -1;
    const QList<int> widths = columnWidths();
    for (int c = 0; c < widths.size(); ++c) {
        const QRect r = columnRect(item, widths, c);
        // A point in the spacing between two columns matches none and gives -1.
        if (pos.x() >= r.left() && pos.x() < r.left() + r.width())
            return c;
    }
    return -1;
}

void CListView::setScrollBar(QScrollBar* scrollBar)
{
    if (m_scrollBar)
        disconnect(m_scrollBar, nullptr, this, nullptr);
    m_scrollBar = scrollBar;
    if (!m_scrollBar)
        return;
    m_scrollBar->setSingleStep(1);
    updateScrollBarRange();
    m_scrollBar->setValue(m_firstRow);
    connect(m_scrollBar, &QAbstractSlider::valueChanged, this, &CListView::setFirstVisibleRow);
}

void CListView::updateScrollBarRange()
{
    if (!m_scrollBar)
        return;
    const int visible = visibleRowCount();
    m_scrollBar->setRange(0, std::max(rowCount() - visible, 0));
    // The page step is at least 1 even when no row fits.
    m_scrollBar->setPageStep(std::max(visible, 1));
}

void CListView::adjustScroll()
{
    const int selected = value();
    const int visible = visibleRowCount();
    int first = m_firstRow;
    if (selected < first)
        first = selected;
    else if (visible > 0 && selected >= first + visible)
        first = selected - visible + 1;
    setFirstVisibleRow(first);
}

void CListView::resizeEvent(QResizeEvent* e)
{
    QSlider::resizeEvent(e);
    updateSize();
}

// ---- properties -------------------------------------------------------------

void CListView::setColour(QColor& field, const QColor& value)
{
    if (field == value)
        return;
    field = value;
    m_buffer.updateDoubleBuffer();
}

void CListView::setGeometryValue(int& field, int value)
{
    if (field == value)
        return;
    field = value;
    updateSize();
}

void CListView::setColumnCount(int count)
{
    setGeometryValue(m_columnCount, std::max(count, 1));
}

void CListView::setColumnWidthHint(const QString& hint)
{
    if (m_columnWidthHint == hint)
        return;
    m_columnWidthHint = hint;
    updateSize();
}

void CListView::setTrim(bool on)
{
    if (m_trim == on)
        return;
    m_trim = on;
    m_buffer.updateDoubleBuffer();
}

void CListView::setTrimLabel(const QString& label)
{
    if (m_trimLabel == label)
        return;
    m_trimLabel = label;
    m_buffer.updateDoubleBuffer();
}

QColor CListView::rowColor(int row) const
{
    // Counted from one, row index 0 is the first, odd row. The colour follows the row and not its
    // place on screen, so the stripes move with the rows when scrolling.
    return row % 2 == 0 ? m_oddRow : m_evenRow;
}

// ---- painting ---------------------------------------------------------------

QString CListView::trimmedText(const QFontMetrics& metrics, const QString& text, int width,
                               const QString& label)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    // The advance of a beginning grows with its length, so the longest one
    // that still fits is found by halving.
    int fits = 0;
    int tooLong = int(text.size());
    while (tooLong - fits > 1) {
        const int mid = (fits + tooLong) / 2;
        if (metrics.horizontalAdvance(text.left(mid) + label) <= width)
            fits = mid;
        else
            tooLong = mid;
    }
    return text.left(fits) + label;
}

void CListView::paintDoubleBuffer(QPainter& painter)
{
    // Stops at the last row when the rows fill fewer slots than are visible.
    const int end = std::min(m_firstRow + visibleRowCount(), rowCount());
    const QList<int> widths = columnWidths();
    for (int row = m_firstRow; row < end; ++row)
        paintRow(painter, row, widths);
}

void CListView::paintRow(QPainter& painter, int row, const QList<int>& widths)
{
    const QRect item = itemRect(row);
    if (item.isEmpty())
        return;
    const bool focused = hasFocus();
    const bool selected = row == value();
    // The selection is highlighted only while the list has the focus; otherwise the selected row
    // is drawn in its stripe colour.
    painter.fillRect(item, focused && selected ? m_backgroundFocus : rowColor(row));

    QColor text = m_foreground;
    if (focused)
        text = selected ? m_selectedFocus : m_foregroundFocus;
    painter.setPen(text);

    const Row& data = m_rows[row];
    // The window's small panel font is raised to what the row has room for
    // (up to a comfortable reading size): a list is read line by line.
    const int roomy = std::min(kReadableRowTextPixels, item.height() - 4);
    // Only fonts sized in pixels are raised; a font sized in points reports no pixel size and
    // stays. Example: a row 16 high allows 11, so a 9 pixel font grows to 11, while a row 12 high
    // allows only 8 and leaves it at 9.
    if (const QFont font = painter.font(); font.pixelSize() > 0 && font.pixelSize() < roomy) {
        QFont larger = font;
        larger.setPixelSize(roomy);
        painter.setFont(larger);
    }
    const QFontMetrics metrics = painter.fontMetrics();
    for (int c = 0; c < widths.size(); ++c) {
        const QRect column = columnRect(item, widths, c);
        if (column.width() <= 0)
            continue;
        painter.save();
        painter.setClipRect(column);
        QRect textRect = column.translated(m_textOffsetX, m_textOffsetY);
        // The icon goes at the text's start in the icon column, centred vertically, and the text
        // moves right past it and the icon margin.
        if (c == m_columnIcon && !data.icon.isNull()) {
            const QSize iconSize = data.icon.deviceIndependentSize().toSize();
            const int top = column.top() + (column.height() - iconSize.height()) / 2;
            painter.drawPixmap(QPoint(textRect.left(), top), data.icon);
            textRect.setLeft(textRect.left() + iconSize.width() + m_iconMargin);
        }
        QString shown = data.texts.value(c);
        if (m_trim) {
            // The room runs from where the text starts to the column's right edge, so the text
            // offset and any icon are already taken off.
            const int room = column.left() + column.width() - textRect.left();
            shown = trimmedText(metrics, shown, std::max(room, 0), m_trimLabel);
        }
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, shown);
        painter.restore();
    }

    if (data.marked) {
        painter.setPen(m_markedFrame);
        painter.setBrush(Qt::NoBrush);
        // Shrunk by one pixel so the frame's right and bottom lines stay inside the row.
        painter.drawRect(item.adjusted(0, 0, -1, -1));
    }
}

// ---- input ------------------------------------------------------------------

void CListView::mousePressEvent(QMouseEvent* e)
{
    const int row = rowAt(e->position().toPoint());
    // Only a left press on a row selects; every press is accepted so the slider's own handling
    // never runs.
    if (e->button() == Qt::LeftButton && row >= 0)
        setValue(row);
    e->accept();
}

void CListView::mouseDoubleClickEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    const int row = rowAt(pos);
    e->accept();
    if (e->button() != Qt::LeftButton || row < 0)
        return;
    // A double click only reports an item when its row is already selected; on another row it
    // selects that row.
    if (row == value())
        emit itemDoubleClick(row, columnAt(pos));
    else
        setValue(row);
}

void CListView::mouseMoveEvent(QMouseEvent* e)
{
    // The slider's dragging has no meaning for a list; whoever filters the
    // list's events (drag and drop) sees the moves first.
    e->accept();
}

void CListView::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
}

void CListView::keyPressEvent(QKeyEvent* e)
{
    int target = value();
    switch (e->key()) {
    case Qt::Key_Up:
        target -= singleStep();
        break;
    case Qt::Key_Down:
        target += singleStep();
        break;
    case Qt::Key_PageUp:
        // Moves by the slider's page step, which the constructor sets to 1, not by the visible row
        // count.
        target -= pageStep();
        break;
    case Qt::Key_PageDown:
        target += pageStep();
        break;
    case Qt::Key_Home:
        target = minimum();
        break;
    case Qt::Key_End:
        target = maximum();
        break;
    default:
        // Left, Right and everything else belong to the view around the list.
        e->ignore();
        return;
    }
    setValue(std::clamp(target, minimum(), maximum()));
    // Keeps the newly selected row on screen.
    adjustScroll();
    e->accept();
}

void CListView::wheelEvent(QWheelEvent* e)
{
    // Without a scroll bar the list cannot scroll by wheel, so the event is ignored and is free to
    // go to the parent.
    if (!m_scrollBar) {
        e->ignore();
        return;
    }
    // The scroll bar handles the wheel and moves the first visible row through its valueChanged
    // connection.
    QCoreApplication::sendEvent(m_scrollBar, e);
}

void CListView::focusInEvent(QFocusEvent* e)
{
    QSlider::focusInEvent(e);
    m_buffer.updateDoubleBuffer();
    // Emitted on every gain of focus, whatever its reason.
    emit listSelected(this);
}

void CListView::focusOutEvent(QFocusEvent* e)
{
    QSlider::focusOutEvent(e);
    m_buffer.updateDoubleBuffer();
}

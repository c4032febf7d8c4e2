#include "editor/widgets/FlashFrame.h"

#include "shared/clock/Clock.h"
#include "shared/clock/ClockTimer.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

namespace {
zeno::Clock* g_clock = nullptr;
} // namespace

const QColor FlashFrame::FrameColor(0, 255, 0);

void FlashFrame::setClock(zeno::Clock* clock)
{
    g_clock = clock;
}

FlashFrame* FlashFrame::start(QWidget* widget, const QRect& rect)
{
    if (!widget)
        return nullptr;
    const QRect area = rect.isEmpty() ? widget->rect() : rect;
    return new FlashFrame(widget, area, g_clock ? *g_clock : zeno::Clock::steady());
}

FlashFrame::FlashFrame(QWidget* widget, const QRect& area, zeno::Clock& clock) : QLabel(widget)
{
    setObjectName(QStringLiteral("FlashFrame"));
    setAttribute(Qt::WA_TranslucentBackground);
    QPixmap outline(area.size());
    outline.fill(Qt::transparent);
    // A widget not laid out yet has no size: nothing to outline, but the
    // frame still comes and goes like any other.
    if (!outline.isNull()) {
        QPainter painter(&outline);
        painter.setPen(QPen(FrameColor, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(0, 0, area.width() - 1, area.height() - 1);
    }
    setPixmap(outline);
    setGeometry(area);
    m_timer = new zeno::ClockTimer(clock, this);
    connect(m_timer, &zeno::ClockTimer::timeout, this, &FlashFrame::timeUp);
    show();
    raise();
    m_timer->start(kShowMs, true);
}

FlashFrame::~FlashFrame() = default;

void FlashFrame::timeUp()
{
    // A button held on the frame: it stays, without the outline, until it is
    // let go, so the release lands on what the user pressed.
    if (hasFocus() && QGuiApplication::mouseButtons() != Qt::NoButton) {
        if (!m_waiting) {
            QPixmap blank(size());
            blank.fill(Qt::transparent);
            setPixmap(blank);
            m_waiting = true;
            m_timer->start(kRecheckMs, false);
        }
        return;
    }
    m_timer->stop();
    hide();
    if (QWidget* owner = parentWidget())
        owner->window()->update();
    deleteLater();
}

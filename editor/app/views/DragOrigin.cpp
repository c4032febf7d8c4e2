#include "editor/app/views/DragOrigin.h"

#include <QDropEvent>
#include <QPointer>

namespace {
QPointer<QObject>& standIn()
{
    static QPointer<QObject> origin;
    return origin;
}
} // namespace

QObject* DragOrigin::of(const QDropEvent* event)
{
    if (QObject* origin = standIn())
        return origin;
    return event ? event->source() : nullptr;
}

void DragOrigin::setStandIn(QObject* origin)
{
    standIn() = origin;
}

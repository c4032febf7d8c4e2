#pragma once
// Where a drop comes from: the widget that started the drag when it was
// started in this editor, null for a drag from another program (another
// editor included). Only a drag of our own may be taken by the numbers its
// data carries; anything else is taken by content.

class QDropEvent;
class QObject;

namespace DragOrigin {

QObject* of(const QDropEvent* event);

// Tests on a platform without drag and drop: the widget to report as the
// origin of the drops they send (null reports the platform's answer again).
void setStandIn(QObject* origin);

} // namespace DragOrigin

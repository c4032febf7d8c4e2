// A program of its own that starts a drag with the data of a file: another
// editor, as far as a drop target can tell. Arguments: MIME type, data file,
// x, y of its window. It prints "ready" once shown and "dropped N" (the drop
// action) when the drag ends, and runs on until it is ended: the target asks
// for the data after the drop.
#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class DragSource : public QWidget {
public:
    DragSource(QString type, QByteArray data) : m_type(std::move(type)), m_data(std::move(data)) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(40, 90, 40));
    }
    void mousePressEvent(QMouseEvent* event) override { m_press = event->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (m_dragged || (event->position().toPoint() - m_press).manhattanLength() < QApplication::startDragDistance())
            return;
        m_dragged = true;
        auto* data = new QMimeData;
        data->setData(m_type, m_data);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
        std::printf("dropped %d\n", int(action));
        std::fflush(stdout);
    }
    void showEvent(QShowEvent*) override
    {
        QTimer::singleShot(100, this, [] {
            std::printf("ready\n");
            std::fflush(stdout);
        });
    }

private:
    QString m_type;
    QByteArray m_data;
    QPoint m_press;
    bool m_dragged = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 5)
        return 2;
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    DragSource source(QString::fromLatin1(argv[1]), file.readAll());
    source.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    source.setGeometry(std::atoi(argv[3]), std::atoi(argv[4]), 120, 60);
    source.show();
    return app.exec();
}

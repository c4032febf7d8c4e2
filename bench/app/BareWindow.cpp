// The yardstick of the editor's start: a bare widget program that shows one
// empty window of the editor's size and, once it is painted, writes it as a
// picture and ends, as the editor's picture mode does.
#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace {
class Window : public QWidget {
public:
    explicit Window(QString path) : m_path(std::move(path)) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_painted)
            return;
        m_painted = true;
        QTimer::singleShot(0, this, [this] { QCoreApplication::exit(grab().save(m_path) ? 0 : 1); });
    }

private:
    QString m_path;
    bool m_painted = false;
};
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Window window(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("bare.png"));
    window.resize(470, 465);
    window.show();
    return app.exec();
}

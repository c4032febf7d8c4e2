#pragma once
// The channel between a running editor and a second start of it: the second
// start hands its file over and leaves the keyboard's ports alone.
//
// A plain local socket: the editor's start-up time is mostly the loading of
// shared libraries, and a networking library would be loaded only for this.

#include <QObject>
#include <QString>

#include <map>

class QSocketNotifier;

class InstanceChannel : public QObject {
    Q_OBJECT
public:
    // Per user: in the user's runtime folder when there is one.
    static QString serverName();
    explicit InstanceChannel(QString name = serverName(), QObject* parent = nullptr);
    ~InstanceChannel() override;
    // True when a running editor took the file (empty: just show yourself).
    bool handOver(const QString& file, int timeoutMs = 2000);
    // Becomes the running editor. False when the channel cannot be opened.
    bool listen();

signals:
    void fileArrived(const QString& file);

private:
    void acceptConnections();
    void readFrom(int fd);
    void dropConnection(int fd);

    QString m_name;
    int m_listenFd = -1;
    QSocketNotifier* m_listener = nullptr;
    struct Connection {
        QSocketNotifier* notifier;
        QByteArray pending;
    };
    std::map<int, Connection> m_connections;
};

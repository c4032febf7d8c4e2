/*
 * A second start of the editor uses handOver: it connects to the per-user local socket, sends one
 * line holding the absolute path of its file (an empty line for none) and waits for an "ok" line,
 * with every wait drawn from one time budget. The running editor uses listen: it binds the socket,
 * and a notifier calls acceptConnections, which gives each waiting connection its own notifier and
 * byte buffer. readFrom gathers bytes until a newline, answers "ok", drops the connection and only
 * then emits fileArrived. handOver must be tried before listen, because listen removes whatever is
 * left on the name.
 */
#include "editor/app/InstanceChannel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A whole request or answer is one line; a longer one is no editor's.
constexpr int kMaxLine = 8192;

// False for an empty name or one too long for sun_path; a path must leave at least one byte free,
// so the zero the memset wrote still ends it.
bool socketAddress(const QString& name, sockaddr_un* address)
{
    const QByteArray path = QFile::encodeName(name);
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (path.isEmpty() || path.size() >= int(sizeof address->sun_path))
        return false;
    std::memcpy(address->sun_path, path.constData(), size_t(path.size()));
    return true;
}

// Time left is counted from the timer's start, so every wait in one hand-over shares timeoutMs.
// For example, with 2000 ms and 1500 ms gone, the wait is 500 ms; once the time is spent, poll
// returns at once. Returns the ready events, or 0 on timeout or error; EINTR retries with the time
// that is then left.
int waitFor(int fd, short events, QElapsedTimer& timer, int timeoutMs)
{
    pollfd p{fd, events, 0};
    for (;;) {
        const int left = std::max(0, timeoutMs - int(timer.elapsed()));
        const int n = ::poll(&p, 1, left);
        if (n < 0 && errno == EINTR)
            continue;
        return n > 0 ? p.revents : 0;
    }
}

// Closes the descriptor at scope end, so each early return in handOver closes the socket.
struct Fd {
    int fd;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

// When XDG_RUNTIME_DIR is unset or not a folder, the temporary folder is used, with the user id in
// the file name so that users do not share one socket.
QString InstanceChannel::serverName()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(QStringLiteral("ZenoRemoteEditor.socket"));
    return QDir(QDir::tempPath()).filePath(QStringLiteral("ZenoRemoteEditor-%1.socket").arg(::getuid()));
}

InstanceChannel::InstanceChannel(QString name, QObject* parent) : QObject(parent), m_name(std::move(name)) {}

// Connections go first, each taking its notifier with it. The listening notifier is deleted before
// its descriptor is closed. The socket file is removed only by a channel that listened; one that
// only handed over leaves the name alone.
InstanceChannel::~InstanceChannel()
{
    while (!m_connections.empty())
        dropConnection(m_connections.begin()->first);
    if (m_listenFd >= 0) {
        delete m_listener;
        ::close(m_listenFd);
        ::unlink(QFile::encodeName(m_name).constData());
    }
}

bool InstanceChannel::handOver(const QString& file, int timeoutMs)
{
    sockaddr_un address;
    if (!socketAddress(m_name, &address))
        return false;
    Fd s{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    // A failed connect means no editor is listening on the name.
    if (s.fd < 0 || ::connect(s.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return false;
    QElapsedTimer timer;
    timer.start();
    // The running editor resolves nothing itself, so the path is made absolute here.
    const QString path = file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath();
    const QByteArray request = path.toUtf8() + '\n';
    qsizetype sent = 0;
    while (sent < request.size()) {
        if (!(waitFor(s.fd, POLLOUT, timer, timeoutMs) & POLLOUT))
            return false;
        // MSG_NOSIGNAL turns a peer that has closed into an error, instead of a SIGPIPE that would
        // end the process.
        const ssize_t n = ::send(s.fd, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    // The running editor answers once it has the path.
    QByteArray answer;
    // POLLHUP also counts as readable, so a peer that closes is read to its end (recv 0) rather
    // than waited on until the timeout.
    while (!answer.contains('\n') && answer.size() < kMaxLine) {
        if (!(waitFor(s.fd, POLLIN, timer, timeoutMs) & (POLLIN | POLLHUP)))
            return false;
        char buffer[64];
        const ssize_t n = ::recv(s.fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        answer.append(buffer, n);
    }
    // Only an answer beginning with "ok" and a newline counts; a short, closed or different answer
    // is false.
    return answer.startsWith("ok\n");
}

bool InstanceChannel::listen()
{
    sockaddr_un address;
    // A second listen on the same channel is refused.
    if (m_listenFd >= 0 || !socketAddress(m_name, &address))
        return false;
    // Non-blocking, so the accept loop ends when no connection is left instead of blocking.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // Nobody answered on the name: what is left there is a crashed editor's.
    ::unlink(address.sun_path);
    // Only this user may hand files to this editor.
    const mode_t old = ::umask(077);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::umask(old);
    if (!bound || ::listen(fd, 8) != 0) {
        ::close(fd);
        return false;
    }
    m_listenFd = fd;
    m_listener = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_listener, &QSocketNotifier::activated, this, &InstanceChannel::acceptConnections);
    return true;
}

void InstanceChannel::acceptConnections()
{
    for (;;) {
        // Loops until accept4 fails (none left), so one notification takes every waiting
        // connection.
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        m_connections[fd] = Connection{notifier, {}};
        // The notifier is deleted with the connection, and this lambda goes with it.
        connect(notifier, &QSocketNotifier::activated, this, [this, fd] { readFrom(fd); });
    }
}

void InstanceChannel::readFrom(int fd)
{
    // A descriptor that is no longer in the map is ignored.
    auto it = m_connections.find(fd);
    if (it == m_connections.end())
        return;
    char buffer[512];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    // Nothing to read yet, or interrupted: the next notification tries again.
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    // The peer closed (0) before a whole line, or the read failed: the connection goes.
    if (n <= 0) {
        dropConnection(fd);
        return;
    }
    it->second.pending.append(buffer, n);
    const qsizetype end = it->second.pending.indexOf('\n');
    // No newline yet: the bytes are kept. Past kMaxLine with no newline, the connection is
    // dropped.
    if (end < 0) {
        if (it->second.pending.size() > kMaxLine)
            dropConnection(fd);
        return;
    }
    // Only the text before the first newline is taken; an empty path asks the editor just to show
    // itself.
    const QString path = QString::fromUtf8(it->second.pending.left(end));
    static const char ok[] = "ok\n";
    (void)::send(fd, ok, sizeof ok - 1, MSG_NOSIGNAL);
    // The path is copied out before the connection and its buffer are erased, and the signal comes
    // only after the connection is gone.
    dropConnection(fd);
    emit fileArrived(path);
}

// An unknown descriptor is ignored, so dropping twice does no harm. The notifier is deleted before
// its descriptor is closed.
void InstanceChannel::dropConnection(int fd)
{
    auto it = m_connections.find(fd);
    if (it == m_connections.end())
        return;
    delete it->second.notifier;
    m_connections.erase(it);
    ::close(fd);
}

/*
 * Keeps one instance per user and title over a Qt local socket whose path joins the runtime
 * folder, a sanitised title and the user name. The first instance listens, and a later process
 * connects, writes a length-prefixed message and waits for a one-byte receipt. listen keeps the
 * receiver in Impl, and each readyRead waits until a whole message is buffered before calling it.
 * When listen cannot bind and nobody answers on the path, the socket file is removed and listen is
 * tried once more.
 */
#include "platform/win_gui/SingleInstance.h"

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace win {

namespace {

std::string userName()
{
    // Falls back to the numeric user id when there is no password entry or name, so the path still
    // differs per user.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name)
        return pw->pw_name;
    return std::to_string(getuid());
}

// The hand-over: four bytes of length (big-endian) then the data; the
// receiver answers with one byte once it has the whole message.
constexpr qint64 kMaxMessage = 64 * 1024;

} // namespace

struct SingleInstance::Impl
{
    QLocalServer server;
    Receiver receiver;
};

std::string SingleInstance::socketPath(const std::string& title)
{
    std::string folder;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run)
        folder = run;
    else
        folder = "/tmp";
    std::string safe;
    for (char c : title) {
        // Example: the title "My App 2" becomes "My_App_2", so the path is the folder, then
        // "/My_App_2-", then the user name.
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
                  c == '-';
        safe += ok ? c : '_';
    }
    return folder + "/" + safe + "-" + userName();
}

SingleInstance::SingleInstance(const std::string& title) : path_(socketPath(title)), impl_(std::make_unique<Impl>()) {}

SingleInstance::~SingleInstance()
{
    if (impl_->server.isListening())
        impl_->server.close();
}

bool SingleInstance::findRunning(int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(path_));
    bool found = socket.waitForConnected(timeoutMs);
    // abort drops the connection at once; only whether it connected matters here.
    socket.abort();
    return found;
}

bool SingleInstance::sendToRunning(const std::string& data, int timeoutMs) const
{
    // Refused before connecting, since the receiver would abort on a length above the same limit.
    if (static_cast<qint64>(data.size()) > kMaxMessage)
        return false;
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(path_));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray message;
    // Example: a 300-byte message gets the header bytes 00 00 01 2C.
    quint32 n = static_cast<quint32>(data.size());
    message.append(static_cast<char>((n >> 24) & 0xff));
    message.append(static_cast<char>((n >> 16) & 0xff));
    message.append(static_cast<char>((n >> 8) & 0xff));
    message.append(static_cast<char>(n & 0xff));
    message.append(data.data(), static_cast<qsizetype>(data.size()));
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // Synchronous like the original hand-over: wait for the receipt.
    bool acknowledged = socket.waitForReadyRead(timeoutMs) && socket.read(1) == QByteArray(1, '\1');
    socket.disconnectFromServer();
    return acknowledged;
}

bool SingleInstance::listen(Receiver receiver)
{
    impl_->receiver = std::move(receiver);
    const QString name = QString::fromStdString(path_);
    // UserAccessOption limits access to the socket to the user who created it.
    impl_->server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!impl_->server.listen(name)) {
        // A socket file nobody answers is the leftover of a crashed instance.
        if (findRunning(500))
            return false;
        // removeServer deletes the leftover socket file, so the second listen can take the path.
        QLocalServer::removeServer(name);
        if (!impl_->server.listen(name))
            return false;
    }
    Impl* impl = impl_.get();
    QObject::connect(&impl->server, &QLocalServer::newConnection, &impl->server, [impl] {
        while (QLocalSocket* socket = impl->server.nextPendingConnection()) {
            // Each accepted socket deletes itself once the sender disconnects.
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [impl, socket] {
                // readyRead can fire with only part of a message; peek leaves the bytes buffered
                // until the header and the whole body are there.
                if (socket->bytesAvailable() < 4)
                    return;
                QByteArray head = socket->peek(4);
                quint32 n = (quint32(quint8(head[0])) << 24) | (quint32(quint8(head[1])) << 16) |
                            (quint32(quint8(head[2])) << 8) | quint32(quint8(head[3]));
                // A claimed length above 64 KiB drops the connection instead of waiting for it to
                // arrive.
                if (n > kMaxMessage) {
                    socket->abort();
                    return;
                }
                if (socket->bytesAvailable() < 4 + qint64(n))
                    return;
                // The header is consumed only now, when the whole message is in the buffer.
                socket->read(4);
                QByteArray data = socket->read(n);
                // Handled before the receipt, so the sender returns once it is done.
                if (impl->receiver)
                    impl->receiver(data.toStdString());
                socket->write(QByteArray(1, '\1'));
                socket->flush();
            });
        }
    });
    return true;
}

} // namespace win

#include "single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <memory>

namespace tx {

namespace {

// One line per request: "open <url>" for each file, then "activate".
QByteArray encode(const QList<QUrl>& files)
{
    QByteArray out;
    for (const QUrl& url : files)
        out += "open " + url.toEncoded() + '\n';
    out += "activate\n";
    return out;
}

} // namespace

SingleInstance::SingleInstance(const QString& supportFolder, QObject* parent)
    : QObject(parent)
    , name_(serverName(supportFolder))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName(const QString& supportFolder)
{
    const QByteArray folder = QDir(supportFolder).absolutePath().toUtf8();
    const QByteArray hash = QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(16);
    return applicationId + QLatin1Char('-') + QString::fromLatin1(hash);
}

bool SingleInstance::forward(const QList<QUrl>& files, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(encode(files));
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

bool SingleInstance::listen()
{
    auto* server = new QLocalServer(this);
    // Only this user may connect.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name_)) {
        delete server;
        return false;
    }
    server_ = server;
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

bool SingleInstance::claim(const QList<QUrl>& files, int connectTimeoutMs)
{
    if (server_)
        return true;
    if (forward(files, connectTimeoutMs))
        return false;
    if (listen())
        return true;
    // The name is taken: either a copy started at the same moment listens there now, or a crashed
    // copy left it behind.
    if (forward(files, connectTimeoutMs))
        return false;
    QLocalServer::removeServer(name_);
    if (listen())
        return true;
    // Nobody answers and the name cannot be taken: run on rather than refuse to start.
    return true;
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        struct Pending {
            QByteArray bytes;
            QList<QUrl> files;
        };
        auto pending = std::make_shared<Pending>();
        auto deliver = [this, socket, pending] {
            pending->bytes += socket->readAll();
            qsizetype end;
            while ((end = pending->bytes.indexOf('\n')) >= 0) {
                const QByteArray line = pending->bytes.left(end);
                pending->bytes.remove(0, end + 1);
                if (line.startsWith("open ")) {
                    const QUrl url = QUrl::fromEncoded(line.mid(5));
                    if (url.isValid())
                        pending->files.append(url);
                } else if (line == "activate") {
                    emit openRequested(pending->files);
                    emit activateRequested();
                    pending->files.clear();
                }
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, deliver);
        if (socket->bytesAvailable() > 0)
            deliver();
    }
}

} // namespace tx

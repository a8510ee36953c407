#include "single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <memory>
#include <utility>

namespace tx {

namespace {

// One line per request: "open <url>" for each file, then "activate". The primary copy answers the
// activate line with "ok" once it has taken the request.
QByteArray encode(const QList<QUrl>& files)
{
    QByteArray out;
    for (const QUrl& url : files)
        out += "open " + url.toEncoded() + '\n';
    out += "activate\n";
    return out;
}

const QByteArray takenAnswer = QByteArrayLiteral("ok\n");

// A listening socket only this user may connect to; null when the name is taken.
QLocalServer* listenOn(const QString& name, QObject* parent)
{
    auto server = std::make_unique<QLocalServer>(parent);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name))
        return nullptr;
    return server.release();
}

// Whether a copy listens on the name (a connection is taken).
bool answers(const QString& name, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    const bool connected = socket.waitForConnected(timeoutMs);
    socket.abort();
    return connected;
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

QString SingleInstance::quittingName(const QString& serverName)
{
    return serverName + QStringLiteral("-quitting");
}

SingleInstance::Handover SingleInstance::forward(
    const QList<QUrl>& files, int connectTimeoutMs, int answerTimeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(connectTimeoutMs))
        return Handover::noCopy;
    socket.write(encode(files));
    if (!socket.waitForBytesWritten(connectTimeoutMs))
        return Handover::dropped;
    // The answer is one short line; a few reads at most. A copy that closes the connection
    // without it stopped taking handovers (it is quitting) or ended.
    QByteArray answer;
    for (int read = 0; read < 4 && !answer.contains('\n'); ++read) {
        const bool ready = socket.waitForReadyRead(answerTimeoutMs);
        answer += socket.readAll();
        if (!ready && !answer.contains('\n')) {
            if (socket.state() != QLocalSocket::ConnectedState)
                return Handover::dropped;
            break; // connected but silent: busy, it reads the request when it can
        }
    }
    socket.disconnectFromServer();
    if (answer.contains('\n') && !answer.startsWith(takenAnswer))
        return Handover::dropped;
    return Handover::taken;
}

bool SingleInstance::listen()
{
    server_ = listenOn(name_, this);
    if (!server_)
        return false;
    primary_ = true;
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

bool SingleInstance::claim(const QList<QUrl>& files, int connectTimeoutMs, int answerTimeoutMs)
{
    if (primary_)
        return true;
    connectTimeoutMs_ = connectTimeoutMs;
    // A handover dropped by a copy that began to quit is tried again: the name is free by then.
    for (int attempt = 0; attempt < 3; ++attempt) {
        Handover handover = forward(files, connectTimeoutMs, answerTimeoutMs);
        if (handover == Handover::taken)
            return false;
        if (handover == Handover::dropped)
            continue;
        if (listen())
            return true;
        // The name is taken: either a copy started at the same moment listens there now, or a
        // crashed copy left it behind.
        handover = forward(files, connectTimeoutMs, answerTimeoutMs);
        if (handover == Handover::taken)
            return false;
        if (handover == Handover::dropped)
            continue;
        QLocalServer::removeServer(name_);
        if (listen())
            return true;
    }
    // Nobody answers and the name cannot be taken: run on rather than refuse to start.
    return true;
}

void SingleInstance::stopTakingHandovers()
{
    if (quitting_)
        return;
    // The quitting name first, so that a new copy never finds neither name held.
    const QString quitting = quittingName(name_);
    quitting_ = listenOn(quitting, this);
    if (!quitting_ && !answers(quitting, connectTimeoutMs_)) {
        QLocalServer::removeServer(quitting); // left by a copy that crashed while quitting
        quitting_ = listenOn(quitting, this);
    }
    // Nobody is accepted on it: the connections wait in the kernel until the process ends.
    // Leaving the name closes the connections not answered yet, and their copies try again.
    delete server_;
    server_ = nullptr;
}

bool SingleInstance::waitForQuittingCopy(int timeoutMs)
{
    if (!watched_) {
        auto socket = std::make_unique<QLocalSocket>(this);
        socket->connectToServer(quittingName(name_));
        if (!socket->waitForConnected(connectTimeoutMs_))
            return true;
        watched_ = socket.release();
        connect(watched_, &QLocalSocket::stateChanged, this, [this](QLocalSocket::LocalSocketState state) {
            if (state == QLocalSocket::UnconnectedState)
                watchedEnded();
        });
    }
    // Its end closes the connection (which clears watched_ through the state change).
    if (watched_->state() == QLocalSocket::ConnectedState)
        watched_->waitForDisconnected(timeoutMs);
    if (watched_ && watched_->state() == QLocalSocket::UnconnectedState)
        watchedEnded();
    return !watched_;
}

void SingleInstance::watchedEnded()
{
    if (!watched_)
        return;
    std::exchange(watched_, nullptr)->deleteLater();
    emit quittingCopyEnded();
}

void SingleInstance::deliverHandovers()
{
    // A handover's open may ask about the unsaved work in a dialog whose event loop takes the next
    // handover: that one waits here until the question is answered, so questions never stack and
    // the window is not raised over one being asked. Those taken meanwhile follow in order.
    if (delivering_)
        return;
    delivering_ = true;
    while (!handovers_.isEmpty()) {
        const QList<QUrl> files = handovers_.takeFirst();
        emit openRequested(files);
        emit activateRequested();
    }
    delivering_ = false;
}

void SingleInstance::read(QLocalSocket& socket, Request& request)
{
    request.bytes += socket.readAll();
    qsizetype end;
    while ((end = request.bytes.indexOf('\n')) >= 0) {
        const QByteArray line = request.bytes.left(end);
        request.bytes.remove(0, end + 1);
        if (line.startsWith("open ")) {
            const QUrl url = QUrl::fromEncoded(line.mid(5));
            if (url.isValid())
                request.files.append(url);
        } else if (line == "activate") {
            handovers_.append(std::exchange(request.files, {}));
            socket.write(takenAnswer);
            socket.flush();
            // Delivered from the event loop, once this socket's signal has returned.
            QMetaObject::invokeMethod(this, &SingleInstance::deliverHandovers, Qt::QueuedConnection);
        }
    }
}

void SingleInstance::accept()
{
    // A connection belongs to the server (its parent) and is deleted, later, when it ends: by an
    // event loop, which never runs inside its slots here (they read and answer, nothing more), so
    // the socket is never deleted under one of its own signals. Its handovers are delivered after
    // the signal has returned, where a question's event loop may run while the copy that handed
    // them over, answered, closes its end.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto request = std::make_shared<Request>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, request] { read(*socket, *request); });
        if (socket->bytesAvailable() > 0)
            read(*socket, *request);
    }
}

} // namespace tx

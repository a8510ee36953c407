/*
 * Asks for the file over D-Bus without blocking and lets the reply decide: an error, a timeout
 * included, ends in openFolder, as does an unconnected session bus.
 */
#include "export_reveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>

namespace tx {

namespace {

void openFolder(const QString& path)
{
    // For /home/a/out.mp4 this opens /home/a, with nothing selected.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

} // namespace

void revealInFileManager(const QUrl& url)
{
    if (!url.isLocalFile())
        return;
    const QString path = url.toLocalFile();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    call << QStringList {QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    // The watcher has no parent, so the handler frees it, with deleteLater because it is still
    // emitting finished. The path is captured by value, since this function has returned by then.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 3000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [path](QDBusPendingCallWatcher* w) {
        if (QDBusPendingReply<>(*w).isError())
            openFolder(path);
        w->deleteLater();
    });
}

} // namespace tx

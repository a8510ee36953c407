// One running copy per support folder. The first copy listens on a local socket named from the
// application id and a hash of the support folder; a later copy finds it, hands over its file
// arguments and an activate request, and quits without writing a session. Copies with different
// support folders never meet.
//
// Two copies started together cannot both quit: the listen itself decides. A copy whose listen
// fails because the name is taken connects to the copy that took it; a name left behind by a
// crashed copy (nobody answers) is removed and taken over. Main thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class QLocalServer;

namespace tx {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    static inline const QString applicationId = QStringLiteral("com.kalmora.tavrix");

    explicit SingleInstance(const QString& supportFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket name for a support folder.
    static QString serverName(const QString& supportFolder);

    // Becomes the primary copy (true), or hands `files` and an activate request to the running
    // copy (false). connectTimeoutMs: how long to wait for the other copy's answer.
    bool claim(const QList<QUrl>& files, int connectTimeoutMs = 1000);
    bool primary() const { return server_ != nullptr; }
    const QString& name() const { return name_; }

signals:
    // In the primary copy: another copy was started with these files (possibly none).
    void openRequested(const QList<QUrl>& files);
    void activateRequested();

private:
    bool forward(const QList<QUrl>& files, int timeoutMs);
    bool listen();
    void accept();

    QString name_;
    QLocalServer* server_ = nullptr;
};

} // namespace tx

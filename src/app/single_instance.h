// One running copy per support folder. The first copy listens on a local socket named from the
// application id and a hash of the support folder; a later copy finds it, hands over its file
// arguments and an activate request, waits for the copy's answer, and quits without writing a
// session. Copies with different support folders never meet.
//
// Two copies started together cannot both quit: the listen itself decides. A copy whose listen
// fails because the name is taken connects to the copy that took it; a name left behind by a
// crashed copy (nobody answers) is removed and taken over.
//
// Quitting: a copy that is quitting still writes its last autosave after its windows are gone, for
// seconds with a large project. Before its windows close it stops taking handovers: it leaves the
// name and listens on a second one, the quitting name, until its process ends. A handover it had
// not answered yet is dropped, and the copy that sent it tries again. A new copy takes the name and
// then waits for the quitting one to end before it touches the session, the log or the settings;
// the system closes the quitting name when that process ends, also when it crashes (the program
// never deletes its instance, so the name is held through everything it does on its way out; its
// socket file is left behind, and the next copy to quit takes it over). Main thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

class QLocalServer;
class QLocalSocket;

namespace tx {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    static inline const QString applicationId = QStringLiteral("com.kalmora.tavrix");

    explicit SingleInstance(const QString& supportFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket name for a support folder, and the one its copy holds while it quits.
    static QString serverName(const QString& supportFolder);
    static QString quittingName(const QString& serverName);

    // Becomes the primary copy (true), or hands `files` and an activate request to the running
    // copy (false). connectTimeoutMs: how long to wait for the other copy to take the request;
    // answerTimeoutMs: for its answer. A copy that takes the request but does not answer in time is
    // busy and reads it later: that counts as handed over.
    bool claim(const QList<QUrl>& files, int connectTimeoutMs = 1000, int answerTimeoutMs = 5000);
    bool primary() const { return primary_; }
    const QString& name() const { return name_; }

    // The copy is quitting: it leaves the name to the next copy and holds the quitting name until
    // its process ends. Once is enough; later calls do nothing.
    void stopTakingHandovers();
    bool takingHandovers() const { return server_ != nullptr; }

    // A primary copy, before it reads anything of the support folder: waits up to `timeoutMs` for
    // a copy that stopped taking handovers to end. True when no such copy runs (any more); false
    // when it still does, and then quittingCopyEnded() follows once it ends, while the event loop
    // runs.
    bool waitForQuittingCopy(int timeoutMs);

signals:
    // In the primary copy: another copy was started with these files (possibly none), then
    // activateRequested. Emitted from the event loop after the request was read and answered,
    // never from inside the connection's own signal, so a slot may run an event loop of its own (a
    // question about unsaved work) while that connection ends. A handover taken while the one
    // before is still being handled (its open asking) is emitted once that has returned; all taken
    // meanwhile follow in order.
    void openRequested(const QList<QUrl>& files);
    void activateRequested();
    // The quitting copy that waitForQuittingCopy() found has ended (also during a wait).
    void quittingCopyEnded();

private:
    enum class Handover { taken, noCopy, dropped };

    Handover forward(const QList<QUrl>& files, int connectTimeoutMs, int answerTimeoutMs);
    // What a connection has sent so far: the bytes of a line not yet ended, the files of a
    // request not yet ended by its activate line.
    struct Request {
        QByteArray bytes;
        QList<QUrl> files;
    };

    bool listen();
    void accept();
    // Reads what the connection sent; each whole request is taken, answered and queued for
    // delivery.
    void read(QLocalSocket& socket, Request& request);
    // Emits the handovers taken, in order, one at a time (see the .cpp).
    void deliverHandovers();
    void watchedEnded();

    QString name_;
    QLocalServer* server_ = nullptr; // the name, while this copy takes handovers
    QLocalServer* quitting_ = nullptr; // the quitting name, from stopTakingHandovers() on
    QLocalSocket* watched_ = nullptr; // a connection to a quitting copy still running
    bool primary_ = false;
    QList<QList<QUrl>> handovers_; // taken and answered, not yet delivered
    bool delivering_ = false; // a handover is being delivered (its open may still be asking)
    int connectTimeoutMs_ = 1000;
};

} // namespace tx

// The application's own notifications: menus ask views of the main window to act (help, history,
// timecode) and the favourites announce a change of their lists. One hub per process; posting is
// synchronous. Main thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

namespace tx {

class Notifications : public QObject {
    Q_OBJECT
public:
    static inline const QString txFavorites = QStringLiteral("TavrixFavorites");
    static inline const QString txHelp = QStringLiteral("TavrixHelp");
    static inline const QString txHistory = QStringLiteral("TavrixHistory");
    static inline const QString txTimecode = QStringLiteral("TavrixTimecode");

    using QObject::QObject;
    static Notifications& shared();

    // Delivers `name` with its object (an invalid QVariant for none) to every listener.
    void post(const QString& name, const QVariant& object = {});

signals:
    void posted(const QString& name, const QVariant& object);
};

} // namespace tx

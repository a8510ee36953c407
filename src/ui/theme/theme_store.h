// The user's own themes, in the order the theme pickers list them after the built-in looks, and
// their file: "themes.json" in the support folder holds the whole list and is rewritten atomically
// after every change; single themes travel as ".txtheme" files. The list in memory is the truth:
// the file is read once, when the store is made.
//
// A themes file that does not decode leaves the list empty; before the first write would replace
// it, it is moved aside as "themes.json.unreadable-<UTC time>", so a damaged or newer file is
// never lost silently; so is a file too large to be a themes file. Only a regular file is read,
// and a link in the file's place is replaced, never written through. A failed write keeps the list
// in memory, is announced once through writeFailed() and is tried again at the next change.
//
// The composition root makes the program's store and hands it to the settings hub, which resolves
// look ids against it, and to the settings window. Main thread only.
#pragma once

#include "ui/theme/custom_theme.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace tx {

class Clock;

class ThemeStore : public QObject {
    Q_OBJECT
public:
    static inline const QString fileName = QStringLiteral("themes.json");
    static inline const QString extension = QStringLiteral("txtheme");
    // Theme files larger than this are not read.
    static constexpr qint64 importLimit = 1 << 20;
    // A larger "themes.json" is not read (some 4,000 themes); it is set aside.
    static constexpr qint64 readLimit = 1024 * 1024;

    // A store on `path`, loaded at once; an empty path keeps the list in memory only. The clock
    // names the file set aside; null: the system clock.
    explicit ThemeStore(QString path = {}, Clock* clock = nullptr, QObject* parent = nullptr);

    const QList<CustomTheme>& customs() const { return customs_; }
    // Replaces the list in one step: announces customsChanged(), then writes the file once.
    void setCustoms(QList<CustomTheme> customs);
    void append(const CustomTheme& theme);

    // The file's location ("" for a memory-only store); creates its folder (failures ignored).
    QString url() const;
    // Writes the list to the file; false when it could not be written (or there is no file).
    bool save();
    // Why the last write failed; empty after one that went well.
    const QString& lastError() const { return lastError_; }
    // The file moved aside before the first write, when the file did not decode; else empty.
    const QString& setAside() const { return setAside_; }

    // One theme as a compact object of twelve keys in field order; the list as an array of them.
    static QByteArray encode(const CustomTheme& theme);
    static QByteArray encode(const QList<CustomTheme>& themes);
    // None when the data is not one theme object with all twelve keys of the right types.
    static std::optional<CustomTheme> decode(const QByteArray& data);
    // None when the data is not an array of such objects (no partial recovery).
    static std::optional<QList<CustomTheme>> decodeList(const QByteArray& data);

    // Reads one theme file (at most importLimit bytes), gives it a fresh id and appends it; the
    // added theme, or none when the file is missing, too large or does not decode.
    std::optional<CustomTheme> importFile(const QString& path);
    // Writes one theme (its id unchanged) to a file atomically; false on failure.
    static bool exportFile(const CustomTheme& theme, const QString& path);
    // The file name the export panel proposes: the name with "/" made "-" (an empty name becomes
    // "Theme"), then ".txtheme". The stored name stays as typed.
    static QString exportName(const QString& themeName);

signals:
    void customsChanged();
    // A write failed after the previous one went well; the reason for the user.
    void writeFailed(const QString& reason);

private:
    void load();
    bool failed(const QString& reason);

    QString path_;
    Clock* clock_;
    QList<CustomTheme> customs_;
    bool undecodable_ = false; // the file on disk did not decode and is not yet set aside
    QString setAside_;
    QString lastError_;
};

} // namespace tx

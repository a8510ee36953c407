/*
 * Keeps the user's themes in memory and mirrors them to one JSON file. The constructor reads the
 * file once and writes a decoded list straight back; later changes, from append() and importFile()
 * too, go through setCustoms(), which announces the new list before saving it. A file that was
 * there but gave no list sets undecodable_, and save() writes nothing until that file is moved
 * aside or gone. lastError_ holds the outcome of the last write and decides whether a failure is
 * announced.
 */
#include "ui/theme/theme_store.h"

#include "model/atomic_file.h"
#include "model/json_codec.h"
#include "platform/sys/clock.h"
#include "platform/sys/safe_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tx {

// A colour is a whole number from 0 to 4294967295, written without a fraction.
template <class V> void fields(V& v, CustomTheme& t)
{
    using jsonfields::IntegerToken;
    v.req("id", t.id);
    v.req("name", t.name);
    v.req("background", t.background, IntegerToken {});
    v.req("panels", t.panels, IntegerToken {});
    v.req("text", t.text, IntegerToken {});
    v.req("accent", t.accent, IntegerToken {});
    v.req("accent2", t.accent2, IntegerToken {});
    v.req("timecode", t.timecode, IntegerToken {});
    v.req("video", t.video, IntegerToken {});
    v.req("audio", t.audio, IntegerToken {});
    v.req("titles", t.titles, IntegerToken {});
    v.req("light", t.light);
}

TX_JSON_FIELDS(CustomTheme)

ThemeStore::ThemeStore(QString path, Clock* clock, QObject* parent)
    : QObject(parent)
    , path_(std::move(path))
    , clock_(clock ? clock : &Clock::system())
{
    load();
}

void ThemeStore::load()
{
    if (path_.isEmpty())
        return;
    const SafeFile::Read data = SafeFile::read(path_, readLimit);
    // Nothing to keep in a FIFO, a folder or a link loop; the first write replaces what it can.
    if (data.status == SafeFile::Status::missing || data.status == SafeFile::Status::notRegular
        || data.status == SafeFile::Status::linkLoop)
        return;
    const auto list = data.ok() ? decodeList(data.data) : std::nullopt;
    if (!list) {
        // A file that is too large or can't be read ends here just like one that doesn't parse:
        // the list stays empty and the file stays untouched until the first save().
        undecodable_ = true;
        return;
    }
    customs_ = *list;
    save(); // the file in the writer's compact form, unknown keys dropped
}

void ThemeStore::setCustoms(QList<CustomTheme> customs)
{
    customs_ = std::move(customs);
    // Listeners already see the new list here, and they hear of it even if the write below fails.
    emit customsChanged();
    save();
}

void ThemeStore::append(const CustomTheme& theme)
{
    QList<CustomTheme> list = customs_;
    list.append(theme);
    setCustoms(std::move(list));
}

QString ThemeStore::url() const
{
    if (path_.isEmpty())
        return {};
    QDir().mkpath(QFileInfo(path_).absolutePath());
    return path_;
}

bool ThemeStore::save()
{
    const QString path = url();
    if (path.isEmpty())
        return false;
    if (undecodable_) {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(
            std::chrono::duration_cast<std::chrono::milliseconds>(clock_->wallNow().time_since_epoch())
                .count(),
            Qt::UTC);
        // Only a file that was really moved aside may be replaced.
        if (SafeFile::inspect(path) != SafeFile::Status::missing) {
            const QString aside = SafeFile::setAside(
                path, path + QStringLiteral(".unreadable-") + at.toString(QStringLiteral("yyyyMMdd-HHmmss")));
            // Returning with undecodable_ still set keeps the file from being overwritten, and the
            // next save() tries the move again.
            if (aside.isEmpty())
                return failed(QStringLiteral("the unreadable file in its place couldn't be moved aside"));
            setAside_ = aside;
        }
        undecodable_ = false;
    }
    const SafeFile::Write written = SafeFile::write(path, encode(customs_));
    if (!written.ok)
        return failed(written.error);
    // An empty lastError_ ends the failing streak, so the next failure is announced again.
    lastError_.clear();
    return true;
}

bool ThemeStore::failed(const QString& reason)
{
    // Reported once per failing streak; the list stays in memory and the next change tries again.
    const bool first = lastError_.isEmpty();
    // The fallback text keeps lastError_ from being empty after a failure, since emptiness is what
    // marks a good write.
    lastError_ = reason.isEmpty() ? QStringLiteral("the file couldn't be written") : reason;
    if (first)
        emit writeFailed(lastError_);
    return false;
}

QByteArray ThemeStore::encode(const CustomTheme& theme)
{
    return encodeJson(theme);
}

QByteArray ThemeStore::encode(const QList<CustomTheme>& themes)
{
    return encodeJson(themes);
}

std::optional<CustomTheme> ThemeStore::decode(const QByteArray& data)
{
    // The nesting depth is checked first, so data nested deeper than 8 levels never reaches the
    // decoder.
    return SafeFile::jsonDepthWithin(data, 8) ? tryDecodeJson<CustomTheme>(data) : std::nullopt;
}

std::optional<QList<CustomTheme>> ThemeStore::decodeList(const QByteArray& data)
{
    return SafeFile::jsonDepthWithin(data, 8) ? tryDecodeJson<QList<CustomTheme>>(data) : std::nullopt;
}

std::optional<CustomTheme> ThemeStore::importFile(const QString& path)
{
    const SafeFile::Read file = SafeFile::read(path, importLimit);
    if (!file.ok())
        return std::nullopt;
    auto theme = decode(file.data);
    if (!theme)
        return std::nullopt;
    // Look ids resolve to the first match, so an id kept from the file could select another look;
    // importing one file twice also gives two separate themes.
    theme->id = CustomTheme::freshId();
    append(*theme);
    return theme;
}

bool ThemeStore::exportFile(const CustomTheme& theme, const QString& path)
{
    return AtomicFile::write(path, encode(theme));
}

QString ThemeStore::exportName(const QString& themeName)
{
    QString name = themeName;
    // A slash would split the name into folders: "Day/Night" becomes "Day-Night.txtheme".
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    if (name.isEmpty())
        name = QStringLiteral("Theme");
    return name + QLatin1Char('.') + extension;
}

} // namespace tx

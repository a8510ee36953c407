/*
 * Keeps the user's saved presets in memory and in a JSON file. The constructor reads and decodes
 * the file; save() and remove() change the list and then call persist(), which writes all of it.
 * When the file could not be read, unreadable_ carries that fact to persist(), which moves the old
 * file aside before writing a new one. presets() and instance() turn items into catalogue presets
 * and effects.
 */
#include "presets/user_presets.h"

#include "model/app_folders.h"
#include "model/json_codec.h"
#include "platform/sys/clock.h"
#include "platform/sys/safe_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace tx {

namespace {

// Blanks and tabs, not line breaks.
QString trimmedName(const QString& name)
{
    qsizetype from = 0;
    qsizetype to = name.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (from < to && blank(name[from]))
        ++from;
    while (to > from && blank(name[to - 1]))
        --to;
    return name.mid(from, to - from);
}

} // namespace

UserPresets::UserPresets(QString path, std::function<QUuid()> newUuid, const Clock* clock)
    : path_(std::move(path))
    , newUuid_(newUuid ? std::move(newUuid) : [] { return QUuid::createUuid(); })
    , clock_(clock ? clock : &Clock::system())
{
    const SafeFile::Read file = SafeFile::read(path_, readLimit);
    // Nothing to keep in a FIFO, a folder or a link loop; the first write replaces what it can.
    if (file.status == SafeFile::Status::missing || file.status == SafeFile::Status::notRegular
        || file.status == SafeFile::Status::linkLoop)
        return;
    // A failed read and a failed decode are treated alike: the list stays empty and the file is
    // left alone until the next persist().
    std::optional<QList<Item>> decoded = file.ok() ? decode(file.data) : std::nullopt;
    if (!decoded) {
        unreadable_ = true;
        return;
    }
    items_ = std::move(*decoded);
    // Writes the list back at once, so a file that decoded but was laid out differently takes the
    // current form. A failure here shows in lastError().
    persist();
}

UserPresets& UserPresets::shared()
{
    static UserPresets store(defaultPath());
    return store;
}

QString UserPresets::defaultPath()
{
    const QString folder = AppFolders::support();
    QDir().mkpath(folder);
    return QDir(folder).filePath(fileName);
}

std::vector<Preset> UserPresets::presets() const
{
    std::vector<Preset> out;
    out.reserve(size_t(items_.size()));
    for (const Item& item : items_)
        out.push_back(
            Preset {item.id, item.name, category, {PresetLayer {item.engine.toStdString(), item.params}}});
    return out;
}

std::optional<EffectInstance> UserPresets::instance(const QString& id) const
{
    for (const Item& item : items_) {
        if (item.id != id)
            continue;
        // Going through a Preset gives the effect its defaults and presetID in the same way as for
        // catalogue presets.
        const Preset preset {
            item.id, item.name, category, {PresetLayer {item.engine.toStdString(), item.params}}};
        QList<EffectInstance> made = preset.instances();
        if (made.isEmpty())
            return std::nullopt;
        // A Preset has no mix, so the saved one is put in afterwards.
        made.first().mix = Keyframed(item.mix);
        return made.first();
    }
    return std::nullopt;
}

QString UserPresets::newID() const
{
    while (true) {
        // The first 8 characters of a UUID are its first group of digits: "3F2504E0-..." gives
        // "my.3f2504e0". The loop ends only when newUuid_ yields a value not yet in the list.
        const QString id
            = QStringLiteral("my.") + newUuid_().toString(QUuid::WithoutBraces).left(8).toLower();
        const bool taken
            = std::any_of(items_.begin(), items_.end(), [&id](const Item& i) { return i.id == id; });
        if (!taken)
            return id;
    }
}

bool UserPresets::save(const QString& name, const EffectInstance& from, double at)
{
    Item item;
    // Keeps one number per parameter, its value at that moment; the keyframes themselves are not
    // saved.
    for (auto it = from.params.begin(); it != from.params.end(); ++it)
        item.params[it.key().toStdString()] = it.value().at(at);
    item.id = newID();
    item.name = trimmedName(name);
    item.engine = from.engine;
    item.mix = from.mix.at(at);
    // Prepending keeps the newest first. The item stays in the list even if persist() fails.
    items_.prepend(std::move(item));
    return persist();
}

void UserPresets::remove(const QString& id)
{
    for (qsizetype i = 0; i < items_.size(); ++i)
        if (items_[i].id == id) {
            // Removal shifts the later items, so the loop stops right after it.
            items_.removeAt(i);
            break;
        }
    persist();
}

bool UserPresets::persist()
{
    // Encoding comes before any change on disk, so a value that can't be written leaves the old
    // file where it was.
    const std::optional<QByteArray> text = encode(items_);
    if (!text) {
        lastError_ = QStringLiteral("a value in it is not a finite number");
        return false;
    }
    // If the file has vanished since it was read, there is nothing to move and the write goes
    // ahead.
    if (unreadable_ && SafeFile::inspect(path_) != SafeFile::Status::missing) {
        // Keep what the user had before it is replaced; without a place for it, write nothing.
        const auto ms
            = std::chrono::duration_cast<std::chrono::milliseconds>(clock_->wallNow().time_since_epoch());
        const QString stamp
            = QDateTime::fromMSecsSinceEpoch(ms.count(), Qt::UTC).toString(QStringLiteral("yyyyMMdd-HHmmss"));
        const QString aside = SafeFile::setAside(path_, path_ + QStringLiteral(".unreadable-") + stamp);
        if (aside.isEmpty()) {
            lastError_ = QStringLiteral("the unreadable file in its place couldn't be moved aside");
            return false;
        }
        setAside_ = aside;
    }
    // Cleared before the write: the old file is out of the way by now, so a retry after a failed
    // write must not try to move it again.
    unreadable_ = false;
    const SafeFile::Write written = SafeFile::write(path_, *text);
    lastError_ = written.error;
    return written.ok;
}

// The key names and their order are the file format. Since decoding needs all five, renaming or
// adding one would make existing files count as unreadable.
template <class V> void fields(V& v, UserPresets::Item& item)
{
    v.req("id", item.id);
    v.req("name", item.name);
    v.req("engine", item.engine);
    v.req("params", item.params);
    v.req("mix", item.mix);
}

TX_JSON_FIELDS(UserPresets::Item)

std::optional<QByteArray> UserPresets::encode(const QList<Item>& items)
{
    try {
        return encodeJson(items);
    } catch (const JsonError&) {
        return std::nullopt; // a number that is not finite
    }
}

std::optional<QList<UserPresets::Item>> UserPresets::decode(const QByteArray& text)
{
    // Nesting is checked before decoding, so text nested deeper than 8 levels is refused without
    // reaching the decoder.
    if (!SafeFile::jsonDepthWithin(text, 8))
        return std::nullopt;
    return tryDecodeJson<QList<Item>>(text);
}

} // namespace tx

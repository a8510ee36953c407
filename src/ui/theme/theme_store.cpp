#include "ui/theme/theme_store.h"

#include "model/atomic_file.h"
#include "platform/sys/clock.h"
#include "platform/sys/safe_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <nlohmann/json.hpp>

namespace tx {

namespace {

ThemeStore* installed = nullptr;

using json = nlohmann::ordered_json;

json toJson(const CustomTheme& t)
{
    json o = json::object();
    o["id"] = t.id.toStdString();
    o["name"] = t.name.toStdString();
    o["background"] = t.background;
    o["panels"] = t.panels;
    o["text"] = t.text;
    o["accent"] = t.accent;
    o["accent2"] = t.accent2;
    o["timecode"] = t.timecode;
    o["video"] = t.video;
    o["audio"] = t.audio;
    o["titles"] = t.titles;
    o["light"] = t.light;
    return o;
}

std::optional<QString> text(const json& o, const char* key)
{
    const auto it = o.find(key);
    if (it == o.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// A colour is an integer from 0 to 4294967295; fractions and negatives are refused.
std::optional<std::uint32_t> colour(const json& o, const char* key)
{
    const auto it = o.find(key);
    if (it == o.end())
        return std::nullopt;
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        if (v <= 0xFFFFFFFFull)
            return std::uint32_t(v);
    }
    return std::nullopt;
}

std::optional<CustomTheme> fromJson(const json& o)
{
    if (!o.is_object())
        return std::nullopt;
    CustomTheme t;
    const auto id = text(o, "id");
    const auto name = text(o, "name");
    const auto light = o.find("light");
    if (!id || !name || light == o.end() || !light->is_boolean())
        return std::nullopt;
    t.id = *id;
    t.name = *name;
    t.light = light->get<bool>();
    struct Field {
        const char* key;
        std::uint32_t CustomTheme::*member;
    };
    for (const Field& f : {Field {"background", &CustomTheme::background},
             Field {"panels", &CustomTheme::panels}, Field {"text", &CustomTheme::text},
             Field {"accent", &CustomTheme::accent}, Field {"accent2", &CustomTheme::accent2},
             Field {"timecode", &CustomTheme::timecode}, Field {"video", &CustomTheme::video},
             Field {"audio", &CustomTheme::audio}, Field {"titles", &CustomTheme::titles}}) {
        const auto v = colour(o, f.key);
        if (!v)
            return std::nullopt;
        t.*f.member = *v;
    }
    return t;
}

std::optional<json> parse(const QByteArray& data)
{
    if (!SafeFile::jsonDepthWithin(data, 8))
        return std::nullopt;
    json j = json::parse(data.constData(), data.constData() + data.size(), nullptr, false);
    if (j.is_discarded())
        return std::nullopt;
    return j;
}

} // namespace

ThemeStore::ThemeStore(QString path, Clock* clock, QObject* parent)
    : QObject(parent)
    , path_(std::move(path))
    , clock_(clock ? clock : &Clock::system())
{
    load();
}

ThemeStore& ThemeStore::shared()
{
    if (installed)
        return *installed;
    static ThemeStore memory;
    return memory;
}

void ThemeStore::setShared(ThemeStore* store)
{
    installed = store;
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
        undecodable_ = true;
        return;
    }
    customs_ = *list;
    save(); // the file in the writer's compact form, unknown keys dropped
}

void ThemeStore::setCustoms(QList<CustomTheme> customs)
{
    customs_ = std::move(customs);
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
            if (aside.isEmpty())
                return failed(QStringLiteral("the unreadable file in its place couldn't be moved aside"));
            setAside_ = aside;
        }
        undecodable_ = false;
    }
    const SafeFile::Write written = SafeFile::write(path, encode(customs_));
    if (!written.ok)
        return failed(written.error);
    lastError_.clear();
    return true;
}

bool ThemeStore::failed(const QString& reason)
{
    // Reported once per failing streak; the list stays in memory and the next change tries again.
    const bool first = lastError_.isEmpty();
    lastError_ = reason.isEmpty() ? QStringLiteral("the file couldn't be written") : reason;
    if (first)
        emit writeFailed(lastError_);
    return false;
}

QByteArray ThemeStore::encode(const CustomTheme& theme)
{
    return QByteArray::fromStdString(toJson(theme).dump());
}

QByteArray ThemeStore::encode(const QList<CustomTheme>& themes)
{
    json array = json::array();
    for (const CustomTheme& t : themes)
        array.push_back(toJson(t));
    return QByteArray::fromStdString(array.dump());
}

std::optional<CustomTheme> ThemeStore::decode(const QByteArray& data)
{
    const auto j = parse(data);
    if (!j)
        return std::nullopt;
    return fromJson(*j);
}

std::optional<QList<CustomTheme>> ThemeStore::decodeList(const QByteArray& data)
{
    const auto j = parse(data);
    if (!j || !j->is_array())
        return std::nullopt;
    QList<CustomTheme> list;
    for (const json& o : *j) {
        auto t = fromJson(o);
        if (!t)
            return std::nullopt;
        list.append(*t);
    }
    return list;
}

std::optional<CustomTheme> ThemeStore::importFile(const QString& path)
{
    const SafeFile::Read file = SafeFile::read(path, importLimit);
    if (!file.ok())
        return std::nullopt;
    auto theme = decode(file.data);
    if (!theme)
        return std::nullopt;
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
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    if (name.isEmpty())
        name = QStringLiteral("Theme");
    return name + QLatin1Char('.') + extension;
}

} // namespace tx

#include "platform/sys/defaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <nlohmann/json.hpp>

namespace tx {

using nlohmann::json;

struct Defaults::Impl {
    QString path;
    json values = json::object();

    void load()
    {
        values = json::object();
        if (path.isEmpty())
            return;
        QFile f(path);
        if (!f.exists() || !f.open(QIODevice::ReadOnly))
            return;
        const QByteArray bytes = f.readAll();
        f.close();
        json parsed = json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
        if (parsed.is_object()) {
            values = std::move(parsed);
            return;
        }
        // Keep the damaged file for the user instead of overwriting it on the next change.
        const QString aside = path + ".damaged";
        QFile::remove(aside);
        QFile::rename(path, aside);
    }

    void save() const
    {
        if (path.isEmpty())
            return;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return;
        const std::string text = values.dump(2);
        f.write(text.data(), qint64(text.size()));
        f.commit(); // a failed write leaves the previous file as it was
    }

    const json* find(const QString& key) const
    {
        auto it = values.find(key.toStdString());
        return it == values.end() ? nullptr : &*it;
    }
};

Defaults::Defaults(QString filePath)
    : d(std::make_unique<Impl>())
{
    d->path = std::move(filePath);
    d->load();
}

Defaults::~Defaults() = default;

Defaults& Defaults::standard()
{
    static Defaults store;
    return store;
}

void Defaults::setStandardFile(const QString& filePath)
{
    standard().d->path = filePath;
    standard().d->load();
}

bool Defaults::contains(const QString& key) const
{
    return d->find(key) != nullptr;
}

std::optional<bool> Defaults::boolValue(const QString& key) const
{
    const json* v = d->find(key);
    if (!v || !v->is_boolean())
        return std::nullopt;
    return v->get<bool>();
}

std::optional<double> Defaults::number(const QString& key) const
{
    const json* v = d->find(key);
    if (!v || !v->is_number())
        return std::nullopt;
    return v->get<double>();
}

std::optional<QString> Defaults::string(const QString& key) const
{
    const json* v = d->find(key);
    if (!v || !v->is_string())
        return std::nullopt;
    return QString::fromStdString(v->get<std::string>());
}

std::optional<QStringList> Defaults::stringList(const QString& key) const
{
    const json* v = d->find(key);
    if (!v || !v->is_array())
        return std::nullopt;
    QStringList out;
    for (const auto& e : *v) {
        if (!e.is_string())
            return std::nullopt;
        out << QString::fromStdString(e.get<std::string>());
    }
    return out;
}

json Defaults::value(const QString& key) const
{
    const json* v = d->find(key);
    return v ? *v : json();
}

void Defaults::setValue(const QString& key, const json& v)
{
    d->values[key.toStdString()] = v;
    d->save();
}

void Defaults::setBool(const QString& key, bool v)
{
    setValue(key, json(v));
}
void Defaults::setNumber(const QString& key, double v)
{
    setValue(key, json(v));
}
void Defaults::setString(const QString& key, const QString& v)
{
    setValue(key, json(v.toStdString()));
}

void Defaults::setStringList(const QString& key, const QStringList& v)
{
    json arr = json::array();
    for (const auto& s : v)
        arr.push_back(s.toStdString());
    setValue(key, arr);
}

void Defaults::remove(const QString& key)
{
    d->values.erase(key.toStdString());
    d->save();
}

void Defaults::reload()
{
    d->load();
}

QString Defaults::filePath() const
{
    return d->path;
}

} // namespace tx

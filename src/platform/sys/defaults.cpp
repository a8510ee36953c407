#include "platform/sys/defaults.h"

#include "platform/sys/safe_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace tx {

using nlohmann::json;

struct Defaults::Impl {
    QString path;
    json values = json::object();
    std::function<void(const QString&)> writeFailed;
    bool failing = false; // the last write failed and was reported

    void load()
    {
        values = json::object();
        if (path.isEmpty())
            return;
        SafeFile::Read r = SafeFile::read(path, readLimit);
        // A FIFO, a folder or a link loop in its place: nothing to keep, the next write replaces
        // what can be replaced.
        if (r.status == SafeFile::Status::missing || r.status == SafeFile::Status::notRegular
            || r.status == SafeFile::Status::linkLoop)
            return;
        if (r.ok() && SafeFile::jsonDepthWithin(r.data, maxDepth)) {
            json parsed = json::parse(r.data.constBegin(), r.data.constEnd(), nullptr, false);
            if (parsed.is_object()) {
                values = std::move(parsed);
                return;
            }
        }
        // Damaged, too large or unreadable: kept for the user under a name of its own (an older
        // damaged copy keeps its name) instead of being overwritten on the next change.
        SafeFile::setAside(path, path + QStringLiteral(".damaged"));
    }

    void save()
    {
        if (path.isEmpty())
            return;
        QDir().mkpath(QFileInfo(path).absolutePath());
        const std::string text = values.dump(2);
        const SafeFile::Write w = SafeFile::write(path, QByteArray(text.data(), qsizetype(text.size())));
        // A failed write leaves the previous file as it was and the values in memory; the next
        // change tries again. Reported once until a write succeeds.
        if (!w.ok && !failing && writeFailed)
            writeFailed(w.error);
        failing = !w.ok;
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
    // The program's own store, set once the process alone writes the support folder: temporaries
    // of its file are writes a killed process never finished.
    if (!filePath.isEmpty()) {
        const QFileInfo file(filePath);
        SafeFile::removeTemporaries(file.absolutePath(), {file.fileName()});
    }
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

double Defaults::heldNumber(const QString& key, double least, double most, double fallback)
{
    const std::optional<double> stored = number(key);
    if (!stored)
        return fallback;
    const double held = std::isfinite(*stored) ? std::clamp(*stored, least, std::max(least, most)) : fallback;
    // Compared as stored: the file is rewritten only when it held something else.
    if (!(held == *stored))
        setNumber(key, held);
    return held;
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

void Defaults::setWriteFailed(std::function<void(const QString&)> report)
{
    d->writeFailed = std::move(report);
}

bool Defaults::writing() const
{
    return !d->failing;
}

QString Defaults::filePath() const
{
    return d->path;
}

} // namespace tx

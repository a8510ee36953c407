// Typed user defaults: a JSON object of key -> value kept in one file. Values keep their JSON type
// (a Boolean stays a Boolean), which the settings rely on ("a key that does not hold a boolean").
// Main thread only. Writes are atomic (temporary file + rename) and happen on every change; a store
// made without a file lives in memory only (tests).
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace tx {

class Defaults {
public:
    explicit Defaults(QString filePath = {});
    ~Defaults();
    Defaults(const Defaults&) = delete;
    Defaults& operator=(const Defaults&) = delete;

    // The process-wide store. Memory-only until the application calls setStandardFile().
    static Defaults& standard();
    // Points the process-wide store at a file and loads it (an unreadable or damaged file gives an
    // empty store; the damaged file is kept aside as "<name>.damaged" rather than overwritten).
    static void setStandardFile(const QString& filePath);

    bool contains(const QString& key) const;
    // Present only when the key holds a value of that JSON type.
    std::optional<bool> boolValue(const QString& key) const;
    std::optional<double> number(const QString& key) const;
    std::optional<QString> string(const QString& key) const;
    std::optional<QStringList> stringList(const QString& key) const;
    // The raw value; null when absent.
    nlohmann::json value(const QString& key) const;

    void setBool(const QString& key, bool v);
    void setNumber(const QString& key, double v);
    void setString(const QString& key, const QString& v);
    void setStringList(const QString& key, const QStringList& v);
    void setValue(const QString& key, const nlohmann::json& v);
    void remove(const QString& key);

    // Re-reads the file, dropping unsaved memory state.
    void reload();
    QString filePath() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tx

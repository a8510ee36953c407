// Typed user defaults: a JSON object of key -> value kept in one file. Values keep their JSON type
// (a Boolean stays a Boolean), which the settings rely on ("a key that does not hold a boolean").
// Main thread only. Writes are atomic (temporary file + rename, a link in place replaced, never
// followed) and happen on every change; a store made without a file lives in memory only (tests).
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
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
    // Points the process-wide store at a file and loads it. An unreadable, oversized or damaged
    // file gives an empty store and is kept aside as "<name>.damaged" ("<name>.damaged-2", … when
    // that is taken) rather than overwritten; a FIFO, a folder or a link loop in its place is never
    // opened for reading. The temporaries a killed write of the file left beside it are deleted
    // first (the caller is the one process that writes the folder).
    static void setStandardFile(const QString& filePath);

    bool contains(const QString& key) const;
    // Present only when the key holds a value of that JSON type.
    std::optional<bool> boolValue(const QString& key) const;
    std::optional<double> number(const QString& key) const;
    std::optional<QString> string(const QString& key) const;
    std::optional<QStringList> stringList(const QString& key) const;
    // A number held to least…most, for a value the program reads back into a control: a stored
    // number outside the range gives the nearer end, a non-finite one the fallback, and the store
    // then holds what is returned (written back). Absent or not a number: the fallback, nothing
    // written.
    double heldNumber(const QString& key, double least, double most, double fallback);
    // The raw value; null when absent.
    nlohmann::json value(const QString& key) const;

    void setBool(const QString& key, bool v);
    void setNumber(const QString& key, double v);
    void setString(const QString& key, const QString& v);
    void setStringList(const QString& key, const QStringList& v);
    void setValue(const QString& key, const nlohmann::json& v);
    void remove(const QString& key);

    // Larger files are not read; a file nested deeper is taken as damaged.
    static constexpr std::int64_t readLimit = 2 * 1024 * 1024;
    static constexpr int maxDepth = 64;

    // Called with the reason when a write fails after writes went well (once per failing streak);
    // the values stay in memory and every later change tries to write them again.
    void setWriteFailed(std::function<void(const QString& reason)> report);
    // False while the last write failed.
    bool writing() const;

    // Re-reads the file, dropping unsaved memory state.
    void reload();
    QString filePath() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tx

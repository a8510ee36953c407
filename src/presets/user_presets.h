// The presets the user saves from an effect on a clip: one engine layer each, with its parameter
// values and mix, newest first, kept in "my-presets.json" in the support folder. The whole list is
// written again after every change: one compact line, each object's keys in the order id, name,
// engine, params, mix, written atomically. A file that does not decode starts an empty store and
// is set aside as "my-presets.json.unreadable-<time>" before the next change would overwrite it,
// so the user's presets are never lost silently; so is a file too large to be a presets file.
// Only a regular file is read, and a link in the file's place is replaced, never written through.
// A failed write keeps the list in memory, says why (lastError()) and is tried again at the next
// change. One store per process (shared()); main thread.
//
// Callers use items() / presets() (as "My Presets" catalogue presets, which apply with mix 1),
// instance(id) (the saved effect with its saved mix), save(...) and remove(id).
#pragma once

#include "model/effect_instance.h"
#include "presets/preset.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>
#include <vector>

namespace tx {

class Clock;

class UserPresets {
public:
    struct Item {
        QString id; // "my." + 8 lower-case hexadecimal digits
        QString name; // as typed, blanks and tabs trimmed at both ends; may be empty
        QString engine;
        ParamValues params;
        double mix = 1;

        friend bool operator==(const Item&, const Item&) = default;
    };

    static inline const QString category = QStringLiteral("My Presets");
    static inline const QString fileName = QStringLiteral("my-presets.json");
    // A larger file is not read (some 10,000 presets, parsed in a few milliseconds); it is set aside like a
    // damaged one.
    static constexpr qint64 readLimit = 2 * 1024 * 1024;

    // The store on that file, read at once. newUuid makes the identifiers (tests give their own);
    // clock dates a file set aside.
    explicit UserPresets(QString path, std::function<QUuid()> newUuid = {}, const Clock* clock = nullptr);

    // The store of the support folder, created (and read) on first use.
    static UserPresets& shared();
    // The support folder's "my-presets.json"; the folder is created when missing.
    static QString defaultPath();

    const QList<Item>& items() const { return items_; }
    // Every item as a catalogue preset of category "My Presets" with its one layer (no mix).
    std::vector<Preset> presets() const;
    // A new effect with the saved values and the saved mix; none when no item has this id or its
    // engine is unknown.
    std::optional<EffectInstance> instance(const QString& id) const;

    // Keeps the effect's parameters and mix evaluated at clip-local second `at` as a new item at
    // the front, under a fresh identifier (drawn again while it matches an existing one). False
    // when the file could not be written (the item is kept in memory all the same).
    bool save(const QString& name, const EffectInstance& from, double at);
    // Deletes the first item with this identifier; the file is written even when none matched.
    void remove(const QString& id);
    // Writes the list; false when it could not be encoded (a non-finite number), set aside or
    // written, the file then keeping its previous content.
    bool persist();

    const QString& path() const { return path_; }
    // Why the last write failed; empty after a write that went well.
    const QString& lastError() const { return lastError_; }
    // The name an unreadable file was moved to by the last write, if any.
    const QString& setAside() const { return setAside_; }

    // The file's form: compact, keys in field order; none when a number is not finite.
    static std::optional<QByteArray> encode(const QList<Item>& items);
    // None unless the text is an array of objects each with all five keys of the right types.
    static std::optional<QList<Item>> decode(const QByteArray& text);

private:
    QString newID() const;

    QString path_;
    std::function<QUuid()> newUuid_;
    const Clock* clock_;
    QList<Item> items_;
    bool unreadable_ = false; // the file on disk did not decode and has not been set aside yet
    QString setAside_;
    QString lastError_;
};

} // namespace tx

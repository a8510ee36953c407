// The effects tab without widgets: the category picker's entries, the presets a category and a
// search text list, each row's second line and swatch kind, the header, and how a preset goes on
// the selected clip. Built-in presets come from the preset library; favourites, recents and the
// user's presets are handed in by the caller, so the lists stay plain functions. Main thread only.
#pragma once

#include "presets/preset.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace tx {

class EditorModel;

namespace EffectsList {

inline const QString all = QStringLiteral("All");
inline const QString favorites = QStringLiteral("★ Favorites");
inline const QString recent = QStringLiteral("Recently Used");
inline const QString mine = QStringLiteral("My Presets");
inline const QString searchPlaceholder = QStringLiteral("Search effects");
inline const QString rowTip = QStringLiteral("Drag onto a clip, or select a clip and double-click");
inline const QString addTitle = QStringLiteral("Add");
inline const QString addToSelected = QStringLiteral("Add to Selected Clip");
inline const QString addToFavorites = QStringLiteral("Add to Favorites");
inline const QString removeFromFavorites = QStringLiteral("Remove from Favorites");
inline const QString deleteMine = QStringLiteral("Delete My Preset");

// One entry of the category picker: the value it selects and its label; a divider has neither.
struct PickerEntry {
    QString value;
    QString label;
    bool divider = false;
};

// All, ★ Favorites, Recently Used, "My Presets (n)", a divider, then every library category.
QList<PickerEntry> picker(qsizetype mineCount);

// "1099 effects": the number of built-in presets, whatever is listed.
QString header();

// What the lists are made from besides the library.
struct Sources {
    QStringList favorites; // preset identifiers, in list order
    QStringList recent; // newest first
    const std::vector<Preset>* mine = nullptr; // the user's presets, newest first; null: none
};

// The presets a category lists (favourites and recents resolved in the library only, unknown
// identifiers skipped; any other value but the four lists is a category name), keeping those whose
// name or category holds the search text in any case. The text is not trimmed. The pointers point
// into the library or into sources.mine.
std::vector<const Preset*> list(const QString& category, const QString& search, const Sources& sources);

// The row's second line: the category, and " · 3 layers" for a preset of two or more layers.
QString detail(const Preset& preset);

// The swatch colour of a category, named by its role; the view turns it into a colour.
enum class Swatch { accent, purple, grey, blue, yellow, pink, teal, orange, brown, accent2 };
Swatch swatch(const QString& category);

// The drag string of a preset: "fx:" and its identifier.
QString dragText(const Preset& preset);

// Puts the preset on the selected clip as one undo step (the model refuses with its status text
// when no clip is selected). A preset none of whose layers this version can make changes nothing
// and says so, instead of being reported as added.
void apply(EditorModel& model, const Preset& preset);
QString nothingToAdd(const Preset& preset);

} // namespace EffectsList

} // namespace tx

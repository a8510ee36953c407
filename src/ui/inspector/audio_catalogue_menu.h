// The menus that add audio effects to one owner's chain (a clip, else the track with that id):
// the built-in kinds, each a submenu of "Default" and its named presets, and the catalogue by
// category (the model's catalogue effects, audioEffects()), each effect a submenu of "Default"
// and its presets with its summary as the tooltip.
// Built afresh each time; every entry is one editor-model operation. Main thread only.
#pragma once

#include <QList>
#include <QString>
#include <QUuid>
#include <functional>

class QMenu;

namespace tx {

class EditorDocument;

namespace AudioCatalogueMenu {

// One entry of the catalogue menu as data, so that the inspector's menus and the timeline's clip
// menu are built from one list: a category (children: its effects), an effect (tip: its summary;
// children: "Default" and its presets) or an entry that adds the effect.
struct Entry {
    QString title;
    QString tip;
    std::function<void()> add; // set on the entries that add an effect
    QList<Entry> children;
};
// The catalogue by category, each effect a submenu of "Default" and its named presets.
QList<Entry> catalogue(EditorDocument& model, const QUuid& owner);

// Appends one submenu per built-in kind ("EQ (8-band)" … "Pitch Shift").
void addBuiltIn(QMenu* menu, EditorDocument& model, const QUuid& owner);
// Appends one submenu per catalogue category, from catalogue().
void addCatalogue(QMenu* menu, EditorDocument& model, const QUuid& owner);
// The number of the model's catalogue effects, for the menus' captions.
int catalogueCount(const EditorDocument& model);

} // namespace AudioCatalogueMenu

} // namespace tx

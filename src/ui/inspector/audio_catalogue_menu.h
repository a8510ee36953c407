// The menus that add audio effects to one owner's chain (a clip, else the track with that id):
// the built-in kinds, each a submenu of "Default" and its named presets, and the catalogue by
// category, each effect a submenu of "Default" and its presets with its summary as the tooltip.
// Built afresh each time; every entry is one editor-model operation. Main thread only.
#pragma once

#include <QUuid>

class QMenu;

namespace tx {

class EditorModel;

namespace AudioCatalogueMenu {

// Appends one submenu per built-in kind ("EQ (8-band)" … "Pitch Shift").
void addBuiltIn(QMenu* menu, EditorModel& model, const QUuid& owner);
// Appends one submenu per catalogue category.
void addCatalogue(QMenu* menu, EditorModel& model, const QUuid& owner);
// The number of catalogue effects, for the menus' captions.
int catalogueCount();

} // namespace AudioCatalogueMenu

} // namespace tx

// The Effects tab: the number of built-in presets, the category picker (All, ★ Favorites,
// Recently Used, My Presets with their count, then every library category), the search field and
// the list of presets on a rounded well. A preset goes on the selected clip by its "Add", a double
// click or the context menu, or onto any clip by dragging its row; the context menu also marks
// favourites and deletes the user's own presets. The tab reads the favourites store and the user
// presets afresh whenever the favourites change or a preset is deleted; the category and search
// are its own and start at "All" and empty each time the tab is made. Main thread only.
#pragma once

#include "ui/theme/look.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QMenu;

namespace tx {

class Defaults;
class EditorModel;
class EffectsListModel;
class EffectsListView;
class Label2;
class Notifications;
class UserPresets;

// The stores the tab reads; null: the standard defaults, the shared hub, the shared user presets.
struct EffectsTabStores {
    Defaults* defaults = nullptr;
    Notifications* hub = nullptr;
    UserPresets* mine = nullptr;
};

class EffectsTab : public QWidget {
    Q_OBJECT
public:
    using Stores = EffectsTabStores;

    EffectsTab(EditorModel& model, const Look& look, Stores stores = {}, QWidget* parent = nullptr);

    Label2* header() const { return header_; }
    QComboBox* picker() const { return picker_; }
    QLineEdit* searchField() const { return search_; }
    EffectsListView* view() const { return view_; }
    EffectsListModel* list() const { return list_; }

    // Selects the picker entry of a value ("All", "My Presets", a category name).
    void setCategory(const QString& value);
    // The context menu of a row with its actions connected; the caller owns it. Null for no row.
    QMenu* menu(int row, QWidget* parent);
    // Puts the row's preset on the selected clip, as "Add" and a double click do.
    void apply(int row);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();

    EditorModel& model_;
    Look look_;
    Defaults& defaults_;
    Notifications& hub_;
    UserPresets& mine_;
    Label2* header_ = nullptr;
    QComboBox* picker_ = nullptr;
    QLineEdit* search_ = nullptr;
    EffectsListView* view_ = nullptr;
    EffectsListModel* list_ = nullptr;
    int mineEntry_ = -1; // the picker entry of "My Presets (n)"
};

} // namespace tx

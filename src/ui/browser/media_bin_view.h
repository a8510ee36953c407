// The Media tab: the header with the item count and "Import", one row per running conversion, the
// stickers strip, and the grid of cards (with the empty-state block over it while the project has
// no media and no conversions). Reads the editor model and redraws on its changes. Main thread only.
#pragma once

#include "editor/editor_types.h"
#include "ui/browser/browser_services.h"
#include "ui/theme/look.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace tx {

class ConversionRowView;
class EditorModel;
class Key;
class Label2;
class MediaGrid;
class StickersStrip;

class MediaBinView : public QWidget {
    Q_OBJECT
public:
    MediaBinView(
        EditorModel& model, const Look& look, const BrowserServices& services, QWidget* parent = nullptr);

    Label2* header() const { return header_; }
    Key* importKey() const { return import_; }
    MediaGrid* grid() const { return grid_; }
    StickersStrip* stickers() const { return stickers_; }
    QWidget* emptyState() const { return empty_; }
    QList<ConversionRowView*> conversionRows() const;

private:
    void sync();

    EditorModel& model_;
    Look look_;
    BrowserServices services_; // the conversion rows' render stop
    Label2* header_ = nullptr;
    Key* import_ = nullptr;
    QVBoxLayout* conversions_ = nullptr;
    StickersStrip* stickers_ = nullptr;
    MediaGrid* grid_ = nullptr;
    QWidget* empty_ = nullptr;
    QList<Conversion> shownConversions_;
};

} // namespace tx

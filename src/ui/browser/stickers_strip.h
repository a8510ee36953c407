// The media bin's collapsible stickers strip: the stickers folder's files, read when the strip is
// opened, each put on the timeline with "Use", and a button that opens the folder. Created closed.
// Main thread only.
#pragma once

#include "browser/sticker_list.h"
#include "ui/browser/browser_services.h"
#include "ui/theme/look.h"

#include <QWidget>

class QAbstractButton;
class QVBoxLayout;

namespace tx {

class EditorModel;
class SymbolView;

class StickersStrip : public QWidget {
    Q_OBJECT
public:
    StickersStrip(
        EditorModel& model, const Look& look, const BrowserServices& services, QWidget* parent = nullptr);

    const StickerList& list() const { return list_; }
    QAbstractButton* header() const { return header_; }
    SymbolView* chevron() const { return chevron_; }
    // The contents below the header; null while closed.
    QWidget* body() const { return body_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    EditorModel& model_;
    Look look_;
    BrowserServices services_;
    StickerList list_;
    QAbstractButton* header_ = nullptr;
    SymbolView* chevron_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* column_ = nullptr;
};

} // namespace tx

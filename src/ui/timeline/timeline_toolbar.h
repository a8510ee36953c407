// The toolbar of the timeline panel: the full row when it fits, else the compact row, else the
// narrow row (keys showing their symbols alone) in a horizontal scroller, which scrolls only
// where even that row does not fit. Rows are built once from ToolbarModel; lit states and the
// cut count are updated in place when the model's tools or selection change. The AUTO and TOOLS
// menus and the undock key come from the panel's hosted parts (setHosted), which may ask the panel
// for a sheet. Main thread only.
#pragma once

#include "ui/kit/themed.h"
#include "ui/timeline/timeline_sheets.h"
#include "ui/timeline/toolbar_model.h"

#include <QWidget>

class QScrollArea;

namespace tx {

class EditorModel;

class TimelineToolbar : public QWidget, public Themed {
    Q_OBJECT
public:
    TimelineToolbar(
        EditorModel& model, const Look& look, ToolbarModel::Context context, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    void setContext(const ToolbarModel::Context& context);
    // 0 full, 1 compact, 2 narrow (scrolling where it does not fit).
    int variant() const { return variant_; }
    // The row shown now.
    QWidget* shownRow() const;
    // The texts shown by the visible row: key titles, labels, the cut count and the menu titles.
    QStringList shownTexts() const;
    // Presses the key titled `title` in the visible row (a narrow key's title is its help's head).
    bool press(const QString& title);
    // How the AUTO and TOOLS menu items ask the panel for a sheet.
    struct SheetRequests {
        std::function<void(CaptionsVoiceSheet)> captionsVoice;
        TimelineSheets::Show reframe;
        TimelineSheets::Show autoEdit;
    };
    // The menus' items and the undock key of other subsystems; rebuilds the rows.
    void setHosted(const TimelineSheets& sheets, const SheetRequests& requests);
    // The menus as they open now.
    QList<MenuItem> autoItems() const;
    QList<QList<MenuItem>> toolsGroups() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {100, sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The compact items in every row but the full one; keys without their titles in the narrow one.
    QWidget* buildRow(bool compact, bool narrow = false);
    void buildRows();
    void sync();
    void choose();

    EditorModel& model_;
    Look look_;
    ToolbarModel::Context context_;
    QWidget* full_ = nullptr;
    QWidget* compact_ = nullptr;
    QScrollArea* scroller_ = nullptr;
    int variant_ = 0;
    TimelineSheets sheets_;
    SheetRequests requests_;
};

} // namespace tx

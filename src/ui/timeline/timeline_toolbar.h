// The toolbar of the timeline panel: the full row when it fits, else the compact row, else the
// compact row in a horizontal scroller. Rows are built once from ToolbarModel; lit states and the
// cut count are updated in place when the model's tools or selection change. The AUTO and TOOLS
// menus host the items other tools add through addAutoItems / addToolsItems. Main thread only.
#pragma once

#include "ui/kit/themed.h"
#include "ui/timeline/toolbar_model.h"

#include <QWidget>

class QScrollArea;

namespace tx {

class EditorModel;

class TimelineToolbar : public QWidget, public Themed {
    Q_OBJECT
public:
    static inline const QString toolsHelp
        = QStringLiteral("Captions, Text to Speech, ducking, Voice Changer, Retouch, Auto Reframe, Blur "
                         "Fill, Collage and Cover Maker");

    TimelineToolbar(
        EditorModel& model, const Look& look, ToolbarModel::Context context, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    void setContext(const ToolbarModel::Context& context);
    // 0 full, 1 compact, 2 compact scrolling.
    int variant() const { return variant_; }
    // The texts shown by the visible row: key titles, labels, the cut count and the menu titles.
    QStringList shownTexts() const;
    // Presses the key titled `title` in the visible row.
    bool press(const QString& title);
    // Menu items of the tools subsystems, shown in the TOOLS menu (each list ends in a divider).
    void setToolsItems(const QList<QList<MenuItem>>& groups) { toolsGroups_ = groups; }
    void setAutoItems(const QList<MenuItem>& items) { autoItems_ = items; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {100, sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildRow(bool compact);
    void sync();
    void choose();

    EditorModel& model_;
    Look look_;
    ToolbarModel::Context context_;
    QWidget* full_ = nullptr;
    QWidget* compact_ = nullptr;
    QScrollArea* scroller_ = nullptr;
    int variant_ = 0;
    QList<QList<MenuItem>> toolsGroups_;
    QList<MenuItem> autoItems_;
};

} // namespace tx

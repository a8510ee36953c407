// The browser module: a panel with the tab row (Media, Effects, Transitions, Titles, Music) and the
// undock key, over the view of the selected tab. A tab's view exists only while its tab is shown,
// so its own state starts afresh each time; a new panel starts on Media. Holds no document state.
// Main thread only.
#pragma once

#include "ui/browser/browser_services.h"
#include "ui/kit/panel.h"

namespace tx {

class EditorModel;
class Segmented;

class BrowserPanel : public Panel {
    Q_OBJECT
public:
    BrowserPanel(EditorModel& model, const Look& look, BrowserServices services, QWidget* parent = nullptr);

    int tab() const { return tab_; }
    // Shows the view of a tab value (any value but 0, 1, 2 and 4 shows the titles).
    void setTab(int tab);
    Segmented* tabs() const { return tabs_; }
    // The view of the selected tab.
    QWidget* current() const { return current_; }

private:
    QWidget* makeView(int tab);

    EditorModel& model_;
    BrowserServices services_;
    int tab_ = 0;
    Segmented* tabs_ = nullptr;
    QWidget* current_ = nullptr;
};

} // namespace tx

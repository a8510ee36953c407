/*
 * Builds the browser's tab row and swaps the view beneath it. A choice in the row reaches
 * setTab(), which has makeView() create the new view, puts it in the old one's place in the layout
 * and deletes the old one. Some views are built here and others come from the service callbacks,
 * but the panel becomes the parent of them all.
 */
#include "ui/browser/browser_panel.h"

#include "browser/browser_tabs.h"
#include "ui/browser/media_bin_view.h"
#include "ui/browser/titles_tab.h"
#include "ui/browser/transitions_tab.h"
#include "ui/inspector/segmented.h"
#include "ui/kit/look_palette.h"
#include "ui/theme/spacing.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tx {

BrowserPanel::BrowserPanel(EditorModel& model, const Look& look, BrowserServices services, QWidget* parent)
    : Panel(look, 10, true, parent)
    , model_(model)
    , services_(std::move(services))
{
    // The look's text for every Qt label and button of the tabs (transition names, Add keys).
    useLookPalette(this, look);
    QVBoxLayout* column = contentLayout();
    column->setSpacing(Spacing::group);
    auto* row = new QHBoxLayout;
    row->setSpacing(Spacing::row);
    tabs_ = new Segmented(BrowserTabs::labels(), this);
    tabs_->setIndex(0);
    row->addWidget(tabs_, 1);
    // Both an unset callback and a null key are accepted; the tabs then have the row to
    // themselves.
    if (services_.undockKey)
        if (QWidget* key = services_.undockKey(look, this))
            row->addWidget(key);
    column->addLayout(row);
    connect(tabs_, &Segmented::chosen, this, &BrowserPanel::setTab);
    current_ = makeView(0);
    column->addWidget(current_, 1);
}

void BrowserPanel::setTab(int tab)
{
    tab_ = tab;
    // A value with no segment leaves the row's selection alone, though its view is still shown
    // below.
    if (tabs_->index() != tab && tab >= 0 && tab < BrowserTabs::labels().size())
        tabs_->setIndex(tab);
    QWidget* next = makeView(tab);
    // Needs both widgets alive, so the new view is made first. The layout lets go of the old one
    // without deleting it.
    contentLayout()->replaceWidget(current_, next);
    delete current_;
    current_ = next;
    // A child added to a parent that is already visible stays hidden until it is shown.
    current_->show();
}

QWidget* BrowserPanel::makeView(int tab)
{
    QWidget* view = nullptr;
    switch (BrowserTabs::view(tab)) {
    case BrowserTabs::View::media:
        view = new MediaBinView(model_, look(), services_, this);
        break;
    case BrowserTabs::View::effects:
        view = services_.effectsTab ? services_.effectsTab(model_, look()) : nullptr;
        break;
    case BrowserTabs::View::transitions:
        view = new TransitionsTab(model_, look(), this);
        break;
    case BrowserTabs::View::titles:
        view = new TitlesTab(model_, look(), this);
        break;
    case BrowserTabs::View::music:
        view = services_.musicTab ? services_.musicTab(model_, look()) : nullptr;
        break;
    }
    // An empty widget stands in for a tab that has no factory or whose factory returned null, so
    // current_ is never null when setTab() replaces it.
    if (!view)
        view = new QWidget(this);
    view->setParent(this);
    return view;
}

} // namespace tx

/*
 * Builds three variants of one button row from ToolbarModel's item list and shows the fullest that
 * fits. buildRows makes the rows, sync then brings lit states, look and cut count up to date in
 * all three, and choose measures them and picks one. Model signals, setLook and setContext lead to
 * sync alone, while setHosted rebuilds the rows. Key clicks and menu openings ask for the items
 * again instead of using what was known when the row was made.
 */
#include "ui/timeline/timeline_toolbar.h"

#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "ui/kit/key.h"
#include "ui/kit/label2.h"
#include "ui/kit/look_palette.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"
#include "ui/timeline/menu_builder.h"
#include "ui/timeline/tools_menu.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <algorithm>

namespace tx {

namespace {

constexpr const char* itemIndex = "txToolbarIndex";
constexpr const char* keyTitle = "txToolbarKeyTitle"; // a key's title, also where it shows none

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFixedHeight(22);
    return line;
}

QToolButton* menuButton(const QString& title, const QString& help, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(title);
    b->setToolTip(help);
    b->setAutoRaise(true);
    b->setFont(TFonts::body(9.5, QFont::Black));
    b->setPopupMode(QToolButton::InstantPopup);
    b->setMenu(new QMenu(b));
    return b;
}

} // namespace

// model is kept by reference and must outlive the toolbar; look and context are copied.
TimelineToolbar::TimelineToolbar(
    EditorModel& model, const Look& look, ToolbarModel::Context context, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , look_(look)
    , context_(std::move(context))
{
    // Its plain Qt buttons (AUTO, the transition keys) read in the look's text, not Qt's black.
    useLookPalette(this, look_);
    scroller_ = new QScrollArea(this);
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    buildRows();
    connect(&model_, &EditorModel::toolsChanged, this, &TimelineToolbar::sync);
    connect(&model_, &EditorModel::selectionChanged, this, &TimelineToolbar::sync);
}

void TimelineToolbar::buildRows()
{
    delete full_;
    delete compact_;
    full_ = buildRow(false);
    compact_ = buildRow(true);
    // takeWidget hands ownership back, so the old narrow row has to be deleted here; on the first
    // build it returns null and the delete does nothing.
    delete scroller_->takeWidget();
    scroller_->setWidget(buildRow(true, true));
    // The cut count's text and visibility affect the width hints that choose compares, so sync
    // comes first.
    sync();
    choose();
}

// undockKey and autoLabel are called while a row is built, so new ones need a rebuild; the menu
// hooks are called at each opening.
void TimelineToolbar::setHosted(const TimelineSheets& sheets, const SheetRequests& requests)
{
    sheets_ = sheets;
    requests_ = requests;
    buildRows();
}

QList<MenuItem> TimelineToolbar::autoItems() const
{
    if (!sheets_.autoItems)
        return {};
    // The request function is copied into the callback, which therefore does not depend on
    // requests_ staying unchanged; when it is unset, the callback does nothing.
    return sheets_.autoItems(model_, [r = requests_.autoEdit] {
        if (r)
            r();
    });
}

// A hook that is unset adds no group at all, so the menu gets no lone divider for it.
QList<QList<MenuItem>> TimelineToolbar::toolsGroups() const
{
    QList<QList<MenuItem>> groups;
    if (sheets_.captionsVoiceItems)
        groups << sheets_.captionsVoiceItems(model_, [r = requests_.captionsVoice](CaptionsVoiceSheet which) {
            if (r)
                r(which);
        });
    if (sheets_.lookToolItems)
        groups << sheets_.lookToolItems(model_, [r = requests_.reframe] {
            if (r)
                r();
        });
    if (sheets_.collageCoverItems)
        groups << sheets_.collageCoverItems(model_);
    return groups;
}

QWidget* TimelineToolbar::buildRow(bool compact, bool narrow)
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(Margins::none);
    layout->setSpacing(Spacing::row);
    const QList<ToolbarItem> items = ToolbarModel::items(model_, context_, compact);
    // The cut count is always built and shown only when there is one.
    bool countBuilt = false;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ToolbarItem& item = items[i];
        QWidget* w = nullptr;
        switch (item.kind) {
        case ToolbarItem::Kind::label:
            w = new Label2(item.title, look_, 9.5, row);
            break;
        case ToolbarItem::Kind::undock:
            if (sheets_.undockKey)
                w = sheets_.undockKey(look_, row);
            break;
        case ToolbarItem::Kind::key: {
            // A narrow key shows its symbol only, so its title moves to the head of the tooltip,
            // as in "Marker: Add a marker at the playhead (M)", and to the accessible name.
            auto* key = new Key(narrow ? QString() : item.title, look_, item.symbol, item.lit, false, row);
            key->setToolTip(narrow ? item.title + QStringLiteral(": ") + item.help : item.help);
            // A narrow key is given an empty title, so sync and press identify keys by this
            // property.
            key->setProperty(keyTitle, item.title);
            if (narrow)
                key->setAccessibleName(item.title);
            const QString title = item.title;
            // The list is made again at the click, so the action comes from the current context_,
            // for example after setContext has replaced toggleMixer.
            connect(key, &Key::clicked, this, [this, title, compact] {
                for (const ToolbarItem& now : ToolbarModel::items(model_, context_, compact))
                    if (now.kind == ToolbarItem::Kind::key && now.title == title && now.action)
                        now.action();
            });
            w = key;
            break;
        }
        case ToolbarItem::Kind::divider:
            w = divider(row);
            break;
        case ToolbarItem::Kind::autoMenu: {
            auto* b = menuButton(QStringLiteral("AUTO"), QString(), row);
            if (sheets_.autoLabel)
                sheets_.autoLabel(*b);
            connect(b->menu(), &QMenu::aboutToShow, b, [this, b] {
                b->menu()->clear();
                fillMenu(*b->menu(), autoItems());
            });
            w = b;
            break;
        }
        case ToolbarItem::Kind::toolsMenu:
            w = new ToolsMenu(
                look_, [this] { return toolsGroups(); }, row);
            break;
        case ToolbarItem::Kind::spacer:
            layout->addStretch(1);
            // sync finds the label by its object name. It is made at the spacer because the model
            // lists the cut count right after it, and because the list may hold no such item at
            // build time.
            if (!countBuilt) {
                auto* count = new QLabel(row);
                count->setObjectName(QStringLiteral("cutCount"));
                count->setFont(TFonts::body(9.5, QFont::Black));
                layout->addWidget(count);
                countBuilt = true;
            }
            break;
        case ToolbarItem::Kind::cutCount:
            break;
        case ToolbarItem::Kind::transitionMenu: {
            auto* b = menuButton(item.title, item.help, row);
            connect(b->menu(), &QMenu::aboutToShow, b, [this, b] {
                b->menu()->clear();
                const auto presets = model_.hooks().transitionPresets ? model_.hooks().transitionPresets()
                                                                      : QList<TransitionPresetRef> {};
                fillMenu(*b->menu(), ToolbarModel::transitionMenu(model_, presets));
            });
            w = b;
            break;
        }
        }
        if (w) {
            w->setProperty(itemIndex, int(i));
            layout->addWidget(w);
        }
    }
    row->adjustSize();
    return row;
}

void TimelineToolbar::setLook(const Look& look)
{
    look_ = look;
    sync();
}

void TimelineToolbar::setContext(const ToolbarModel::Context& context)
{
    context_ = context;
    sync();
}

// Hidden rows are updated too, so choose can switch to one without refreshing it.
void TimelineToolbar::sync()
{
    const QString count = ToolbarModel::cutCountText(model_);
    for (QWidget* row : {full_, compact_, scroller_->widget()}) {
        const QList<ToolbarItem> items = ToolbarModel::items(model_, context_, row != full_);
        for (Key* key : row->findChildren<Key*>()) {
            key->setLook(look_);
            // Matching by position would fail, because a cut count item shifts the items after the
            // spacer by one.
            for (const ToolbarItem& item : items)
                if (item.kind == ToolbarItem::Kind::key && item.title == key->property(keyTitle).toString())
                    key->setLit(item.lit);
        }
        for (Label2* label : row->findChildren<Label2*>())
            label->setLook(look_);
        for (ToolsMenu* tools : row->findChildren<ToolsMenu*>())
            tools->setLook(look_);
        if (auto* label = row->findChild<QLabel*>(QStringLiteral("cutCount"))) {
            label->setText(count);
            label->setVisible(!count.isEmpty());
            QPalette pal = label->palette();
            pal.setColor(QPalette::WindowText, look_.accent);
            label->setPalette(pal);
        }
    }
}

QSize TimelineToolbar::sizeHint() const
{
    return {full_->sizeHint().width(), std::max(full_->sizeHint().height(), int(Key::minHeight))};
}

void TimelineToolbar::resizeEvent(QResizeEvent*)
{
    choose();
}

// The rows are in no layout of the toolbar, so their geometry is set here, on a rebuild and on a
// resize. A narrow row with a width hint of 600 in a toolbar 500 wide is made 600 wide and
// scrolls; with a hint of 400 it is made 500 wide.
void TimelineToolbar::choose()
{
    variant_ = ToolbarModel::variantFor(width(), full_->sizeHint().width(), compact_->sizeHint().width());
    full_->setVisible(variant_ == 0);
    compact_->setVisible(variant_ == 1);
    scroller_->setVisible(variant_ == 2);
    const QRect r = rect();
    full_->setGeometry(r);
    compact_->setGeometry(r);
    scroller_->setGeometry(r);
    // As wide as the toolbar where it fits, so its spacer stretches as the other rows' do.
    scroller_->widget()->resize(std::max(scroller_->widget()->sizeHint().width(), r.width()), r.height());
}

QWidget* TimelineToolbar::shownRow() const
{
    return variant_ == 0 ? full_ : variant_ == 1 ? compact_ : scroller_->widget();
}

QStringList TimelineToolbar::shownTexts() const
{
    QWidget* row = shownRow();
    QStringList out;
    for (QWidget* w : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // isHidden reads the widget's own state, not that of its parents, so the texts can be read
        // before the window is shown.
        if (w->isHidden())
            continue;
        if (auto* key = qobject_cast<Key*>(w)) {
            if (!key->title().isEmpty())
                out << key->title();
        } else if (auto* label = qobject_cast<Label2*>(w))
            out << label->text();
        else if (auto* text = qobject_cast<QLabel*>(w))
            out << text->text();
        else if (auto* button = qobject_cast<QToolButton*>(w))
            out << button->text();
    }
    return out;
}

// Goes through click, so the handler connected in buildRow runs. Returns false when no key has the
// title, as for "AUTO", which is a tool button.
bool TimelineToolbar::press(const QString& title)
{
    for (Key* key : shownRow()->findChildren<Key*>())
        if (key->property(keyTitle).toString() == title) {
            key->click();
            return true;
        }
    return false;
}

} // namespace tx

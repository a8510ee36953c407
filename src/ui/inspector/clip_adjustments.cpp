/*
 * Chooses the adjustment sections for one clip and arranges their widgets in one to three columns.
 * Two paths meet in place(): a change in the model runs refresh(), which calls rebuild() only when
 * the set of sections differs, and a change of width runs resizeEvent(), which moves existing
 * widgets without making any. The shared state is groups_, the order of sections now shown, and
 * widgets_, which maps each section to its one widget. rebuild() has to bring both up to date
 * before place() reads them.
 */
#include "ui/inspector/clip_adjustments.h"

#include "editor/editor_model.h"
#include "editor/playhead_clock.h"
#include "ui/inspector/clip_section.h"
#include "ui/inspector/color_section.h"
#include "ui/inspector/composite_section.h"
#include "ui/inspector/effects_section.h"
#include "ui/inspector/inspector_section.h"
#include "ui/inspector/overlay_section.h"
#include "ui/inspector/title_section.h"
#include "ui/inspector/transform_section.h"
#include "ui/inspector/transition_section.h"
#include "ui/theme/spacing.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tx {

ClipAdjustments::ClipAdjustments(
    EditorModel& model, const Clip& clip, const Look& look, const InspectorHosts& hosts, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , clip_(clip)
    , look_(look)
    , hosts_(hosts.withDefaults())
{
    // The host decides the width and the arrangement follows it, so the columns never hold the
    // width up: a narrower host shows fewer of them rather than a horizontal scroll bar.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row_ = new QHBoxLayout(this);
    row_->setSizeConstraint(QLayout::SetNoConstraint);
    row_->setContentsMargins(Margins::none);
    row_->setSpacing(spacing);
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        columns_[i] = new QWidget;
        stacks_[i] = new QVBoxLayout(columns_[i]);
        stacks_[i]->setContentsMargins(Margins::none);
        stacks_[i]->setSpacing(spacing);
        stacks_[i]->setAlignment(Qt::AlignTop);
        row_->addWidget(columns_[i], 0, Qt::AlignTop);
    }
    // This stretch is item 3 of the row, after columns 0 to 2. place() addresses it by that index,
    // so adding anything before it would shift the stretch factors.
    row_->addStretch(1);

    connect(&model_, &EditorModel::documentChanged, this, &ClipAdjustments::refresh);
    connect(&model_, &EditorModel::playheadChanged, this, &ClipAdjustments::refresh);
    // The model announces a paused playhead before its clock holds the new time; the clock's own
    // change follows with it. Playback and scrubbing move only the clock and are not followed.
    connect(&model_.clock(), &PlayheadClock::tChanged, this, [this] {
        if (!model_.playing() && !model_.isScrubbing())
            refresh();
    });
    // The model's copy wins over the one passed in. The id comes from the argument, and every
    // later lookup uses it.
    if (const std::optional<Clip> now = model_.clip(clip_.id))
        clip_ = *now;
    // widgets_ is still empty here, so this creates every section. They start in one column, and
    // the first resizeEvent() that finds enough width spreads them out.
    rebuild(sections(clip_, onVideoTrack(model_, clip_.id)));
}

void ClipAdjustments::setLook(const Look& look)
{
    look_ = look;
}

ClipAdjustments::Groups ClipAdjustments::sections(const Clip& clip, bool onVideoTrack)
{
    using Kind = Clip::ClipKind;
    // Two examples: a media clip on an audio track gets clip and speed, an empty second group,
    // then audio. A title on a video track with no incoming transition gets clip, title and
    // transform, then composite, then effects and audio.
    Groups g;
    g[0].append(Section::clip);
    if (clip.kind == Kind::title)
        g[0].append(Section::title);
    if (clip.kind == Kind::color)
        g[0].append(Section::color);
    if (onVideoTrack)
        g[0].append(Section::transform);
    if (onVideoTrack && clip.kind == Kind::media)
        g[0].append(Section::overlay);
    if (clip.kind == Kind::media)
        g[0].append(Section::speed);
    if (onVideoTrack) {
        g[1].append(Section::composite);
        if (clip.transitionIn)
            g[1].append(Section::transition);
        g[2].append(Section::effects);
    }
    g[2].append(Section::audio);
    return g;
}

bool ClipAdjustments::onVideoTrack(const EditorModel& model, const QUuid& clipID)
{
    const std::optional<EditorModel::ClipLocation> at = model.locate(clipID);
    // The test for an empty location must come first, as the right-hand side dereferences it to
    // index the track list.
    return !at || model.project().tracks[at->track].kind == TrackKind::video;
}

ClipAdjustments::Arrangement ClipAdjustments::arrangementFor(double width)
{
    // Both limits are inclusive and the wider is tested first: 1,010 gives three columns, 1,009
    // and 670 give two, 669 gives one.
    if (width >= threeColumnsWidth)
        return Arrangement::threeColumns;
    if (width >= twoColumnsWidth)
        return Arrangement::twoColumns;
    return Arrangement::oneColumn;
}

QString ClipAdjustments::name(Section section)
{
    switch (section) {
    case Section::clip:
        return QStringLiteral("clip");
    case Section::title:
        return QStringLiteral("title");
    case Section::color:
        return QStringLiteral("color");
    case Section::transform:
        return QStringLiteral("transform");
    case Section::overlay:
        return QStringLiteral("overlay");
    case Section::speed:
        return QStringLiteral("speed");
    case Section::composite:
        return QStringLiteral("composite");
    case Section::transition:
        return QStringLiteral("transition");
    case Section::effects:
        return QStringLiteral("effects");
    case Section::audio:
        return QStringLiteral("audio");
    }
    return {};
}

void ClipAdjustments::refresh()
{
    if (const std::optional<Clip> now = model_.clip(clip_.id))
        clip_ = *now;
    const Groups next = sections(clip_, onVideoTrack(model_, clip_.id));
    // Comparing with the groups on show keeps ordinary edits cheap: a changed opacity or name
    // leaves the widgets alone, while a new incoming transition alters the second group and
    // rebuilds.
    if (next != groups_)
        rebuild(next);
    // Runs after a rebuild, so sections that stayed also get the new clip. InspectorSection is a
    // separate base from QWidget, hence the dynamic cast. It yields null for a null entry and for
    // a hosted widget that isn't an InspectorSection, and both are skipped.
    for (QWidget* w : std::as_const(widgets_))
        if (auto* own = dynamic_cast<InspectorSection*>(w))
            own->refresh(clip_);
}

QWidget* ClipAdjustments::make(Section section)
{
    // An unset host function gives null. rebuild() stores that null under the section's key, so
    // the section counts as present and isn't asked for again while it stays wanted.
    const auto hosted = [this](const InspectorHosts::Section& host) -> QWidget* {
        return host ? host(model_, clip_, look_) : nullptr;
    };
    switch (section) {
    case Section::clip:
        return new ClipSection(model_, clip_, look_);
    case Section::title:
        return new TitleSection(model_, clip_, look_, hosts_.chooseColor);
    case Section::color:
        return new ColorSection(model_, clip_, look_, hosts_.chooseColor);
    case Section::transform:
        return new TransformSection(model_, clip_, look_);
    case Section::overlay:
        return new OverlaySection(model_, clip_, look_);
    case Section::speed:
        return hosted(hosts_.speedSection);
    case Section::composite:
        return new CompositeSection(model_, clip_, look_, hosts_.chooseColor);
    case Section::transition:
        return new TransitionSection(model_, clip_, look_);
    case Section::effects:
        return new EffectsSection(model_, clip_, look_, hosts_);
    case Section::audio:
        return hosted(hosts_.audioSection);
    }
    return nullptr;
}

void ClipAdjustments::rebuild(const Groups& next)
{
    QList<Section> wanted;
    for (const QList<Section>& group : next)
        wanted.append(group);
    // Sections that go may be the sender of the change that removes them: delete them later.
    for (auto it = widgets_.begin(); it != widgets_.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        if (it.value()) {
            it.value()->hide();
            // Leaving the column at once means the old widget takes no room while it waits for
            // deletion. It then has no parent to free it, so deleteLater() does.
            it.value()->setParent(nullptr);
            it.value()->deleteLater();
        }
        it = widgets_.erase(it);
    }
    // A section that stays keeps its widget, and with it focus and half-typed text. New widgets
    // have no parent until place() adds them to a column.
    for (Section s : wanted)
        if (!widgets_.contains(s))
            widgets_.insert(s, make(s));
    groups_ = next;
    place();
}

void ClipAdjustments::place()
{
    // takeAt() hands over the layout item, and deleting that item leaves its widget alive.
    // Emptying all three stacks first lets put() add the widgets again in group order, moving them
    // to another column where needed.
    for (QVBoxLayout* stack : stacks_)
        while (QLayoutItem* item = stack->takeAt(0))
            delete item;
    const bool fixed = arrangement_ != Arrangement::oneColumn;
    const auto put = [this](std::size_t column, const QList<Section>& group) {
        for (Section s : group)
            if (QWidget* w = widgets_.value(s, nullptr)) {
                stacks_[column]->addWidget(w);
                w->show();
            }
    };
    switch (arrangement_) {
    case Arrangement::threeColumns:
        put(0, groups_[0]);
        put(1, groups_[1]);
        put(2, groups_[2]);
        break;
    case Arrangement::twoColumns:
        put(0, groups_[0]);
        put(1, groups_[1]);
        // The third group goes below the second, so processing follows compositing in the
        // right-hand column.
        put(1, groups_[2]);
        break;
    case Arrangement::oneColumn:
        put(0, groups_[0]);
        put(0, groups_[1]);
        put(0, groups_[2]);
        break;
    }
    const int used = arrangement_ == Arrangement::threeColumns ? 3
        : arrangement_ == Arrangement::twoColumns              ? 2
                                                               : 1;
    for (int i = 0; i < 3; ++i) {
        QWidget* c = columns_[std::size_t(i)];
        c->setVisible(i < used);
        if (fixed) {
            c->setFixedWidth(columnWidth);
        } else {
            // Undoes an earlier setFixedWidth(), which sets both minimum and maximum to 330.
            // Otherwise a return to one column would leave it at that width.
            c->setMinimumWidth(0);
            c->setMaximumWidth(QWIDGETSIZE_MAX);
        }
        row_->setStretch(i, fixed ? 0 : 1);
    }
    // Exactly one side takes the spare width. With fixed columns it is the trailing stretch: at
    // 1,200 points the three columns and their gaps use 1,010 and the rest stays empty at the
    // right. With one column it is that column, which fills the host.
    row_->setStretch(3, fixed ? 1 : 0);
    updateGeometry();
}

void ClipAdjustments::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const Arrangement next = arrangementFor(width());
    // Only the width is looked at, so a change of height that follows from place() doesn't arrange
    // the columns again, and resizing within one range leaves the layout alone.
    if (next != arrangement_) {
        arrangement_ = next;
        place();
    }
}

} // namespace tx

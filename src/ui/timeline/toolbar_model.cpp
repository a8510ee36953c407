/*
 * Describes the toolbar row as plain data: items reads the model's blade, snapping and
 * selected-cut state together with the Context, and gives each key the action to run. Actions hold
 * a pointer to the model and act when called, so a list may be kept, but not longer than the
 * model. cutCountText feeds both the list and the widget's label, and variantFor decides which row
 * the widget shows.
 */
#include "ui/timeline/toolbar_model.h"

#include "editor/editor_model.h"
#include "editor/interaction.h"
#include "editor/refusal.h"
#include "ui/kit/key_names.h"

#include <QMap>

namespace tx {

namespace {

ToolbarItem key(
    const QString& title, const QString& symbol, bool lit, const QString& help, std::function<void()> action)
{
    return {ToolbarItem::Kind::key, title, symbol, lit, help, std::move(action)};
}

ToolbarItem of(ToolbarItem::Kind kind, const QString& title = {}, const QString& help = {})
{
    ToolbarItem item;
    item.kind = kind;
    item.title = title;
    item.help = help;
    return item;
}

} // namespace

// compact leaves out the two labels and shortens the transition menu's title; the keys are the
// same in both forms. Their titles must stay unique, because the toolbar finds a clicked key by
// title and runs the action of every key that matches.
QList<ToolbarItem> ToolbarModel::items(EditorModel& model, const Context& context, bool compact)
{
    using K = ToolbarItem::Kind;
    EditorModel* m = &model;
    QList<ToolbarItem> row;
    if (!compact)
        row.append(of(K::label, QStringLiteral("Timeline")));
    row.append(of(K::undock));
    row.append(key(QStringLiteral("Split"), QStringLiteral("scissors"), false,
        QStringLiteral("Cut every clip under the playhead (%1). Do it again and again down the timeline.")
            .arg(KeyNames::text(QKeySequence(Qt::CTRL | Qt::Key_B))),
        [m] { showRefusal(*m, m->splitAtPlayhead()); }));
    row.append(key(QStringLiteral("Blade"), QStringLiteral("line.diagonal"), model.interaction().bladeMode(),
        QStringLiteral("Blade / razor tool (B): click a clip to cut it right there"),
        [m] { toggleBlade(*m); }));
    row.append(key(QStringLiteral("Marker"), QStringLiteral("bookmark.fill"), false,
        QStringLiteral("Add a marker at the playhead (M)"), [m] { showRefusal(*m, m->addMarker()); }));
    row.append(key(QStringLiteral("Cut at Markers"), QStringLiteral("scissors.badge.ellipsis"), false,
        QStringLiteral("Cut every clip at every marker in one go"),
        [m] { showRefusal(*m, m->cutAtMarkers()); }));
    row.append(of(K::divider));
    row.append(key(QStringLiteral("Delete"), QStringLiteral("trash"), false,
        KeyNames::tip(QStringLiteral("Delete clip"), QKeySequence(Qt::Key_Backspace)),
        [m] { showRefusal(*m, m->deleteSelected(false)); }));
    row.append(key(QStringLiteral("Ripple"), QStringLiteral("arrow.left.to.line"), false,
        KeyNames::tip(
            QStringLiteral("Delete and close the gap"), QKeySequence(Qt::SHIFT | Qt::Key_Backspace)),
        [m] { showRefusal(*m, m->deleteSelected(true)); }));
    row.append(key(QStringLiteral("Duplicate"), QStringLiteral("plus.square.on.square"), false,
        KeyNames::tip(QStringLiteral("Duplicate clip"), QKeySequence(Qt::CTRL | Qt::Key_D)),
        [m] { showRefusal(*m, m->duplicateSelected()); }));
    // lit is the value at the time the list is made, while the action reads snapping again, so an
    // item from an older list still toggles the present state.
    row.append(key(QStringLiteral("Snap"), QStringLiteral("magnet"), model.snapping(),
        QStringLiteral("Snap clips and the playhead to edges and markers"),
        [m] { m->setSnapping(!m->snapping()); }));
    // The mixer flag is not part of the model, so both the lit state and the action come from
    // context. The action may be unset, which the toolbar checks before calling it.
    row.append(key(QStringLiteral("Mixer"), QStringLiteral("slider.vertical.3"), context.mixerDocked,
        QStringLiteral(
            "Show or hide the mixer under the timeline: faders, pan, meters, mute and solo. Pop Out "
            "(or %1) opens the full mixer with track effects.")
            .arg(KeyNames::text(QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_M))),
        context.toggleMixer));
    row.append(of(K::autoMenu));
    row.append(of(K::toolsMenu));
    row.append(of(K::spacer));
    const QString count = cutCountText(model);
    if (!count.isEmpty())
        row.append(of(K::cutCount, count));
    row.append(of(K::transitionMenu, transitionMenuTitle(compact),
        QStringLiteral("Put one transition on every cut in the project")));
    row.append(of(K::divider));
    if (!compact)
        row.append(of(K::label, QStringLiteral("Tracks")));
    row.append(key(QStringLiteral("Video"), QStringLiteral("plus.rectangle"), false,
        KeyNames::tip(
            QStringLiteral("Add a video track at the top"), QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_T)),
        [m] { m->addTrack(TrackKind::video, std::nullopt, true); }));
    row.append(key(QStringLiteral("Audio"), QStringLiteral("plus.circle"), false,
        KeyNames::tip(
            QStringLiteral("Add an audio track at the bottom"), QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_U)),
        [m] { m->addTrack(TrackKind::audio, std::nullopt, true); }));
    row.append(key(QStringLiteral("Empty"), QStringLiteral("minus.circle"), false,
        QStringLiteral("Remove every track that has no clips on it (Undo brings them back)"),
        [m] { showRefusal(*m, m->removeEmptyTracks()); }));
    return row;
}

QString ToolbarModel::cutCountText(const EditorModel& model)
{
    // One selected cut gives an empty string, on which the toolbar hides its label; two give "2
    // CUTS SELECTED".
    const qsizetype n = model.selectedCuts().size();
    return n >= 2 ? QString::number(n) + QStringLiteral(" CUTS SELECTED") : QString();
}

QString ToolbarModel::transitionMenuTitle(bool compact)
{
    return compact ? QStringLiteral("ALL CUTS") : QStringLiteral("TRANSITION ON ALL CUTS");
}

QList<MenuItem> ToolbarModel::transitionMenu(EditorModel& model, const QList<TransitionPresetRef>& presets)
{
    EditorModel* m = &model;
    QMap<QString, QList<MenuItem>> byCategory; // sorted by category
    // Appending keeps the input order inside a category: A in Wipe, B in Fade and C in Wipe give
    // Fade with B, then Wipe with A and C. Each entry copies its preset, so it does not depend on
    // the caller's list.
    for (const TransitionPresetRef& preset : presets)
        byCategory[preset.category].append(MenuItem::entry(preset.name,
            [m, preset] { showRefusal(*m, m->applyTransitionToAllCuts(preset, std::nullopt)); }));
    QList<MenuItem> items;
    for (auto it = byCategory.cbegin(); it != byCategory.cend(); ++it)
        items.append(MenuItem::sub(it.key(), it.value()));
    return items;
}

void ToolbarModel::toggleBlade(EditorModel& model)
{
    model.interaction().setBladeMode(!model.interaction().bladeMode());
    // The mode is read back after the change, so the message tells the state that resulted.
    model.setStatus(model.interaction().bladeMode() ? QStringLiteral(
                        "Blade on: click anywhere on a clip to cut it there. Press B or Esc to turn it off.")
                                                    : QStringLiteral("Blade off."));
}

// An exact fit counts as fitting, and the fuller row is tried first. With widths of 900 and 700,
// 900 available gives 0, 899 gives 1 and 699 gives 2.
int ToolbarModel::variantFor(double available, double fullWidth, double compactWidth)
{
    if (fullWidth <= available)
        return 0;
    if (compactWidth <= available)
        return 1;
    return 2;
}

} // namespace tx

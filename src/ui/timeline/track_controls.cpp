/*
 * Turns a track into the buttons of its header and the entries of its menu, each with an action
 * that edits the model. The track is read only while the lists are made; actions keep its id and a
 * pointer to the model, so they still find the track after a reordering but must not outlive the
 * model. Icons, lit states and titles are fixed when a list is made, so it has to be made again to
 * show a change.
 */
#include "ui/timeline/track_controls.h"
#include "editor/refusal.h"

#include "editor/editor_model.h"
#include "ui/kit/track_palette.h"

namespace tx {

namespace {

// An action that toggles one switch of the track with the given id, as the track is when clicked.
std::function<void()> toggle(
    EditorModel& model, const QUuid& id, EditorModel::TrackFlag flag, bool Track::*field)
{
    EditorModel* m = &model;
    return [m, id, flag, field] {
        // The track is looked up by id at the click, so the toggle flips its present value, and
        // nothing happens when the track is gone. flag and field have to name the same switch,
        // since one is written and the other read.
        for (const Track& t : m->project().tracks)
            if (t.id == id) {
                (void)m->setTrackFlag(id, flag, !(t.*field));
                // Leaves at once, since the edit may have changed the list being walked.
                return;
            }
    };
}

const QString changeTrack = QStringLiteral("Change track");

} // namespace

QList<HeaderButton> TrackControls::headerButtons(EditorModel& model, const Track& track)
{
    EditorModel* m = &model;
    const QUuid id = track.id;
    QList<HeaderButton> buttons;
    if (track.kind == TrackKind::video) {
        // The icon and the second value show whether the track can be seen, so the flag is
        // reversed here, and likewise for mute; solo and lock use theirs as it is.
        buttons.append({track.hidden ? QStringLiteral("eye.slash") : QStringLiteral("eye"), !track.hidden,
            QStringLiteral("Show / hide this track"),
            toggle(model, id, EditorModel::TrackFlag::hidden, &Track::hidden)});
    } else {
        buttons.append(
            {track.muted ? QStringLiteral("speaker.slash") : QStringLiteral("speaker.wave.2"), !track.muted,
                QStringLiteral("Mute"), toggle(model, id, EditorModel::TrackFlag::muted, &Track::muted)});
        buttons.append({QStringLiteral("s.circle"), track.solo, QStringLiteral("Solo: hear only this track"),
            toggle(model, id, EditorModel::TrackFlag::solo, &Track::solo)});
    }
    buttons.append({track.locked ? QStringLiteral("lock.fill") : QStringLiteral("lock.open"), track.locked,
        QStringLiteral("Lock: protect this track from changes"),
        toggle(model, id, EditorModel::TrackFlag::locked, &Track::locked)});
    // Tracks are stacked from the top in list order, so -1 stands for one place up.
    buttons.append({QStringLiteral("chevron.up"), false, QStringLiteral("Move track up"),
        [m, id] { showRefusal(*m, m->moveTrack(id, -1)); }});
    buttons.append({QStringLiteral("chevron.down"), false, QStringLiteral("Move track down"),
        [m, id] { showRefusal(*m, m->moveTrack(id, 1)); }});
    buttons.append({QStringLiteral("minus.circle.fill"), false, QStringLiteral("Delete this track"),
        [m, id] { showRefusal(*m, m->deleteTrack(id)); }});
    return buttons;
}

QString TrackControls::fxTitle(const Track& track)
{
    return QStringLiteral("FX \u00B7 ") + track.name;
}

// Sets the flag instead of toggling it, so running the action twice keeps the lane hidden.
std::function<void()> TrackControls::hideFxLane(EditorModel& model, const Track& track)
{
    EditorModel* m = &model;
    const QUuid id = track.id;
    return [m, id] { (void)m->setTrackFlag(id, EditorModel::TrackFlag::fxHidden, true); };
}

void TrackControls::rename(EditorModel& model, const Track& track, const QString& name)
{
    (void)model.updateTrack(
        track.id, [name](Track& t) { t.name = name; }, changeTrack);
}

QList<MenuItem> TrackControls::menu(EditorModel& model, const Track& track)
{
    EditorModel* m = &model;
    const QUuid id = track.id;
    const bool video = track.kind == TrackKind::video;
    const auto add = [m](TrackKind kind, std::optional<QUuid> near, bool above) {
        return [m, kind, near, above] { m->addTrack(kind, near, above); };
    };
    QList<MenuItem> items;
    // The third argument depends on the track's kind: a video track passes true for the two video
    // entries with a neighbour and for the plain Add Audio Track, another kind for the opposite
    // three.
    items.append(
        MenuItem::entry(QStringLiteral("Add Video Track Above"), add(TrackKind::video, id, true), video));
    items.append(
        MenuItem::entry(QStringLiteral("Add Video Track Below"), add(TrackKind::video, id, false), video));
    items.append(
        MenuItem::entry(QStringLiteral("Add Audio Track Above"), add(TrackKind::audio, id, true), !video));
    items.append(
        MenuItem::entry(QStringLiteral("Add Audio Track Below"), add(TrackKind::audio, id, false), !video));
    items.append(MenuItem::entry(
        QStringLiteral("Add Video Track"), add(TrackKind::video, std::nullopt, true), !video));
    items.append(
        MenuItem::entry(QStringLiteral("Add Audio Track"), add(TrackKind::audio, std::nullopt, true), video));
    items.append(MenuItem::divider());
    items.append(
        MenuItem::entry(QStringLiteral("Move Track Up"), [m, id] { showRefusal(*m, m->moveTrack(id, -1)); }));
    items.append(MenuItem::entry(
        QStringLiteral("Move Track Down"), [m, id] { showRefusal(*m, m->moveTrack(id, 1)); }));

    QList<MenuItem> colours;
    // Standard clears the optional index. The other entries store their place in
    // TrackPalette::names(), so the order of that list gives the stored numbers their meaning.
    colours.append(MenuItem::entry(QStringLiteral("Standard"), [m, id] {
        (void)m->updateTrack(
            id, [](Track& t) { t.colorIndex.reset(); }, changeTrack);
    }));
    const QList<QString>& names = TrackPalette::names();
    for (int i = 0; i < names.size(); ++i)
        colours.append(MenuItem::entry(names[i], [m, id, i] {
            (void)m->updateTrack(
                id, [i](Track& t) { t.colorIndex = i; }, changeTrack);
        }));
    items.append(MenuItem::sub(QStringLiteral("Track Color"), colours));

    if (video) {
        // An unset flag counts as not hidden. The value is captured, so a click does what the
        // entry's title says even if the flag has changed since.
        const bool hidden = track.fxHidden.value_or(false);
        items.append(MenuItem::entry(hidden ? QStringLiteral("Show FX Lane") : QStringLiteral("Hide FX Lane"),
            [m, id, hidden] { (void)m->setTrackFlag(id, EditorModel::TrackFlag::fxHidden, !hidden); }));
    }
    items.append(MenuItem::divider());
    items.append(MenuItem::entry(
        QStringLiteral("Delete Track"), [m, id] { showRefusal(*m, m->deleteTrack(id)); }, true, true));
    return items;
}

} // namespace tx

/*
 * Builds the clip menu as a list of items whose actions run later, when one is chosen. build()
 * puts together the main list and takes the Speed and Add Audio Effect submenus from speedMenu()
 * and audioEffectMenu(). Items that make no sense for the clip are left out, while others stay
 * listed with a condition passed as their third argument. Conditions are worked out when the menu
 * is built; actions hold the model by reference, so it must outlive the menu, and name the clip by
 * id.
 */
#include "ui/timeline/clip_menu.h"

#include "audio/audio_fx_kind_info.h"
#include "audio/audio_fx_operations.h"
#include "audio/loudness_normalizer.h"
#include "audio/loudness_target.h"
#include "editor/editor_model.h"
#include "editor/refusal.h"
#include "model/speed_ramps.h"

namespace tx {

namespace {

// An action that selects the clip first, so that operations on the selection act on this clip.
std::function<void()> onSelected(EditorModel& model, const QUuid& id, std::function<void()> then)
{
    // The id and the wrapped action are held by value because the caller's are gone by the time
    // the item is chosen. Selecting must come first, since duplicateSelected() and
    // deleteSelected() take no clip.
    return [&model, id, then = std::move(then)] {
        model.setSelection(Selection::clip(id));
        then();
    };
}

} // namespace

QList<MenuItem> ClipMenu::build(EditorModel& model, const TimelineDropServices& services, const Clip& clip,
    const Track& track, bool offline)
{
    const QUuid id = clip.id;
    // Stays empty for a clip of another kind or media the project does not know, and every item
    // that depends on the media is then left out.
    const std::optional<MediaItem> media
        = clip.kind == Clip::ClipKind::media ? model.project().mediaItem(clip.mediaID) : std::nullopt;
    QList<MenuItem> items;
    items << MenuItem::entry(
        QStringLiteral("Open Adjustments Panel"),
        [services, id] {
            // Tested again when the action runs, so an unset service is never called even if the
            // item is triggered.
            if (services.openClipPanel)
                services.openClipPanel(id);
        },
        bool(services.openClipPanel));
    items << MenuItem::divider();
    items << MenuItem::entry(
        QStringLiteral("Cut at Playhead"), [&model] { showRefusal(model, model.splitAtPlayhead()); });
    items << MenuItem::entry(QStringLiteral("Duplicate"),
        onSelected(model, id, [&model] { showRefusal(model, model.duplicateSelected()); }));
    items << MenuItem::entry(
        QStringLiteral("Remove Transition"), [&model, id] { (void)model.removeTransition(id); },
        clip.transitionIn.has_value());
    items << MenuItem::entry(QStringLiteral("Remove All Effects"),
        onSelected(model, id, [&model, id] { (void)model.clearEffects(id); }), !clip.effects.isEmpty());
    items << MenuItem::entry(
        QStringLiteral("Copy Effects to Every Clip on This Track"),
        [&model, id] { showRefusal(model, model.copyEffectsToTrack(id)); }, !clip.effects.isEmpty());
    // Offered only while picture and sound are still one clip: a linkID means the clip is already
    // linked, and it gets the unlink item below instead.
    if (track.kind == TrackKind::video && clip.kind == Clip::ClipKind::media && !clip.linkID && media
        && media->hasAudio)
        items << MenuItem::entry(QStringLiteral("Separate Sound to Its Own Track"),
            [&model, id] { showRefusal(model, model.detachAudio(id)); });
    if (clip.linkID)
        items << MenuItem::entry(
            QStringLiteral("Unlink Picture & Sound"), [&model, id] { showRefusal(model, model.unlink(id)); });
    // A still image has no speed to change.
    if (media && !media->isImage)
        items << MenuItem::sub(QStringLiteral("Speed"), speedMenu(model, services, clip, *media));
    if (media && media->hasAudio) {
        QList<MenuItem> loudness;
        // The target is captured by value, so each item keeps its own after the loop has moved on.
        for (LoudnessTarget target : allLoudnessTargets())
            loudness << MenuItem::entry(
                rawValue(target), [&model, id, target] { normalize(model, id, target); });
        items << MenuItem::sub(QStringLiteral("Normalize Loudness"), loudness);
        items << MenuItem::sub(QStringLiteral("Add Audio Effect"), audioEffectMenu(model, services, clip));
    }
    // Relinking acts on the media rather than on this clip, so the media's id is copied out here,
    // where it is known to be set.
    if (offline && clip.mediaID) {
        items << MenuItem::divider();
        items << MenuItem::entry(
            QStringLiteral("Relink Offline File…"),
            [&model, services, m = *clip.mediaID] {
                if (services.relink)
                    services.relink(model, m);
            },
            bool(services.relink));
    }
    items << MenuItem::divider();
    // Delete and Ripple Delete differ only in the flag given to deleteSelected().
    items << MenuItem::entry(QStringLiteral("Delete"),
        onSelected(model, id, [&model] { showRefusal(model, model.deleteSelected(false)); }), true, true);
    items << MenuItem::entry(QStringLiteral("Ripple Delete"),
        onSelected(model, id, [&model] { showRefusal(model, model.deleteSelected(true)); }), true, true);
    return items;
}

QList<MenuItem> ClipMenu::speedMenu(
    EditorModel& model, const TimelineDropServices& services, const Clip& clip, const MediaItem& media)
{
    const QUuid id = clip.id;
    QList<MenuItem> items;
    for (double speed : speeds)
        items << MenuItem::entry(
            Clip::fmt(speed) + QChar(0x00D7),
            [&model, services, id, speed] {
                if (services.setSpeed)
                    services.setSpeed(model, id, speed);
            },
            bool(services.setSpeed));
    items << MenuItem::divider();
    // Each action keeps its own capture of the preset's points, not the loop's reference to the
    // preset.
    for (const SpeedRamps::Preset& preset : SpeedRamps::presets())
        items << MenuItem::entry(
            QStringLiteral("Ramp: ") + preset.name,
            [&model, services, id, p = preset.points] {
                if (services.setRamp)
                    services.setRamp(model, id, p);
            },
            bool(services.setRamp));
    // Removing a ramp goes through the same service as setting one, with nullopt in place of
    // points.
    if (clip.hasRamp())
        items << MenuItem::entry(
            QStringLiteral("Remove Ramp"),
            [&model, services, id] {
                if (services.setRamp)
                    services.setRamp(model, id, std::nullopt);
            },
            bool(services.setRamp));
    // Reversing and freezing need a picture, so media with sound only gets neither.
    if (media.hasVideo) {
        items << MenuItem::divider();
        // One service serves both directions; only the label depends on whether the clip is
        // reversed now.
        items << MenuItem::entry(
            clip.reversedFrom ? QStringLiteral("Play Forwards") : QStringLiteral("Reverse"),
            [&model, services, id] {
                if (services.reverseClip)
                    services.reverseClip(model, id);
            },
            bool(services.reverseClip));
        // The service is given no clip, so this one is selected first. The playhead is compared
        // with the clip when the menu is built, not when the item is chosen.
        items << MenuItem::entry(QStringLiteral("Freeze Frame at Playhead"),
            onSelected(model, id,
                [&model, services] {
                    if (services.freezeFrame)
                        services.freezeFrame(model, 2);
                }),
            services.freezeFrame && clip.contains(model.playhead()));
    }
    return items;
}

QList<MenuItem> ClipMenu::audioEffectMenu(
    EditorModel& model, const TimelineDropServices& services, const Clip& clip)
{
    const QUuid id = clip.id;
    QList<MenuItem> items;
    for (AudioFXKind kind : allAudioFXKinds())
        items << MenuItem::entry(name(kind), [&model, id, kind] { addAudioFX(model, kind, {}, id); });
    // An unset service counts as an empty catalogue, and then the divider and the submenu are both
    // left out.
    const QList<MenuItem> catalogue
        = services.catalogueAudioMenu ? services.catalogueAudioMenu(model, id) : QList<MenuItem> {};
    if (!catalogue.isEmpty()) {
        items << MenuItem::divider();
        items << MenuItem::sub(QStringLiteral("Harmonvale"), catalogue);
    }
    return items;
}

} // namespace tx

// What the timeline's views need from subsystems above the editor model: the file drop road of
// the importer, the effect and transition catalogues, the favourites, the preview caches, the
// clip panel and the speed and relink operations. The composition root fills it in; a test sets
// fakes. Unset lookups find nothing, unset operations do nothing and their menu entries are
// disabled, unset file handling drops files silently. Every function is called on the main thread.
#pragma once

#include "editor/effect_preset_ref.h"
#include "editor/transition_preset_ref.h"
#include "model/speed_point.h"
#include "ui/kit/wave_shape.h"
#include "ui/timeline/menu_item.h"

#include <QImage>
#include <QList>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <optional>

namespace tx {

class EditorModel;
struct MediaItem;

struct TimelineDropServices {
    // Places the files one after another from t on the track (a new track each when none);
    // imports those not yet in the project first. Returns at once.
    std::function<void(EditorModel&, const QList<QUrl>& files, std::optional<int> trackIndex, double t)>
        dropFiles;
    std::function<std::optional<EffectPresetRef>(const QString& id)> effectByID;
    std::function<std::optional<TransitionPresetRef>(const QString& id)> transitionByID;
    // The catalogue category of an effect preset ("Blur", "Glow", ...) and the name of an engine.
    std::function<std::optional<QString>(const QString& presetID)> effectCategory;
    std::function<std::optional<QString>(const QString& engine)> engineName;
    // The favourite presets. Unset: the "fxFavorites" list of the defaults store.
    std::function<bool(const QString& presetID)> isFavorite;
    std::function<void(const QString& presetID)> toggleFavorite;

    // Cache look-ups only, never decoding: the thumbnails of a media item in time order (empty
    // while none arrived) and its waveform as bucket count and range function.
    std::function<QList<QImage>(const MediaItem&)> thumbs;
    struct Wave {
        int buckets = 0;
        WaveShape::RangeFn range;
        // Identity of the samples `range` reads (a new one whenever they change); blocks showing a
        // waveform without one are drawn afresh on every paint.
        const void* source = nullptr;
    };
    std::function<Wave(const MediaItem&)> wave;

    // Opens (or brings forward) the floating panel of a clip.
    std::function<void(const QUuid& clipID)> openClipPanel;
    // Speed and retiming: a constant speed, a ramp (none removes it), reverse or restore, and a
    // frozen frame of the selected clip at the playhead.
    std::function<void(EditorModel&, const QUuid& clipID, double speed)> setSpeed;
    std::function<void(EditorModel&, const QUuid& clipID, const std::optional<QList<SpeedPoint>>& points)>
        setRamp;
    std::function<void(EditorModel&, const QUuid& clipID)> reverseClip;
    std::function<void(EditorModel&, double length)> freezeFrame;
    // Finds a new file for an offline media item.
    std::function<void(EditorModel&, const QUuid& mediaID)> relink;
    // The catalogue's audio effects for an owner, grouped as its menu lists them.
    std::function<QList<MenuItem>(EditorModel&, const QUuid& owner)> catalogueAudioMenu;

    // Every member once, for the composition root's check that it connects each.
    template <class V> friend void hookMembers(V& v, const TimelineDropServices& s)
    {
        v.req("dropFiles", s.dropFiles);
        v.req("effectByID", s.effectByID);
        v.req("transitionByID", s.transitionByID);
        v.req("effectCategory", s.effectCategory);
        v.req("engineName", s.engineName);
        v.req("isFavorite", s.isFavorite);
        v.req("toggleFavorite", s.toggleFavorite);
        v.req("thumbs", s.thumbs);
        v.req("wave", s.wave);
        v.req("openClipPanel", s.openClipPanel);
        v.req("setSpeed", s.setSpeed);
        v.req("setRamp", s.setRamp);
        v.req("reverseClip", s.reverseClip);
        v.req("freezeFrame", s.freezeFrame);
        v.req("relink", s.relink);
        v.req("catalogueAudioMenu", s.catalogueAudioMenu);
    }
};

} // namespace tx

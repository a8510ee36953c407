// One piece on a track of the timeline: a stretch of a media item, a title or a solid colour,
// with every setting that shapes its picture and sound. Plain value of the project document.
//
// Three time bases never mix: timeline seconds (start, duration), source seconds (inPoint, into
// the media item) and clip-local seconds (from the clip's start; every keyframe time).
#pragma once

#include "model/audio_fx.h"
#include "model/blend_mode.h"
#include "model/clip_transform.h"
#include "model/effect_instance.h"
#include "model/key_settings.h"
#include "model/keyframed.h"
#include "model/mask_settings.h"
#include "model/media_ref.h"
#include "model/rgba.h"
#include "model/speed_point.h"
#include "model/title_settings.h"
#include "model/transition_instance.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace tx {

struct Clip {
    enum class ClipKind { media, title, color };

    // One knot of the clip's rate curve: t in clip-local seconds, r in source seconds per local second.
    struct RateKnot {
        double t;
        double r;
        friend bool operator==(const RateKnot&, const RateKnot&) = default;
    };

    static constexpr double minRate = 0.01; // lowest playback rate, source s per local s

    QUuid id = QUuid::createUuid();
    std::optional<QUuid> mediaID;
    QString name;
    double start = 0; // timeline seconds
    double inPoint = 0; // source seconds playing at the clip's start
    double duration = 0; // timeline seconds
    ClipKind kind = ClipKind::media;
    ClipTransform transform;
    QList<EffectInstance> effects;
    std::optional<TransitionInstance> transitionIn;
    BlendMode blend = BlendMode::normal;
    KeySettings key;
    MaskSettings mask;
    std::optional<TitleSettings> title;
    std::optional<RGBA> solid;
    Keyframed volume {1.0}; // gain factor, clip-local keys
    bool muted = false;
    double speed = 1;
    std::optional<QList<AudioFX>> audioFX; // processing order
    std::optional<double> gainDB; // absent = 0 dB
    std::optional<double> pan; // -1 left .. +1 right; absent = centre
    std::optional<double> fadeIn; // seconds
    std::optional<double> fadeOut; // seconds
    std::optional<QUuid> linkID;
    std::optional<QString> loopMode; // "loop", "once", "hold", "pingpong"; absent reads as "loop"
    std::optional<bool> flipX;
    std::optional<QList<SpeedPoint>> speedCurve; // a ramp only with two points or more
    std::optional<bool> keepPitch; // absent reads as true
    std::optional<MediaRef> reversedFrom;
    std::optional<MediaRef> smoothFrom;
    std::optional<QString> smooth; // "blend" or "flow"

    double end() const { return start + duration; }
    // Start included, end excluded.
    bool contains(double t) const { return t >= start && t < start + duration; }
    // Moves every keyframe time (transform, mask, volume, effect mixes and parameters) by d seconds.
    void shiftKeys(double d);
    bool hasRamp() const { return speedCurve && speedCurve->size() >= 2; }
    bool hasSpeedChange() const;
    // Footage seconds played over the whole duration, and the source time at the clip's end.
    double sourceLength() const { return sourceTime(duration); }
    double sourceEnd() const { return inPoint + sourceLength(); }

    // Time mapping between clip-local time and source seconds after the in-point.
    QList<RateKnot> rateKnots() const;
    // leftSide picks the rate just before a jump (two knots at one time) instead of just after.
    double rate(double atLocal, bool leftSide) const;
    double sourceTime(double atLocal) const;
    double localTime(double atSource) const;
    // A copy playing exactly the part between clip-local times a and b (same id).
    Clip slice(double a, double b) const;
    // The local length that plays this much footage with this clip's speed and ramp shape.
    double durationFor(double footage) const;
    // The short speed label drawn on the clip in the timeline ("2×", "ramp ◀︎", "0.25× smooth");
    // none for a clip that plays at normal speed, forwards and unsmoothed.
    std::optional<QString> speedBadge() const;
    // A speed multiplier as label text: whole tenths with "%g" ("2", "1.5"), else two decimals
    // ("0.25"), and no decimals from 10 up ("13"). C locale.
    static QString fmt(double x);

    friend bool operator==(const Clip&, const Clip&) = default;
};

QString rawValue(Clip::ClipKind kind);
std::optional<Clip::ClipKind> clipKindFromRaw(const QString& raw);

} // namespace tx

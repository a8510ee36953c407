#include "tools/auto/batch_operations.h"

#include "audio/audio_edit_hooks.h"
#include "audio/audio_fx_kind_info.h"
#include "audio/audio_fx_values.h"
#include "audio/hvfx.h"
#include "editor/edit_scope.h"
#include "editor/editor_model.h"
#include "editor/refusal.h"
#include "editor/title_template.h"
#include "presets/library.h"
#include "tools/auto/action_recorder.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace tx {

namespace {

QString clipCount(int n)
{
    return QStringLiteral("%1 clip%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("s"));
}

// Runs change on every track the scope allows, as one undo step; a refusal goes on the status line.
EditResult onTracks(EditorModel& model, const QString& label, const EditScope& scope,
    const std::function<void(Track&, const Project&)>& change)
{
    const EditResult result = model.edit(label, scope, [&](Project& p) {
        for (Track& t : p.tracks)
            if (scope.allows(t))
                change(t, p);
    });
    showRefusal(model, result);
    return result;
}

// A fade as the inspector stores it: none below a hundredth of a second.
std::optional<double> batchFade(double seconds)
{
    return seconds < 0.01 ? std::nullopt : std::optional<double>(seconds);
}

// Seconds of a stored fade as the status names them: to a hundredth, at least one decimal ("1.0",
// "2.5", "0.05").
QString fadeSecondsText(double seconds)
{
    QString text = QString::number(seconds, 'f', 2);
    if (text.endsWith(u'0'))
        text.chop(1);
    return text;
}

// Less than this apart, a clip ends where the picture or the sound ends, or where the clip after
// it on its track begins.
constexpr double kSameEnd = 0.01;

// Where the picture (the video tracks' clips, hidden tracks left out) or the sound (the audio
// tracks') begins and ends, and which clips open and close it: every clip that shows or plays in
// its first or last `seconds` (at least a hundredth of a second) and that no clip of its own track
// comes right before or after.
struct EndSpan {
    double first = std::numeric_limits<double>::infinity();
    double last = -std::numeric_limits<double>::infinity();
    double window = kSameEnd;

    static EndSpan of(const Project& p, TrackKind kind, double seconds)
    {
        EndSpan span;
        span.window = std::max(seconds, kSameEnd);
        for (const Track& t : p.tracks)
            if (t.kind == kind && !t.hidden)
                for (const Clip& c : t.clips)
                    if (c.duration > 0) {
                        span.first = std::min(span.first, c.start);
                        span.last = std::max(span.last, c.end());
                    }
        return span;
    }

    bool opens(const Track& t, const Clip& c) const
    {
        return c.start < first + window && std::none_of(t.clips.cbegin(), t.clips.cend(), [&](const Clip& o) {
            return o.id != c.id && o.duration > 0 && std::abs(o.end() - c.start) <= kSameEnd;
        });
    }
    bool closes(const Track& t, const Clip& c) const
    {
        return c.end() > last - window && std::none_of(t.clips.cbegin(), t.clips.cend(), [&](const Clip& o) {
            return o.id != c.id && o.duration > 0 && std::abs(o.start - c.end()) <= kSameEnd;
        });
    }
};

} // namespace

namespace BatchRange {

const ParamDescriptor& fadeSeconds()
{
    static const ParamDescriptor range = sliderParam("seconds", "Fade", 0, 10, 1);
    return range;
}

const ParamDescriptor& transitionSeconds()
{
    static const ParamDescriptor range = sliderParam("duration", "Transition", 0.1, 4, 1);
    return range;
}

const ParamDescriptor& silenceThreshold()
{
    static const ParamDescriptor range = sliderParam("threshold", "Threshold", -45, -35, -40);
    return range;
}

std::int64_t beatEvery(std::int64_t every)
{
    return std::clamp<std::int64_t>(every, 1, std::int64_t(1) << 20);
}

} // namespace BatchRange

EditResult applyEffectToAll(EditorModel& model, const QString& presetID)
{
    const Preset* preset = Library::find(presetID);
    if (!preset)
        return EditResult::unchanged();
    int count = 0;
    const EditResult result = onTracks(model, QStringLiteral("Effect on All Clips"),
        EditScope::of(TrackKind::video), [&](Track& t, const Project&) {
            for (Clip& c : t.clips)
                if (c.kind == Clip::ClipKind::media) {
                    c.effects.append(preset->instances());
                    ++count;
                }
        });
    if (!result.refusedEdit())
        model.setStatus(QStringLiteral("Added ") + preset->name + QStringLiteral(" to ") + clipCount(count)
            + QStringLiteral("."));
    return result;
}

EditResult setAllTransitionLengths(EditorModel& model, double asked)
{
    const double seconds = BatchRange::transitionSeconds().clamped(asked);
    return onTracks(model, QStringLiteral("Transition Lengths"), {}, [seconds](Track& t, const Project&) {
        for (Clip& c : t.clips)
            if (c.transitionIn)
                c.transitionIn->duration = std::min(c.duration / 2, seconds);
    });
}

EditResult addTitleAt(EditorModel& model, const QString& templateName, const QString& text, bool atEnd)
{
    const QList<TitleTemplate> templates = TitleTemplate::all();
    if (templates.isEmpty())
        return EditResult::unchanged();
    auto it = std::find_if(
        templates.begin(), templates.end(), [&](const TitleTemplate& t) { return t.name() == templateName; });
    const TitleTemplate& chosen = it == templates.end() ? templates.first() : *it;
    const double at = atEnd ? std::max(model.project().duration() - chosen.duration(), 0.0) : 0.0;
    const double playhead = model.playhead();
    model.seek(at, true);
    const EditResult added = model.addTitle(chosen);
    model.seek(playhead, true);
    const std::optional<Clip> selected = model.selectedClip();
    // Only a title that was added takes the text: with no video track nothing was placed.
    if (!added.changed || !selected || selected->kind != Clip::ClipKind::title)
        return added;
    return model.updateSelected([&text](Clip& c) {
        if (c.title)
            c.title->text = text;
    });
}

EditResult fadeEnds(EditorModel& model, double asked, ActionRecorder* recorder)
{
    const double seconds = BatchRange::fadeSeconds().clamped(asked);
    // The picture's ends and the sound's, each of its own: with the music running on past the last
    // picture, the picture still fades to black where it ends, and the music where it ends.
    const Project& now = model.project();
    const std::array<EndSpan, 2> spans {
        EndSpan::of(now, TrackKind::video, seconds), EndSpan::of(now, TrackKind::audio, seconds)};
    const auto spanOf = [&spans](const Track& t) { return spans[t.kind == TrackKind::video ? 0 : 1]; };
    // The shortest and longest fade stored: a clip shorter than twice the fade takes half its
    // length, and one under a fiftieth of a second takes none.
    std::optional<std::pair<double, double>> stored;
    auto store = [&stored](std::optional<double>& fade, double value) {
        fade = batchFade(value);
        if (fade)
            stored = stored ? std::pair {std::min(stored->first, *fade), std::max(stored->second, *fade)}
                            : std::pair {*fade, *fade};
    };
    const EditScope scope {};
    const EditResult result = model.edit(QStringLiteral("Fade In and Out"), scope, [&](Project& p) {
        // The ends of the linked partners of the clips faded: a picture's sound fades with it.
        QHash<QUuid, std::pair<double, double>> faded; // link -> (start faded in, end faded out)
        for (Track& t : p.tracks) {
            if (!scope.allows(t))
                continue;
            const EndSpan span = spanOf(t);
            for (Clip& c : t.clips) {
                if (!(c.duration > 0))
                    continue;
                const double fade = std::min(c.duration / 2, seconds);
                const bool opens = span.opens(t, c);
                const bool closes = span.closes(t, c);
                if (opens)
                    store(c.fadeIn, fade);
                if (closes)
                    store(c.fadeOut, fade);
                if (c.linkID && (opens || closes)) {
                    constexpr double none = std::numeric_limits<double>::quiet_NaN();
                    auto it = faded.find(*c.linkID);
                    if (it == faded.end())
                        it = faded.insert(*c.linkID, {none, none});
                    if (opens)
                        it->first = c.start;
                    if (closes)
                        it->second = c.end();
                }
            }
        }
        for (Track& t : p.tracks) {
            if (!scope.allows(t))
                continue;
            for (Clip& c : t.clips) {
                const auto it = c.linkID ? faded.constFind(*c.linkID) : faded.cend();
                if (it == faded.cend() || !(c.duration > 0))
                    continue;
                const double fade = std::min(c.duration / 2, seconds);
                if (std::abs(c.start - it->first) < kSameEnd)
                    store(c.fadeIn, fade);
                if (std::abs(c.end() - it->second) < kSameEnd)
                    store(c.fadeOut, fade);
            }
        }
    });
    showRefusal(model, result);
    if (result.refusedEdit())
        return result;
    if (recorder)
        recorder->note(RecAction::FadeEnds {seconds});
    const auto [least, most] = stored.value_or(std::pair {0.0, 0.0});
    const QString named = fadeSecondsText(least) == fadeSecondsText(most)
        ? fadeSecondsText(most)
        : fadeSecondsText(least) + QStringLiteral("\u2013") + fadeSecondsText(most);
    model.setStatus(QStringLiteral("Faded in from black and out to black (%1 s).").arg(named));
    return result;
}

EditResult addAudioFXToAll(EditorModel& model, const QString& name, const std::function<AudioFX()>& make)
{
    const AudioCatalog& catalog = audioEffects(model).catalog();
    int count = 0;
    const EditResult result
        = onTracks(model, QStringLiteral("Audio Effect on All Clips"), {}, [&](Track& t, const Project& p) {
              for (Clip& c : t.clips) {
                  if (c.kind != Clip::ClipKind::media || c.muted)
                      continue;
                  const auto media = p.mediaItem(c.mediaID);
                  if (!media || !media->hasAudio)
                      continue;
                  AudioFX fx = make();
                  for (auto it = fx.params.begin(); it != fx.params.end(); ++it)
                      *it = clampedValue(fx, it.key(), catalog);
                  QList<AudioFX> chain = c.audioFX.value_or(QList<AudioFX>());
                  chain.append(fx);
                  c.audioFX = chain;
                  ++count;
              }
          });
    if (!result.refusedEdit())
        model.setStatus(QStringLiteral("Added ") + name + QStringLiteral(" to ") + clipCount(count)
            + QStringLiteral(" with sound."));
    return result;
}

EditResult quickOnAll(EditorModel& model, QuickTransform::Key key)
{
    int count = 0;
    const EditResult result = onTracks(model, QStringLiteral("Quick Transform on All Clips"),
        EditScope::of(TrackKind::video), [&](Track& t, const Project& p) {
            for (Clip& c : t.clips) {
                QuickTransform::apply(key, c, p.settings);
                ++count;
            }
        });
    if (result.refusedEdit())
        return result;
    switch (key) {
    case QuickTransform::Key::fadeIn:
        model.setStatus(QStringLiteral("Faded in ") + clipCount(count) + QStringLiteral("."));
        break;
    case QuickTransform::Key::fadeOut:
        model.setStatus(QStringLiteral("Faded out ") + clipCount(count) + QStringLiteral("."));
        break;
    case QuickTransform::Key::pictureInPicture:
        model.setStatus(
            QStringLiteral("Put ") + clipCount(count) + QStringLiteral(" in picture-in-picture."));
        break;
    }
    return result;
}

EditResult addAudioFXToAll(EditorModel& model, AudioFXKind kind, const QMap<QString, double>& params)
{
    return addAudioFXToAll(model, tx::name(kind), [kind, params] { return makeAudioFX(kind, params); });
}

} // namespace tx

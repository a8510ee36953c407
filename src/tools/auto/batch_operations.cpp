#include "tools/auto/batch_operations.h"

#include "audio/audio_fx_kind_info.h"
#include "audio/audio_fx_values.h"
#include "editor/edit_scope.h"
#include "editor/editor_model.h"
#include "editor/refusal.h"
#include "editor/title_template.h"
#include "presets/library.h"
#include "tools/auto/action_recorder.h"

#include <algorithm>
#include <cmath>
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
    const double end = model.project().duration();
    // The shortest and longest fade stored: a clip shorter than twice the fade takes half its
    // length, and one under a fiftieth of a second takes none.
    std::optional<std::pair<double, double>> stored;
    auto store = [&stored](std::optional<double>& fade, double value) {
        fade = batchFade(value);
        if (fade)
            stored = stored ? std::pair {std::min(stored->first, *fade), std::max(stored->second, *fade)}
                            : std::pair {*fade, *fade};
    };
    const EditResult result
        = onTracks(model, QStringLiteral("Fade In and Out"), {}, [&](Track& t, const Project&) {
              for (Clip& c : t.clips) {
                  if (c.start < 0.01)
                      store(c.fadeIn, std::min(c.duration / 2, seconds));
                  if (std::abs(c.end() - end) <= 0.01)
                      store(c.fadeOut, std::min(c.duration / 2, seconds));
              }
          });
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
                      *it = clampedValue(fx, it.key());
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

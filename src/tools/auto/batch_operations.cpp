#include "tools/auto/batch_operations.h"

#include "audio/audio_fx_kind_info.h"
#include "audio/audio_fx_values.h"
#include "editor/editor_model.h"
#include "editor/title_template.h"
#include "presets/library.h"
#include "tools/auto/action_recorder.h"

#include <algorithm>

namespace tx {

namespace {

QString clipCount(int n)
{
    return QStringLiteral("%1 clip%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

void applyEffectToAll(EditorModel& model, const QString& presetID)
{
    const Preset* preset = Library::find(presetID);
    if (!preset)
        return;
    Project p = model.project();
    int count = 0;
    for (Track& t : p.tracks) {
        if (t.kind != TrackKind::video || t.locked)
            continue;
        for (Clip& c : t.clips)
            if (c.kind == Clip::ClipKind::media) {
                c.effects.append(preset->instances());
                ++count;
            }
    }
    model.setProject(p, QStringLiteral("Effect on All Clips"));
    model.setStatus(QStringLiteral("Added ") + preset->name + QStringLiteral(" to ") + clipCount(count)
        + QStringLiteral("."));
}

void setAllTransitionLengths(EditorModel& model, double seconds)
{
    Project p = model.project();
    for (Track& t : p.tracks)
        for (Clip& c : t.clips)
            if (c.transitionIn)
                c.transitionIn->duration = std::min(c.duration / 2, seconds);
    model.setProject(p, QStringLiteral("Transition Lengths"));
}

void addTitleAt(EditorModel& model, const QString& templateName, const QString& text, bool atEnd)
{
    const QList<TitleTemplate> templates = TitleTemplate::all();
    if (templates.isEmpty())
        return;
    auto it = std::find_if(
        templates.begin(), templates.end(), [&](const TitleTemplate& t) { return t.name() == templateName; });
    const TitleTemplate& chosen = it == templates.end() ? templates.first() : *it;
    const double at = atEnd ? std::max(model.project().duration() - chosen.duration(), 0.0) : 0.0;
    const double playhead = model.playhead();
    const Project before = model.project();
    model.seek(at, true);
    model.addTitle(chosen);
    model.seek(playhead, true);
    const std::optional<Clip> selected = model.selectedClip();
    // Only a title that was added takes the text: with no video track nothing was placed.
    if (model.project() != before && selected && selected->kind == Clip::ClipKind::title)
        model.updateSelected([&text](Clip& c) {
            if (c.title)
                c.title->text = text;
        });
}

void fadeEnds(EditorModel& model, double seconds)
{
    Project p = model.project();
    const double end = p.duration();
    for (Track& t : p.tracks)
        for (Clip& c : t.clips) {
            if (c.start < 0.01)
                c.fadeIn = std::min(c.duration / 2, seconds);
            if (std::abs(c.end() - end) <= 0.01)
                c.fadeOut = std::min(c.duration / 2, seconds);
        }
    model.setProject(p, QStringLiteral("Fade In and Out"));
    ActionRecorder::shared().note(RecAction::FadeEnds {seconds});
    model.setStatus(QString::asprintf("Faded in from black and out to black (%.1f s).", seconds));
}

void addAudioFXToAll(EditorModel& model, const QString& name, const std::function<AudioFX()>& make)
{
    Project p = model.project();
    int count = 0;
    for (Track& t : p.tracks) {
        if (t.locked)
            continue;
        for (Clip& c : t.clips) {
            if (c.kind != Clip::ClipKind::media || c.muted)
                continue;
            const auto media = p.mediaItem(c.mediaID);
            if (!media || !media->hasAudio)
                continue;
            QList<AudioFX> chain = c.audioFX.value_or(QList<AudioFX>());
            chain.append(make());
            c.audioFX = chain;
            ++count;
        }
    }
    model.setProject(p, QStringLiteral("Audio Effect on All Clips"));
    model.setStatus(QStringLiteral("Added ") + name + QStringLiteral(" to ") + clipCount(count)
        + QStringLiteral(" with sound."));
}

void quickOnAll(EditorModel& model, QuickTransform::Key key)
{
    Project p = model.project();
    int count = 0;
    for (Track& t : p.tracks) {
        if (t.kind != TrackKind::video || t.locked)
            continue;
        for (Clip& c : t.clips) {
            QuickTransform::apply(key, c, p.settings);
            ++count;
        }
    }
    model.setProject(p, QStringLiteral("Quick Transform on All Clips"));
    switch (key) {
    case QuickTransform::Key::fadeIn:
        model.setStatus(QStringLiteral("Faded in ") + clipCount(count) + QStringLiteral("."));
        return;
    case QuickTransform::Key::fadeOut:
        model.setStatus(QStringLiteral("Faded out ") + clipCount(count) + QStringLiteral("."));
        return;
    case QuickTransform::Key::pictureInPicture:
        model.setStatus(
            QStringLiteral("Put ") + clipCount(count) + QStringLiteral(" in picture-in-picture."));
        return;
    }
}

void addAudioFXToAll(EditorModel& model, AudioFXKind kind, const QMap<QString, double>& params)
{
    addAudioFXToAll(model, tx::name(kind), [kind, params] { return makeAudioFX(kind, params); });
}

} // namespace tx

/*
 * Turns typed text into an audio clip in two stages. The first runs at once: it checks the text,
 * fixes the file path and the start time, and hands the utterance to the renderer. The second is
 * posted to the scheduler when the renderer reports back: it builds a media item and a clip that
 * refers to it by identifier, and adds both in one edit. The path, start and text are copied into
 * the second stage, so it needs the model only for the project as it is by then.
 */
#include "tools/voice/add_speech.h"

#include "editor/clip_scope.h"
#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "editor/refusal.h"
#include "platform/sys/clock.h"
#include "platform/sys/same_instant.h"
#include "platform/sys/scheduler.h"
#include "tools/voice/speech_maker.h"
#include "tools/voice/speech_renderer.h"

#include <QPointer>
#include <QTextBoundaryFinder>
#include <QUrl>
#include <algorithm>

namespace tx::VoiceTools {

namespace {

// Whether a clip on the track shares time with the span from a to b. Touching ends don't count:
// beside a clip from 0 to 5, a voice from 5 to 8 fits, and kSameInstant absorbs small rounding
// errors.
bool overlaps(const Track& t, double a, double b)
{
    return std::any_of(t.clips.begin(), t.clips.end(),
        [&](const Clip& c) { return c.start < b - kSameInstant && c.end() > a + kSameInstant; });
}

} // namespace

QString speechName(const QString& trimmed)
{
    // User-perceived characters: a letter with its accents counts once.
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, trimmed);
    int count = 0;
    // Stays the whole length unless a 32nd boundary turns up. A text of 33 characters ends with
    // count 33 and the cut just after the 32nd.
    qsizetype cut = trimmed.size();
    while (f.toNextBoundary() != -1) {
        ++count;
        if (count == 32)
            cut = f.position();
    }
    if (count <= 32)
        return QStringLiteral("Voice: ") + trimmed;
    return QStringLiteral("Voice: ") + trimmed.left(cut) + QStringLiteral("\u2026");
}

EditResult addSpeech(EditorModel& model, const SpeechServices& services, const QString& text,
    const QString& voiceID, double rate, double pitch)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        const EditResult refused
            = EditResult::refused(QStringLiteral("Type something for the voice to say."));
        showRefusal(model, refused);
        return refused;
    }
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(services.clock->wallNow().time_since_epoch())
            .count());
    const QString path = SpeechMaker::filePath(trimmed, local, services.folder());
    const double start = model.playhead();
    model.setStatus(QStringLiteral("Recording the voice\u2026"));
    const Utterance u = SpeechMaker::utterance(trimmed, voiceID, rate, pitch);
    // The renderer's callback can run on the engine thread, so it uses this pointer only to post.
    // The guard is tested and followed in the posted task, where the model may already be gone.
    Scheduler* scheduler = &model.scheduler();
    QPointer<EditorModel> guard(&model);
    SpeechRenderer::render(*services.synth, *scheduler, *services.clock, u, path,
        [scheduler, guard, path, start, trimmed](const SpeechRenderer::Result& result) {
            scheduler->post([guard, path, start, trimmed, result] {
                if (!guard)
                    return;
                EditorModel& model = *guard;
                // Without a length there is no recording: the progress message is cleared, the
                // error shown, and the project left as it was.
                if (!result.seconds) {
                    model.setStatus({});
                    model.alert(QStringLiteral("Couldn't make the voice"), result.error);
                    return;
                }
                const double length = *result.seconds;
                MediaItem item;
                item.url = QUrl::fromLocalFile(path);
                item.name = speechName(trimmed);
                item.duration = length;
                item.hasVideo = false;
                item.hasAudio = true;
                Clip clip;
                clip.mediaID = item.id;
                clip.name = item.name;
                clip.start = start;
                clip.duration = length;

                const EditScope audio = EditScope::of(TrackKind::audio);
                QString trackName;
                // Never refused: the voice finds a track or gets its own.
                (void)model.edit(QStringLiteral("Add Speech"), unlockedTracks(), [&](Project& next) {
                    next.media.append(item);
                    Track* target = nullptr;
                    for (Track& t : next.tracks)
                        if (audio.allows(t) && !overlaps(t, start, start + length)) {
                            target = &t;
                            break;
                        }
                    // The pointer is taken after the append, because growing the list can move its
                    // tracks in memory.
                    if (!target) {
                        Track voice;
                        voice.kind = TrackKind::audio;
                        voice.name = QStringLiteral("Voice");
                        next.tracks.append(voice);
                        target = &next.tracks.back();
                    }
                    target->clips.append(clip);
                    // Keeps the track's clips in order of start; a stable sort leaves clips with
                    // equal starts in the order they had.
                    std::stable_sort(target->clips.begin(), target->clips.end(),
                        [](const Clip& a, const Clip& b) { return a.start < b.start; });
                    // Used for the status text below, so the edit has to run this function before
                    // it returns.
                    trackName = target->name;
                });
                model.setSelection(Selection::clip(clip.id));
                if (model.hooks().generateWave)
                    model.hooks().generateWave(model, item);
                model.setStatus(
                    QString::asprintf("Added %.1f seconds of voice on %s. It's also in the Media bin.",
                        length, qUtf8Printable(trackName)));
            });
        });
    return EditResult::unchanged();
}

} // namespace tx::VoiceTools

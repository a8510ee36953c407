/*
 * Turns the speech in chosen clips into caption clips, and holds the commands that start such a
 * job, restyle captions or remove the word highlight. autoCaptions refuses early what it can, then
 * calls run, which copies what the worker needs into its closure. The worker transcribes clip by
 * clip, moves the words from media time to timeline time, groups them into lines and posts one
 * result through the scheduler. That posted call clears the running state and hands the lines to
 * finish, which makes the job's only edit. The cancel and alive flags are shared between the
 * closures and this object, so they outlive either side.
 */
#include "tools/captions/caption_jobs.h"

#include "editor/editor_document.h"
#include "editor/editor_services.h"
#include "editor/file_dialogs.h"
#include "editor/refusal.h"
#include "model/error_log.h"
#include "platform/sys/clock.h"
#include "platform/sys/defaults.h"
#include "platform/sys/scheduler.h"
#include "tools/captions/caption_clips.h"

#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <pthread.h>

namespace tx {

namespace {

// The clip is a copy and its path is looked up beforehand, so the worker never reads the project
// while the main thread may be editing it.
struct JobClip {
    Clip clip;
    QString path;
};

} // namespace

CaptionJobs::CaptionJobs(Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
{
}

// The alive flag goes down first, so a progress text or result already posted finds it false and
// leaves this object alone. Cancelling comes before joining, or the wait would last for all the
// clips still to be transcribed.
CaptionJobs::~CaptionJobs()
{
    *alive_ = false;
    stop();
    join();
}

Defaults& CaptionJobs::defaults() const
{
    return services_.defaults ? *services_.defaults : Defaults::standard();
}

void CaptionJobs::stop()
{
    // Null before the first job and again once a result has been handled, so a stop with nothing
    // running does nothing.
    if (cancelled_)
        cancelled_->store(true);
}

void CaptionJobs::join()
{
    // Waiting for the thread does not clear running_; that happens only when the posted result
    // runs on the main thread.
    worker_.join();
}

// Call only when running() is false, as autoCaptions checks: the join below would otherwise hold
// up the main thread until the earlier job ended.
void CaptionJobs::run(EditorDocument& model, const QList<Clip>& clips, const QString& localeID,
    const Captions::Style& style, Captions::Mode mode)
{
    QList<JobClip> job;
    // A clip whose media item is gone from the project is left out, so the job can be shorter than
    // the list given; the progress texts count the job.
    for (const Clip& c : clips)
        if (const std::optional<MediaItem> item = model.project().mediaItem(c.mediaID))
            job.append({c, item->url.toLocalFile()});
    // Read once, so that the worker's line limit and the title layout in finish use the same size
    // even if the project's settings change meanwhile.
    const SizeD frame = model.project().settings.renderSize();
    join(); // the previous worker has already reported; only its thread remains
    running_ = true;
    emit runningChanged(true);
    const QString name
        = job.size() == 1 ? job.front().clip.name : QString::number(job.size()) + QStringLiteral(" clips");
    model.setStatus(QStringLiteral("Listening to ") + name + QStringLiteral("\u2026"));

    // A new flag for each job. The worker holds its own share, so resetting the member does not
    // take the flag away from it.
    cancelled_ = std::make_shared<std::atomic<bool>>(false);
    Scheduler* scheduler = &model.scheduler();
    Clock* clock = services_.clock ? services_.clock : &Clock::system();
    SpeechRecognizer* recognizer = services_.recognizer;
    // Becomes null when the document is destroyed. The worker only carries it along; it is tested
    // and used in the calls posted to the main thread.
    QPointer<EditorDocument> target(&model);
    // A job of minutes: a thread of its own rather than a slot of the background pool.
    worker_.start([this, job, localeID, style, mode, frame, scheduler, clock, recognizer, target,
                      cancelled = cancelled_, alive = alive_, read = services_.read,
                      root = services_.temporaryRoot](const std::atomic<bool>&) {
        pthread_setname_np(pthread_self(), "Tavrix captions");
        const int count = int(job.size());
        // Minus infinity lets the first progress report through, whatever the clock reads.
        double lastProgress = -std::numeric_limits<double>::infinity();
        QList<Captions::Line> lines;
        QString failure;
        QStringList notices;
        QList<Unread> unread;
        for (int index = 0; index < count && failure.isEmpty(); ++index) {
            const Clip& clip = job[index].clip;
            auto progress = [&](double fraction) {
                const double now = clock->now();
                // Status texts are more than 0.4 seconds apart across the whole job, since
                // lastProgress lives outside the loop over the clips.
                if (now - lastProgress <= 0.4)
                    return;
                lastProgress = now;
                // Each clip counts as an equal share whatever its length: halfway through the
                // second of four clips is (1 + 0.5) / 4, shown as 37%.
                const int percent = int((index + fraction) / count * 100);
                const QString which = count == 1 ? clip.name
                                                 : QStringLiteral("clip ") + QString::number(index + 1)
                        + QStringLiteral(" of ") + QString::number(count);
                const QString text = QStringLiteral("Making captions: ") + which + QStringLiteral(", ")
                    + QString::number(percent) + QStringLiteral("%\u2026");
                scheduler->post([target, alive, text] {
                    if (*alive && target)
                        target->setStatus(text);
                });
            };
            // Only the stretch of the file that the clip uses is transcribed. The words come back
            // in seconds of the file, not of the clip or the timeline, hence the mapping below.
            const Transcriber::Outcome outcome
                = Transcriber::transcribe(*recognizer, job[index].path, clip.inPoint,
                    CaptionCommands::sourceLength(clip), localeID, progress, *cancelled, read, root);
            // Several clips can bring the same notice, which the user should read only once.
            for (const QString& notice : outcome.notices)
                if (!notices.contains(notice))
                    notices.append(notice);
            // A stop may arrive after the transcriber last looked at the flag, so the flag is read
            // here too. The word "stopped" is a marker that finish compares with, not a text for
            // the user.
            if (outcome.cancelled || cancelled->load()) {
                failure = QStringLiteral("stopped");
                break;
            }
            if (outcome.failure) {
                failure = *outcome.failure;
                break;
            }
            // Not a failure: the words heard so far are kept and the job goes on with the next
            // clip. For a clip that begins 60 seconds into its file, a loss at 180 means partly
            // heard, a loss at 60 or earlier means nothing heard. Two clips that lose the same
            // file at the same point give one entry.
            if (outcome.unreadFrom) {
                const Unread lost {job[index].path, *outcome.unreadFrom, *outcome.unreadFrom <= clip.inPoint};
                if (!unread.contains(lost))
                    unread.append(lost);
            }
            QList<Captions::Word> words;
            for (const Captions::Word& w : outcome.words) {
                // A word belongs to the clip by its start alone, with 0.05 seconds of grace at the
                // front: a clip from 10 to 15 keeps a word starting at 9.96 and drops one starting
                // at 15. A word may still run past the clip's end, which is why that end is passed
                // on below.
                const Captions::Word mapped {w.text, CaptionCommands::timelineTime(clip, w.start),
                    CaptionCommands::timelineTime(clip, w.end)};
                if (mapped.start >= clip.start - 0.05 && mapped.start < clip.end())
                    words.append(mapped);
            }
            // Grouping clip by clip keeps words of two clips out of one line.
            lines += mode == Captions::Mode::words
                ? Captions::singleWords(words, clip.end())
                : Captions::group(words, style.lineLimit(frame), 7, 0.6, 0.7, clip.end());
        }
        // The recogniser's model goes with the job (a stop has already ended it).
        recognizer->release();
        // None stands for a stopped or failed job, an empty list for one that ran through without
        // finding a word.
        std::optional<QList<Captions::Line>> result;
        // Clips on different tracks can overlap in time, and each clip's lines were settled
        // without knowledge of the others, so the merged list is sorted and its overlaps trimmed
        // here.
        if (failure.isEmpty())
            result = Captions::untangle(lines);
        scheduler->post([this, alive, target, result, failure, notices, unread, style, mode, frame] {
            if (!*alive)
                return;
            // Cleared even when the document is gone, and before finish, which may wait for the
            // user's answer to a question.
            running_ = false;
            cancelled_.reset();
            emit runningChanged(false);
            if (target)
                finish(*target, result, failure, unread, style, mode, frame);
            // Comes after finish so that the job's own result is told first. The document is
            // tested again because finish has run in between.
            if (target && !notices.isEmpty() && failure != u"stopped")
                target->alert(CaptionCommands::modelReplaced, notices.join(QStringLiteral("\n\n")));
        });
    });
}

// Goes through the outcomes in turn: stopped, failed, partly unread, no words, placed. Every early
// return leaves the project as it was.
void CaptionJobs::finish(EditorDocument& model, const std::optional<QList<Captions::Line>>& lines,
    const QString& failure, const QList<Unread>& unread, const Captions::Style& style, Captions::Mode mode,
    SizeD frame)
{
    if (failure == u"stopped") {
        model.setStatus(CaptionCommands::stopped);
        return;
    }
    if (!failure.isEmpty()) {
        model.setStatus(QString());
        model.alert(CaptionCommands::notMade, failure);
        return;
    }
    // Must come before the test for no words, or a file that vanished during the job would be
    // reported as a clip without talking.
    if (!unread.isEmpty()) {
        const QString lost = CaptionCommands::unreadText(unread);
        if (!lines || lines->isEmpty()) {
            model.setStatus(QString());
            model.alert(CaptionCommands::notMade,
                lost + QStringLiteral("\n\nCheck that the file is still there and plays, then try again."));
            return;
        }
        const QString question = lost
            + QStringLiteral(
                "\n\nThe file may have been moved, changed or damaged while Tavrix was listening. "
                "Keep the captions of what was heard, or place none?");
        model.log().note(QStringLiteral("alert"), CaptionCommands::partlyHeard, question);
        // Answer 0 is the first choice, keepHeard. With no dialogs to ask through, the answer is
        // -1, so captions of a partly heard job are never placed unasked.
        const int answer = model.hooks().dialogs
            ? model.hooks().dialogs->confirm(CaptionCommands::partlyHeard, question,
                {CaptionCommands::keepHeard, CaptionCommands::placeNone})
            : -1;
        if (answer != 0) {
            model.setStatus(CaptionCommands::nonePlaced);
            return;
        }
    }
    if (!lines || lines->isEmpty()) {
        model.setStatus(QString());
        model.alert(QStringLiteral("No talking found"),
            QStringLiteral(
                "Tavrix listened but didn't hear any words it could write down. Check the clip has "
                "speech (not just music) and that the language is right."));
        return;
    }
    // Word boxes need text layout, so building waits for the main thread. It is done ahead of the
    // edit, whose function then only places finished clips.
    const Captions::Built built = Captions::build(*lines, style, mode, frame);
    const EditResult placed
        = model.edit(QStringLiteral("Auto Captions"), Captions::placingScope(model.project()),
            [&built](Project& p) { Captions::place(p, built.captions, built.highlights); });
    // autoCaptions starts no job while the track is locked, but it can be locked while the job
    // listens.
    if (placed.refusedEdit()) {
        showRefusal(model, placed, RefusalShown::alert, Captions::unlockMessage);
        model.setStatus(QString());
        return;
    }
    const qsizetype n = built.captions.size();
    model.setStatus(QStringLiteral("Added ") + QString::number(n) + QStringLiteral(" caption")
        + (n == 1 ? QString() : QStringLiteral("s"))
        + QStringLiteral(
            " on the Captions track. Double-click one to fix a word; TOOLS \u203A Captions \u203A "
            "Restyle changes the look of them all."));
}

namespace CaptionCommands {

// Rounds down, so the text never claims that more was heard than was: 179.8 gives 2:59. Negative
// input counts as zero. For 3723 seconds, the 62 whole minutes leave 2 after the hour, giving
// 1:02:03; minutes are padded only behind an hour.
QString clockText(double seconds)
{
    const qint64 whole = qint64(std::floor(std::max(0.0, seconds)));
    const qint64 h = whole / 3600, m = whole / 60 % 60, s = whole % 60;
    const QString ss = QString::number(s).rightJustified(2, u'0');
    if (h > 0)
        return QString::number(h) + u':' + QString::number(m).rightJustified(2, u'0') + u':' + ss;
    return QString::number(m) + u':' + ss;
}

QString unreadText(const QList<CaptionJobs::Unread>& unread)
{
    QStringList sentences;
    for (const CaptionJobs::Unread& u : unread) {
        const QString file
            = QStringLiteral("\u201C") + QFileInfo(u.path).fileName() + QStringLiteral("\u201D");
        sentences.append(u.none
                ? file + QStringLiteral(" couldn't be read.")
                : file + QStringLiteral(" couldn't be read after ") + clockText(u.from) + u'.');
    }
    return sentences.join(u'\n');
}

namespace {

// Shows the refusal and returns it, so that a command can refuse in one statement and the user is
// told each time.
EditResult refuse(EditorDocument& model, const QString& why, RefusalShown where = RefusalShown::statusLine,
    const QString& alertMessage = {})
{
    const EditResult refused = EditResult::refused(why);
    showRefusal(model, refused, where, alertMessage);
    return refused;
}

} // namespace

// localTime takes media time counted from the in point and gives time counted from the clip's
// start. Where it leaves its input unchanged, a clip at 10 with in point 5 plays source second 7
// at 10 + (7 - 5) = 12.
double timelineTime(const Clip& clip, double source)
{
    return clip.start + clip.localTime(source - clip.inPoint);
}

double sourceLength(const Clip& clip)
{
    return clip.sourceLength();
}

QList<Clip> captionableClips(const EditorDocument& model, const std::optional<QUuid>& trackID)
{
    const Project& project = model.project();
    QList<Clip> clips;
    for (const Track& t : project.tracks) {
        if ((trackID && t.id != *trackID) || t.muted)
            continue;
        for (const Clip& c : t.clips) {
            if (c.kind != Clip::ClipKind::media || c.muted)
                continue;
            const std::optional<MediaItem> item = project.mediaItem(c.mediaID);
            if (!item || !item->hasAudio || item->isImage || model.offline().contains(item->id))
                continue;
            clips.append(c);
        }
    }
    // Stable, so clips that start together stay in track order.
    std::stable_sort(
        clips.begin(), clips.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    return clips;
}

// Returns as soon as the worker has started; the edit follows later from finish. Ids that no
// longer name a clip are passed over, and only an empty remainder is refused. The clips are not
// tested for sound or muting here, as captionableClips does.
EditResult autoCaptions(EditorDocument& model, CaptionJobs& jobs, const QList<QUuid>& clipIDs,
    const QString& localeID, const Captions::Style& style, Captions::Mode mode)
{
    QList<Clip> clips;
    for (const QUuid& id : clipIDs)
        if (const std::optional<Clip> c = model.clip(id))
            clips.append(*c);
    if (clips.isEmpty())
        return refuse(model, QStringLiteral("Nothing to caption"), RefusalShown::alert,
            QStringLiteral(
                "Select a clip with talking in it (or choose All clips with sound) and try again."));
    if (jobs.running())
        return refuse(model, alreadyRunning);
    // Checked now as well as when the words are back, so that no long job runs for nothing.
    if (Captions::placingScope(model.project()).shutOut(model.project()))
        return refuse(model, Captions::lockedTitle, RefusalShown::alert, Captions::unlockMessage);
    if (const std::optional<QString> problem = Transcriber::offlineProblem(jobs.recognizer(), localeID))
        return refuse(model, Transcriber::languageName(localeID) + QStringLiteral(" isn't on this computer"),
            RefusalShown::alert, *problem);
    // Remembered only once no check can refuse the job any more.
    Captions::setLastStyleID(jobs.defaults(), style.id);
    // Recognition needs no permission here: it always counts as allowed.
    jobs.run(model, clips, localeID, style, mode);
    return EditResult::unchanged();
}

EditResult restyleCaptions(EditorDocument& model, CaptionJobs& jobs, const Captions::Style& style)
{
    const EditScope captions = Captions::captionScope();
    // Asked of the caption tracks alone, before the highlight track joins the scope: an unlocked
    // highlight track could otherwise hide that every caption track is locked.
    if (captions.shutOut(model.project()))
        return refuse(model, captions.refusal);
    // The captions' tracks and the word highlight track drawn over them.
    const std::optional<int> hi = Captions::highlightTrackIndex(model.project());
    // A null id stands for no highlight track, and the predicate tests for it so that it matches
    // no track.
    const QUuid highlight = hi ? model.project().tracks[*hi].id : QUuid();
    EditScope scope = captions;
    // Asks the copied captions scope, because this very function replaces the candidate test of
    // scope and would otherwise call itself.
    scope.candidate = [captions, highlight](const Track& t) {
        return captions.isCandidate(t) || (!highlight.isNull() && t.id == highlight);
    };
    int n = 0;
    // The function answers with the reason to refuse, or with an empty text to let the edit stand.
    // n carries the count out for the status text.
    const EditResult result = model.tryEdit(QStringLiteral("Restyle Captions"), scope, [&](Project& p) {
        n = Captions::restyle(p, style);
        return n < 1 ? QStringLiteral("There are no captions yet. Make some with Auto Captions first.")
                     : QString();
    });
    if (result.refusedEdit()) {
        showRefusal(model, result);
        return result;
    }
    Captions::setLastStyleID(jobs.defaults(), style.id);
    model.setStatus(QStringLiteral("Restyled ") + QString::number(n) + QStringLiteral(" caption")
        + (n == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" as ") + style.name + u'.');
    return result;
}

EditResult removeWordHighlights(EditorDocument& model)
{
    const std::optional<int> hi = Captions::highlightTrackIndex(model.project());
    if (!hi)
        return refuse(model, QStringLiteral("There's no word highlight to remove."));
    // The track is held by its id, since an index names only a position in the list. The edit
    // removes the whole track, not just its clips.
    const QUuid id = model.project().tracks[*hi].id;
    const EditResult result = model.edit(QStringLiteral("Remove Word Highlight"),
        EditScope {[id](const Track& t) { return t.id == id; }},
        [&id](Project& p) { p.tracks.removeIf([&id](const Track& t) { return t.id == id; }); });
    if (result.refusedEdit()) {
        showRefusal(model, result);
        return result;
    }
    model.setStatus(QStringLiteral("Removed the word highlight. The captions are still there."));
    return result;
}

} // namespace CaptionCommands

} // namespace tx

/*
 * Holds the state of the cover maker and keeps slow work off its own thread. Building movies,
 * scanning, loading photos and rendering run as background jobs that work on copies and hand
 * results back through publish(), which posts them to the scheduler; only there is the model
 * changed. Generation numbers drop results of superseded scans and renders, and the chosen id does
 * so for full-size frames. A new picture, design or preview size goes through refresh(), which
 * renders the preview after a short delay.
 */
#include "tools/cover/cover_maker_model.h"

#include "editor/editor_document.h"
#include "editor/playhead_clock.h"
#include "editor/timecode.h"
#include "model/project.h"
#include "platform/sys/background_job.h"
#include "platform/sys/scheduler.h"
#include "tools/cover/cover_movie.h"
#include "tools/cover/cover_renderer.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace tx {

QString CoverMakerModel::rawValue(Scope scope)
{
    return scope == Scope::timeline ? QStringLiteral("Whole timeline") : QStringLiteral("Selected clip");
}

// self_ is a shared cell holding this; jobs and timers keep only a weak pointer to it, so they
// never keep the model alive and can tell when it is gone.
CoverMakerModel::CoverMakerModel(CoverMakerServices services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
    , self_(std::make_shared<CoverMakerModel*>(this))
{
}

// Emptying the cell makes results still on their way do nothing, even if one of them holds the
// cell at this moment.
CoverMakerModel::~CoverMakerModel()
{
    *self_ = nullptr;
    if (renderTimer_)
        scheduler().cancel(renderTimer_);
}

// Jobs take this scheduler along as a plain pointer, so one passed in through the services must
// outlive every job started here.
Scheduler& CoverMakerModel::scheduler() const
{
    return services_.scheduler ? *services_.scheduler : Scheduler::main();
}

void CoverMakerModel::runInBackground(std::function<void()> job)
{
    if (services_.background) {
        services_.background(std::move(job));
        return;
    }
    BackgroundJobs::shared().start(std::move(job));
}

std::shared_ptr<CoverMovie> CoverMakerModel::buildMovie(const Project& project, QString* error) const
{
    if (services_.buildMovie)
        return services_.buildMovie(project, error);
    return CoverMovie::build(project, error);
}

// Doesn't emit changed(); each caller does so after it, itself or through setPicture().
void CoverMakerModel::setNote(const QString& note)
{
    note_ = note;
}

// Takes effect with the next scan; the candidates already found stay.
void CoverMakerModel::setScope(Scope scope)
{
    if (scope_ == scope)
        return;
    scope_ = scope;
    emit changed();
}

// Emits and renders again on every call, without comparing, unlike the setters below.
void CoverMakerModel::setPicture(std::optional<CoverPicture> picture)
{
    picture_ = std::move(picture);
    emit changed();
    refresh();
}

void CoverMakerModel::setDesign(const CoverDesign& design)
{
    if (design == design_)
        return;
    design_ = design;
    emit changed();
    refresh();
}

void CoverMakerModel::setPreviewID(const QString& id)
{
    if (id == previewID_)
        return;
    previewID_ = id;
    emit changed();
    refresh();
}

// No refresh(), since the preview doesn't depend on the file format.
void CoverMakerModel::setJpeg(bool jpeg)
{
    if (jpeg_ == jpeg)
        return;
    jpeg_ = jpeg;
    emit changed();
}

// Two samples per second within 8 to 32: 3 s gives 8, 10 s gives 20 and 16 s or more gives 32. The
// inner limit keeps a huge length from overflowing the conversion to int.
int CoverMakerModel::sampleCount(double seconds)
{
    return std::clamp(int(std::min(2 * seconds, 1e6)), 8, 32);
}

// Shrinks the longer side to previewSide with the proportions kept, and never enlarges; fractions
// are cut off.
QSize CoverMakerModel::previewSize(const CoverSize& size)
{
    const double scale = std::min(double(previewSide) / std::max(size.width, size.height), 1.0);
    return QSize(int(size.width * scale), int(size.height * scale));
}

// The project's name replaces the title only while that is still the default, so a title already
// typed is kept.
void CoverMakerModel::start(EditorDocument& model)
{
    const Project& project = model.project();
    if (design_.title == CoverDesign().title && project.name != QStringLiteral("Untitled"))
        design_.title = project.name;
    if (!CoverTemplates::all().isEmpty()) {
        // Assigned directly rather than through setDesign(), so that title and template together
        // cause one changed() and one refresh().
        CoverDesign copy = design_;
        CoverTemplates::all().front().apply(copy);
        design_ = copy;
    }
    emit changed();
    refresh();
    if (project.duration() > 0.1) {
        scan(model);
    } else {
        setNote(QStringLiteral("The timeline is empty: use your own photo, or add clips first."));
        emit changed();
    }
}

// Replaces any running scan. Raising the old flag ends its work early, while the new generation
// number turns away results it has already posted; neither alone does both.
void CoverMakerModel::scan(EditorDocument& model)
{
    scanFlag_->store(true);
    ++scanGeneration_; // the running scan, if any, no longer publishes anything
    // A copy, because the job reads it on another thread while the document may be edited.
    const Project project = model.project();
    double from = 0;
    double to = project.duration();
    if (scope_ == Scope::clip) {
        if (const std::optional<Clip> clip = model.selectedClip()) {
            from = clip->start;
            to = clip->end();
        } else {
            setNote(QStringLiteral("No clip is selected, so the whole timeline was searched."));
        }
    }
    // Only where a picture is: past the last video clip, or under audio alone, there is black.
    const std::vector<CoverFrames::Span> spans = CoverFrames::pictureSpans(project, from, to);
    double shown = 0;
    for (const CoverFrames::Span& s : spans)
        shown += s.second - s.first;
    if (shown <= 0.05) {
        setNote(QStringLiteral("There's nothing on the timeline to search."));
        // A scan stopped above would otherwise leave the button at "Looking…" for good.
        scanning_ = false;
        emit changed();
        return;
    }
    scanning_ = true;
    progress_ = 0;
    candidates_.clear();
    emit changed();

    // The count follows the length that shows a picture, not the range: a 60 s timeline with 5 s
    // of video gets 10 samples, all within the video.
    const std::vector<double> times = CoverFrames::times(spans, sampleCount(shown));
    // Each scan has its own flag. Setting the shared one back to false would let the stopped scan
    // run on.
    auto flag = std::make_shared<std::atomic<bool>>(false);
    scanFlag_ = flag;
    const std::uint64_t generation = scanGeneration_;
    Scheduler* sched = &scheduler();
    std::weak_ptr<CoverMakerModel*> weak = self_;
    const CoverFaceDetector faces = services_.faces;
    // Copied out of the services so that the job needs nothing from the model, which may be gone
    // by the time it runs.
    const auto build = services_.buildMovie;
    runInBackground([sched, weak, generation, flag, times, faces, build, project] {
        QString error;
        std::shared_ptr<CoverMovie> movie
            = build ? build(project, &error) : CoverMovie::build(project, &error);
        if (!movie) {
            publish(sched, weak, [generation, error](CoverMakerModel& m) {
                if (generation != m.scanGeneration_)
                    return;
                m.scanning_ = false;
                m.setNote(QStringLiteral("Couldn't read the timeline: ") + error);
                emit m.changed();
            });
            return;
        }
        // Posted ahead of the results because choose() takes the full-size frame from movie_.
        publish(sched, weak, [generation, movie](CoverMakerModel& m) {
            if (generation == m.scanGeneration_)
                m.movie_ = movie;
        });
        auto report = [sched, weak, generation](double fraction) {
            publish(sched, weak, [generation, fraction](CoverMakerModel& m) {
                if (generation != m.scanGeneration_)
                    return; // a report of a scan that was superseded or stopped
                m.progress_ = fraction;
                emit m.changed();
            });
        };
        QList<CoverCandidate> found = CoverFrames::scan(
            *movie, times, 8, report, [flag] { return flag->load(); }, faces);
        publish(sched, weak, [generation, found = std::move(found)](CoverMakerModel& m) {
            // A stopped scan returns an empty list, but whatever raises the flag also raises the
            // generation, so that list ends here and isn't reported as "No usable frames".
            if (generation != m.scanGeneration_)
                return;
            m.scanning_ = false;
            m.candidates_ = found;
            if (found.isEmpty())
                m.setNote(
                    QStringLiteral("No usable frames were found. Try \u201CUse my own photo\u2026\u201D."));
            else
                m.setNote(QStringLiteral("Best ") + QString::number(found.size())
                    + QStringLiteral(" frames, best first. Click one to use it."));
            emit m.changed();
            // The best frame is taken unasked only while there is no picture, so a photo or frame
            // picked during the scan stays.
            if (!m.picture_ && !found.isEmpty())
                m.choose(found.front());
        });
    });
}

// Ends the scan and the preview work. A render already running can't be interrupted, but it finds
// a newer generation and its image is dropped.
void CoverMakerModel::stop()
{
    scanFlag_->store(true);
    ++scanGeneration_;
    ++renderGeneration_;
    if (renderTimer_) {
        scheduler().cancel(renderTimer_);
        renderTimer_ = 0;
    }
    if (scanning_) {
        // A stopped scan never publishes; the button must not stay at "Looking…".
        scanning_ = false;
        emit changed();
    }
}

// Shows the small scanned frame at once, then swaps in the full-size one when it is ready. Without
// a movie, or if that frame can't be read, the small one stays.
void CoverMakerModel::choose(const CoverCandidate& candidate)
{
    chosen_ = candidate.id;
    setPicture(CoverPicture {candidate.image, candidate.faces});
    // Holding the movie keeps it alive for the job even if a new scan replaces movie_ meanwhile.
    const std::shared_ptr<const CoverMovie> movie = movie_;
    if (!movie)
        return;
    const int side = std::max(movie->renderSize().width(), movie->renderSize().height());
    const QUuid id = candidate.id;
    const QList<QRectF> faces = candidate.faces;
    const double time = candidate.time;
    Scheduler* sched = &scheduler();
    std::weak_ptr<CoverMakerModel*> weak = self_;
    runInBackground([sched, weak, movie, side, id, faces, time] {
        // Trimmed like the scanned frame, so the candidate's face boxes, being fractions of the
        // picture, are used again without a second detection.
        const QImage full = CoverFrames::frame(*movie, time, side, true);
        if (full.isNull())
            return;
        publish(sched, weak, [id, full, faces](CoverMakerModel& m) {
            // Another candidate, a photo or the playhead frame may have been picked in the
            // meantime; each of them changes or clears chosen_.
            if (m.chosen_ == id)
                m.setPicture(CoverPicture {full, faces});
        });
    });
}

// Builds a movie from the project as it is now, since movie_ may date from before the latest
// edits. busy_ is cleared on each way out of the job, with or without a frame.
void CoverMakerModel::usePlayhead(EditorDocument& model, const PlayheadClock& playhead)
{
    const Project project = model.project();
    const double t = playhead.t();
    busy_ = true;
    emit changed();
    const auto build = services_.buildMovie;
    const CoverFaceDetector faces = services_.faces;
    Scheduler* sched = &scheduler();
    std::weak_ptr<CoverMakerModel*> weak = self_;
    runInBackground([sched, weak, project, t, build, faces] {
        QString error;
        std::shared_ptr<CoverMovie> movie
            = build ? build(project, &error) : CoverMovie::build(project, &error);
        if (!movie) {
            publish(sched, weak, [](CoverMakerModel& m) {
                m.setNote(QStringLiteral("Couldn't read the timeline."));
                m.busy_ = false;
                emit m.changed();
            });
            return;
        }
        const int side = std::max(movie->renderSize().width(), movie->renderSize().height());
        const QImage frame = CoverFrames::frame(*movie, t, side, true);
        std::optional<CoverPicture> picture;
        if (!frame.isNull())
            picture = CoverPicture {frame, CoverFrames::faces(frame, faces)};
        const int fps = int(project.settings.fps);
        publish(sched, weak, [movie, picture, t, fps](CoverMakerModel& m) {
            m.movie_ = movie;
            m.busy_ = false;
            if (picture) {
                // Without this, a full-size frame still on its way from choose() would replace the
                // picture set here.
                m.chosen_.reset();
                m.setNote(QStringLiteral("Using the frame at ") + Timecode::string(t, fps) + u'.');
                // Emits changed() itself, which also covers the note and busy_; the failure path
                // below has to emit on its own.
                m.setPicture(picture);
                return;
            }
            m.setNote(QStringLiteral("Couldn't get the frame at the playhead."));
            emit m.changed();
        });
    });
}

// A cancelled panel, or services without one, leaves everything as it was: busy_ is set only once
// there is a file.
void CoverMakerModel::useOwnPhoto()
{
    FileDialogs::OpenPanel panel;
    panel.allowed.mimeTypes = {QStringLiteral("image/*")};
    panel.message = QStringLiteral("Choose a photo for the cover");
    const std::optional<QUrl> url
        = services_.panels.openImage ? services_.panels.openImage(panel) : std::nullopt;
    if (!url || url->isEmpty())
        return;
    busy_ = true;
    emit changed();
    const CoverFaceDetector faces = services_.faces;
    const QUrl file = *url;
    Scheduler* sched = &scheduler();
    std::weak_ptr<CoverMakerModel*> weak = self_;
    runInBackground([sched, weak, file, faces] {
        const QImage image = CoverRenderer::loadPicture(file, 4096);
        std::optional<CoverPicture> picture;
        if (!image.isNull())
            picture = CoverPicture {image, CoverFrames::faces(image, faces)};
        publish(sched, weak, [picture, file](CoverMakerModel& m) {
            m.busy_ = false;
            if (picture) {
                m.chosen_.reset();
                m.setNote(QStringLiteral("Using ") + QFileInfo(file.toLocalFile()).fileName() + u'.');
                m.setPicture(picture);
                return;
            }
            m.setNote(QStringLiteral("That picture couldn't be opened."));
            emit m.changed();
        });
    });
}

void CoverMakerModel::applyTemplate(const CoverTemplate& t)
{
    templateID_ = t.id;
    CoverDesign copy = design_;
    t.apply(copy);
    // Needed for templateID_: setDesign() stays silent when the template leaves the design as it
    // was.
    emit changed();
    setDesign(copy);
}

// Each call restarts the delay, so a burst of changes, such as typing a title, ends in one render.
// The generation covers what the timer can't: a render already running for an older state.
void CoverMakerModel::refresh()
{
    if (renderTimer_)
        scheduler().cancel(renderTimer_);
    const std::uint64_t generation = ++renderGeneration_;
    std::weak_ptr<CoverMakerModel*> weak = self_;
    renderTimer_ = scheduler().after(previewDelay, [weak, generation] {
        const auto alive = weak.lock();
        if (!alive || !*alive)
            return;
        CoverMakerModel& m = **alive;
        if (generation != m.renderGeneration_)
            return;
        // The timer has fired, so its id must not be cancelled later.
        m.renderTimer_ = 0;
        // Read when the delay is over, not when refresh() was called, so the last of several
        // changes is what gets drawn.
        const CoverDesign design = m.design_;
        const std::optional<CoverPicture> picture = m.picture_;
        const QSize size = previewSize(CoverSizes::byID(m.previewID_));
        Scheduler* sched = &m.scheduler();
        m.runInBackground([sched, weak, generation, design, picture, size] {
            const QImage image = CoverRenderer::render(design, picture, size.width(), size.height());
            publish(sched, weak, [generation, image](CoverMakerModel& m) {
                if (generation != m.renderGeneration_ || image.isNull())
                    return; // a newer request superseded this one, or the render failed
                m.preview_ = image;
                emit m.changed();
            });
        });
    });
}

// Callable from any job thread. The model is looked up only inside the posted function, so fn
// isn't run once the model is gone, and fn may use its members freely.
void CoverMakerModel::publish(Scheduler* scheduler, std::weak_ptr<CoverMakerModel*> weak, Publish fn)
{
    scheduler->post([weak = std::move(weak), fn = std::move(fn)] {
        const auto alive = weak.lock();
        if (alive && *alive)
            fn(**alive);
    });
}

} // namespace tx

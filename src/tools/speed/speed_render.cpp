/*
 * Builds ffmpeg command lines for reversed and slow-motion copies of a stretch of media, runs
 * them, and saves single frames as PNG pictures. Each request first works out its final file name
 * and hands back a usable file already there. Otherwise a movie is rendered under a hidden
 * temporary name in the same folder and renamed once complete. runJob() is the one place that
 * starts the program, and the list behind jobs() is how stop(), stopAll() and isRunning() find a
 * render. Every job opened must end in closeJob() or stopAll(), which remove its temporary files.
 * Stills take a separate path through a background task and have no job.
 */
#include "tools/speed/speed_render.h"

#include "media/ffmpeg_runner.h"
#include "platform/image/affine_transform.h"
#include "platform/media/asset.h"
#include "platform/media/image_generator.h"
#include "platform/sys/background_job.h"
#include "platform/sys/file_names.h"
#include "platform/sys/processors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <memory>

namespace tx {

namespace {

// One render in flight: what a Stop reaches and what stopAll() cleans up. Main thread.
struct Job {
    // May be null: stop() and isRunning() then can't find the job, but stopAll() still ends it and
    // running() still counts it.
    QUuid id;
    // Lets the end of a run be reported as a stop instead of a failure, and keeps a run that has
    // not started yet from starting.
    bool stopped = false;
    // The runner is set to delete itself, so a plain pointer could be left dangling; this one
    // turns null.
    QPointer<FfmpegRunner> runner;
    QString temporary; // the work folder or the render file, removed on every way out
    bool folder = false;

    // Also called after success. A render file already renamed is no longer under this name, so
    // removing it does nothing; a work folder still holds its parts and goes with them.
    void clean() const
    {
        if (temporary.isEmpty())
            return;
        if (folder)
            QDir(temporary).removeRecursively();
        else
            QFile::remove(temporary);
    }
};

QList<std::shared_ptr<Job>>& jobs()
{
    static QList<std::shared_ptr<Job>> all;
    return all;
}

std::shared_ptr<Job> openJob(const QUuid& id)
{
    auto job = std::make_shared<Job>();
    job->id = id;
    jobs().append(job);
    return job;
}

// Does no harm after stopAll() has emptied the list: the removal then finds nothing. The callers
// run it before their own callback, so a callback that asks isRunning() gets the state after this
// job.
void closeJob(const std::shared_ptr<Job>& job)
{
    job->clean();
    jobs().removeAll(job);
}

QString cformat(const char* format, double value)
{
    return QString::asprintf(format, value); // the program runs in the C locale for numbers
}

// Made absolute so that the files built from it begin with a slash, which is how runJob() picks
// paths out of the arguments.
QString folderOf(const SpeedRender::Setup& setup)
{
    return QDir(setup.folder ? setup.folder() : CameraVideo::convertedFolder()).absolutePath();
}

// Zero or a negative count means all usable processors.
int threadsOf(const SpeedRender::Setup& setup)
{
    return setup.threads > 0 ? setup.threads : usableProcessors();
}

QString baseOf(const QString& source)
{
    return SpeedRender::safeName(QFileInfo(source).completeBaseName());
}

QString newID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

void deliver(const SpeedRender::Done& done, SpeedRender::Result result)
{
    // Posted to the event loop, so a caller gets its answer after its own call has returned, even
    // when the file was there already.
    QTimer::singleShot(0, QCoreApplication::instance(), [done, result = std::move(result)] {
        if (done)
            done(result);
    });
}

bool opensAsMovie(const QString& path)
{
    const std::shared_ptr<Asset> asset = Asset::make(path);
    // The comparison is also false for a NaN duration, which is thereby turned down.
    return asset->load() && asset->duration().seconds() > 0 && !asset->tracks(MediaType::video).empty();
}

// Whether a render holds something to play: a duration, and pictures when its source has them.
bool rendered(const QString& path, const QString& source)
{
    const std::shared_ptr<Asset> asset = Asset::make(path);
    if (!asset->load() || !(asset->duration().seconds() > 0))
        return false;
    if (!asset->tracks(MediaType::video).empty())
        return true;
    // No pictures in the render: acceptable when the source loads and has none either, as with a
    // sound file.
    const std::shared_ptr<Asset> original = Asset::make(source);
    return original->load() && original->tracks(MediaType::video).empty();
}

// An earlier render under the final name is taken only when it is a whole movie; anything else
// there is removed so that it is rendered again.
bool reusable(const QString& path, bool picture)
{
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    // Existing is not enough: a still must be readable as an image, and a movie must load with a
    // duration and a video track.
    const bool good
        = info.isFile() && info.size() > 0 && (picture ? QImageReader(path).canRead() : opensAsMovie(path));
    if (!good)
        QFile::remove(path);
    return good;
}

// Runs the program once and calls done once, unless stopAll() deletes the runner first. `total` is
// the length in seconds of the output, against which progress is measured. The caller keeps
// ownership of the job and closes it in done.
void runJob(const QStringList& arguments, double total, SpeedRender::Progress progress,
    std::function<void(const SpeedRender::RunResult&)> done, const SpeedRender::Setup& setup,
    const std::shared_ptr<Job>& job)
{
    const std::optional<QString> program = setup.program ? setup.program() : CameraVideo::ffmpeg();
    if (!program) {
        // Reported through the event loop, like a real run, so done is not called from inside the
        // caller.
        QTimer::singleShot(0, QCoreApplication::instance(), [done] {
            done(SpeedRender::RunResult {false, CameraVideo::missingConverter});
        });
        return;
    }
    QStringList paths; // taken out of an error line before it is read
    for (const QString& a : arguments)
        if (a.startsWith(u'/'))
            paths.append(a);
    // Stays empty without a listener or a positive total, as there is then nothing to measure
    // against.
    std::function<void(double)> report;
    if (progress && total > 0)
        report = std::move(progress);
    auto* runner = new FfmpegRunner(QFileInfo(*program).absoluteFilePath(), SpeedRender::lead() + arguments,
        std::move(report), [done, job, paths](const FfmpegRunner::Result& r) {
            // Must come before done: for a reversal, done starts the next part, which stores its
            // own runner in the same job. Clearing afterwards would wipe that pointer and put the
            // new run out of reach of stop().
            job->runner = nullptr;
            // Tested before the outcome, so a run stopped just as it succeeds still counts as
            // stopped.
            if (job->stopped)
                done({false, SpeedRender::stoppedText});
            else if (!r.started)
                done({false, QStringLiteral("The converter couldn't start: ") + r.startError});
            else if (r.succeeded)
                done({true, {}});
            else
                done({false, CameraVideo::explain(FfmpegRunner::lastUsefulLine(r.errorLines), paths)});
        });
    runner->setTotal(total);
    runner->setDiesWithParent(true);
    runner->setAutoDelete(true);
    job->runner = runner;
    // stop() may have set the flag while the job had no runner. The new runner is then thrown away
    // unstarted and the stop reported through the event loop.
    if (job->stopped) {
        job->runner = nullptr;
        delete runner;
        QTimer::singleShot(0, QCoreApplication::instance(), [done] {
            done(SpeedRender::RunResult {false, SpeedRender::stoppedText});
        });
        return;
    }
    runner->start();
}

// The parts of one reversal, rendered one after another, then joined.
struct Reversal : std::enable_shared_from_this<Reversal> {
    QString source;
    double from = 0;
    double length = 0;
    bool hasAudio = false;
    SpeedRender::Progress progress;
    SpeedRender::Done done;
    SpeedRender::Setup setup;
    std::shared_ptr<Job> job;
    QString work;
    QString output;
    // How many 2 s slices cover the stretch; also the divisor for progress.
    int parts = 1;
    int index = 0;
    // Paths in playing order of the source; joinList() turns the order round.
    QStringList finished;

    // Renders one slice, then returns; its callback raises index and calls this again until the
    // slices run out. ffmpeg's reverse filter holds its whole input in memory, so slices of at
    // most 2 s keep that bounded. From 10 s with a length of 5 s the slices start at 10, 12 and 14
    // and last 2, 2 and 1 s.
    void next()
    {
        while (index < parts) {
            const double start = from + 2.0 * index;
            const double len = std::min(from + length - start, 2.0);
            // Skips a sliver left by rounding: a length of 4.005 s gives three slices, the last of
            // 0.005 s.
            if (len <= 0.01) {
                ++index;
                continue;
            }
            const QString part = QDir(work).filePath(QString::asprintf("part%04d.mov", index));
            // The callbacks hold this shared pointer; nothing else keeps the reversal alive while
            // the program runs.
            auto self = shared_from_this();
            const int i = index;
            runJob(
                SpeedRender::reversePartArguments(source, start, len, hasAudio, part, threadsOf(setup)), len,
                [self, i](double p) {
                    // Half way through the second of three parts this gives (1 + 0.5) / 3 = 0.5.
                    // The cap at 0.97 leaves the end for joining, and 1 is reported after the file
                    // is in place.
                    if (self->progress)
                        self->progress(std::min((i + p) / self->parts, 0.97));
                },
                [self, part](const SpeedRender::RunResult& r) {
                    // One failed or stopped part ends the whole reversal; finish() deletes the
                    // parts made so far.
                    if (!r.ok)
                        return self->finish({std::nullopt, r.why});
                    self->finished.append(part);
                    ++self->index;
                    self->next();
                },
                setup, job);
            return;
        }
        join();
    }

    void join()
    {
        const QString list = QDir(work).filePath(QStringLiteral("list.txt"));
        QSaveFile file(list);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(SpeedRender::joinList(finished).toUtf8());
            file.commit();
        }
        const QString joined = QDir(work).filePath(QStringLiteral("joined.mov"));
        auto self = shared_from_this();
        // The join is given no progress callback, so the bar rests where the last part left it.
        runJob(
            SpeedRender::joinArguments(list, joined), length, {},
            [self, joined](const SpeedRender::RunResult& r) {
                if (!r.ok)
                    return self->finish({std::nullopt, r.why});
                // Moved out before finish() runs, because that deletes the work folder the joined
                // file lies in. QFile::rename does not overwrite, so this relies on reverse()
                // having cleared an unusable file from the final name.
                if (!QFile::rename(joined, self->output))
                    return self->finish({std::nullopt, QStringLiteral("Couldn't save the reversed copy.")});
                if (self->progress)
                    self->progress(1.0);
                self->finish({self->output, {}});
            },
            setup, job);
    }

    // The single way out of a reversal, good or bad. The job is closed before the callback, so the
    // callback already sees it as ended.
    void finish(const SpeedRender::Result& result)
    {
        closeJob(job);
        if (done)
            done(result);
    }
};

} // namespace

// For file names: 12.5 becomes 12_500. Values that agree to three decimals give the same tag.
QString SpeedRender::tag(double value)
{
    return cformat("%.3f", value).replace(u'.', u'_');
}

// A slash would split the name into folders and a zero character would cut the path short, so both
// become underscores before the general clean-up.
QString SpeedRender::safeName(const QString& name)
{
    QString out = name;
    out.replace(u'/', u'_');
    out.replace(QChar(0), u'_');
    // Then the one name maker: no line breaks or other controls, no leading dots (a hidden file),
    // never empty, short enough for what the render names append.
    return FileNames::safe(out, QStringLiteral("Clip"));
}

// Options put ahead of every run. -nostdin keeps the program from waiting on a terminal, so -y is
// needed to overwrite without asking; -progress pipe:1 writes progress to standard output in a
// form that can be parsed.
QStringList SpeedRender::lead()
{
    return {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-y"),
        QStringLiteral("-nostats"), QStringLiteral("-progress"), QStringLiteral("pipe:1")};
}

// 10-bit 4:2:2 ProRes with uncompressed sound. Each picture is coded on its own, which is what
// lets the reversed parts be joined by copying; all parts must use these same settings.
QStringList SpeedRender::prores(int threads)
{
    return {QStringLiteral("-c:v"), QStringLiteral("prores_ks"), QStringLiteral("-profile:v"),
        QStringLiteral("2"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv422p10le"),
        QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), QStringLiteral("-threads"),
        QString::number(threads)};
}

// Builds slowdowns below 0.5 from a chain, as one atempo filter goes no lower. For 0.2 it halves
// twice and ends with 0.8: 0.5 × 0.5 × 0.8 = 0.2. Factors of 1 or more, and NaN, give a tempo of
// 1.
QString SpeedRender::atempo(double factor)
{
    if (!(factor < 1))
        return QStringLiteral("atempo=") + cformat("%.6f", 1.0);
    // The same floor as in stretch(), so sound and picture are slowed by the same amount.
    double f = std::max(factor, 0.05);
    QStringList chain;
    while (f < 0.5) {
        chain.append(QStringLiteral("atempo=0.5"));
        f *= 2;
    }
    chain.append(QStringLiteral("atempo=") + cformat("%.6f", f));
    return chain.join(u',');
}

// The stretch is part of the name, for example "Beach reversed 2_000-6_500.mov" for 4.5 s from
// second 2, so another stretch gets its own file.
QString SpeedRender::reversedName(const QString& source, double from, double length)
{
    return baseOf(source) + QStringLiteral(" reversed ") + tag(from) + u'-' + tag(from + length)
        + QStringLiteral(".mov");
}

// Speed, mode and frame rate join the stretch in the name, so changing one of them leads to a new
// render instead of reusing the old one.
QString SpeedRender::smoothName(
    const QString& source, double from, double length, double speed, int fps, const QString& mode)
{
    return baseOf(source) + QStringLiteral(" slowmo ") + safeName(mode) + u' ' + tag(speed)
        + QStringLiteral("x ") + tag(from) + u'-' + tag(from + length) + u' ' + QString::number(fps)
        + QStringLiteral("fps.mov");
}

QString SpeedRender::stillName(const QString& name, double at)
{
    return safeName(name) + QStringLiteral(" freeze ") + tag(at) + QStringLiteral(".png");
}

QStringList SpeedRender::reversePartArguments(
    const QString& source, double start, double length, bool hasAudio, const QString& part, int threads)
{
    // -ss and -t stand before -i and so limit what is read; the reverse filter gets just this
    // slice. The question marks make each mapped stream optional, so a source lacking one does not
    // fail for that.
    QStringList args {QStringLiteral("-ss"), cformat("%.6f", start), QStringLiteral("-t"),
        cformat("%.6f", length), QStringLiteral("-i"), source, QStringLiteral("-map"),
        QStringLiteral("0:v:0?"), QStringLiteral("-map"), QStringLiteral("0:a:0?"), QStringLiteral("-vf"),
        QStringLiteral("reverse")};
    if (hasAudio)
        args << QStringLiteral("-af") << QStringLiteral("areverse");
    return args + prores(threads) + QStringList {part};
}

// Lists the parts last first: each is already reversed inside, so playing them in this order
// reverses the whole. Three parts come out as 2, 1, 0.
QString SpeedRender::joinList(const QStringList& parts)
{
    QStringList lines;
    for (auto it = parts.crbegin(); it != parts.crend(); ++it) {
        QString path = *it;
        // In ffmpeg's list format a quote inside a quoted path must close the quotes, add an
        // escaped quote and open them again.
        lines.append(QStringLiteral("file '") + path.replace(u'\'', QStringLiteral("'\\''")) + u'\'');
    }
    return lines.join(u'\n');
}

QStringList SpeedRender::joinArguments(const QString& list, const QString& joined)
{
    // -safe 0 is needed because the list holds absolute paths, which the concat reader otherwise
    // refuses. Copying the streams avoids a second encode.
    return {QStringLiteral("-f"), QStringLiteral("concat"), QStringLiteral("-safe"), QStringLiteral("0"),
        QStringLiteral("-i"), list, QStringLiteral("-c"), QStringLiteral("copy"), joined};
}

// How many times longer the result lasts: 0.25 gives 4. Below 0.05, and for NaN, it is 20, the
// value 0.05 itself gives.
double SpeedRender::stretch(double speed)
{
    return speed >= 0.05 ? 1 / speed : 20;
}

// For 2 s at speed 0.25, the timestamps are multiplied by 4 and the output is cut at 8 s.
QStringList SpeedRender::smoothArguments(const QString& source, double from, double length, double speed,
    int fps, const QString& mode, bool hasAudio, const QString& output, int threads)
{
    // "flow" estimates motion between pictures; any other mode blends neighbouring ones. It must
    // follow setpts in the filter chain: the pictures are spread out first, then the gaps are
    // filled at the project's rate.
    const QString interpolation = QStringLiteral("minterpolate=fps=") + QString::number(fps)
        + (mode == u"flow" ? QStringLiteral(":mi_mode=mci:mc_mode=aobmc:me_mode=bidir:vsbmc=1")
                           : QStringLiteral(":mi_mode=blend"));
    // The interpolation makes no picture after the last source frame, so a stretch read exactly
    // would end one stretched source frame early; a little more is read and the output is cut at
    // the stretched length instead. Where the source ends within that read, its last picture is
    // held for the rest of it, so a stretch that ends with the source still lasts its full time.
    QStringList args {QStringLiteral("-ss"), cformat("%.6f", from), QStringLiteral("-t"),
        cformat("%.6f", length + smoothReadAhead), QStringLiteral("-i"), source, QStringLiteral("-map"),
        QStringLiteral("0:v:0?"), QStringLiteral("-map"), QStringLiteral("0:a:0?"), QStringLiteral("-vf"),
        QStringLiteral("tpad=stop_mode=clone:stop_duration=") + cformat("%.6f", smoothReadAhead)
            + QStringLiteral(",setpts=") + cformat("%.6f", stretch(speed)) + QStringLiteral("*PTS,")
            + interpolation};
    // Without this the mapped sound would be copied at its own pace into a file four times longer.
    if (hasAudio)
        args << QStringLiteral("-af") << atempo(speed);
    else
        args << QStringLiteral("-an");
    // This -t comes after the input and so applies to the output, unlike the one before -i.
    return args + prores(threads)
        + QStringList {QStringLiteral("-t"), cformat("%.6f", length * stretch(speed)), output};
}

void SpeedRender::run(const QStringList& arguments, double total, Progress progress,
    std::function<void(const RunResult&)> done, const Setup& setup, const QUuid& job)
{
    // The job gets no temporary path here, so files written by these arguments are the caller's to
    // remove.
    auto j = openJob(job);
    runJob(
        arguments, total, std::move(progress),
        [j, done = std::move(done)](const RunResult& r) {
            closeJob(j);
            if (done)
                done(r);
        },
        setup, j);
}

void SpeedRender::reverse(const QString& source, double from, double length, bool hasAudio, Progress progress,
    Done done, const Setup& setup, const QUuid& job)
{
    const QString folder = folderOf(setup);
    const QString src = QFileInfo(source).absoluteFilePath();
    const QString output = QDir(folder).filePath(reversedName(src, from, length));
    // Answered before a job is opened, so isRunning() does not report a reused file.
    if (reusable(output, false))
        return deliver(done, {output, {}});
    auto r = std::make_shared<Reversal>();
    r->source = src;
    r->from = from;
    r->length = length;
    r->hasAudio = hasAudio;
    r->progress = std::move(progress);
    r->done = std::move(done);
    r->setup = setup;
    r->job = openJob(job);
    // A fresh id for each render keeps two of them from sharing a work folder, and the leading dot
    // hides it.
    r->work = QDir(folder).filePath(QStringLiteral(".reversing-") + newID());
    QDir().mkpath(r->work);
    // Set before the first run starts, so a failure or stop from then on removes the folder.
    r->job->temporary = r->work;
    r->job->folder = true;
    r->output = output;
    // One part for each 2 s begun: 5 s gives 3, and a very short stretch still gives 1.
    r->parts = std::max(1, int(std::ceil(length * 0.5)));
    r->next();
}

void SpeedRender::smooth(const QString& source, double from, double length, double speed, int fps,
    const QString& mode, bool hasAudio, Progress progress, Done done, const Setup& setup, const QUuid& job)
{
    const QString folder = folderOf(setup);
    const QString src = QFileInfo(source).absoluteFilePath();
    const QString output = QDir(folder).filePath(smoothName(src, from, length, speed, fps, mode));
    if (reusable(output, false))
        return deliver(done, {output, {}});
    const QString render
        = QDir(folder).filePath(QStringLiteral(".slowmo-") + newID() + QStringLiteral(".mov"));
    auto j = openJob(job);
    j->temporary = render;
    // The total is the stretched length, since progress follows the output: 2 s at speed 0.25
    // counts up to 8. The progress callback is copied, not moved, because the end of the run uses
    // it again.
    runJob(
        smoothArguments(src, from, length, speed, fps, mode, hasAudio, render, threadsOf(setup)),
        stretch(speed) * length, progress,
        [j, src, render, output, progress, done](const RunResult& r) {
            // Starts as a failure with the run's reason; each branch below replaces it when the
            // program itself succeeded.
            Result result {std::nullopt, r.why};
            if (r.ok) {
                // A stretch that starts after the source's last picture gives the program no
                // picture to render (at most the sound), and it still ends with status 0.
                if (!rendered(render, src)) {
                    result.why = SpeedRender::nothingToSlowText;
                } else if (QFile::rename(render, output)) {
                    if (progress)
                        progress(1.0);
                    result = {output, {}};
                } else {
                    result.why = QStringLiteral("Couldn't save the slow-motion render.");
                }
            }
            // Removes the temporary render after a failure or a stop; after a successful rename
            // there is nothing left under that name.
            closeJob(j);
            if (done)
                done(result);
        },
        setup, j);
}

void SpeedRender::still(const QString& source, double at, const QString& name, Done done, const Setup& setup)
{
    const QString output = QDir(folderOf(setup)).filePath(stillName(name, at));
    if (reusable(output, true))
        return deliver(done, {output, {}});
    const QString src = QFileInfo(source).absoluteFilePath();
    // Decoding and saving run off the main thread on values captured by copy, and the result is
    // handed back on the main one. stop() and stopAll() do not reach this work.
    BackgroundJobs::shared().run(
        [src, at, output] {
            ImageGenerator generator(Asset::make(src));
            // Without this a picture from a camera held sideways would be saved lying on its side.
            generator.setAppliesPreferredTrackTransform(true);
            MediaError error;
            // The time is rounded to 1/60000 s, a unit that fits common frame rates exactly: one
            // frame is 2000 units at 30 fps and 2002 at 30000/1001.
            const QImage picture
                = generator.copyImage(MediaTime(std::llround(at * 60000), 60000), nullptr, &error);
            Result result;
            if (picture.isNull()) {
                result.why = QStringLiteral("Couldn't read that frame: ") + error.message;
            } else {
                // QSaveFile puts the file under its final name at commit, so a failed save leaves
                // no partial PNG for reusable() to find.
                QSaveFile file(output);
                if (file.open(QIODevice::WriteOnly) && picture.save(&file, "PNG") && file.commit())
                    result.file = output;
                else
                    result.why = QStringLiteral("Couldn't save the frame.");
            }
            return result;
        },
        Scheduler::main(), JobGuard(), [done](const Result& result) { done(result); });
}

// Describes a finished file as a media item, or gives none when it does not load or has no
// positive duration.
std::optional<MediaItem> SpeedRender::mediaItem(const QString& path, const QString& name)
{
    const std::shared_ptr<Asset> asset = Asset::make(path);
    if (!asset->load())
        return std::nullopt;
    const double duration = asset->duration().seconds();
    if (!(duration > 0))
        return std::nullopt;
    const std::vector<AssetTrack> video = asset->tracks(MediaType::video);
    MediaItem item;
    item.url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    item.name = name;
    item.duration = duration;
    item.hasVideo = !video.empty();
    item.hasAudio = !asset->tracks(MediaType::audio).empty();
    // The size kept when there is no video track, or when the track gives an empty one.
    item.size = {1920, 1080};
    if (!video.empty()) {
        const AssetTrack& first = video.front();
        // The size as shown after rotation: a 1920 × 1080 track turned by 90° becomes 1080 × 1920.
        // The sign of each side is dropped.
        const ImageRect turned = first.preferredTransform.mapRect(
            ImageRect {0, 0, first.naturalSize.width(), first.naturalSize.height()});
        if (std::abs(turned.width) > 0 && std::abs(turned.height) > 0)
            item.size = {std::abs(turned.width), std::abs(turned.height)};
    }
    return item;
}

// Marks each job with this id and asks its runner to end. The job stays listed until the run's own
// callback reports the stop and closes it; between two runs the flag alone is enough, as runJob()
// checks it.
void SpeedRender::stop(const QUuid& job)
{
    for (const std::shared_ptr<Job>& j : std::as_const(jobs()))
        if (j->id == job && !job.isNull()) {
            j->stopped = true;
            if (j->runner)
                j->runner->stop();
        }
}

void SpeedRender::stopAll()
{
    // The copy keeps the jobs alive while the shared list is emptied, so running() is 0 from here
    // on.
    const QList<std::shared_ptr<Job>> all = jobs();
    jobs().clear();
    for (const std::shared_ptr<Job>& j : all) {
        j->stopped = true;
        delete j->runner.data(); // ends the child and waits for it; no report follows
        // Comes after the child has ended; otherwise it could still be writing the files being
        // removed.
        j->clean();
    }
}

bool SpeedRender::isRunning(const QUuid& job)
{
    // Unnamed jobs all have a null id, so a null question is answered with no instead of matching
    // one of them.
    return !job.isNull()
        && std::any_of(
            jobs().cbegin(), jobs().cend(), [&job](const std::shared_ptr<Job>& j) { return j->id == job; });
}

int SpeedRender::running()
{
    // A reversal counts once however many parts it has; stills and reused files are not counted.
    return int(jobs().size());
}

} // namespace tx

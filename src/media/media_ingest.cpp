#include "media/media_ingest.h"

#include "editor/editor_model.h"
#include "media/container_check.h"
#include "media/import_run.h"
#include "platform/sys/background_job.h"
#include "platform/sys/scheduler.h"

#include <QFileInfo>

namespace tx {

// One call of startConversions: its rows, converted strictly one after another.
struct MediaIngest::Batch {
    EditorModel* model;
    QList<QUuid> rows;
    QList<QUrl> sources;
    bool place;
    Then then;
    qsizetype index = 0;
};

MediaIngest::MediaIngest()
    : MediaIngest(Setup())
{
}

MediaIngest::MediaIngest(Setup setup)
    : setup_(std::move(setup))
{
}

MediaIngest::~MediaIngest() = default;

Scheduler& MediaIngest::scheduler() const
{
    return setup_.scheduler ? *setup_.scheduler : Scheduler::main();
}

QString MediaIngest::convertedFolder() const
{
    return setup_.converter.folder ? setup_.converter.folder() : CameraVideo::convertedFolder();
}

int MediaIngest::busy() const
{
    return *busy_;
}

void MediaIngest::importMedia(EditorModel& model, const QList<QUrl>& urls, bool placeOnTimeline, Then then)
{
    ImportRun::start(*this, busy_, model, urls, placeOnTimeline, std::move(then));
}

void MediaIngest::startConversions(
    EditorModel& model, const QList<QUrl>& urls, bool placeOnTimeline, Then then)
{
    if (urls.isEmpty())
        return;
    auto batch = std::make_shared<Batch>(Batch {&model, {}, urls, placeOnTimeline, std::move(then)});
    QList<Conversion> rows = model.conversions();
    for (const QUrl& url : urls) {
        Conversion row(url);
        batch->rows.append(row.id);
        rows.append(row);
    }
    model.setConversions(rows);
    const auto n = urls.size();
    model.setStatus(
        QStringLiteral("Converting %1 file%2 to ProRes with the built-in converter (saved in Videos "
                       "\u203A Tavrix Converted)\u2026")
            .arg(n)
            .arg(n == 1 ? "" : "s"));
    ++*busy_;
    convertNext(batch);
}

void MediaIngest::convertNext(const std::shared_ptr<Batch>& batch)
{
    if (batch->index == batch->sources.size()) {
        --*busy_;
        return;
    }
    const QUuid id = batch->rows[batch->index];
    const QUrl source = batch->sources[batch->index];
    std::weak_ptr<int> alive = busy_;
    // Rows are found by identifier, never by position: other calls add and remove rows meanwhile,
    // and a report for a row that is gone changes nothing.
    auto progress = [alive, model = batch->model, id](double fraction) {
        if (alive.expired())
            return;
        QList<Conversion> rows = model->conversions();
        for (Conversion& row : rows)
            if (row.id == id) {
                row.progress = fraction;
                model->setConversions(rows);
                return;
            }
    };
    auto done = [this, alive, batch, id, source](const CameraVideo::Outcome& outcome) {
        if (alive.expired())
            return;
        EditorModel& model = *batch->model;
        QList<Conversion> rows = model.conversions();
        if (outcome.done()) {
            rows.removeIf([&](const Conversion& row) { return row.id == id; });
            model.setConversions(rows);
            // The next conversion waits for this copy's import, so the copies come in (and onto
            // the timeline) in the order of their sources, however long each probe takes.
            ImportRun::start(*this, busy_, model, {QUrl::fromLocalFile(*outcome.file)}, batch->place,
                batch->then, [this, alive, batch] {
                    if (alive.expired())
                        return;
                    ++batch->index;
                    convertNext(batch);
                });
            return;
        }
        for (Conversion& row : rows)
            if (row.id == id) {
                row.error = outcome.message;
                model.setConversions(rows);
                break;
            }
        model.alert(QStringLiteral("Couldn't convert ") + source.fileName(), outcome.message);
        ++batch->index;
        convertNext(batch);
    };
    // The converter is handed only what the in-process reader would read: the container is asked
    // first, off the main thread (a playlist named like a movie never reaches the program).
    const QString path = source.toLocalFile();
    BackgroundJobs::shared().run(
        [path] { return ContainerCheck::check(path).verdict == ContainerCheck::Verdict::refused; },
        scheduler(), JobGuard(alive),
        [this, path, progress = std::move(progress), done = std::move(done)](bool refused) {
            if (refused)
                done({std::nullopt,
                    QFileInfo(path).fileName() + QStringLiteral(": ") + ContainerCheck::refusedReason()});
            else
                CameraVideo::convert(path, progress, done, setup_.converter);
        });
}

} // namespace tx

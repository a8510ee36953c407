/*
 * Runs the application's start, file opening and shutdown through the functions and objects held
 * in setup_, testing each optional one before use. launch() comes first: it starts the repeating
 * timer behind watchdogTick() and settles duplicate_, which willTerminate() later reads to decide
 * whether the session is written. openFiles() sorts its list through route(), then opens a project
 * or defers an import. The tick repairs the audio taps and, while the model plays, logs a reading
 * through healthLine().
 */
#include "tx_delegate.h"

#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "model/error_log.h"
#include "platform/sys/scheduler.h"

#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <cmath>

namespace tx {

TXDelegate::TXDelegate(Setup setup, QObject* parent)
    : QObject(parent)
    , setup_(std::move(setup))
{
}

TXDelegate::~TXDelegate()
{
    if (watchdogScheduler_)
        watchdogScheduler_->cancel(watchdog_);
}

EditorModel* TXDelegate::model() const
{
    return setup_.model;
}

ErrorLog& TXDelegate::log() const
{
    return setup_.log ? *setup_.log : ErrorLog::shared();
}

TXDelegate::Route TXDelegate::route(const QList<QUrl>& urls)
{
    // suffix() is the text after the last dot, so for a.mp4, b.tavrix, c.tavrix the loop returns
    // b.tavrix with no imports; a.mp4 and c.tavrix are dropped.
    for (const QUrl& url : urls)
        if (QFileInfo(url.path()).suffix() == EditorModel::projectExtension)
            return {url, {}};
    return {std::nullopt, urls};
}

QString TXDelegate::healthLine(
    long long taps, long long callbacks, long long starved, long long late, double worstMS, double peak)
{
    // The floor keeps log10 away from zero: a peak of 0 reads 20 * log10(0.000001) = -120 dB, and
    // a peak of 1.0 reads 0 dB.
    const double loudest = 20 * std::log10(std::max(peak, 0.000001));
    return QString::asprintf(
        "taps %lld · buffers %lld · starved %lld · late %lld · worst %.1f ms · loudest %.0f dB", taps,
        callbacks, starved, late, worstMS, loudest);
}

bool TXDelegate::launch()
{
    Scheduler& scheduler = setup_.scheduler ? *setup_.scheduler : Scheduler::main();
    // Without this a second launch() would leave the earlier timer running beside the new one,
    // with its handle lost.
    if (watchdogScheduler_)
        watchdogScheduler_->cancel(watchdog_);
    watchdogScheduler_ = &scheduler;
    watchdog_ = scheduler.every(watchdogInterval, [this] { watchdogTick(); });
    if (setup_.anotherCopyRuns && setup_.anotherCopyRuns()) {
        duplicate_ = true;
        if (setup_.quit)
            setup_.quit();
        return false;
    }
    if (setup_.installKeyMonitor)
        setup_.installKeyMonitor();
    return true;
}

void TXDelegate::openFiles(const QList<QUrl>& urls)
{
    EditorModel* m = model();
    if (!m)
        return;
    const Route r = route(urls);
    if (r.project) {
        m->open(*r.project);
        return;
    }
    // Placed once the last session is in place: an edit on its stand-in would be refused.
    m->whenOpened([m = QPointer<EditorModel>(m), imports = r.imports] {
        // The callback may run later than this call, so the model is tested again here.
        if (m && m->hooks().importMedia)
            m->hooks().importMedia(*m, imports, true, {});
    });
}

void TXDelegate::willTerminate()
{
    if (setup_.workspaceWillTerminate)
        setup_.workspaceWillTerminate();
    EditorModel* m = model();
    if (m && !duplicate_) {
        m->noteSession();
        if (setup_.flushSession)
            setup_.flushSession();
    }
}

void TXDelegate::watchdogTick()
{
    const auto& audio = setup_.audio;
    // Once fxRebuilds_ reaches 20 the repairs stop for this run, while readings and logging go on.
    if (audio.anyPoisoned && audio.anyPoisoned() && fxRebuilds_ < maxRebuilds) {
        ++fxRebuilds_;
        if (audio.rebuildTaps)
            audio.rebuildTaps();
        log().note(QStringLiteral("audio"), rebuiltMessage, QString());
    }
    long long taps = 0, callbacks = 0, starved = 0, late = 0;
    double worst = 0, peak = 0;
    // Taken on every tick, also when stopped, so each reading covers only the last period.
    if (audio.takeReading)
        audio.takeReading(taps, callbacks, starved, late, worst, peak);
    EditorModel* m = model();
    if (m && m->playing())
        log().note(
            QStringLiteral("audio"), healthLine(taps, callbacks, starved, late, worst, peak), QString());
}

} // namespace tx

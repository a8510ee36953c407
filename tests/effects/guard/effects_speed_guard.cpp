// The guard against a silent slowdown of an effect: every engine, colour look and transition of the
// effects benchmark, the five-layer masked stack, the blur fill behind a phone picture, three frames
// of a dressed edit and a frame of an edit of sources of several sizes drawn as an export draws them
// (look_edit_jobs.h) draw 1080p frames. A job's figures are its processor time per frame (all
// threads of the process) over that of each of two reference jobs (reference_jobs.h: work of an
// effect's kind in the guard's own code, and the frame drawn unchanged through the image layer)
// timed beside it in the same run, at the level the hot loops run at (TX_CPU_LEVEL): the machine's
// speed cancels out of them, so one file of figures, a set for each level, holds on any machine,
// faster or slower. A job's change is the lesser of its two figures' over their records in
// bench/effects_cpu_baseline.txt (the reference that moves most like the job, on a machine whose
// balance of work differs from the recording one's); the guard fails a job whose change is more
// than kAllowed. The frame reference is itself held, as "Reference/frame" in the file, against the
// first and against a third reference, the guard's own copy of the frame's rows: a slowdown of the
// image layer's shared reading in and writing out, which would cancel out of a quick job's lesser
// change, fails there. A job whose figures are both below kStale of their records fails too, as a
// stale record: a change that speeds a job up re-records it, so that a doubling of any job fails.
// CTest runs it at the v3 level (skipped on a processor without AVX2) and at the plain one:
// `ctest --test-dir build -L speed-guard`. With TX_RECORD_BASELINE set (a regular expression of
// the names to record, or "all") it writes the figures it measures at its level into the file
// instead; the file's head says how.
//
// The statistic is the same for the record and the check. Each job is drawn once to warm it, then
// sampled kRounds times (a quick job kQuickRounds), every sample between two rounds of samples of
// the references: a sample is the mean processor time of the frames that fill at least kBatch ms,
// the same for a job and a reference, so that a quick job and the frame it is held against warm
// up alike after each switch (a quick job's single frame swings with how the pool's threads
// happened to wake). A sample's ratio is the job's over the mean of the reference's two around it,
// and a figure is the median of a job's ratios. Another process on the same processors slows the
// job and the references timed beside it together, the more so the more their work is reading in
// and writing out, and its spells come and go: the paired ratio cancels the first, the median
// leaves out the second. The frame reference's figures are the medians of its ratios over the
// first and over the copy in every round of the run. A busier machine than the recording one's
// moves work bound by memory against arithmetic, up to twice, so each figure of a job leans the way
// its work does, while the one over the reference of its own kind holds; a quieter machine would
// find some jobs slower beside both, so the figures are recorded on a quiet one. The limit lies
// below two, so that a change that doubles one job's work, a quick one's too, fails, and far enough
// above one that a check on a busy machine does not; a job outside its bounds is measured a second
// time and fails only when that look, too, finds it outside.
#include "effects_workload.h"
#include "layer_stack_job.h"
#include "look_edit_jobs.h"
#include "reference_jobs.h"

#include "model/atomic_file.h"
#include "platform/image/cpu_pick.h"
#include "platform/image/work_pool.h"

#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <sched.h>
#include <sstream>
#include <string>
#include <vector>

namespace tx {

namespace {

constexpr double kAllowed = 1.5; // times the job's figures
constexpr double kStale = 0.6; // a job this much faster than its figures has a stale record
// The shared path's limit. Its figures are the frame drawn unchanged over the guard's own
// reference and over the guard's own copy of the frame. Beside busy processes the first moves up
// to twice its record (work bound by memory against arithmetic), the second far less, while a
// doubling of the shared path moves both twice.
constexpr double kSharedAllowed = 1.8;
// How measureFigures() times the jobs, for the record and the check alike.
constexpr double kBatch = 10; // ms of processor time a job's sample, and a reference's, fills at least
constexpr int kRounds = 7; // samples of a job
// A quick job, whose frame takes less than kQuickFrame ms, is sampled kQuickRounds times: its
// samples, mostly reading in and writing out, swing most as other processes share the caches.
constexpr double kQuickFrame = 1.5;
constexpr int kQuickRounds = 25;
constexpr std::size_t kReferences = 3; // the guard's own work, the frame drawn unchanged, the copy
using Figures = std::array<double, 2>; // over each of the two references a job is held against
using Samples = std::array<double, kReferences>; // ms per frame of each reference

const char* const kHeader
    = "# The effects speed guard's figures: for each job (every effect engine at its defaults, the colour\n"
      "# looks, every transition half-way, the five-layer masked stack, the blur fill behind a phone\n"
      "# picture, three frames of a dressed edit and a frame of an edit of mixed sources, as\n"
      "# bench/effects_workload.h and tests/effects/guard/ draw them on 1080p frames), its processor time\n"
      "# per frame over that of each of two reference jobs (tests/effects/guard/reference_jobs.h: work of\n"
      "# an effect's kind, then the frame drawn unchanged) timed before and after it, each figure the\n"
      "# median of its samples' ratios; one line a job and level: <level> <job> <figure> <figure>, and\n"
      "# Reference/frame, the frame drawn unchanged over the first reference and over the guard's own\n"
      "# copy of the frame, each the median of the run's ratios. The guard (ctest -L speed-guard, at the\n"
      "# v3 and the plain level) takes the same statistic and fails a job whose figures are both more\n"
      "# than 1.5 times their own here, Reference/frame more than 1.8 times, and a job whose figures are\n"
      "# both below 0.6 of their own (a stale record). The machine's speed cancels out of a figure: record\n"
      "# on any machine whose processor runs the level, but a quiet one, on two quiet processors. Other\n"
      "# processes move work bound by memory against arithmetic (up to twice), which the guard allows for\n"
      "# on a busier machine than the record's, not on a quieter one.\n"
      "# After an intended change of speed, re-record in the same commit: every job at both levels,\n"
      "#   TX_RECORD_BASELINE=all taskset -c 2,3 ctest --test-dir build -L speed-guard\n"
      "# or some jobs at one level (a regular expression of names):\n"
      "#   TX_CPU_LEVEL=v3 TX_RECORD_BASELINE='Engine/(gauss|bokeh)' build/tests/tx_effects_speed_guard\n";

// The frame reference's name in the file: its figures over the first reference and over the copy.
constexpr const char* kSharedPath = "Reference/frame";

// The figures of every level: level → job → figures. Lines starting with '#' are comments.
using GuardFigures = std::map<std::string, std::map<std::string, Figures>>;

GuardFigures readGuardFigures(const QByteArray& text)
{
    GuardFigures figures;
    std::istringstream in(text.toStdString());
    in.imbue(std::locale::classic());
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        fields.imbue(std::locale::classic());
        std::string level, name;
        Figures f {};
        if (fields >> level >> name >> f[0] >> f[1] && f[0] > 0 && f[1] > 0)
            figures[level][name] = f;
    }
    return figures;
}

// The levels the guard runs at first, then any other; the jobs of each in their order.
QByteArray writeGuardFigures(const GuardFigures& figures, const std::vector<workload::Job>& order)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << kHeader;
    std::vector<std::string> levels {"v3", "plain"};
    for (const auto& [level, jobs] : figures)
        if (std::find(levels.begin(), levels.end(), level) == levels.end())
            levels.push_back(level);
    for (const std::string& level : levels) {
        const auto kept = figures.find(level);
        if (kept == figures.end())
            continue;
        std::vector<std::string> names {kSharedPath};
        for (const workload::Job& job : order)
            names.push_back(job.name);
        for (const std::string& name : names)
            if (const auto it = kept->second.find(name); it != kept->second.end())
                out << level << ' ' << name << std::fixed << std::setprecision(4) << ' ' << it->second[0]
                    << ' ' << it->second[1] << '\n';
    }
    return QByteArray::fromStdString(out.str());
}

std::string listed(const std::vector<double>& values)
{
    std::ostringstream out;
    out << std::fixed << std::setprecision(3);
    for (const double v : values)
        out << ' ' << v;
    return out.str();
}

// The median; 0 for none.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    if (n == 0)
        return 0;
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The mean processor time per frame (ms) of as many frames of the job as fill kBatch ms.
double sampleMs(const workload::Job& job)
{
    const double t0 = workload::processCpuSeconds();
    int frames = 0;
    double spent = 0;
    do {
        job.draw();
        ++frames;
        spent = (workload::processCpuSeconds() - t0) * 1000;
    } while (spent < kBatch);
    return spent / frames;
}

struct JobFigure {
    std::array<std::vector<double>, 2> ratios; // each sample's over the references' samples around it
    Figures figure {}; // the median of each
};

// The figures of a run: each job's, and the frame reference's over the first and the copy, from
// the ratios of every round of reference samples in the run.
struct RunFigures {
    std::vector<JobFigure> jobs;
    std::array<std::vector<double>, 2> frameRatios;
    Figures frame {};
};

// Samples each reference in turn, and adds the frame's ratios over the other two.
Samples sampleReferences(const std::array<workload::Job, kReferences>& references, RunFigures& run)
{
    Samples ms {};
    for (std::size_t i = 0; i < kReferences; ++i)
        ms[i] = sampleMs(references[i]);
    run.frameRatios[0].push_back(ms[1] / ms[0]);
    run.frameRatios[1].push_back(ms[1] / ms[2]);
    return ms;
}

// Each job's figures (see the head of this file): in turn, each job drawn once to warm its caches
// and the pools' buffers of its sizes, then kRounds samples of it (a quick one kQuickRounds),
// samples of the references before the first and after each; then `referenceRounds` samples of
// the references alone.
RunFigures measureFigures(const std::vector<const workload::Job*>& jobs,
    const std::array<workload::Job, kReferences>& references, int referenceRounds = 0)
{
    for (const workload::Job& reference : references)
        reference.draw();
    RunFigures run;
    run.jobs.resize(jobs.size());
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        jobs[j]->draw();
        Samples before = sampleReferences(references, run);
        int rounds = kRounds;
        for (int r = 0; r < rounds; ++r) {
            const double ms = sampleMs(*jobs[j]);
            if (r == 0 && ms < kQuickFrame)
                rounds = kQuickRounds;
            const Samples after = sampleReferences(references, run);
            for (std::size_t i = 0; i < 2; ++i)
                run.jobs[j].ratios[i].push_back(2 * ms / (before[i] + after[i]));
            before = after;
        }
        for (std::size_t i = 0; i < 2; ++i)
            run.jobs[j].figure[i] = median(run.jobs[j].ratios[i]);
    }
    for (int r = 0; r < referenceRounds; ++r)
        sampleReferences(references, run);
    for (std::size_t i = 0; i < 2; ++i)
        run.frame[i] = median(run.frameRatios[i]);
    return run;
}

// How much a job changed: the lesser of its figures over their records (a slowdown both references
// see), and the greater (a speed-up both see).
struct Change {
    double least = 0, most = 0;
    bool within(double allowed) const { return least <= allowed && most >= kStale; }
};

Change changeOf(const Figures& figure, const Figures& record)
{
    const double a = figure[0] / record[0], b = figure[1] / record[1];
    return {std::min(a, b), std::max(a, b)};
}

// The nearer to its record of two looks at a figure: a change of the job itself stays in both, a
// slow spell of the machine passes.
Change nearer(const Change& first, const Change& second)
{
    return {std::min(first.least, second.least), std::max(first.most, second.most)};
}

std::vector<workload::Job> guardedJobs()
{
    std::vector<workload::Job> jobs = workload::effectJobs();
    jobs.push_back(workload::fiveMaskedLayersJob());
    jobs.push_back(workload::blurFillPhoneJob());
    jobs.push_back(workload::dressedEditJob());
    jobs.push_back(workload::mixedSourcesJob());
    return jobs;
}

// The figures are two-core ones. The guard keeps itself to two of the processors it may use, before
// the work pool starts its threads (one a processor), so that they are two-core figures on any
// machine: with more threads, each frame's waking and handing out costs more processor time.
bool keepToTwoProcessors()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return false;
    cpu_set_t two;
    CPU_ZERO(&two);
    int kept = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && kept < 2; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &two);
            ++kept;
        }
    return sched_setaffinity(0, sizeof two, &two) == 0;
}

} // namespace

TEST(EffectsSpeedGuard, EveryJobKeepsItsFigureBesideTheReference)
{
    // The level asked for must be the one the hot loops run at: a processor below it has no run
    // of that level to check.
    const char* askedText = std::getenv("TX_CPU_LEVEL");
    const std::optional<CpuLevel> asked = askedText ? parseCpuLevel(askedText) : std::nullopt;
    if (asked && cpuLevel() != *asked)
        GTEST_SKIP() << "this processor does not run the " << askedText << " level";
    const std::string level(cpuLevelName(cpuLevel()));
    ASSERT_TRUE(keepToTwoProcessors());
    ASSERT_LE(WorkPool::shared().threadCount(), 1)
        << "the work pool started before the guard kept to two processors";
    const QString path = QString::fromUtf8(TX_EFFECTS_BASELINE);
    const std::optional<QByteArray> text = AtomicFile::read(path);
    const char* record = std::getenv("TX_RECORD_BASELINE");
    ASSERT_TRUE(text || record) << "no figures at " << path.toStdString();
    GuardFigures figures = text ? readGuardFigures(*text) : GuardFigures {};
    const std::vector<workload::Job> jobs = guardedJobs();
    const std::array<workload::Job, kReferences> references {
        workload::referenceJob(), workload::unchangedFrameJob(), workload::frameCopyJob()};

    if (record) {
        const std::string pattern = record;
        const std::regex chosen(pattern == "all" || pattern == "1" ? std::string(".*") : pattern);
        std::vector<const workload::Job*> measured;
        for (const workload::Job& job : jobs)
            if (std::regex_search(job.name, chosen))
                measured.push_back(&job);
        const RunFigures found = measureFigures(measured, references, measured.empty() ? kQuickRounds : 0);
        for (std::size_t j = 0; j < measured.size(); ++j)
            figures[level][measured[j]->name] = found.jobs[j].figure;
        if (!figures[level].contains(kSharedPath) || std::regex_search(kSharedPath, chosen))
            figures[level][kSharedPath] = found.frame;
        ASSERT_TRUE(AtomicFile::write(path, writeGuardFigures(figures, jobs))) << path.toStdString();
        std::cout << "recorded " << measured.size() << " jobs' figures at the " << level << " level\n";
        return;
    }

    if (!figures.contains(level))
        GTEST_SKIP() << "no figures for the " << level << " level: run with TX_CPU_LEVEL=v3 or plain";
    std::map<std::string, Figures>& baseline = figures[level];
    std::vector<const workload::Job*> checked;
    for (const workload::Job& job : jobs) {
        if (baseline.contains(job.name))
            checked.push_back(&job);
        else
            ADD_FAILURE() << job.name << " has no figures at the " << level
                          << " level: record them (see the head of " << path.toStdString() << ")";
    }
    const bool sharedRecorded = baseline.contains(kSharedPath);
    EXPECT_TRUE(sharedRecorded) << kSharedPath << " has no figures at the " << level
                                << " level: record them (see the head of " << path.toStdString() << ")";
    // A job outside its bounds is looked at a second time before it fails (nearer()).
    const RunFigures first = measureFigures(checked, references);
    std::vector<const workload::Job*> outside;
    std::vector<Change> outsideFirst;
    std::vector<std::pair<double, std::size_t>> changes;
    for (std::size_t j = 0; j < checked.size(); ++j) {
        const Change change = changeOf(first.jobs[j].figure, baseline[checked[j]->name]);
        changes.emplace_back(change.least, j);
        if (!change.within(kAllowed)) {
            outside.push_back(checked[j]);
            outsideFirst.push_back(change);
        }
    }
    std::sort(changes.rbegin(), changes.rend());
    std::cout << "level " << level << ", the jobs nearest their limit (change; ratios to each reference):\n";
    for (std::size_t i = 0; i < std::min<std::size_t>(5, changes.size()); ++i) {
        const JobFigure& f = first.jobs[changes[i].second];
        std::cout << "  " << checked[changes[i].second]->name << ' ' << std::fixed << std::setprecision(2)
                  << changes[i].first << ';' << listed(f.ratios[0]) << ';' << listed(f.ratios[1]) << '\n';
    }
    if (sharedRecorded) {
        // The shared path's figures come from every round of reference samples in the run; outside
        // its bounds, they are looked at once more from rounds of the references alone.
        const Figures& recorded = baseline[kSharedPath];
        Figures looked = first.frame;
        Change change = changeOf(looked, recorded);
        std::cout << "  " << kSharedPath << ' ' << std::fixed << std::setprecision(2) << change.least << " ("
                  << std::setprecision(4) << looked[0] << ' ' << looked[1] << " against " << recorded[0]
                  << ' ' << recorded[1] << ")\n";
        if (!change.within(kSharedAllowed)) {
            looked = measureFigures({}, references, kQuickRounds).frame;
            change = nearer(change, changeOf(looked, recorded));
        }
        std::ostringstream figuresText;
        figuresText << " (" << looked[0] << " of the guard's own reference and " << looked[1]
                    << " of its copy of the frame, against " << recorded[0] << " and " << recorded[1] << ")";
        EXPECT_LE(change.least, kSharedAllowed)
            << "the image layer's shared path (" << kSharedPath << ") at the " << level << " level took "
            << change.least << " times its recorded processor time" << figuresText.str() << ", more than "
            << kSharedAllowed;
        EXPECT_GE(change.most, kStale)
            << "the image layer's shared path (" << kSharedPath << ") at the " << level << " level ran at "
            << change.most << " of its recorded processor time" << figuresText.str()
            << ": a stale record; re-record every job (see the head of " << path.toStdString() << ")";
    }
    const RunFigures again = measureFigures(outside, references);
    for (std::size_t j = 0; j < outside.size(); ++j) {
        const Figures& recorded = baseline[outside[j]->name];
        const Change change = nearer(outsideFirst[j], changeOf(again.jobs[j].figure, recorded));
        const std::string looks = " (" + std::to_string(again.jobs[j].figure[0]) + " and "
            + std::to_string(again.jobs[j].figure[1]) + " of the references' against "
            + std::to_string(recorded[0]) + " and " + std::to_string(recorded[1])
            + "; the second look's ratios:" + listed(again.jobs[j].ratios[0]) + ";"
            + listed(again.jobs[j].ratios[1]) + ")";
        EXPECT_LE(change.least, kAllowed) << outside[j]->name << " at the " << level << " level took "
                                          << change.least << " times its recorded processor time per frame "
                                          << "beside the references" << looks << ", more than " << kAllowed;
        EXPECT_GE(change.most, kStale)
            << outside[j]->name << " at the " << level << " level ran at " << change.most
            << " of its recorded processor time per frame" << looks << ": a stale record, below " << kStale
            << "; re-record it (see the head of " << path.toStdString() << ")";
    }
}

} // namespace tx

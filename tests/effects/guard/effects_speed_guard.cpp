// The guard against a silent slowdown of an effect: every engine, colour look and transition of the
// effects benchmark, the five-layer masked stack, the blur fill behind a phone picture and three
// frames of a dressed edit drawn as an export draws them (look_edit_jobs.h) draw 1080p frames, and the
// processor time per frame (all threads of the process) must stay within kAllowed times its figure in
// bench/effects_cpu_baseline.txt. Run alone with `ctest --test-dir build -L speed-guard`. With
// TX_RECORD_BASELINE set (a regular expression of the names to record, or "all") it writes the
// figures it measures into the baseline file instead; the file's head says how.
//
// The statistic is the same on both sides, for the record and for the check: the least of five
// samples, each the mean processor time of the frames that fill 15 ms (leastFrames). A busy machine
// only ever adds time, so the least sample is the one that met the least other work, and a record
// and a check that take one statistic compare like with like (a median against a least would leave
// a doubling just under twice). Whole batches rather than single frames, because the time of one
// frame of a quick job swings with how the pool's threads happened to wake. The limit lies below
// two so that a change that doubles one job's work fails, and far enough above one that a check
// beside a busy loop on the same cores does not; a job over it is measured a second time, and
// fails only when that look, too, finds it over.
#include "effects_workload.h"
#include "layer_stack_job.h"
#include "look_edit_jobs.h"

#include "model/atomic_file.h"
#include "platform/image/work_pool.h"

#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <cstdlib>
#include <iomanip>
#include <limits>
#include <map>
#include <optional>
#include <regex>
#include <sched.h>
#include <sstream>
#include <string>
#include <vector>

namespace tx {

namespace {

constexpr double kAllowed = 1.6; // times the baseline
// How leastFrames() times each job, for the record and the check alike.
constexpr int kSamples = 5;
constexpr double kBatch = 15; // ms

const char* const kHeader
    = "# Processor time (ms, all threads) per 1080p frame of every effect engine at its defaults, the\n"
      "# colour looks, every transition half-way, the five-layer masked stack, the blur fill behind a\n"
      "# phone picture and three frames of a dressed edit (for the three together), as\n"
      "# bench/effects_workload.h and tests/effects/guard/ (layer_stack_job.h, look_edit_jobs.h) draw\n"
      "# them: the least of five samples, each the mean of the frames that fill 15 ms. The effects speed\n"
      "# guard (ctest -L speed-guard) takes the same statistic and fails when one takes more than 1.6\n"
      "# times its figure here (twice in a row).\n"
      "# After an intended change of speed, re-record in the same commit, on two cores of a quiet\n"
      "# machine, e.g. for some engines (a regular expression of names; \"all\" records every one):\n"
      "#   TX_RECORD_BASELINE='Engine/(gauss|bokeh)' taskset -c 0,1 build/tests/tx_effects_speed_guard\n";

// The baseline: name → milliseconds. Lines starting with '#' are comments.
std::map<std::string, double> readGuardBaseline(const QByteArray& text)
{
    std::map<std::string, double> figures;
    std::istringstream in(text.toStdString());
    in.imbue(std::locale::classic());
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        fields.imbue(std::locale::classic());
        std::string name;
        double ms = 0;
        if (fields >> name >> ms)
            figures[name] = ms;
    }
    return figures;
}

QByteArray writeGuardBaseline(
    const std::map<std::string, double>& figures, const std::vector<workload::Job>& order)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << kHeader;
    for (const workload::Job& job : order)
        if (const auto it = figures.find(job.name); it != figures.end())
            out << job.name << ' ' << std::fixed << std::setprecision(1) << it->second << '\n';
    return QByteArray::fromStdString(out.str());
}

std::string listed(const std::vector<double>& ms)
{
    std::ostringstream out;
    out << std::fixed << std::setprecision(1);
    for (const double m : ms)
        out << ' ' << m;
    return out.str();
}

// The least processor time per frame of each job (milliseconds): in turn, each job drawn once to
// warm the pools, then kSamples samples, each the mean of as many frames as take kBatch ms (one
// frame of a slow job, several of a quick one, whose single frames swing with how the threads of
// the pool happened to wake).
std::vector<double> leastFrames(
    const std::vector<const workload::Job*>& jobs, std::vector<std::string>* trail)
{
    std::vector<double> least(jobs.size());
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        jobs[j]->draw();
        std::vector<double> ms;
        for (int s = 0; s < kSamples; ++s) {
            const double t0 = workload::processCpuSeconds();
            int frames = 0;
            double spent = 0;
            do {
                jobs[j]->draw();
                ++frames;
                spent = (workload::processCpuSeconds() - t0) * 1000;
            } while (spent < kBatch);
            ms.push_back(spent / frames);
        }
        std::sort(ms.begin(), ms.end());
        least[j] = ms.front();
        if (trail)
            (*trail)[j] = listed(ms);
    }
    return least;
}

std::vector<workload::Job> guardedJobs()
{
    std::vector<workload::Job> jobs = workload::effectJobs();
    jobs.push_back(workload::fiveMaskedLayersJob());
    jobs.push_back(workload::blurFillPhoneJob());
    jobs.push_back(workload::dressedEditJob());
    return jobs;
}

// The baselines are two-core figures. The guard keeps itself to two of the processors it may use,
// before the work pool starts its threads (one a processor), so that its figures are two-core ones
// on any machine: with more threads, each frame's waking and handing out costs more processor time.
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

TEST(EffectsSpeedGuard, EveryEngineLookTransitionAndTheLayerStackStaysWithinItsBaseline)
{
    ASSERT_TRUE(keepToTwoProcessors());
    ASSERT_LE(WorkPool::shared().threadCount(), 1)
        << "the work pool started before the guard kept to two processors";
    const QString path = QString::fromUtf8(TX_EFFECTS_BASELINE);
    const std::optional<QByteArray> text = AtomicFile::read(path);
    const char* record = std::getenv("TX_RECORD_BASELINE");
    ASSERT_TRUE(text || record) << "no baseline at " << path.toStdString();
    std::map<std::string, double> baseline
        = text ? readGuardBaseline(*text) : std::map<std::string, double> {};
    const std::vector<workload::Job> jobs = guardedJobs();

    if (record) {
        const std::string pattern = record;
        const std::regex chosen(pattern == "all" || pattern == "1" ? std::string(".*") : pattern);
        std::vector<const workload::Job*> measured;
        for (const workload::Job& job : jobs)
            if (std::regex_search(job.name, chosen))
                measured.push_back(&job);
        const std::vector<double> least = leastFrames(measured, nullptr);
        for (std::size_t j = 0; j < measured.size(); ++j)
            baseline[measured[j]->name] = least[j];
        ASSERT_TRUE(AtomicFile::write(path, writeGuardBaseline(baseline, jobs))) << path.toStdString();
        return;
    }

    std::vector<const workload::Job*> checked;
    for (const workload::Job& job : jobs) {
        if (baseline.contains(job.name))
            checked.push_back(&job);
        else
            ADD_FAILURE() << job.name << " has no baseline: record it (see the head of " << path.toStdString()
                          << ")";
    }
    // A job over its limit is looked at a second time, its least taken over both looks, before it
    // fails: a slowdown of the job itself stays, a slow spell of the machine passes.
    std::vector<double> least = leastFrames(checked, nullptr);
    std::vector<const workload::Job*> over;
    std::vector<double> first;
    for (std::size_t j = 0; j < checked.size(); ++j)
        if (least[j] > kAllowed * baseline[checked[j]->name]) {
            over.push_back(checked[j]);
            first.push_back(least[j]);
        }
    std::vector<std::string> trail(over.size());
    const std::vector<double> again = leastFrames(over, &trail);
    for (std::size_t j = 0; j < over.size(); ++j) {
        const double base = baseline[over[j]->name], ms = std::min(first[j], again[j]);
        EXPECT_LE(ms, kAllowed * base)
            << over[j]->name << " took at least " << ms
            << " ms of processor time per frame (samples of the second look:" << trail[j] << "), more than "
            << kAllowed << " times its baseline of " << base << " ms";
    }
}

} // namespace tx

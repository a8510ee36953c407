// The guard against a silent slowdown of an effect: every engine, colour look and transition of the
// effects benchmark draws a few 1080p frames, and the processor time per frame (all threads of the
// process) must stay within twice its figure in bench/effects_cpu_baseline.txt. Run alone with
// `ctest --test-dir build -L speed-guard`. With TX_RECORD_BASELINE set (a regular expression of the
// names to record, or "all") it writes the figures it measures into the baseline file instead; the
// file's head says how.
#include "effects_workload.h"

#include "model/atomic_file.h"

#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <cstdlib>
#include <iomanip>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace tx;

namespace {

constexpr double kAllowed = 2; // times the baseline
constexpr int kFrames = 2; // timed, after one that warms the pools
constexpr int kRecordFrames = 5;

const char* const kHeader
    = "# Processor time (ms, all threads) per 1080p frame of every effect engine at its defaults, the\n"
      "# colour looks and every transition half-way, as bench/effects_workload.h draws them. The effects\n"
      "# speed guard (ctest -L speed-guard) fails when one takes more than twice its figure here.\n"
      "# After an intended change of speed, re-record in the same commit, on two cores, e.g. for some\n"
      "# engines (a regular expression of names; \"all\" records every one):\n"
      "#   TX_RECORD_BASELINE='Engine/(gauss|bokeh)' taskset -c 0,1 build/tests/tx_effects_speed_guard\n";

// The baseline: name → milliseconds. Lines starting with '#' are comments.
std::map<std::string, double> readBaseline(const QByteArray& text)
{
    std::map<std::string, double> figures;
    std::istringstream in(text.toStdString());
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string name;
        double ms = 0;
        if (fields >> name >> ms)
            figures[name] = ms;
    }
    return figures;
}

QByteArray writeBaseline(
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

// Milliseconds of processor time per frame: the least of `frames` timed frames for the check (a
// frame that met a busy machine counts less), their median for a record.
double measure(const workload::Job& job, int frames, bool median)
{
    job.draw();
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) {
        const double t0 = workload::processCpuSeconds();
        job.draw();
        ms.push_back((workload::processCpuSeconds() - t0) * 1000);
    }
    std::sort(ms.begin(), ms.end());
    return median ? ms[ms.size() / 2] : ms.front();
}

} // namespace

TEST(EffectsSpeedGuard, EveryEngineLookAndTransitionStaysWithinTwiceItsBaseline)
{
    const QString path = QString::fromUtf8(TX_EFFECTS_BASELINE);
    const std::optional<QByteArray> text = AtomicFile::read(path);
    const char* record = std::getenv("TX_RECORD_BASELINE");
    ASSERT_TRUE(text || record) << "no baseline at " << path.toStdString();
    std::map<std::string, double> baseline = text ? readBaseline(*text) : std::map<std::string, double> {};
    const std::vector<workload::Job> jobs = workload::effectJobs();

    if (record) {
        const std::string pattern = record;
        const std::regex chosen(pattern == "all" || pattern == "1" ? std::string(".*") : pattern);
        std::map<std::string, double> kept;
        for (const workload::Job& job : jobs) {
            if (std::regex_search(job.name, chosen))
                kept[job.name] = measure(job, kRecordFrames, true);
            else if (const auto it = baseline.find(job.name); it != baseline.end())
                kept[job.name] = it->second;
        }
        ASSERT_TRUE(AtomicFile::write(path, writeBaseline(kept, jobs))) << path.toStdString();
        return;
    }

    for (const workload::Job& job : jobs) {
        const auto it = baseline.find(job.name);
        if (it == baseline.end()) {
            ADD_FAILURE() << job.name << " has no baseline: record it (see the head of " << path.toStdString()
                          << ")";
            continue;
        }
        const double ms = measure(job, kFrames, false);
        EXPECT_LE(ms, kAllowed * it->second)
            << job.name << " took " << ms << " ms of processor time per frame, more than " << kAllowed
            << " times its baseline of " << it->second << " ms";
    }
}

/*
 * Counts what a project holds, formats that and the computer's facts as one line each, and joins
 * both with the end of the log into a report. Two values are shared by the whole process: the
 * project source and the processor level. Only the level has a lock, so the source has to be set
 * and called on one thread. The report itself does not ask the source: its caller passes in the
 * counts, usually from currentProject().
 */
#include "model/problem_report.h"

#include "model/error_log.h"
#include "model/hardware_profile.h"
#include "model/project.h"

#include <QCoreApplication>
#include <algorithm>
#include <mutex>

namespace tx {

namespace {

// A static inside a function exists from its first use, so the order in which source files
// initialise their globals does not matter.
ProblemReport::ProjectSource& projectSource()
{
    static ProblemReport::ProjectSource source;
    return source;
}

std::mutex& cpuLevelLock()
{
    static std::mutex lock;
    return lock;
}

QString& cpuLevelText()
{
    static QString text;
    return text;
}

} // namespace

ProblemReport::ProjectStats ProblemReport::stats(const Project& project)
{
    ProjectStats s;
    s.name = project.name;
    s.tracks = int(project.tracks.size());
    // Stays empty until the first clip, since a starting 0 would win every minimum. Clips of 4 s
    // and 1.5 s give 4, then 1.5.
    std::optional<double> shortest;
    for (const Track& track : project.tracks) {
        for (const Clip& clip : track.clips) {
            ++s.clips;
            shortest = std::min(shortest.value_or(clip.duration), clip.duration);
            s.effects += int(clip.effects.size());
            s.audioEffects += clip.audioFX ? int(clip.audioFX->size()) : 0;
            s.transitions += clip.transitionIn ? 1 : 0;
            s.titles += clip.kind == Clip::ClipKind::title ? 1 : 0;
            s.speedChanged += clip.hasSpeedChange() ? 1 : 0;
        }
    }
    s.shortest = shortest.value_or(0);
    s.media = int(project.media.size());
    s.duration = project.duration();
    s.width = int(project.settings.width);
    s.height = int(project.settings.height);
    s.fps = int(project.settings.fps);
    return s;
}

void ProblemReport::useProjectSource(ProjectSource source)
{
    projectSource() = std::move(source);
}

std::optional<ProblemReport::ProjectStats> ProblemReport::currentProject()
{
    const ProjectSource& source = projectSource();
    // Calling an empty std::function throws, so the source is tested before the call.
    const Project* project = source ? source() : nullptr;
    if (!project)
        return std::nullopt;
    return stats(*project);
}

void ProblemReport::useCpuLevel(const QString& level)
{
    const std::lock_guard lock(cpuLevelLock());
    cpuLevelText() = level;
}

QString ProblemReport::cpuLevel()
{
    // The returned copy is made before the guard unlocks, so a concurrent useCpuLevel() cannot
    // change the text halfway through.
    const std::lock_guard lock(cpuLevelLock());
    return cpuLevelText();
}

QString ProblemReport::machineSummary(
    const HardwareFacts& facts, const QString& version, const QString& level)
{
    const QString dot = QStringLiteral(" · ");
    const QString distribution
        = facts.distribution.isEmpty() ? QStringLiteral("(unknown distribution)") : facts.distribution;
    // Brings its own trailing separator, so an empty level does not leave two dots in a row.
    const QString levelPart = level.isEmpty() ? QString() : QStringLiteral("level ") + level + dot;
    // The shift by 30 gives whole units of 2^30 bytes, rounded down: 15.6 of them print as 15.
    return facts.modelID + dot + facts.cpuName + dot + levelPart + QString::number(facts.physicalCores)
        + QStringLiteral(" cores · ") + QString::number(facts.memoryBytes >> 30)
        + QStringLiteral(" GB · Linux ") + distribution + QStringLiteral(" · Tavrix ")
        + (version.isEmpty() ? QStringLiteral("?") : version);
}

QString ProblemReport::machineSummary()
{
    return machineSummary(HardwareProfile::facts(), QCoreApplication::applicationVersion(), cpuLevel());
}

QString ProblemReport::projectSummary(const std::optional<ProjectStats>& project)
{
    if (!project)
        return noProject;
    const ProjectStats& p = *project;
    // The arguments have to match the format in order and type, %d for int and %.3f or %.1f for
    // double, as with printf.
    return QString::asprintf(
        "project “%s”: %d tracks, %d clips (shortest %.3f s), %d effects, %d audio effects, "
        "%d transitions, %d titles, %d speed-changed, %d media, %.1f s long, %dx%d @%d fps",
        qUtf8Printable(p.name), p.tracks, p.clips, p.shortest, p.effects, p.audioEffects, p.transitions,
        p.titles, p.speedChanged, p.media, p.duration, p.width, p.height, p.fps);
}

QString ProblemReport::report(
    const std::optional<ProjectStats>& project, const ErrorLog& log, const QString& machine)
{
    return header + QLatin1Char('\n') + ErrorLog::timestamp(log.clock().wallNow()) + QLatin1Char('\n')
        + machine + QLatin1Char('\n') + projectSummary(project) + QStringLiteral("\n\n") + log.text(logLines);
}

} // namespace tx

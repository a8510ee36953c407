#include "model/problem_report.h"

#include "model/error_log.h"
#include "model/hardware_profile.h"

#include <QCoreApplication>

namespace tx {

QString ProblemReport::machineSummary(const HardwareFacts& facts, const QString& version)
{
    const QString dot = QStringLiteral(" · ");
    const QString distribution
        = facts.distribution.isEmpty() ? QStringLiteral("(unknown distribution)") : facts.distribution;
    return facts.modelID + dot + facts.cpuName + dot + QString::number(facts.physicalCores)
        + QStringLiteral(" cores · ") + QString::number(facts.memoryBytes >> 30)
        + QStringLiteral(" GB · Linux ") + distribution + QStringLiteral(" · Tavrix ")
        + (version.isEmpty() ? QStringLiteral("?") : version);
}

QString ProblemReport::machineSummary()
{
    return machineSummary(HardwareProfile::facts(), QCoreApplication::applicationVersion());
}

QString ProblemReport::projectSummary(const std::optional<ProjectStats>& project)
{
    if (!project)
        return noProject;
    const ProjectStats& p = *project;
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

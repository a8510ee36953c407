// The problem report a user sends when something went wrong: a header, the time, one line about
// the computer, one line about the open project and the end of the log. The machine line is also
// the detail of the log's "start" entry. The project line counts over the current project, which
// comes from a source the editor sets (this library cannot reach the editor model itself).
#pragma once

#include "platform/sys/clock.h"

#include <QString>
#include <functional>
#include <optional>

namespace tx {

class ErrorLog;
struct HardwareFacts;
struct Project;

class ProblemReport {
public:
    // Counts over the active sequence's tracks; parked sequences are not counted.
    struct ProjectStats {
        QString name;
        int tracks = 0;
        int clips = 0;
        double shortest = 0; // seconds; the shortest clip duration, 0 without clips
        int effects = 0;
        int audioEffects = 0; // clip audio effects only; track effects are not counted
        int transitions = 0; // clips with an incoming transition
        int titles = 0;
        int speedChanged = 0;
        int media = 0;
        double duration = 0; // seconds
        int width = 0;
        int height = 0;
        int fps = 0;
    };

    // The project being edited, or null when no editor model exists. Main thread.
    using ProjectSource = std::function<const Project*()>;

    static inline const QString header = QStringLiteral("TAVRIX BY KALMORA · KLMR — PROBLEM REPORT");
    static inline const QString noProject = QStringLiteral("no project open");
    static constexpr int logLines = 400;

    // "<model> · <processor> · level <level> · <n> cores · <g> GB · Linux <distribution> · Tavrix
    // <version>"; version "?" when empty, no level part when `level` is empty.
    static QString machineSummary(
        const HardwareFacts& facts, const QString& version, const QString& level = {});
    // This computer, with QCoreApplication::applicationVersion() and the level set by useCpuLevel.
    // Any thread.
    static QString machineSummary();
    // The processor level the run's loops, decoders and encoders take ("v3 (capped from v4)"), set
    // by the program where it decides it, before the log's start entry. Any thread.
    static void useCpuLevel(const QString& level);
    static QString cpuLevel();

    // The counts of the project line for project's active sequence.
    static ProjectStats stats(const Project& project);
    // Set once by whoever owns the editor model; an empty source means no project is open.
    static void useProjectSource(ProjectSource source);
    // The counts for the source's project; absent without a source or a project. Main thread.
    static std::optional<ProjectStats> currentProject();

    // "no project open" without a project.
    static QString projectSummary(const std::optional<ProjectStats>& project);

    // The whole report. Reads the log file as it is, without waiting for queued entries.
    static QString report(const std::optional<ProjectStats>& project, const ErrorLog& log,
        const QString& machine = machineSummary());
};

} // namespace tx

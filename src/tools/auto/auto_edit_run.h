// Runs Auto Edit into new sequences: on the main thread it gathers the usable media and the song,
// on a worker it analyses the song's beats and the clips' scene changes and makes the versions, and
// back on the main thread it adds each version as a sequence tab and switches to the first.
// One run at a time per runner: a second Make while one works is refused with a status, and
// cancel() (or the runner's end) drops a run's result, stopping its analyses between files. Lives
// on the main thread; the worker touches only copies.
#pragma once

#include "platform/sys/background_job.h"
#include "tools/auto/auto_recipe.h"

#include <QPointer>
#include <QUuid>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tx {

class ActionRecorder;
class EditorModel;

class AutoEditRun {
public:
    // seed: the base seed of a run; unset, the current time in milliseconds since 1970.
    explicit AutoEditRun(std::function<std::uint64_t()> seed = {});
    // Cancels a run in progress and waits for its worker.
    ~AutoEditRun();
    AutoEditRun(const AutoEditRun&) = delete;
    AutoEditRun& operator=(const AutoEditRun&) = delete;

    // Returns at once; the versions arrive later as new sequence tabs. count below 1 counts as 1;
    // a length replaces the recipe's target.
    void run(EditorModel& model, const AutoRecipe& recipe, const std::optional<QUuid>& musicID, int count,
        std::optional<double> length);
    void cancel();
    bool running() const { return bool(current_); }
    // Where a finished run notes its step; null (or gone): not noted.
    void setRecorder(ActionRecorder* recorder);

private:
    std::function<std::uint64_t()> seed_;
    QPointer<ActionRecorder> recorder_;
    JobLane pool_ {1}; // one run's work at a time, in order
    std::shared_ptr<std::atomic<bool>> current_; // the cancel flag of the run in progress
};

} // namespace tx

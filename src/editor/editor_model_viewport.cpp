// Timeline viewport (zoom in points per second, scroll in points) and edit-point navigation.
// A time t is drawn at x = t * pps - scrollX points from the left edge of the lanes.
#include "editor/editor_model.h"

#include <algorithm>
#include <cmath>

namespace tx {

namespace {

double clampPps(double pps)
{
    return std::clamp(pps, EditorModel::minPps, EditorModel::maxPps);
}

} // namespace

std::vector<double> EditorModel::editTimes() const
{
    std::vector<double> times {0.0};
    for (const Track& track : project_.tracks)
        for (const Clip& clip : track.clips) {
            times.push_back(clip.start);
            times.push_back(clip.end());
        }
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
}

void EditorModel::fitProject()
{
    // 40 points stay free at the right end; a short project is shown as if it lasted 10 s.
    const double d = std::max(project_.duration(), 10.0);
    setPps(clampPps((timelineWidth_ - 40) / d));
    setScrollX(0);
}

void EditorModel::zoom(double factor, std::optional<double> around)
{
    const double a = around.value_or(playhead());
    const double x = a * pps_ - scrollX_; // where the anchor stands on screen
    setPps(clampPps(pps_ * factor));
    setScrollX(std::max(0.0, a * pps_ - x));
}

void EditorModel::follow()
{
    const double x = playhead() * pps_;
    // Turn a page when the playhead nears the right edge or leaves the view to the left.
    if (x > scrollX_ + timelineWidth_ - 30 || x < scrollX_)
        setScrollX(std::max(0.0, x - 60));
}

void EditorModel::stepSeconds(double seconds)
{
    if (playing())
        togglePlay();
    seek(playhead() + seconds, SeekMode::exact);
}

void EditorModel::goToNextEdit()
{
    const double from = playhead() + 0.001;
    for (double t : editTimes())
        if (t > from) {
            seek(t, SeekMode::exact);
            return;
        }
}

void EditorModel::goToPreviousEdit()
{
    const double from = playhead() - 0.001;
    const std::vector<double> times = editTimes();
    for (auto it = times.rbegin(); it != times.rend(); ++it)
        if (*it < from) {
            seek(*it, SeekMode::exact);
            return;
        }
}

} // namespace tx

/*
 * Turns the shape and camera choices of Auto Reframe into stored names, menu texts and numbers.
 * Parsing compares the raw text with id() of each entry in allCases(), so a new case must be added
 * to both before it can be read back. Sizes derive from the shorter side of the current frame,
 * which keeps its length in every shape.
 */
#include "tools/looks/reframe_shape.h"

#include "model/project_settings.h"

#include <algorithm>
#include <cmath>

namespace tx {

namespace {

// 2 × round(x / 2), halves away from zero; below 3 it becomes 2.
int even(double x)
{
    // 5 gives 2 × round(2.5) = 6, and 2.9 gives 2. As v is even, the test below 3 catches 2, 0 and
    // negative values alike.
    const int v = int(2 * std::round(x / 2));
    return v < 3 ? 2 : v;
}

} // namespace

QList<ReframeShape> ReframeShape::allCases()
{
    return {{vertical}, {square}, {portrait}, {wide}};
}

std::optional<ReframeShape> ReframeShape::fromRawValue(const QString& raw)
{
    for (const ReframeShape& s : allCases())
        if (s.id() == raw)
            return s;
    return std::nullopt;
}

QString ReframeShape::id() const
{
    switch (value) {
    case vertical:
        return QStringLiteral("vertical");
    case square:
        return QStringLiteral("square");
    case portrait:
        return QStringLiteral("portrait");
    case wide:
        return QStringLiteral("wide");
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers can warn
    // when a new case is left out.
    return {};
}

QString ReframeShape::label() const
{
    switch (value) {
    case vertical:
        return QStringLiteral("Vertical 9:16");
    case square:
        return QStringLiteral("Square 1:1");
    case portrait:
        return QStringLiteral("Portrait 4:5");
    case wide:
        return QStringLiteral("Widescreen 16:9");
    }
    return {};
}

QString ReframeShape::hint() const
{
    switch (value) {
    case vertical:
        return QStringLiteral("TikTok, Reels, Shorts, Stories");
    case square:
        return QStringLiteral("Instagram and Facebook feed");
    case portrait:
        return QStringLiteral("Instagram feed (takes up more of the screen)");
    case wide:
        return QStringLiteral("YouTube, TV (from vertical footage)");
    }
    return {};
}

std::pair<int, int> ReframeShape::size(const ProjectSettings& settings) const
{
    // Holds the lower bound of 2 for tiny, zero or negative settings; 3 and above are kept as they
    // are.
    std::int64_t shorter = std::min(settings.width, settings.height);
    if (shorter < 3)
        shorter = 2;
    const int s = int(shorter);
    const double sd = double(s);
    // With s = 1080, vertical is 1080×1920, portrait 1080×1350 and wide 1920×1080. Only the
    // computed side is made even: s = 1081 gives a vertical size of 1081×1922.
    switch (value) {
    case vertical:
        return {s, even((sd * 16) / 9)};
    case square:
        return {s, s};
    case portrait:
        return {s, even(sd * 5 * 0.25)};
    case wide:
        return {even((sd * 16) / 9), s};
    }
    return {s, s};
}

QList<ReframeOptions::Follow> ReframeOptions::Follow::allCases()
{
    return {{calm}, {normal}, {lively}};
}

std::optional<ReframeOptions::Follow> ReframeOptions::Follow::fromRawValue(const QString& raw)
{
    for (const Follow& f : allCases())
        if (f.id() == raw)
            return f;
    return std::nullopt;
}

QString ReframeOptions::Follow::id() const
{
    switch (value) {
    case calm:
        return QStringLiteral("calm");
    case normal:
        return QStringLiteral("normal");
    case lively:
        return QStringLiteral("lively");
    }
    return {};
}

QString ReframeOptions::Follow::label() const
{
    switch (value) {
    case calm:
        return QStringLiteral("Calm (moves only when it must)");
    case normal:
        return QStringLiteral("Normal");
    case lively:
        return QStringLiteral("Lively (follows closely)");
    }
    return {};
}

ReframeOptions::Follow::Tuning ReframeOptions::Follow::tuning() const
{
    // The order is dead, gain, speed. From calm to lively the dead zone shrinks while gain and
    // speed grow: on a frame 1080 pixels wide, calm ignores about 151 pixels and moves at up to
    // 432 pixels per second, lively 54 and 1188.
    switch (value) {
    case calm:
        return {0.14, 0.35, 0.4};
    case normal:
        return {0.09, 0.5, 0.7};
    case lively:
        return {0.05, 0.7, 1.1};
    }
    // An unknown value acts as normal, so the camera never gets a tuning of zeros.
    return {0.09, 0.5, 0.7};
}

} // namespace tx

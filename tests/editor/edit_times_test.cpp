// Times that edits store stay finite, non-negative and within the timeline's range whatever the
// caller passes, and random sequences of edits keep the document's invariants.
#include "support/editor_fixture.h"

#include "editor/edit_time.h"
#include "editor/title_template.h"
#include "editor/viewport.h"

#include <functional>
#include <limits>
#include <random>

namespace tx::test {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double overlapTolerance = 0.001; // seconds; what overlap resolution leaves alone

// Every stored time, duration and in-point is a finite number, not negative; no two clips of a track overlap
// by more than the tolerance, and the document survives encoding and decoding unchanged. Returns the first
// violation, or an empty string.
std::string invariantViolation(const Project& p)
{
    const auto badTime = [](double t) { return !std::isfinite(t) || t < 0; };
    for (int ti = 0; ti < p.tracks.size(); ++ti) {
        const QList<Clip>& clips = p.tracks[ti].clips;
        for (const Clip& c : clips) {
            if (badTime(c.start) || !std::isfinite(c.duration) || c.duration < 0 || !std::isfinite(c.inPoint)
                || c.inPoint < 0)
                return "track " + std::to_string(ti) + ": clip " + c.name.toStdString() + " at "
                    + std::to_string(c.start) + " for " + std::to_string(c.duration) + " from "
                    + std::to_string(c.inPoint);
        }
        for (const Clip& a : clips)
            for (const Clip& b : clips) {
                const double overlap = std::min(a.end(), b.end()) - std::max(a.start, b.start);
                if (a.id < b.id && overlap > overlapTolerance + 1e-9)
                    return "track " + std::to_string(ti) + ": " + a.name.toStdString() + " and "
                        + b.name.toStdString() + " overlap by " + std::to_string(overlap);
            }
    }
    if (p.markers)
        for (const Marker& m : *p.markers)
            if (badTime(m.t))
                return "marker at " + std::to_string(m.t);

    QString error;
    const std::optional<QByteArray> json = Project::encode(p, JsonStyle::sortedPretty, &error);
    if (!json)
        return "encode: " + error.toStdString();
    const std::optional<Project> back = Project::decode(*json, &error);
    if (!back)
        return "decode: " + error.toStdString();
    if (!(*back == p))
        return "decoded document differs";
    return {};
}

class EditTimes : public EditOps {
protected:
    // A project with two media items, one clip on "Video 1" and one on "Audio 1".
    void loadBasics()
    {
        Project p;
        film = media(12);
        still = media(5, false, true);
        tune = media(20, true);
        tune.hasVideo = false;
        p.media = {film, still, tune};
        Clip a = makeClip(QStringLiteral("A"), 0, 5, film.id);
        Clip b = makeClip(QStringLiteral("B"), 5, 3, film.id);
        p.tracks[2].clips = {a, b};
        p.tracks[3].clips = {makeClip(QStringLiteral("S"), 1, 4, tune.id)};
        load(p);
        model->setSnapping(false);
    }

    QUuid clipOn(int track, int index) const { return clips(track)[index].id; }

    MediaItem film;
    MediaItem still;
    MediaItem tune;
};

struct WildTime {
    const char* name;
    double seconds;
    double stored; // where a start or marker asked for at `seconds` lands
};

void PrintTo(const WildTime& w, std::ostream* os)
{
    *os << w.name;
}

class WildTimes : public EditTimes, public ::testing::WithParamInterface<WildTime> { };

TEST_P(WildTimes, MovePlaceMarkerAndTrimStoreOnlyTimesInRange)
{
    const WildTime w = GetParam();
    for (const bool snapping : {false, true}) {
        SCOPED_TRACE(snapping ? "snapping" : "not snapping");
        loadBasics();
        model->setSnapping(snapping);

        const QUuid b = clipOn(2, 1);
        (void)model->move(b, w.seconds);
        EXPECT_EQ(invariantViolation(project()), "");
        ASSERT_TRUE(model->clip(b));
        EXPECT_DOUBLE_EQ(model->clip(b)->start, w.stored);

        (void)model->place(film, 1, w.seconds);
        EXPECT_EQ(invariantViolation(project()), "");
        ASSERT_EQ(clips(1).size(), 1);
        EXPECT_DOUBLE_EQ(clips(1)[0].start, w.stored);

        (void)model->addMarker(w.seconds);
        EXPECT_EQ(invariantViolation(project()), "");
        ASSERT_EQ(model->markers().size(), 1);
        EXPECT_DOUBLE_EQ(model->markers()[0].t, w.stored);

        const QUuid s = clipOn(3, 0);
        (void)model->trim(s, w.seconds, std::nullopt);
        (void)model->trim(s, std::nullopt, w.seconds);
        EXPECT_EQ(invariantViolation(project()), "");
    }
}

INSTANTIATE_TEST_SUITE_P(EditTimes, WildTimes,
    ::testing::Values(WildTime {"plusInfinity", inf, maxEditTime}, WildTime {"minusInfinity", -inf, 0},
        WildTime {"notANumber", std::nan(""), 0}, WildTime {"huge", 1e300, maxEditTime},
        WildTime {"largestDouble", std::numeric_limits<double>::max(), maxEditTime},
        WildTime {"hugeNegative", -1e300, 0}, WildTime {"justPastTheLimit", maxEditTime + 1, maxEditTime}),
    [](const ::testing::TestParamInfo<WildTime>& info) { return std::string(info.param.name); });

struct RippleCase {
    const char* name;
    QList<Clip> clips; // on "Video 1"; the first is deleted
    std::vector<double> starts; // of the remaining clips, in order
};

void PrintTo(const RippleCase& c, std::ostream* os)
{
    *os << c.name;
}

class RippleCases : public EditTimes, public ::testing::WithParamInterface<RippleCase> { };

TEST_P(RippleCases, RippleDeleteLeavesNoNegativeStartAndNoOverlap)
{
    const RippleCase& rc = GetParam();
    Project p;
    p.tracks[2].clips = rc.clips;
    load(p);
    model->setSnapping(false);
    model->setSelection(Selection::clip(rc.clips[0].id));
    (void)model->deleteSelected(true);
    EXPECT_EQ(invariantViolation(project()), "");
    ASSERT_EQ(std::size_t(clips(2).size()), rc.starts.size());
    for (std::size_t i = 0; i < rc.starts.size(); ++i)
        EXPECT_NEAR(clips(2)[qsizetype(i)].start, rc.starts[i], 1e-12) << i;
}

INSTANTIATE_TEST_SUITE_P(EditTimes, RippleCases,
    ::testing::Values(
        // B reaches half a millisecond into A: it closes up to 0, not to -0.0005.
        RippleCase {"followerInsideTheToleranceAtZero", {makeClip("A", 0, 5), makeClip("B", 4.9995, 3)}, {0}},
        // P reaches 0.9 ms past X's start, Q 0.9 ms into X's end: Q stops at the tolerance.
        RippleCase {"followerAndPredecessorBothInsideTheTolerance",
            {makeClip("X", 2, 3), makeClip("P", 0, 2.0009), makeClip("Q", 4.9991, 1)}, {0, 2.0009 - 0.001}},
        RippleCase {
            "plainGapCloses", {makeClip("A", 2, 3), makeClip("P", 0, 2), makeClip("Q", 5, 1)}, {0, 2}}),
    [](const ::testing::TestParamInfo<RippleCase>& info) { return std::string(info.param.name); });

// Random sequences of timeline edits with undo and redo. After every edit the document keeps its
// invariants, and undoing the edit's steps gives back exactly the document before it, redoing them
// exactly the document after it. Titles and solids go in at a playhead set to anything a caller
// could pass (negative, not a number, infinite, huge), which the model holds to the timeline.
// Two thousand sequences in four blocks of seeds, so that a sharded run spreads them.
class RandomEdits : public EditTimes, public ::testing::WithParamInterface<unsigned> { };

TEST_P(RandomEdits, SequencesKeepTheDocumentSound)
{
    constexpr unsigned sequencesPerBlock = 500;
    constexpr int editsPerSequence = 40;
    const unsigned first = GetParam() * sequencesPerBlock + 1;
    for (unsigned seed = first; seed < first + sequencesPerBlock; ++seed) {
        make();
        session.notes.clear();
        loadBasics();
        std::mt19937 rng(seed);
        const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
        const auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };

        // Times a user or a tool could ask for: ordinary ones, ones just beside an existing edge
        // (where the tolerances decide), and ones no timeline holds.
        const auto anyTime = [&]() -> double {
            const int kind = pick(10);
            if (kind < 4)
                return std::uniform_real_distribution<double>(0, 30)(rng);
            if (kind < 8) {
                std::vector<double> edges {0};
                for (const Track& t : project().tracks)
                    for (const Clip& c : t.clips) {
                        edges.push_back(c.start);
                        edges.push_back(c.end());
                    }
                const double offsets[] = {0, 0.0005, -0.0005, 0.0009, -0.0009, 0.0011, -0.0011, 0.02, -0.03};
                return edges[std::size_t(pick(int(edges.size())))] + offsets[pick(9)];
            }
            const double wild[] = {inf, -inf, std::nan(""), 1e300, -7, maxEditTime};
            return wild[pick(6)];
        };
        const auto anyClip = [&]() -> std::optional<QUuid> {
            std::vector<QUuid> ids;
            for (const Track& t : project().tracks)
                for (const Clip& c : t.clips)
                    ids.push_back(c.id);
            if (ids.empty())
                return std::nullopt;
            return ids[std::size_t(pick(int(ids.size())))];
        };
        const auto anyTrack = [&] { return pick(int(project().tracks.size()) + 1) - 1 + int(chance(0.05)); };
        const MediaItem items[] = {film, still, tune};
        // A playhead set through the model's public setter, half the time to a time no timeline holds.
        const auto hostilePlayhead = [&] {
            const double wild[] = {-1.5, std::nan(""), inf, -inf, 1e300, -1e300, maxEditTime, 1e18};
            model->setPlayhead(chance(0.5) ? wild[pick(8)] : anyTime());
        };
        TitleSettings lowerThird;
        lowerThird.text = QStringLiteral("NAME");
        const TitleTemplate title(QStringLiteral("Lower third"), lowerThird, -360, 5);

        using Edit = std::pair<const char*, std::function<void()>>;
        const std::vector<Edit> edits {
            {"place", [&] { (void)model->place(items[pick(3)], anyTrack(), anyTime()); }},
            {"move",
                [&] {
                    if (const auto id = anyClip())
                        (void)model->move(
                            *id, anyTime(), chance(0.3) ? std::optional<int>(anyTrack()) : std::nullopt);
                }},
            {"trim",
                [&] {
                    if (const auto id = anyClip())
                        (void)model->trim(*id, chance(0.5) ? std::optional<double>(anyTime()) : std::nullopt,
                            chance(0.5) ? std::optional<double>(anyTime()) : std::nullopt);
                }},
            {"blade",
                [&] {
                    if (const auto id = anyClip())
                        (void)model->blade(*id, anyTime());
                }},
            {"split",
                [&] {
                    model->seek(anyTime(), SeekMode::exact);
                    (void)model->splitAtPlayhead();
                }},
            {"delete",
                [&] {
                    if (const auto id = anyClip()) {
                        model->setSelection(Selection::clip(*id));
                        (void)model->deleteSelected(chance(0.6));
                    }
                }},
            {"duplicate",
                [&] {
                    if (const auto id = anyClip()) {
                        model->setSelection(Selection::clip(*id));
                        (void)model->duplicateSelected();
                    }
                }},
            {"detach sound",
                [&] {
                    if (const auto id = anyClip())
                        (void)model->detachAudio(*id);
                }},
            {"title at the playhead",
                [&] {
                    hostilePlayhead();
                    (void)model->addTitle(title);
                }},
            {"solid at the playhead",
                [&] {
                    hostilePlayhead();
                    (void)model->addSolid(RGBA {0.2, 0.4, 0.6, 1}, QStringLiteral("Backdrop"));
                }},
            {"marker",
                [&] {
                    if (chance(0.7) || model->markers().isEmpty())
                        (void)model->addMarker(anyTime());
                    else
                        (void)model->removeMarker(model->markers()[pick(int(model->markers().size()))].id);
                }},
            {"snapping and zoom",
                [&] {
                    model->setSnapping(chance(0.5));
                    const double zooms[] = {Viewport::minPps, 80, Viewport::maxPps};
                    model->viewport().setPps(zooms[pick(3)]);
                }},
            {"undo", [&] { model->undo(); }},
            {"redo", [&] { model->redo(); }},
        };

        for (int step = 0; step < editsPerSequence; ++step) {
            const Edit& edit = edits[std::size_t(pick(int(edits.size())))];
            SCOPED_TRACE(
                "seed " + std::to_string(seed) + ", edit " + std::to_string(step) + ": " + edit.first);
            // Each edit its own undo step: nothing merges with the one before.
            clock.advance(1);
            const Project before = project();
            const std::size_t stepsBefore = steps();
            const bool history
                = std::string_view(edit.first) == "undo" || std::string_view(edit.first) == "redo";
            edit.second();
            const Project after = project();
            ASSERT_EQ(invariantViolation(after), "");
            ASSERT_TRUE(std::isfinite(model->playhead()) && model->playhead() >= 0) << model->playhead();
            if (history)
                continue;

            ASSERT_GE(steps(), stepsBefore);
            const std::size_t added = steps() - stepsBefore;
            if (added == 0) {
                ASSERT_TRUE(after == before) << "a change without an undo step";
                continue;
            }
            for (std::size_t i = 0; i < added; ++i)
                model->undo();
            ASSERT_TRUE(project() == before) << "undo";
            for (std::size_t i = 0; i < added; ++i)
                model->redo();
            ASSERT_TRUE(project() == after) << "redo";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EditTimes, RandomEdits, ::testing::Values(0u, 1u, 2u, 3u),
    [](const ::testing::TestParamInfo<unsigned>& info) {
        return "seeds" + std::to_string(info.param * 500 + 1);
    });

} // namespace
} // namespace tx::test

// The cases that hold every gesture that carries a linked partner along (a move, a duplicate, a
// trim, and the drag's preview of a move) to one landing of that partner. Each starts from the
// pair A: its picture "A" on "Video 1" and its sound "A (sound)" on "Audio 1", 0–5 s, at 25
// frames a second (default tracks: 0 "Video 3", 1 "Video 2", 2 "Video 1", 3 "Audio 1",
// 4 "Audio 2"), and each gesture takes the partner over 5–10 s: the clip moved to 5 s, duplicated
// (its copy at 5 s), or its right edge trimmed to 10 s. Shared by the editor's tests and the
// timeline's.
#pragma once

#include "support/editor_fixture.h"

#include <QStringList>
#include <functional>
#include <vector>

namespace tx::test::PartnerLandings {

struct Case {
    const char* what;
    std::function<void(Project&)> more; // changes to the pair's project
    QString clip; // the clip the gesture is about
    QString partner; // its partner, whose landing the gestures must agree on
    QString landsOn; // the track the partner (or its copy) ends on; empty: no partner follows
    QString said; // a sentence the status line holds; empty: none asked for
    QStringList kept; // clips that must come through the gesture as they were
    QStringList gone; // clips the gesture must remove
};

// The pair A alone.
inline Project pairA()
{
    Project p;
    p.settings.fps = 25;
    addLinkedPair(p, QStringLiteral("A"), 0, 5, 2, 3);
    return p;
}

inline const std::vector<Case>& cases()
{
    static const std::vector<Case> all {
        {"nothing in the way: the sound stays on its own track", [](Project&) {}, "A", "A (sound)", "Audio 1",
            {}, {}, {}},
        {"other sound on its own track: the sound goes on the next free audio track",
            [](Project& p) { p.tracks[3].clips.append(makeClip("music", 6, 2)); }, "A", "A (sound)",
            "Audio 2", "A (sound) went on Audio 2, as Audio 1 has other sound there.", {"music"}, {}},
        {"other sound on every audio track: a new audio track takes the sound",
            [](Project& p) {
                p.tracks[3].clips.append(makeClip("music", 6, 2));
                p.tracks[4].clips.append(makeClip("voice", 9, 3));
            },
            "A", "A (sound)", "Audio 3", "A (sound) went on Audio 3, as Audio 1 has other sound there.",
            {"music", "voice"}, {}},
        {"the only free audio track is locked: a new audio track takes the sound",
            [](Project& p) {
                p.tracks[3].clips.append(makeClip("music", 6, 2));
                p.tracks[4].locked = true;
            },
            "A", "A (sound)", "Audio 3", "A (sound) went on Audio 3, as Audio 1 has other sound there.",
            {"music"}, {}},
        {"the sound of a picture the clip removes: the sound stays, that sound goes with its picture",
            [](Project& p) { addLinkedPair(p, QStringLiteral("B"), 5, 5, 2, 3); }, "A", "A (sound)",
            "Audio 1", "removed B on Video 1 and B (sound) on Audio 1", {}, {"B", "B (sound)"}},
        {"a sound reaching no further than the same instant into the span is not in the way",
            [](Project& p) { p.tracks[3].clips.append(makeClip("music", 9.9995, 2)); }, "A", "A (sound)",
            "Audio 1", {}, {"music"}, {}},
        {"a sound on a locked track does not follow", [](Project& p) { p.tracks[3].locked = true; }, "A",
            "A (sound)", {}, {}, {"A (sound)"}, {}},
        {"the sound's picture follows it and makes room where it lands",
            [](Project& p) { p.tracks[2].clips.append(makeClip("C", 6, 2)); }, "A (sound)", "A", "Video 1",
            "removed C on Video 1", {}, {"C"}},
    };
    return all;
}

} // namespace tx::test::PartnerLandings

/*
 * Builds caption and word-highlight title clips from timed lines, puts them on two video tracks
 * found by name, and restyles them later. The clips from build go to place, which removes the old
 * clips they overlap before adding them; placement does this on a copy of the project, and swapIn
 * then exchanges the tracks if they are still the ones the copy began with. A highlight is a title
 * masked to one word's box. Its name carries the word's number, written by highlightClips and read
 * back by wordIndex, and restyle depends on that to recover the word times.
 */
#include "tools/captions/caption_clips.h"

#include "platform/sys/same_instant.h"
#include "render/title_images.h"
#include "tools/captions/caption_srt.h"

#include <QSet>
#include <QSize>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace tx::Captions {

namespace {

QSize pixels(SizeD frame)
{
    return QSize(int(std::lround(frame.width)), int(std::lround(frame.height)));
}

void sortByStart(QList<Clip>& clips)
{
    const auto earlier = [](const Clip& a, const Clip& b) { return a.start < b.start; };
    // Looked at without detaching first: a list already in order (a whole subtitle file) is
    // neither copied nor moved.
    if (std::is_sorted(std::as_const(clips).begin(), std::as_const(clips).end(), earlier))
        return;
    // Stable, so clips with the same start keep the order they had in the list.
    std::stable_sort(clips.begin(), clips.end(), earlier);
}

std::optional<int> videoTrackNamed(const Project& project, const QString& name)
{
    for (qsizetype i = 0; i < project.tracks.size(); ++i)
        if (project.tracks[i].kind == TrackKind::video && project.tracks[i].name == name)
            return int(i);
    return std::nullopt;
}

Track newTrack(const QString& name)
{
    Track t;
    t.kind = TrackKind::video;
    t.name = name;
    return t;
}

} // namespace

QList<std::pair<int, int>> wordRanges(const QString& text)
{
    QList<std::pair<int, int>> ranges;
    int start = -1;
    for (int i = 0; i <= text.size(); ++i) {
        // The extra turn at the end of the text counts as a space and closes a word that reaches
        // it. Half of a surrogate pair always belongs to a word. "a bc" gives {0, 1} and {2, 2},
        // each a position and a length in UTF-16 units.
        const bool space = i == text.size() || (!text[i].isSurrogate() && text[i].isSpace());
        if (space && start >= 0) {
            ranges.append({start, i - start});
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return ranges;
}

QList<QRectF> wordBoxes(const TitleSettings& title, SizeD frame)
{
    const QList<std::pair<int, int>> ranges = wordRanges(title.text);
    if (ranges.isEmpty())
        return {};
    const QList<TitleImages::RangeBox> raw = TitleImages::rangeBoxes(title, pixels(frame), ranges);
    double topLine = raw.front().y1, bottomLine = raw.front().y0;
    for (const TitleImages::RangeBox& r : raw) {
        topLine = std::max(topLine, r.y1);
        bottomLine = std::min(bottomLine, r.y0);
    }
    const double px = 0.22 * title.size, py = 0.16 * title.size;
    auto sameLine = [](const TitleImages::RangeBox& a, const TitleImages::RangeBox& b) {
        return std::abs(a.y0 - b.y0) < 0.5;
    };
    QList<QRectF> boxes;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const TitleImages::RangeBox& r = raw[i];
        // Neighbours on one line meet in the middle of the gap between them, so their boxes do not
        // overlap: with words ending at 100 and starting at 110, both edges are 105. A word at the
        // edge of its line gets the padding instead.
        const double left = i > 0 && sameLine(raw[i - 1], r) ? (raw[i - 1].x1 + r.x0) / 2 : r.x0 - px;
        const double right
            = i + 1 < raw.size() && sameLine(raw[i + 1], r) ? (r.x1 + raw[i + 1].x0) / 2 : r.x1 + px;
        // Here y grows upwards. Only the outer edges of the whole text block are padded; edges
        // between lines stay where they are, so the padding does not reach into the next line.
        const double bottom = std::abs(r.y0 - bottomLine) < 0.5 ? r.y0 - py : r.y0;
        const double top = std::abs(r.y1 - topLine) < 0.5 ? r.y1 + py : r.y1;
        boxes.append(QRectF(left, bottom, right - left, top - bottom));
    }
    return boxes;
}

// Moves the box by the caption's offset and expresses it as fractions of the frame: in a frame
// 1920 wide, a box centred on x = 960 with dx = 0 gives cx = 0.5.
MaskSettings mask(const QRectF& box, SizeD frame, double dx, double dy)
{
    MaskSettings m;
    m.enabled = true;
    m.shape = MaskSettings::Shape::rectangle;
    m.cx = Keyframed((box.center().x() + dx) / frame.width);
    m.cy = Keyframed((box.center().y() + dy) / frame.height);
    m.w = Keyframed(box.width() / frame.width);
    m.h = Keyframed(box.height() / frame.height);
    m.feather = 0;
    m.invert = false;
    return m;
}

// The scale overshoots to 1.07 at 0.08 s and settles at 1 by 0.16 s. A clip of 0.3 s or less keeps
// a constant 1, as the movement would fill too much of it.
Keyframed popScale(double duration)
{
    Keyframed k(1.0);
    if (duration > 0.3)
        k.keys = {{0, 0.82, true}, {0.08, 1.07, true}, {0.16, 1.0, true}};
    return k;
}

Clip captionClip(const Line& line, const Style& style, SizeD frame)
{
    Clip c;
    c.kind = Clip::ClipKind::title;
    c.name = line.text;
    c.start = line.start;
    // A line that ends at or before its start still gets a clip of 0.05 s.
    c.duration = std::max(line.end - line.start, 0.05);
    c.title = style.settings(line.text, frame);
    c.transform.y = Keyframed(roundHalfAway(frame.height * style.y));
    if (style.pop)
        c.transform.scale = popScale(c.duration);
    return c;
}

// Reads back the number that highlightClips writes between the prefix and the first colon, and
// makes it count from zero: the prefix followed by "3: word" gives 2. None when the prefix, the
// colon or the number is missing, or the number does not fit an int. "0" and negative numbers pass
// and give a negative index, so the caller has to check the range.
std::optional<int> wordIndex(const QString& name)
{
    if (!name.startsWith(wordPrefix))
        return std::nullopt;
    const qsizetype colon = name.indexOf(u':', wordPrefix.size());
    if (colon < 0)
        return std::nullopt;
    const QString number = name.mid(wordPrefix.size(), colon - wordPrefix.size());
    qsizetype i = 0;
    if (i < number.size() && (number[i] == u'+' || number[i] == u'-'))
        ++i;
    if (i == number.size())
        return std::nullopt;
    // toInt alone would also accept white space around the number, so each character after the
    // sign must be an ASCII digit.
    for (qsizetype j = i; j < number.size(); ++j)
        if (number[j] < u'0' || number[j] > u'9')
            return std::nullopt;
    bool ok = false;
    const int n = number.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n - 1;
}

QList<Clip> highlightClips(
    const Clip& caption, const QList<std::pair<double, double>>& words, const Style& style, SizeD frame)
{
    if (!caption.title)
        return {};
    const TitleSettings hs = style.highlightSettings(*caption.title);
    const QList<QRectF> boxes = wordBoxes(*caption.title, frame);
    const QList<std::pair<int, int>> ranges = wordRanges(caption.title->text);
    const double dx = caption.transform.x.at(0), dy = caption.transform.y.at(0);
    QList<Clip> clips;
    for (qsizetype i = 0; i < words.size() && i < boxes.size(); ++i) {
        // The start is held inside the caption. The end comes from the next word's start, not from
        // the word's own end, so the highlight does not go out in a pause. In a caption from 10 to
        // 12 s, words starting at 10 and 10.8 give 10–10.8 and 10.8–12.
        const double s = std::max(caption.start, std::min(caption.end() - 0.05, words[i].first));
        const double e = i + 1 < words.size()
            ? std::min(caption.end(), std::max(words[i + 1].first, s + 0.05))
            : caption.end();
        // After the clamping above, a span this short comes only from a caption that is itself
        // shorter than 0.04 s.
        if (e - s < 0.04)
            continue;
        Clip h;
        h.kind = Clip::ClipKind::title;
        h.name = wordPrefix + QString::number(i + 1) + QStringLiteral(": ")
            + caption.title->text.mid(ranges[i].first, ranges[i].second);
        h.start = s;
        h.duration = e - s;
        h.title = hs;
        h.transform.x = Keyframed(dx);
        h.transform.y = Keyframed(dy);
        h.mask = mask(boxes[i], frame, dx, dy);
        clips.append(h);
    }
    return clips;
}

Built build(const QList<Line>& lines, const Style& style, Mode mode, SizeD frame)
{
    Built built;
    // One caption a line: a list grown a clip at a time would hold its old and its new storage at
    // once on each growth, for a long subtitle file hundreds of megabytes more.
    built.captions.reserve(lines.size());
    for (const Line& line : lines) {
        const Clip caption = captionClip(line, style, frame);
        built.captions.append(caption);
        if (mode == Mode::karaoke && line.words.size() >= 2) {
            QList<std::pair<double, double>> times;
            for (const Word& w : line.words)
                times.append({w.start, w.end});
            built.highlights.append(highlightClips(caption, times, style, frame));
        }
    }
    return built;
}

std::optional<int> captionTrackIndex(const Project& project)
{
    return videoTrackNamed(project, trackName);
}

EditScope captionScope()
{
    EditScope scope {[](const Track& t) { return t.kind == TrackKind::video && t.name == trackName; }};
    scope.refusal = lockedTitle;
    return scope;
}

// Narrower than captionScope: it allows just the first track of that name, the one place writes
// captions to, recognised by its id. Without such a track the id is null and no track is allowed.
EditScope placingScope(const Project& project)
{
    const std::optional<int> ci = captionTrackIndex(project);
    const QUuid id = ci ? project.tracks[*ci].id : QUuid();
    EditScope scope {[id](const Track& t) { return !id.isNull() && t.id == id; }};
    scope.refusal = lockedTitle;
    return scope;
}

std::optional<int> highlightTrackIndex(const Project& project)
{
    return videoTrackNamed(project, highlightTrackName);
}

void place(Project& project, const QList<Clip>& given, const QList<Clip>& givenHighlights)
{
    // A clip that does not lie on the timeline (infinite, negative, past the longest time a
    // caption file can name) would make the project impossible to save: it is never placed.
    const auto offTimeline = [](const Clip& c) {
        return !std::isfinite(c.start) || !std::isfinite(c.duration)
            || !inRange(c.start, c.start + c.duration);
    };
    QList<Clip> captions = given;
    captions.removeIf(offTimeline);
    QList<Clip> highlights = givenHighlights;
    highlights.removeIf(offTimeline);
    if (captions.isEmpty())
        return;
    if (!captionTrackIndex(project))
        project.tracks.insert(0, newTrack(trackName));
    // The new clips by start with the latest end so far, so each old clip is tested in log time
    // (an import of a long subtitle file over long captions would otherwise be quadratic).
    std::vector<std::pair<double, double>> spans; // start, latest end up to here
    spans.reserve(size_t(captions.size()));
    for (const Clip& n : std::as_const(captions))
        spans.emplace_back(n.start, n.end());
    std::sort(spans.begin(), spans.end());
    // Carrying the latest end forward lets one lookup answer for all earlier spans: 0–10 and 2–3
    // become (0, 10) and (2, 10), so an old clip at 5–6 is still found to overlap.
    for (size_t i = 1; i < spans.size(); ++i)
        spans[i].second = std::max(spans[i].second, spans[i - 1].second);
    auto overlapsNew = [&spans](const Clip& clip) {
        // The last span that starts before the clip's end knows the latest end among all such
        // spans; if that lies after the clip's start, a new caption overlaps it. The tolerance on
        // both sides keeps clips that merely touch.
        const double before = clip.end() - kSameInstant;
        const auto last = std::lower_bound(spans.begin(), spans.end(), before,
            [](const std::pair<double, double>& s, double t) { return s.first < t; });
        return last != spans.begin() && std::prev(last)->second > clip.start + kSameInstant;
    };
    const int ci = *captionTrackIndex(project);
    QList<Clip>& onCaptions = project.tracks[ci].clips;
    onCaptions.removeIf(overlapsNew);
    // An empty track shares the new list instead of copying every clip into it.
    if (onCaptions.isEmpty())
        onCaptions = captions;
    else
        onCaptions.append(captions);
    sortByStart(onCaptions);
    // Tested against the new captions, not the new highlights, so stale highlights go even when
    // none replace them.
    if (const std::optional<int> hi = highlightTrackIndex(project))
        project.tracks[*hi].clips.removeIf(overlapsNew);
    if (highlights.isEmpty())
        return;
    // The new track takes index ci and pushes the caption track to ci + 1. From here on neither ci
    // nor the reference onCaptions may be used, and the highlight track is looked up afresh.
    if (!highlightTrackIndex(project))
        project.tracks.insert(ci, newTrack(highlightTrackName));
    QList<Clip>& onHighlights = project.tracks[*highlightTrackIndex(project)].clips;
    onHighlights.append(highlights);
    sortByStart(onHighlights);
}

// Works on its own copy, so the caller's project stays untouched. The tracks are kept before place
// changes them, because swapIn needs them for its comparison.
Placement placement(Project copy, const QList<Clip>& captions, const QList<Clip>& highlights)
{
    Placement out;
    out.before = copy.tracks;
    place(copy, captions, highlights);
    out.after = std::move(copy.tracks);
    return out;
}

// On false the project is left alone: its tracks have changed since the copy was taken, and
// assigning the prepared ones would discard those edits.
bool swapIn(Project& project, const Placement& placement)
{
    // place() reads and writes nothing but the tracks. Lists still shared with the copy compare
    // equal without a look at their clips.
    if (!(std::as_const(project.tracks) == placement.before))
        return false;
    project.tracks = placement.after;
    return true;
}

QList<Clip> allCaptions(const Project& project)
{
    QList<Clip> list;
    for (const Track& t : project.tracks) {
        if (t.kind != TrackKind::video || t.name != trackName)
            continue;
        const auto isTitle = [](const Clip& c) { return c.kind == Clip::ClipKind::title; };
        // The usual case, one track of captions only, shares the track's list rather than copying
        // every clip of a long subtitle file.
        if (list.isEmpty() && std::all_of(t.clips.cbegin(), t.clips.cend(), isTitle)) {
            list = t.clips;
            continue;
        }
        list.reserve(list.size() + t.clips.size());
        for (const Clip& c : t.clips)
            if (isTitle(c))
                list.append(c);
    }
    sortByStart(list);
    return list;
}

// First gives captions on unlocked tracks the new look, then rebuilds the highlights from them,
// taking word times from the old highlights. The result counts restyled captions only. A missing
// or locked highlight track ends the work after the first part.
int restyle(Project& project, const Style& style)
{
    const SizeD frame = project.settings.renderSize();
    int count = 0;
    const EditScope scope = captionScope();
    for (Track& t : project.tracks) {
        if (!scope.allows(t))
            continue;
        for (Clip& c : t.clips) {
            if (c.kind != Clip::ClipKind::title)
                continue;
            // A title clip without settings falls back on its name, which captionClip sets to the
            // line's text.
            const QString text = c.title ? c.title->text : c.name;
            c.title = style.settings(text, frame);
            c.transform.y = Keyframed(roundHalfAway(frame.height * style.y));
            c.transform.scale = style.pop ? popScale(c.duration) : Keyframed(1.0);
            ++count;
        }
    }

    const std::optional<int> hi = highlightTrackIndex(project);
    if (!hi || project.tracks[*hi].locked)
        return count;
    // Read after the loop above, so that the highlights are derived from the captions' new
    // settings.
    const QList<Clip> captions = allCaptions(project);
    // Captions on a locked track keep their old look, so their highlights stay as they were too
    // rather than being redrawn in the new look over the old caption.
    QSet<QUuid> lockedCaptions;
    for (const Track& t : project.tracks)
        if (scope.isCandidate(t) && !scope.allows(t))
            for (const Clip& c : t.clips)
                lockedCaptions.insert(c.id);
    QList<Clip> rebuilt;
    std::map<qsizetype, QList<std::pair<int, Clip>>> filed; // caption position -> (word, highlight)
    for (const Clip& h : project.tracks[*hi].clips) {
        const std::optional<int> k = wordIndex(h.name);
        // Not carried into the rebuilt list, so the clip disappears when that list replaces the
        // track's clips at the end. The same happens to a highlight whose start lies in no
        // caption.
        if (!k)
            continue;
        for (qsizetype i = 0; i < captions.size(); ++i)
            if (captions[i].contains(h.start + kSameInstant)) {
                if (lockedCaptions.contains(captions[i].id))
                    rebuilt.append(h);
                else
                    filed[i].append({*k, h});
                break;
            }
    }
    for (auto& [i, entries] : filed) {
        const Clip& c = captions[i];
        // If two highlights carry the same word number, they stay in track order and the later
        // one's times win below.
        std::stable_sort(
            entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        const int n = c.title ? int(wordRanges(c.title->text).size()) : 0;
        // The caption's end stands for "no time known", which is what missing tests for.
        QList<std::pair<double, double>> times(n, {c.end(), c.end()});
        for (const auto& [k, h] : entries)
            if (k >= 0 && k < n)
                times[k] = {h.start, h.end()};
        auto missing = [&](int l) { return times[l].first >= c.end() - 0.0001; };
        for (int l = 0; l < n;) {
            if (!missing(l)) {
                ++l;
                continue;
            }
            int f = l;
            while (f < n && missing(f))
                ++f;
            // The missing words l to f - 1 share the gap between their known neighbours evenly. In
            // a caption from 0 to 4 s with words 0 and 3 known at 0–1 and 3–4, a = 1, b = 3 and
            // the step is 1, so words 1 and 2 get 1–2 and 2–3. Where there is no gap, the step is
            // held at 0.01 s.
            const double a = l > 0 ? times[l - 1].second : c.start;
            const double b = f < n ? times[f].first : c.end();
            const double step = std::max((b - a) / (f - l), 0.01);
            for (int m = 0; m < f - l; ++m)
                times[l + m] = {a + m * step, a + (m + 1) * step};
            l = f;
        }
        rebuilt.append(highlightClips(c, times, style, frame));
    }
    sortByStart(rebuilt);
    project.tracks[*hi].clips = rebuilt;
    return count;
}

} // namespace tx::Captions

/*
 * Builds an edit in one pass: cutTimes() decides when the picture changes, shotsBetween() fills
 * each stretch with a clip, and make() adds titles and song around the result. A single generator
 * is handed by reference through all the helpers, so the order of draws is part of the result:
 * adding, dropping or moving one changes everything drawn after it for the same seed. Transitions,
 * looks and the title template are found by name, and a name that isn't found leaves that item out
 * instead of failing the edit.
 */
#include "tools/auto/auto_editor.h"

#include "editor/title_template.h"
#include "effects/engines.h"
#include "effects/transitions.h"
#include "platform/sys/same_instant.h"
#include "presets/library.h"

#include <algorithm>

namespace tx {

std::uint64_t AutoEditor::RNG::next()
{
    // The arithmetic wraps at 2^64 by design. The low bits of such a state repeat after short
    // periods, so the output mixes high bits into them; the state itself stays unmixed.
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return s ^ (s >> 29);
}

std::uint64_t AutoEditor::RNG::index(std::uint64_t n)
{
    unsigned __int128 product = static_cast<unsigned __int128>(next()) * n;
    auto low = static_cast<std::uint64_t>(product);
    // Only a low word under n can be a biased one, so the costly remainder is taken just in that
    // case. For n = 3 the threshold is 2^64 mod 3 = 1, and only a low word of 0 is drawn again.
    if (low < n) {
        const std::uint64_t t = (0 - n) % n;
        while (low < t) {
            product = static_cast<unsigned __int128>(next()) * n;
            low = static_cast<std::uint64_t>(product);
        }
    }
    return static_cast<std::uint64_t>(product >> 64);
}

double AutoEditor::RNG::real(double a, double b)
{
    constexpr std::uint64_t top = 1ULL << 53;
    // There are 2^53 + 1 possible values, which is what makes the upper end reachable. It is
    // returned as given, because a + (b - a) can round to something else.
    const std::uint64_t k = index(top + 1);
    if (k == top)
        return b;
    return a + (b - a) * double(k) * 0x1p-53;
}

namespace {

Track makeTrack(const QString& name, TrackKind kind)
{
    Track t;
    t.name = name;
    t.kind = kind;
    return t;
}

std::optional<TitleTemplate> bigTitle()
{
    for (const TitleTemplate& t : TitleTemplate::all())
        if (t.name() == QLatin1String("Big Title"))
            return t;
    return std::nullopt;
}

Clip titleClip(const TitleTemplate& tmpl, const QString& text, double start, double duration, double fadeOut)
{
    Clip c;
    c.name = text;
    c.start = start;
    c.duration = duration;
    c.kind = Clip::ClipKind::title;
    TitleSettings settings = tmpl.settings();
    settings.text = text;
    c.title = settings;
    c.fadeIn = 0.5;
    c.fadeOut = fadeOut;
    return c;
}

const TransitionPreset* transitionNamed(const QString& name)
{
    const std::string wanted = name.toStdString();
    // The result points into the catalogue, so presets() has to hand out a lasting list, not a
    // temporary one.
    for (const TransitionPreset& p : Transitions::presets())
        if (p.name == wanted)
            return &p;
    return nullptr;
}

const Preset* lookNamed(const QString& name)
{
    for (const Preset& p : Library::presets())
        if (p.name == name)
            return &p;
    return nullptr;
}

// The cut times from 0: every few beats (a draw from the recipe's beats per cut each time) while
// beats are known, else shots of the recipe's seconds; up to the total, which ends the last shot
// unless it would be shorter than 0.3 s.
QList<double> cutTimes(
    const AutoRecipe& recipe, const std::optional<Beats>& beats, double total, AutoEditor::RNG& rng)
{
    QList<double> cuts {0};
    if (beats && !beats->beats.empty()) {
        std::size_t i = 0;
        for (;;) {
            // An empty list means four beats and uses up no draw.
            const int step = recipe.beatsPerCut.isEmpty()
                ? 4
                : recipe.beatsPerCut[qsizetype(rng.index(std::uint64_t(recipe.beatsPerCut.size())))];
            // A non-positive entry would never move on; it counts as one beat.
            i += std::size_t(std::max(step, 1));
            // When the beats run out before the total, the end added below closes one longer last
            // shot. The index moves before it is read, so the first beat is never a cut: beats
            // from 0.4 s, 0.5 s apart, with steps of 4 give cuts at 0, 2.4 and 4.4.
            if (i >= beats->beats.size())
                break;
            const double t = beats->beats[i];
            cuts.append(t);
            if (t >= total)
                break;
        }
    } else if (total > 0) {
        for (double t = 0;;) {
            // The range must lie above 0 for this loop to end. With a total of 10, draws of 4, 4
            // and 3 give cuts at 0, 4, 8 and 10.
            t += rng.real(recipe.seconds.lower, recipe.seconds.upper);
            cuts.append(std::min(t, total));
            if (t >= total)
                break;
        }
    }
    QList<double> kept;
    // The beat branch appends a beat before comparing it with the total, so its last cut may lie
    // past the end and is dropped here.
    for (double c : cuts)
        if (c <= total + kSameInstant)
            kept.append(c);
    // With a total of 10, a last cut at 9.5 gets a closing one at 10. A last cut at 9.8 does not,
    // and the edit then ends at 9.8.
    if (kept.isEmpty() ? total - 0.3 > 0 : kept.last() < total - 0.3)
        kept.append(total);
    return kept;
}

// Where a shot of `length` starts in its item: 0 for a still; else a scene start (taking the
// item's scenes in turn from a random one) or a random point, leaving 0.2 s at the end.
double inPointFor(const MediaItem& item, double length, const AutoRecipe& recipe,
    const AutoEditor::SceneMap& scenes, QHash<QUuid, int>& uses, AutoEditor::RNG& rng)
{
    if (item.isImage)
        return 0;
    double inPoint = 0;
    // The latest start that still leaves the whole shot and the margin: a 4 s shot from a 10 s
    // item can start up to 5.8. An item too short for that gets 0.
    const double room = std::max(item.duration - length - 0.2, 0.0);
    const auto sceneList = scenes.constFind(item.id);
    if (recipe.useScenes && sceneList != scenes.constEnd() && !sceneList->isEmpty()) {
        const auto count = std::uint64_t(sceneList->size());
        // The remainder keeps the sum inside the list: with three scenes, two earlier uses and a
        // draw of 2, the index is 1.
        const auto index = (std::uint64_t(uses.value(item.id)) + rng.index(count)) % count;
        // Starts slightly after the change, and is pulled back when the scene lies too near the
        // end: a scene at 9 s in the example above starts at 5.8.
        inPoint = std::min((*sceneList)[qsizetype(index)] + 0.15, room);
    } else if (room > 0) {
        inPoint = rng.real(0, room);
    }
    uses[item.id] = uses.value(item.id) + 1;
    return inPoint;
}

// A transition into a shot (never the first) by the recipe's chance, drawn from its list and at
// most half the shot long.
std::optional<TransitionInstance> transitionInto(
    qsizetype shot, double length, const AutoRecipe& recipe, AutoEditor::RNG& rng)
{
    if (shot == 0 || recipe.transitionChance <= 0)
        return std::nullopt;
    const double u = rng.real(0, 1);
    if (!(recipe.transitionChance > u) || recipe.transitions.isEmpty())
        return std::nullopt;
    const QString& name = recipe.transitions[qsizetype(rng.index(std::uint64_t(recipe.transitions.size())))];
    const TransitionPreset* preset = transitionNamed(name);
    // An unknown name leaves a plain cut.
    if (!preset)
        return std::nullopt;
    TransitionInstance transition;
    transition.presetID = QString::fromStdString(preset->id);
    transition.engine = QString::fromStdString(preset->engine);
    for (const auto& [key, value] : preset->params)
        transition.params.insert(QString::fromStdString(key), value);
    // A 0.5 s shot with a transition length of 0.8 gets 0.25 s.
    transition.duration = std::min(length * 0.5, recipe.transitionLength);
    return transition;
}

// A slow push-in: the engine's defaults with a random amount.
EffectInstance pushIn(const Engine& kenBurns, AutoEditor::RNG& rng)
{
    EffectInstance push;
    push.presetID = QStringLiteral("auto.push");
    push.engine = QStringLiteral("kenburns");
    for (const ParamDescriptor& p : kenBurns.params)
        push.params.insert(
            QString::fromStdString(p.key), Keyframed(p.key == "amt" ? rng.real(0.015, 0.03) : p.def));
    return push;
}

// One shot per stretch between cuts longer than 0.08 s, dealing the items from a deck reshuffled
// whenever it runs out.
QList<Clip> shotsBetween(const QList<double>& cuts, const QList<MediaItem>& pool, const AutoRecipe& recipe,
    const AutoEditor::SceneMap& scenes, AutoEditor::RNG& rng)
{
    QList<MediaItem> deck = pool;
    // Every item is dealt once before one comes round again, though the last of one deck can also
    // be the first of the next.
    rng.shuffle(deck);
    QHash<QUuid, int> uses;

    const Engine* kenBurns = recipe.pushIn ? Engines::find("kenburns") : nullptr;
    const Preset* look = recipe.look ? lookNamed(*recipe.look) : nullptr;

    QList<Clip> shots;
    for (qsizetype i = 0; i + 1 < cuts.size(); ++i) {
        const double length = cuts[i + 1] - cuts[i];
        // Skipped before the deck is touched, so no item is used up by a stretch too short to
        // show.
        if (length <= 0.08)
            continue;
        if (deck.isEmpty()) {
            deck = pool;
            rng.shuffle(deck);
        }
        // Needs a pool that is not empty, which make() checks before calling.
        const MediaItem item = deck.takeFirst();

        Clip clip;
        clip.mediaID = item.id;
        clip.name = item.name;
        clip.start = cuts[i];
        clip.inPoint = inPointFor(item, length, recipe, scenes, uses, rng);
        clip.duration = length;
        clip.kind = Clip::ClipKind::media;
        clip.muted = item.isImage || !recipe.keepVoices;
        clip.transitionIn = transitionInto(i, length, recipe, rng);
        // The look replaces the whole effect list, so the push-in has to be appended after it.
        if (look)
            clip.effects = look->instances();
        if (kenBurns)
            clip.effects.append(pushIn(*kenBurns, rng));
        shots.append(clip);
    }
    return shots;
}

// The song from the start, as long as the edit, at the recipe's level, fading out over its last
// quarter (at most 3 s).
Clip songClip(const MediaItem& music, double total, double level)
{
    Clip song;
    song.mediaID = music.id;
    song.name = music.name;
    // A song shorter than the edit is not repeated.
    song.duration = std::min(total, music.duration);
    song.volume = Keyframed(level);
    song.fadeIn = 0.05;
    song.fadeOut = std::min(total * 0.25, 3.0);
    return song;
}

} // namespace

QList<Track> AutoEditor::make(const AutoRecipe& recipe, const QList<MediaItem>& media,
    const std::optional<MediaItem>& music, const std::optional<Beats>& beats, const SceneMap& scenes,
    std::uint64_t seed, int /*fps*/)
{
    RNG rng {seed + 0x9E3779B97F4A7C15ULL};

    QList<MediaItem> pool;
    for (const MediaItem& m : media)
        if (m.hasVideo)
            pool.append(m);
    if (pool.isEmpty())
        return {};

    // The recipe's target wins over the song's length: a target of 30 with a 200 s song makes a 30
    // s edit. With neither, the edit is 60 s long.
    double total = recipe.target ? *recipe.target : music ? music->duration : 60.0;
    const QList<Clip> shots = shotsBetween(cutTimes(recipe, beats, total, rng), pool, recipe, scenes, rng);
    // The last cut can fall short of the requested end, so the titles and the song are placed by
    // where the picture really stops. With shots ending at 9.8, the closing title starts at 6.8.
    if (!shots.isEmpty())
        total = shots.last().end();

    Track video = makeTrack(QStringLiteral("Video 1"), TrackKind::video);
    video.clips = shots;
    Track titles = makeTrack(QStringLiteral("Titles"), TrackKind::video);
    if (recipe.openTitle)
        if (const auto tmpl = bigTitle())
            titles.clips.append(titleClip(*tmpl, *recipe.openTitle, 0, std::min(total, 3.0), 0.5));
    // Both cards last at most 3 s, so over 6 s they cannot overlap: at 6.5 s they cover 0 to 3 and
    // 3.5 to 6.5.
    if (recipe.closeTitle)
        if (const auto tmpl = bigTitle(); tmpl && total > 6)
            titles.clips.append(titleClip(*tmpl, *recipe.closeTitle, total - 3, 3, 0.8));
    Track musicTrack = makeTrack(QStringLiteral("Music"), TrackKind::audio);
    if (music)
        musicTrack.clips.append(songClip(*music, total, recipe.musicLevel));

    QList<Track> tracks;
    if (!titles.clips.isEmpty())
        tracks.append(titles);
    tracks.append(video);
    tracks.append(makeTrack(QStringLiteral("Video 2"), TrackKind::video));
    tracks.append(musicTrack);
    tracks.append(makeTrack(QStringLiteral("Audio 2"), TrackKind::audio));
    return tracks;
}

} // namespace tx

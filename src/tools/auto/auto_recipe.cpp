/*
 * Holds the built-in table of Auto Edit recipes and looks one up by its identifier. The recipes
 * are plain data that AutoEditor::make() interprets: beatsPerCut sets the shot lengths while the
 * song's beats are known, and seconds does so otherwise. The remaining settings choose
 * transitions, look, titles and sound. pro() hands out the one shared table, while find() returns
 * a copy the caller may change.
 */
#include "tools/auto/auto_recipe.h"

namespace tx {

namespace {

// Each recipe names only what differs from a recipe's defaults.
QList<AutoRecipe> build()
{
    // Designated initialisers must follow the order in which AutoRecipe declares its fields.
    // Transition and look names have to match the catalogue names exactly, since a misspelt one is
    // silently left out of the edit. Repeating an entry in beatsPerCut makes it likelier: {2, 2,
    // 4} draws 2 beats two times in three. A transition name is drawn after the chance has passed,
    // so 0.35 spread over three names gives each about 0.12 per shot. A transitionLength is an
    // upper limit, as AutoEditor cuts it to half the shot.
    return {
        {.id = "musicvideo",
            .name = "Music Video",
            .icon = "music.note",
            .blurb
            = "Cuts on the beat, every 2 or 4 beats, with the odd flash or glitch on a hit. Your song, "
              "full length.",
            .beatsPerCut = {2, 2, 4},
            .transitions = {"Flash", "Glitch Cut", "Bright Flash"},
            .transitionChance = 0.18,
            .transitionLength = 0.25},
        {.id = "beatsync",
            .name = "Beat Sync",
            .icon = "metronome",
            .blurb = "A new shot on every single beat. Fast, punchy and tight to the music. Hard cuts only.",
            .beatsPerCut = {1}},
        {.id = "montage",
            .name = "Montage",
            .icon = "film.stack",
            .blurb = "Relaxed shots of 4\u20138 beats with soft cross dissolves and a warm film look.",
            .beatsPerCut = {4, 4, 8},
            .transitions = {"Cross Dissolve"},
            .transitionChance = 0.7,
            .transitionLength = 0.8,
            .look = "Vintage 70s"},
        {.id = "trailer",
            .name = "Trailer",
            .icon = "theatermasks",
            .blurb = "Big cinematic trailer: teal and orange look, dips to black between shots, an opening "
                     "title card and an ending card.",
            .beatsPerCut = {4, 8},
            .transitions = {"Dip to Black"},
            .transitionChance = 0.5,
            .transitionLength = 0.6,
            .look = "Teal & Orange",
            .openTitle = "COMING SOON",
            .closeTitle = "IN THEATERS"},
        {.id = "vlog",
            .name = "Vlog",
            .icon = "person.wave.2",
            .blurb
            = "Keeps everyone's voices, with the music low underneath. Shots of 3\u20136 seconds, simple "
              "cuts.",
            .seconds = {3, 6},
            .keepVoices = true,
            .musicLevel = 0.22,
            .useScenes = false},
        {.id = "slideshow",
            .name = "Photo Slideshow",
            .icon = "photo.on.rectangle",
            .blurb
            = "Photos (and clips) with a slow push-in on each, gentle dissolves, every 8 beats of your "
              "song.",
            .beatsPerCut = {8},
            .seconds = {3, 4},
            .transitions = {"Cross Dissolve"},
            .transitionChance = 1.0,
            .transitionLength = 1.0,
            .pushIn = true},
        {.id = "sports",
            .name = "Sports Highlights",
            .icon = "figure.run",
            .blurb = "Fast 2\u20134 beat cuts, whip pans and zooms, punchy high-contrast look.",
            .beatsPerCut = {2, 4},
            .transitions = {"Whip Pan Left", "Whip Pan Right", "Zoom Through"},
            .transitionChance = 0.35,
            .transitionLength = 0.3,
            .look = "Teal & Orange Punch"},
        {.id = "wedding",
            .name = "Wedding / Event",
            .icon = "heart",
            .blurb
            = "Long, soft shots of 8 beats, slow dissolves and a gentle warm look, with a title at the "
              "start.",
            .beatsPerCut = {8},
            .transitions = {"Cross Dissolve", "Blur Dissolve"},
            .transitionChance = 0.9,
            .transitionLength = 1.2,
            .look = "Warm Sunset",
            .openTitle = "OUR DAY"},
        {.id = "social30",
            .name = "Social 30s",
            .icon = "iphone",
            .blurb
            = "A tight 30-second edit for Instagram, TikTok or Shorts: quick 2-beat cuts and a flash or "
              "two.",
            .beatsPerCut = {2},
            .transitions = {"Flash"},
            .transitionChance = 0.1,
            .transitionLength = 0.2,
            .target = 30},
        {.id = "hype",
            .name = "Hype",
            .icon = "bolt.fill",
            .blurb = "High energy: 1\u20132 beat cuts, glitches and flashes on the hits.",
            .beatsPerCut = {1, 2, 2},
            .transitions = {"Glitch Cut", "Flash", "Zoom Through"},
            .transitionChance = 0.3,
            .transitionLength = 0.2},
        {.id = "chill",
            .name = "Chill",
            .icon = "cloud.sun",
            .blurb = "Slow and dreamy: long shots, slow soft dissolves, faded film colours.",
            .beatsPerCut = {8, 16},
            .transitions = {"Cross Dissolve", "Luma Fade"},
            .transitionChance = 1.0,
            .transitionLength = 1.5,
            .look = "Vintage 70s"},
        {.id = "travel",
            .name = "Travel",
            .icon = "airplane",
            .blurb = "Pushes and slides from place to place every 4 beats, bright vivid colour, an opening "
                     "title.",
            .transitions = {"Push Left", "Slide Left", "Push Up"},
            .transitionChance = 0.6,
            .look = "Mexico Warm",
            .openTitle = "THE TRIP"},
    };
}

} // namespace

const QList<AutoRecipe>& AutoRecipes::pro()
{
    // Built on the first call, and the language runs the initialiser once even if several threads
    // arrive together. The list is constant and lives until the program ends, so callers may keep
    // the reference.
    static const QList<AutoRecipe> recipes = build();
    return recipes;
}

std::optional<AutoRecipe> AutoRecipes::find(const QString& id)
{
    // Compares the id, not the displayed name, and minds case: "vlog" is found and "Vlog" is not.
    // The first match wins, so a second recipe with the same id could not be reached from here.
    for (const AutoRecipe& r : pro())
        if (r.id == id)
            return r;
    // An unknown id gives no recipe rather than a default one, so the caller has to test the
    // result before using it.
    return std::nullopt;
}

} // namespace tx

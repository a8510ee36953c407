#include "tools/auto/auto_recipe.h"

namespace tx {

namespace {

QList<AutoRecipe> build()
{
    QList<AutoRecipe> list;
    {
        AutoRecipe r;
        r.id = QStringLiteral("musicvideo");
        r.name = QStringLiteral("Music Video");
        r.icon = QStringLiteral("music.note");
        r.blurb = QStringLiteral("Cuts on the beat, every 2 or 4 beats, with the odd flash or glitch on a "
                                 "hit. Your song, full length.");
        r.beatsPerCut = {2, 2, 4};
        r.seconds = {2, 4};
        r.transitions = QStringList {
            QStringLiteral("Flash"), QStringLiteral("Glitch Cut"), QStringLiteral("Bright Flash")};
        r.transitionChance = 0.18;
        r.transitionLength = 0.25;
        r.look = std::nullopt;
        r.keepVoices = false;
        r.musicLevel = 1.0;
        r.openTitle = std::nullopt;
        r.closeTitle = std::nullopt;
        r.pushIn = false;
        r.target = std::nullopt;
        r.useScenes = true;
        list.append(r);
    }
    {
        AutoRecipe r;
        r.id = QStringLiteral("beatsync");
        r.name = QStringLiteral("Beat Sync");
        r.icon = QStringLiteral("metronome");
        r.blurb = QStringLiteral(
            "A new shot on every single beat. Fast, punchy and tight to the music. Hard cuts only.");
        r.beatsPerCut = {1};
        r.seconds = {2, 4};
        r.transitions = QStringList {};
        r.transitionChance = 0;
        r.transitionLength = 0.5;
        r.look = std::nullopt;
        r.keepVoices = false;
        r.musicLevel = 1.0;
        r.openTitle = std::nullopt;
        r.closeTitle = std::nullopt;
        r.pushIn = false;
        r.target = std::nullopt;
        r.useScenes = true;
        list.append(r);
    }
    {
        AutoRecipe r;
        r.id = QStringLiteral("montage");
        r.name = QStringLiteral("Montage");
        r.icon = QStringLiteral("film.stack");
        r.blurb = QString::fromUtf8(
            "Relaxed shots of 4\u20138 beats with soft cross dissolves and a warm film look.");
        r.beatsPerCut = {4, 4, 8};
        r.seconds = {2, 4};
        r.transitions = QStringList {QStringLiteral("Cross Dissolve")};
        r.transitionChance = 0.7;
        r.transitionLength = 0.8;
        r.look = QStringLiteral("Vintage 70s");
        r.keepVoices = false;
        r.musicLevel = 1.0;
        r.openTitle = std::nullopt;
        r.closeTitle = std::nullopt;
        r.pushIn = false;
        r.target = std::nullopt;
        r.useScenes = true;
        list.append(r);
    }
    {
        AutoRecipe r;
        r.id = QStringLiteral("trailer");
        r.name = QStringLiteral("Trailer");
        r.icon = QStringLiteral("theatermasks");
        r.blurb = QStringLiteral("Big cinematic trailer: teal and orange look, dips to black between shots, "
                                 "an opening title card and an ending card.");
        r.beatsPerCut = {4, 8};
        r.seconds = {2, 4};
        r.transitions = QStringList {QStringLiteral("Dip to Black")};
        r.transitionChance = 0.5;
        r.transitionLength = 0.6;
        r.look = QStringLiteral("Teal & Orange");
        r.keepVoices = false;
        r.musicLevel = 1.0;
        r.openTitle = QStringLiteral("COMING SOON");
        r.closeTitle = QStringLiteral("IN THEATERS");
        r.pushIn = false;
        r.target = std::nullopt;
        r.useScenes = true;
        list.append(r);
    }
    {
        AutoRecipe r;
        r.id = QStringLiteral("vlog");
        r.name = QStringLiteral("Vlog");
        r.icon = QStringLiteral("person.wave.2");
        r.blurb = QString::fromUtf8("Keeps everyone's voices, with the music low underneath. Shots of "
                                    "3\u20136 seconds, simple cuts.");
        r.beatsPerCut = {4};
        r.seconds = {3, 6};
        r.transitions = QStringList {};
        r.transitionChance = 0;
        r.transitionLength = 0.5;
        r.look = std::nullopt;
        r.keepVoices = true;
        r.musicLevel = 0.22;
        r.openTitle = std::nullopt;
        r.closeTitle = std::nullopt;
        r.pushIn = false;
        r.target = std::nullopt;
        r.useScenes = false;
        list.append(r);
    }
    {
        AutoRecipe r;
        r.id = QStringLiteral("slideshow");
        r.name = QStringLiteral("Photo Slideshow");
        r.icon = QStringLiteral("photo.on.rectangle");
        r.blurb = QStringLiteral(
            "Photos (and clips) with a slow push-in on each, gentle dissolves, every 8 beats of your song.");
        r.beatsPerCut = {8};
        r.seconds = {3, 4};
        r.transitions = QStringList {QStringLiteral("Cross Dissolve")};
        r.transitionChance = 1.0;
        r.transitionLength = 1.0;
        r.look = std::nullopt;
        r.keepVoices = false;
        r.musicLevel = 1.0;
        r.openTitle = std::nullopt;
        r.closeTitle = std::nullopt;
        r.pushIn = true;
        r.target = std::nullopt;
        r.useScenes = true;
        list.append(r);
    }
    {
        AutoRecipe r;
        r.id = QStringLiteral("sports");
        r.name = QStringLiteral("Sports Highlights");
        r.icon = QStringLiteral("figure.run");
        r.blurb
            = QString::fromUtf8("Fast 2\u20134 beat cuts, whip pans and zooms, punchy high-contrast look.");
        r.beatsPerCut = {2, 4};
        r.seconds = {2, 4};
        r.transitions = QStringList {QStringLiteral("Whip Pan Left"), QStringLiteral("Whip Pan Right"),
            QStringLiteral("Zoom Through")};
        r.transitionChance = 0.35;
        r.transitionLength = 0.3;
        r.look = QStringLiteral("Teal & Orange Punch");
        r.keepVoices = false;
        r.musicLevel = 1.0;
        r.openTitle = std::nullopt;
        r.closeTitle = std::nullopt;
        r.pushIn = false;
        r.target = std::nullopt;
        r.useScenes = true;
        list.append(r);
    }
    {
        AutoRecipe r;
        r.id = QStringLiteral("wedding");
        r.name = QStringLiteral("Wedding / Event");
        r.icon = QStringLiteral("heart");
        r.blurb = QStringLiteral(
            "Long, soft shots of 8 beats, slow dissolves and a gentle warm look, with a title at the start.");
        r.beatsPerCut = {8};
        r.seconds = {2, 4};
        r.transitions = QStringList {QStringLiteral("Cross Dissolve"), QStringLiteral("Blur Dissolve")};
        r.transitionChance = 0.9;
        r.transitionLength = 1.2;
        r.look = QStringLiteral("Warm Sunset");
        r.keepVoices = false;
        r.musicLevel = 1.0;
        r.openTitle = QStringLiteral("OUR DAY");
        r.closeTitle = std::nullopt;
        r.pushIn = false;
        r.target = std::nullopt;
        r.useScenes = true;
        list.append(r);
    }
    {
        AutoRecipe r;
        r.id = QStringLiteral("social30");
        r.name = QStringLiteral("Social 30s");
        r.icon = QStringLiteral("iphone");
        r.blurb = QStringLiteral(
            "A tight 30-second edit for Instagram, TikTok or Shorts: quick 2-beat cuts and a flash or two.");
        r.beatsPerCut = {2};
        r.seconds = {2, 4};
        r.transitions = QStringList {QStringLiteral("Flash")};
        r.transitionChance = 0.1;
        r.transitionLength = 0.2;
        r.look = std::nullopt;
        r.keepVoices = false;
        r.musicLevel = 1.0;
        r.openTitle = std::nullopt;
        r.closeTitle = std::nullopt;
        r.pushIn = false;
        r.target = 30;
        r.useScenes = true;
        list.append(r);
    }
    {
        AutoRecipe r;
        r.id = QStringLiteral("hype");
        r.name = QStringLiteral("Hype");
        r.icon = QStringLiteral("bolt.fill");
        r.blurb = QString::fromUtf8("High energy: 1\u20132 beat cuts, glitches and flashes on the hits.");
        r.beatsPerCut = {1, 2, 2};
        r.seconds = {2, 4};
        r.transitions = QStringList {
            QStringLiteral("Glitch Cut"), QStringLiteral("Flash"), QStringLiteral("Zoom Through")};
        r.transitionChance = 0.3;
        r.transitionLength = 0.2;
        r.look = std::nullopt;
        r.keepVoices = false;
        r.musicLevel = 1.0;
        r.openTitle = std::nullopt;
        r.closeTitle = std::nullopt;
        r.pushIn = false;
        r.target = std::nullopt;
        r.useScenes = true;
        list.append(r);
    }
    {
        AutoRecipe r;
        r.id = QStringLiteral("chill");
        r.name = QStringLiteral("Chill");
        r.icon = QStringLiteral("cloud.sun");
        r.blurb = QStringLiteral("Slow and dreamy: long shots, slow soft dissolves, faded film colours.");
        r.beatsPerCut = {8, 16};
        r.seconds = {2, 4};
        r.transitions = QStringList {QStringLiteral("Cross Dissolve"), QStringLiteral("Luma Fade")};
        r.transitionChance = 1.0;
        r.transitionLength = 1.5;
        r.look = QStringLiteral("Vintage 70s");
        r.keepVoices = false;
        r.musicLevel = 1.0;
        r.openTitle = std::nullopt;
        r.closeTitle = std::nullopt;
        r.pushIn = false;
        r.target = std::nullopt;
        r.useScenes = true;
        list.append(r);
    }
    {
        AutoRecipe r;
        r.id = QStringLiteral("travel");
        r.name = QStringLiteral("Travel");
        r.icon = QStringLiteral("airplane");
        r.blurb = QStringLiteral(
            "Pushes and slides from place to place every 4 beats, bright vivid colour, an opening title.");
        r.beatsPerCut = {4};
        r.seconds = {2, 4};
        r.transitions = QStringList {
            QStringLiteral("Push Left"), QStringLiteral("Slide Left"), QStringLiteral("Push Up")};
        r.transitionChance = 0.6;
        r.transitionLength = 0.5;
        r.look = QStringLiteral("Mexico Warm");
        r.keepVoices = false;
        r.musicLevel = 1.0;
        r.openTitle = QStringLiteral("THE TRIP");
        r.closeTitle = std::nullopt;
        r.pushIn = false;
        r.target = std::nullopt;
        r.useScenes = true;
        list.append(r);
    }
    return list;
}

} // namespace

const QList<AutoRecipe>& AutoRecipes::pro()
{
    static const QList<AutoRecipe> recipes = build();
    return recipes;
}

std::optional<AutoRecipe> AutoRecipes::find(const QString& id)
{
    for (const AutoRecipe& r : pro())
        if (r.id == id)
            return r;
    return std::nullopt;
}

} // namespace tx

// The style of an Auto Edit and the fixed catalogue of the twelve built-in styles. Plain values;
// the catalogue is built once on first use (any thread) and never changes. A recipe made from its
// card texts alone ({id, name, icon, blurb}) has every editing value at its default.
#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace tx {

struct AutoRecipe {
    struct Range {
        double lower = 2;
        double upper = 4;
    };

    QString id; // stable key of the sheet, the recorder and replay
    QString name;
    QString icon; // symbol name of our icon set
    QString blurb;
    QList<int> beatsPerCut {4}; // drawn with equal weight per entry
    Range seconds {}; // shot lengths without beats
    QStringList transitions {}; // transition preset display names
    double transitionChance = 0; // for every shot but the first
    double transitionLength = 0.5; // seconds; never more than half the shot
    std::optional<QString> look {}; // look preset display name
    bool keepVoices = false;
    double musicLevel = 1.0;
    std::optional<QString> openTitle {};
    std::optional<QString> closeTitle {};
    bool pushIn = false;
    std::optional<double> target {}; // seconds; none: the song's length, or 60 s without one
    bool useScenes = true;
};

class AutoRecipes {
public:
    // The twelve built-in recipes in catalogue order; the first is "musicvideo".
    static const QList<AutoRecipe>& pro();
    // The first recipe of the catalogue with that id.
    static std::optional<AutoRecipe> find(const QString& id);
};

} // namespace tx

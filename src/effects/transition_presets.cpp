// The built-in transition presets, in the order menus and searches rely on: the dissolves, then
// four directions of wipes, soft wipes, pushes, slides and whip pans, then the remaining wipes,
// motions and stylized transitions.
#include "effects/transitions.h"

#include <array>
#include <cctype>
#include <utility>

namespace tx {

// Works byte by byte and drops nothing, so "Dip to Black" becomes "t.dip-to-black" and two blanks
// in a row would give two hyphens. Names that differ only in letter case, or in a blank against a
// hyphen, get the same identifier, so a new name must differ by more than that.
std::string TransitionPreset::idFor(const std::string& name)
{
    std::string id = "t.";
    // The cast keeps a byte above 127 from reaching std::tolower as a negative value, which is
    // undefined behaviour.
    for (const char c : name)
        id += c == ' ' ? '-' : char(std::tolower(static_cast<unsigned char>(c)));
    return id;
}

// The list keeps the order of the add calls, so moving a call moves its preset in the catalogue.
std::vector<TransitionPreset> makeTransitionPresets()
{
    std::vector<TransitionPreset> list;
    const auto add = [&list](std::string name, std::string category, std::string engine,
                         TransitionParams params) {
        // Derived while name still holds its text; the line below moves it away.
        std::string id = TransitionPreset::idFor(name);
        list.push_back(
            {std::move(id), std::move(name), std::move(category), std::move(engine), std::move(params)});
    };

    add("Cross Dissolve", "Dissolve", "dissolve", {});
    add("Dip to Black", "Dissolve", "dip", {});
    add("Dip to White", "Dissolve", "dip", {{"r", 1}, {"g", 1}, {"b", 1}});
    // Only r is stated; g and b are absent from the params, not set to 0.
    add("Dip to Red", "Dissolve", "dip", {{"r", 0.8}});
    add("Dip to Amber", "Dissolve", "dip", {{"r", 1}, {"g", 0.68}, {"b", 0.18}});
    add("Blur Dissolve", "Dissolve", "blurdissolve", {});
    add("Heavy Blur Dissolve", "Dissolve", "blurdissolve", {{"r", 60}});
    add("Luma Fade", "Dissolve", "luma", {});
    add("Luma Fade Dark First", "Dissolve", "luma", {{"inv", 1}});
    add("Pixel Dissolve", "Dissolve", "pixelate", {});
    add("Disintegrate", "Dissolve", "disintegrate", {});

    // Angles are in degrees, counter-clockwise from Right at 0: Up is 90, Left 180, Down 270.
    const std::array<std::pair<const char*, double>, 4> directions {
        {{"Left", 180}, {"Right", 0}, {"Up", 90}, {"Down", 270}}};
    // Each pass adds five presets for one direction, 20 in all, so every Left variant comes before
    // the first Right one.
    for (const auto& [word, angle] : directions) {
        const std::string w = word;
        add("Wipe " + w, "Wipe", "wipe", {{"angle", angle}, {"soft", 2}});
        add("Soft Wipe " + w, "Wipe", "wipe", {{"angle", angle}, {"soft", 160}});
        add("Push " + w, "Push", "push", {{"angle", angle}});
        add("Slide " + w, "Slide", "slide", {{"angle", angle}});
        add("Whip Pan " + w, "Motion", "whip", {{"angle", angle}});
    }
    const std::array<std::pair<const char*, double>, 2> diagonals {
        {{"Diagonal Up", 45}, {"Diagonal Down", 315}}};
    // Gives "Wipe Diagonal Up" and "Wipe Diagonal Down", with a soft value of 40 between the 2 and
    // 160 used above.
    for (const auto& [word, angle] : diagonals)
        add(std::string("Wipe ") + word, "Wipe", "wipe", {{"angle", angle}, {"soft", 40}});

    // From here on, an engine's first preset has empty params and its later ones state a single
    // value each.
    add("Iris Open", "Wipe", "iris", {});
    add("Iris Close", "Wipe", "iris", {{"out", 1}});
    add("Iris Soft", "Wipe", "iris", {{"soft", 160}});
    add("Bars Horizontal", "Wipe", "bars", {});
    add("Bars Vertical", "Wipe", "bars", {{"angle", 90}});
    add("Bars Thin", "Wipe", "bars", {{"w", 12}});
    add("Scan Line", "Wipe", "copymachine", {});
    add("Zoom Through", "Motion", "zoom", {});
    add("Spin Clockwise", "Motion", "spin", {});
    add("Spin Counter", "Motion", "spin", {{"dir", -1}});
    add("Squeeze Left", "Motion", "cube", {});
    add("Squeeze Up", "Motion", "cube", {{"v", 1}});
    add("Flash", "Stylized", "flash", {});
    add("Bright Flash", "Stylized", "flash", {{"k", 4}});
    add("Glitch Cut", "Stylized", "glitchcut", {});
    add("Ripple", "Stylized", "ripple", {});
    add("Kaleido Swirl", "Stylized", "mod", {});
    add("Page Curl", "Stylized", "pagecurl", {});
    add("Page Curl Left", "Stylized", "pagecurl", {{"angle", 315}});
    add("Accordion", "Stylized", "accordion", {});
    add("Light Leak Warm", "Stylized", "lightleak", {});
    add("Light Leak Cool", "Stylized", "lightleak", {{"h", 190}});
    add("Light Leak Pink", "Stylized", "lightleak", {{"h", 320}});
    return list;
}

} // namespace tx

// The catalogue index: every video effect engine in catalogue order, looked up by identifier.
// Built once on first use (any thread), immutable afterwards.
#pragma once

#include "effects/engine.h"

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace tx {

class Engines {
public:
    static const std::vector<Engine>& color();
    static const std::vector<Engine>& blur();
    static const std::vector<Engine>& stylize();
    static const std::vector<Engine>& distort();
    static const std::vector<Engine>& glitch();
    static const std::vector<Engine>& light();
    static const std::vector<Engine>& film();
    static const std::vector<Engine>& motion();
    static const std::vector<Engine>& print();
    // The look tools' retouch engines followed by the blur-fill engine.
    static const std::vector<Engine>& lookA();

    // color + blur + stylize + distort + glitch + light + film + motion + print + lookA.
    static const std::vector<Engine>& all();
    static const std::unordered_map<std::string, const Engine*>& byID();
    // The engine of that identifier, or null (a normal answer: the caller skips the effect).
    static const Engine* find(std::string_view id);
    // Engines whose output covers the whole frame rather than their input's extent.
    static const std::set<std::string, std::less<>>& fullFrameIDs();
};

// One list per catalogue, defined in the catalogue's own file.
std::vector<Engine> makeColorEngines();
std::vector<Engine> makeBlurEngines();
std::vector<Engine> makeStylizeEngines();
std::vector<Engine> makeDistortEngines();
std::vector<Engine> makeGlitchEngines();
std::vector<Engine> makeLightEngines();
std::vector<Engine> makeFilmEngines();
std::vector<Engine> makeMotionEngines();
std::vector<Engine> makePrintEngines();

// The film halation: highlights above 0.7 blurred by spread px, tinted red-orange and screened over.
Image halationOf(const Image& in, double intensity, double spread);
// The letterbox bar height for this frame and aspect ratio: 0 when the frame is already wider.
double letterboxBar(RenderSize size, double ratio);

// The VHS tape's colour bleed step: colour taken from 1 to 2·(5·wear + 3) px to the left.
Image vhsBleed(const Image& in, double wear);

// The bad signal's upward roll in pixels at clip time t.
double badSignalRoll(double t, double amt, double height);

// The photo style a stored "style" value selects (0 … 7).
int photoStyleIndex(double style);
// The mirror a stored "mode" value selects: truncated toward zero; not a number is mode 0.
int mirrorMode(double mode);

} // namespace tx

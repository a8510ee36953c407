/*
 * Turns a recipe such as "mono + tint(h=210, amt=0.8)" into preset layers in written order.
 * recipe() cuts the text at " + " and parseLayer() reads each piece; a syntax error prints the
 * whole recipe and aborts. Engine names and parameter keys are not checked against the engines
 * here.
 */
#include "presets/catalogue/builders.h"

#include <charconv>
#include <cstdlib>
#include <iostream>

namespace tx::Catalogue {

namespace {

[[noreturn]] void malformed(std::string_view text)
{
    std::cerr << "Preset recipe is malformed: " << text << "\n";
    std::abort();
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

PresetLayer parseLayer(std::string_view whole, std::string_view text)
{
    text = trimmed(text);
    const size_t open = text.find('(');
    PresetLayer out;
    // Without a bracket open is npos and substr takes the whole piece: "mono" gives that engine
    // and no parameters.
    out.engine = std::string(trimmed(text.substr(0, open)));
    if (out.engine.empty())
        malformed(whole);
    if (open == std::string_view::npos)
        return out;
    if (text.back() != ')')
        malformed(whole);
    // Drops both brackets: "mono(c=1.2)" has 11 characters and open is 4, so 5 remain, "c=1.2".
    std::string_view inner = text.substr(open + 1, text.size() - open - 2);
    while (!inner.empty()) {
        const size_t comma = inner.find(',');
        const std::string_view pair = trimmed(inner.substr(0, comma));
        inner = comma == std::string_view::npos ? std::string_view() : inner.substr(comma + 1);
        const size_t eq = pair.find('=');
        if (eq == std::string_view::npos)
            malformed(whole);
        const std::string_view key = trimmed(pair.substr(0, eq));
        const std::string_view number = trimmed(pair.substr(eq + 1));
        double value = 0;
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
        // The number must be used up to its last character, so "5k" is refused.
        if (ec != std::errc() || end != number.data() + number.size() || key.empty())
            malformed(whole);
        // A repeated key keeps its first value.
        out.params.emplace(std::string(key), value);
    }
    return out;
}

} // namespace

std::vector<PresetLayer> recipe(std::string_view text)
{
    std::vector<PresetLayer> out;
    std::string_view rest = text;
    while (true) {
        // The blanks belong to the separator, so "a+b" stays one piece. Empty text aborts in
        // parseLayer().
        const size_t plus = rest.find(" + ");
        out.push_back(parseLayer(text, rest.substr(0, plus)));
        if (plus == std::string_view::npos)
            break;
        rest = rest.substr(plus + 3);
    }
    return out;
}

PresetLayer layer(std::string engine, ParamValues params)
{
    return PresetLayer {std::move(engine), std::move(params)};
}

} // namespace tx::Catalogue

#include "editor/timecode.h"

#include "editor/frame_grid.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace tx {

namespace {

// A plain decimal number: optional sign, digits with an optional fraction (or a fraction alone),
// optional exponent. Deliberately narrower than strtod: no "inf", "nan", hexadecimal or blanks.
std::optional<double> readDecimal(const std::string& s)
{
    std::size_t i = 0;
    const std::size_t n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-'))
        ++i;
    const std::size_t mantissaStart = i;
    std::size_t digits = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) {
        ++i;
        ++digits;
    }
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-'))
            ++i;
        std::size_t expDigits = 0;
        while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;

    // from_chars takes no leading '+' and is locale independent.
    double value = 0;
    const char* first = s.data() + mantissaStart;
    const auto [ptr, ec] = std::from_chars(first, s.data() + n, value);
    // Out of range (overflow to infinity) is no time either.
    if (ec != std::errc() || ptr != s.data() + n)
        return std::nullopt;
    if (mantissaStart > 0 && s[0] == '-')
        value = -value;
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

QString Timecode::string(double seconds, int fps)
{
    const double t = (std::isfinite(seconds) && seconds >= 0) ? seconds : 0.0;
    // The frame the viewer shows at t, counted by the frame grid's rule (a time a rounding error
    // below a frame's start is that frame), at the rate the preview runs at; the seconds are
    // those of that frame, so the fields always name one frame.
    const std::int64_t rate = FrameGrid::rate(fps);
    const std::int64_t totalFrames = std::max<std::int64_t>(FrameGrid::shownFrame(t, fps), 0);
    const std::int64_t frames = totalFrames % rate;
    const std::int64_t s = totalFrames / rate;
    const std::int64_t hours = s / 3600;
    const std::int64_t minutes = s / 60 - hours * 60;
    const std::int64_t secs = s % 60;
    return QString::asprintf("%02lld:%02lld:%02lld:%02lld", static_cast<long long>(hours),
        static_cast<long long>(minutes), static_cast<long long>(secs), static_cast<long long>(frames));
}

std::optional<double> Timecode::parse(const QString& text, int fps)
{
    std::string s = text.toStdString();
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    s = s.substr(b, e - b);

    if (s.find(':') == std::string::npos && s.find(';') == std::string::npos)
        return readDecimal(s);

    std::vector<double> pieces;
    std::string piece;
    const auto flush = [&]() -> bool {
        if (piece.empty())
            return true; // separators in a row count as one
        const auto v = readDecimal(piece);
        piece.clear();
        if (!v)
            return false;
        pieces.push_back(*v);
        return true;
    };
    for (char c : s) {
        if (c == ':' || c == ';') {
            if (!flush())
                return std::nullopt;
        } else {
            piece.push_back(c);
        }
    }
    if (!flush())
        return std::nullopt;

    const double r = double(FrameGrid::rate(fps));
    double result = 0;
    switch (pieces.size()) {
    case 2:
        result = pieces[0] * 60 + pieces[1];
        break;
    case 3:
        // Three pieces are minutes, seconds and frames, not hours, minutes and seconds.
        result = pieces[0] * 60 + pieces[1] + pieces[2] / r;
        break;
    case 4:
        result = pieces[0] * 3600 + pieces[1] * 60 + pieces[2] + pieces[3] / r;
        break;
    default:
        return std::nullopt;
    }
    if (!std::isfinite(result))
        return std::nullopt;
    return result;
}

} // namespace tx

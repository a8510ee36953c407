/*
 * Builds and reads the messages exchanged with the speech program: a small binary header with a
 * kind and a count, and text lines for the replies. The writers cut over-long tokens and error
 * texts to the limits, while the readers refuse what breaks them: a bad header gives nullopt, a
 * bad line a Reply whose kind parse() has not set. Nothing here keeps state between calls.
 */
#include "platform/speech/speech_protocol.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tx::SpeechProtocol {

namespace {

bool printableToken(std::string_view token)
{
    if (token.empty() || token.size() > maxToken)
        return false;
    for (const char c : token) {
        // Plain char may be signed, which would make UTF-8 bytes above 0x7f negative and so
        // refused as <= 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f)
            return false;
    }
    return true;
}

// A C-locale decimal that fills the whole text.
std::optional<double> number(std::string_view text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that does not fit, so "1.5x" is caught by end; "inf"
    // and "nan" do parse and need isfinite.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

std::array<char, headerSize> header(char kind, std::uint32_t count)
{
    // Lowest byte first whatever the machine's order: 8000 is 0x1f40 and goes out as 0x40, 0x1f,
    // 0, 0.
    return {kind, char(count & 0xff), char((count >> 8) & 0xff), char((count >> 16) & 0xff),
        char((count >> 24) & 0xff)};
}

std::optional<Header> readHeader(const std::array<char, headerSize>& bytes)
{
    Header h;
    h.kind = bytes[0];
    for (int i = 4; i >= 1; --i)
        h.count = (h.count << 8) | static_cast<unsigned char>(bytes[std::size_t(i)]);
    if (h.kind == soundKind && h.count <= maxSamples)
        return h;
    if (h.kind == endKind && h.count == 0)
        return h;
    return std::nullopt;
}

std::string wordLine(double start, double end, std::string_view token)
{
    char times[64];
    std::snprintf(times, sizeof times, "word %.3f %.3f ", start, end);
    return std::string(times).append(token.substr(0, maxToken));
}

std::string errorLine(std::string_view text)
{
    std::string line = std::string("error ").append(text);
    if (line.size() > maxLine) {
        // Cut before a character, never inside one.
        std::size_t cut = maxLine;
        // line[cut] is the first byte dropped. While it is a UTF-8 continuation byte (10xxxxxx)
        // the cut moves back, so a two-byte letter across the limit goes entirely.
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xc0) == 0x80)
            --cut;
        line.resize(cut);
    }
    return line;
}

std::string loadingLine(std::string_view file)
{
    return std::string("loading ").append(file.substr(0, maxToken));
}

Reply parse(std::string_view line)
{
    Reply r;
    if (line.size() > maxLine)
        return r;
    if (line == readyLine) {
        r.kind = Reply::Kind::ready;
        return r;
    }
    if (line == endLine) {
        r.kind = Reply::Kind::end;
        return r;
    }
    if (line.starts_with("loading ")) {
        const std::string_view file = line.substr(8);
        if (!printableToken(file))
            return r;
        r.kind = Reply::Kind::loading;
        r.text = std::string(file);
        return r;
    }
    if (line.starts_with("error ")) {
        r.kind = Reply::Kind::error;
        r.text = std::string(line.substr(6));
        return r;
    }
    if (!line.starts_with("word "))
        return r;
    // "word 1.250 1.600 hello" leaves "1.250 1.600 hello": gap1 is 5 and gap2 is 11, giving 1.25,
    // 1.6 and "hello".
    std::string_view rest = line.substr(5);
    const std::size_t gap1 = rest.find(' ');
    const std::size_t gap2 = gap1 == std::string_view::npos ? gap1 : rest.find(' ', gap1 + 1);
    if (gap2 == std::string_view::npos)
        return r;
    const std::optional<double> start = number(rest.substr(0, gap1));
    const std::optional<double> end = number(rest.substr(gap1 + 1, gap2 - gap1 - 1));
    const std::string_view token = rest.substr(gap2 + 1);
    // A token holding a space fails here, as the split stops at the second gap. end may equal
    // start.
    if (!start || !end || *start < 0 || *end < *start || *end > latestTime || !printableToken(token))
        return r;
    r.kind = Reply::Kind::word;
    r.start = *start;
    r.end = *end;
    r.text = std::string(token);
    return r;
}

} // namespace tx::SpeechProtocol

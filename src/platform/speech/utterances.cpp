#include "platform/speech/utterances.h"

#include "platform/speech/voice_activity.h"

#include <algorithm>
#include <cmath>

namespace tx::Utterances {

namespace {

constexpr int frame = sampleRate / 100; // 10 ms
// Below this a frame is quiet whatever the speech around it: the noise of a 16-bit recording's
// lowest bit. Speech 60 dB below full scale still stands well above it.
constexpr double floorDB = -95;

// The level of every 10 ms frame, in decibels of full scale.
std::vector<float> levels(const std::int16_t* samples, std::size_t count)
{
    std::vector<float> out(count / frame);
    for (std::size_t f = 0; f < out.size(); ++f) {
        double sum = 0;
        for (std::size_t i = f * frame; i < (f + 1) * frame; ++i)
            sum += double(samples[i]) * double(samples[i]);
        out[f] = float(10 * std::log10(sum / frame / (32768.0 * 32768.0) + 1e-12));
    }
    return out;
}

// Frames [first, last) of one stretch of speech, cut at its pauses and at its quietest moments
// where it runs long, as frame ranges of sound.
void cutStretch(const std::vector<float>& db, std::size_t first, std::size_t last,
    std::vector<std::pair<std::size_t, std::size_t>>& pieces)
{
    if (last <= first)
        return;
    std::vector<float> sorted(db.begin() + std::ptrdiff_t(first), db.begin() + std::ptrdiff_t(last));
    const auto loud = sorted.begin() + std::ptrdiff_t(double(sorted.size() - 1) * 0.95);
    std::nth_element(sorted.begin(), loud, sorted.end());
    const float quiet = float(std::max(floorDB, double(*loud) - quietBelow));
    const std::size_t pause = std::size_t(shortestPause * 100);

    std::vector<std::pair<std::size_t, std::size_t>> runs; // frames of sound between pauses
    std::size_t f = first;
    while (f < last) {
        while (f < last && db[f] < quiet)
            ++f;
        if (f == last)
            break;
        const std::size_t begin = f;
        std::size_t end = f; // one past the last loud frame
        while (f < last) {
            if (db[f] >= quiet) {
                end = ++f;
                continue;
            }
            std::size_t q = f;
            while (q < last && db[q] < quiet)
                ++q;
            if (q - f >= pause || q == last) {
                f = q;
                break;
            }
            f = q;
        }
        runs.emplace_back(begin, end);
    }

    const std::size_t longest = std::size_t(longestUtterance * 100);
    const std::size_t earliest = std::size_t(shortestCut * 100);
    for (auto [begin, end] : runs) {
        while (end - begin > longest) {
            // The quietest 30 ms between the earliest and the latest cut.
            std::size_t best = begin + longest;
            float lowest = 1e9f;
            for (std::size_t c = begin + earliest; c + 1 < begin + longest; ++c) {
                const float level = db[c - 1] + db[c] + db[c + 1];
                if (level < lowest) {
                    lowest = level;
                    best = c;
                }
            }
            pieces.emplace_back(begin, best);
            begin = best;
        }
        pieces.emplace_back(begin, end);
    }
}

// The number of UTF-8 code points in the text.
std::size_t characters(const std::string& text)
{
    return std::size_t(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
}

} // namespace

std::vector<Utterance> cut(const std::int16_t* samples, std::size_t count)
{
    std::vector<Utterance> out;
    const std::vector<VoiceActivity::Span> spans = VoiceActivity::speech(samples, count);
    if (spans.empty())
        return out;
    const std::vector<float> db = levels(samples, count);
    const std::size_t frames = db.size();
    // Frame ranges of sound, each stretch reaching out a little for the edges of its words.
    std::vector<std::pair<std::size_t, std::size_t>> pieces;
    const double reach = VoiceActivity::wordMargin;
    std::size_t done = 0; // frames already given to a stretch
    for (const VoiceActivity::Span& s : spans) {
        const std::size_t first = std::max(done, std::size_t(std::max(0.0, (s.start - reach) * 100)));
        const std::size_t last = std::min(frames, std::size_t(std::ceil((s.end + reach) * 100)));
        cutStretch(db, first, last, pieces);
        done = std::max(done, last);
    }
    const std::size_t pad = std::size_t(context * sampleRate);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const auto [begin, end] = pieces[i];
        Utterance u;
        u.start = double(begin) / 100;
        u.end = double(end) / 100;
        const std::size_t from = begin * frame, to = end * frame;
        // Context reaches no further than halfway to the neighbouring utterances.
        const std::size_t before = i == 0 ? 0 : (pieces[i - 1].second * frame + from) / 2;
        const std::size_t after = i + 1 == pieces.size() ? count : (to + pieces[i + 1].first * frame) / 2;
        u.first = std::max(before, from > pad ? from - pad : 0);
        u.last = std::min({after, count, to + pad});
        if (u.last > u.first)
            out.push_back(u);
    }
    return out;
}

std::vector<Word> spread(const std::string& text, double start, double end)
{
    std::vector<Word> words;
    std::size_t total = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t from = text.find_first_not_of(" \t\n\r", at);
        if (from == std::string::npos)
            break;
        std::size_t to = text.find_first_of(" \t\n\r", from);
        if (to == std::string::npos)
            to = text.size();
        words.push_back({text.substr(from, to - from), 0, 0});
        total += characters(words.back().text);
        at = to;
    }
    const double each = total > 0 ? std::max(0.0, end - start) / double(total) : 0;
    double t = start;
    for (Word& w : words) {
        w.start = t;
        t += each * double(characters(w.text));
        w.end = t;
    }
    return words;
}

} // namespace tx::Utterances

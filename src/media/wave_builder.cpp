/*
 * Reduces streamed samples to a lowest, highest and rms value per bucket. add() first completes
 * the bucket left open by the previous run, then crunch() takes whole buckets in place and carries
 * the remainder over. finish() closes what is still carried and moves the result out, so it has to
 * come last.
 */
#include "media/wave_builder.h"

#include <algorithm>
#include <cmath>

namespace tx {

WaveBuilder::WaveBuilder(double duration)
{
    wave_.duration = std::isfinite(duration) ? duration : 0;
    // A 10 s track reserves 1000 + 8 = 1008 entries; an unknown or negative duration reserves just
    // the 8.
    const double expected = std::max(0.0, std::trunc(wave_.duration * 100)) + 8;
    const std::size_t room = std::size_t(std::min(expected, double(maxBuckets)));
    wave_.mins.reserve(room);
    wave_.maxs.reserve(room);
    wave_.rms.reserve(room);
    carry_.reserve(2 * bucketSamples);
}

bool WaveBuilder::add(const float* samples, std::size_t count)
{
    if (full())
        return false;
    if (!carry_.empty()) {
        // Only the carried samples plus enough new ones to close one bucket go through the carry
        // buffer; the rest is crunched in place.
        const std::size_t take = std::min(count, std::size_t(bucketSamples) - carry_.size());
        // With 100 samples carried and 500 new ones, 121 close the open bucket, 221 are crunched
        // in place and 158 are carried.
        carry_.insert(carry_.end(), samples, samples + take);
        samples += take;
        count -= take;
        if (carry_.size() < std::size_t(bucketSamples))
            return true;
        bucket(carry_.data(), carry_.size());
        carry_.clear();
    }
    crunch(samples, count);
    return !full();
}

void WaveBuilder::crunch(const float* samples, std::size_t count)
{
    const std::size_t whole = count / bucketSamples;
    for (std::size_t b = 0; b < whole; ++b)
        bucket(samples + b * bucketSamples, bucketSamples);
    // Replaces the carry, so add() must have emptied it before or its samples would be lost.
    carry_.assign(samples + whole * bucketSamples, samples + count);
}

void WaveBuilder::bucket(const float* samples, std::size_t count)
{
    float lo = samples[0];
    float hi = samples[0];
    double squares = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const float v = samples[i];
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        squares += double(v) * v;
    }
    wave_.mins.push_back(std::max(lo, -1.0f));
    wave_.maxs.push_back(std::min(hi, 1.0f));
    // Divides by the real count, so a short last bucket keeps its true level.
    wave_.rms.push_back(std::min(float(std::sqrt(squares / double(count))), 1.0f));
}

WaveData WaveBuilder::finish()
{
    if (!carry_.empty() && !full())
        bucket(carry_.data(), carry_.size());
    carry_.clear();
    wave_.complete = true;
    return std::move(wave_);
}

} // namespace tx

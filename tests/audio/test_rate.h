// The sample rate the audio tests render at unless a test names another.
#pragma once

namespace tx::test {

inline constexpr double sr = 48000;

} // namespace tx::test

// SHA-256 (FIPS 180-4) of a stream of bytes, for the speech runtime's digest list: the digests
// scripts/install-deps records are sha256sum's. Plain C++, no Qt: the speech program checks its
// runtime with it too. One thread at a time per object.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tx {

class Sha256 {
public:
    using Digest = std::array<std::uint8_t, 32>;

    Sha256();
    void add(const void* data, std::size_t size);
    // The digest of everything added; the object starts again afterwards.
    Digest finish();

    // 64 lower-case hexadecimal digits, as sha256sum writes them.
    static std::string hex(const Digest& digest);

private:
    void block(const std::uint8_t* bytes);

    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> pending_ {};
    std::size_t pendingSize_ = 0;
    std::uint64_t total_ = 0; // bytes added
};

} // namespace tx

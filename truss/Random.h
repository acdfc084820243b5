#pragma once

#include <cstdint>

namespace kelo {

// The program's own pseudo-random generator, so that a run repeats exactly on every platform and build: a
// 32-bit linear congruential generator (state = state × 22695477 + 1, modulo 2^32) whose draws are bits 16 to
// 30 of the new state, 0 to 32767. Seeding sets the state and advances it once. One state for the whole
// process; every user seeds it before drawing. The C library's rand is never used in its place.
class Random {
public:
    static constexpr int max = 32767;   // largest draw

    static void srand(std::uint32_t seed) { state_ = next(seed); }

    static int rand() {
        state_ = next(state_);
        return static_cast<int>((state_ >> 16) & 0x7FFFu);
    }

    Random() = delete;

private:
    // Unsigned arithmetic wraps modulo 2^32 by definition.
    static std::uint32_t next(std::uint32_t s) { return s * 22695477u + 1u; }

    static inline std::uint32_t state_ = 1u;
};

}  // namespace kelo

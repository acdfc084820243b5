#include "kelo/core/Clock.h"

#include <climits>

#include <chrono>
#include <cstdint>

namespace kelo {

namespace {

using Steady = std::chrono::steady_clock;

// The origin of the ticks: the first reading, taken while the program starts (below) or at the first use,
// whichever comes first.
Steady::time_point origin() {
    static const Steady::time_point start = Steady::now();
    return start;
}

[[maybe_unused]] const Steady::time_point originAtStart = origin();

Clock::TickSource tickSource = &Clock::realTicks;

int wrappedDifference(int to, int from) {
    return static_cast<int>(static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from));
}

}  // namespace

int Clock::realTicks() {
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - origin()).count();
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(elapsed)));
}

int Clock::now() { return tickSource(); }

Clock::TickSource Clock::setTickSource(TickSource source) {
    TickSource former = tickSource;
    tickSource = source != nullptr ? source : &Clock::realTicks;
    return former;
}

double Clock::seconds(int from, int to) { return wrappedDifference(to, from) / 1000.0; }

Clock::Clock() : pauseCount_(0), startTick_(0), lapTick_(0), pauseTick_(0), splits_() {
    startTick_ = lapTick_ = now();
}

void Clock::start() {
    pauseCount_ = 0;
    startTick_ = now();
    splits_.resize(0);
}

void Clock::pause(bool on, bool force) {
    bool end = false;
    if (on) {
        int before = pauseCount_++;
        if (before == 0) {
            pauseTick_ = now();
            return;
        }
        end = force;
    } else {
        end = pauseCount_ == 1 || (pauseCount_ > 1 && force);
    }
    if (end) {
        pauseCount_ = 0;
        int paused = wrappedDifference(now(), pauseTick_);
        startTick_ = static_cast<int>(static_cast<std::uint32_t>(startTick_) + static_cast<std::uint32_t>(paused));
    }
}

void Clock::pause(double seconds) {
    start();
    while (total() < seconds) {
    }
}

double Clock::total() const { return seconds(startTick_, now()); }

void Clock::split(int index) {
    double elapsed = total();
    if (index < 0) {
        // Every analysis of a run appends a split: keep spare room so that a long run stays linear.
        const int n = splits_.size();
        if (n == splits_.capacity() && n < INT_MAX / 2) {
            splits_.resize(n < 8 ? 8 : 2 * n);
            splits_.resize(n);
        }
        splits_.push_back(elapsed);
    } else {
        splits_[index] = elapsed;
    }
}

void Clock::set(double seconds) {
    int ticks = static_cast<int>(seconds * 1000.0);
    startTick_ = wrappedDifference(now(), ticks);
}

double Clock::total(int index) const {
    int n = splits_.size();
    if (n == 0) return 0.0;
    if (index < 0) return splits_[n - 1];
    if (index >= n) return splits_[0];
    return splits_[index];
}

double Clock::partial(int index) const {
    int n = splits_.size();
    if (n == 0 || index < 0) return 0.0;
    if (index == 0 || index >= n) return splits_[0];
    return splits_[index] - splits_[index - 1];
}

double Clock::partial() {
    double elapsed = seconds(lapTick_, now());
    lapTick_ = now();
    return elapsed;
}

}  // namespace kelo

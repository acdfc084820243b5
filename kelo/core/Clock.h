#pragma once

#include "kelo/core/Vector.h"

namespace kelo {

// Stopwatch of elapsed real time. Ticks are milliseconds of wall-clock time since the process started, read as a
// 32-bit signed int; every duration is the 32-bit difference of two ticks divided by 1000.0, so a span measured
// across the wrap of the tick count (about 24.8 days) stays right as long as the span itself is shorter.
//
// A pause does not freeze the clock: total() goes on counting while it lasts, and the whole paused time is taken
// out when the pause ends, by moving the start mark forward. Splits are seconds of total() kept oldest first;
// partial() measures from a lap mark of its own.
class Clock {
public:
    int pauseCount_;          // pause requests since the clock last ran freely; 0 while it runs
    int startTick_;           // tick from which total() counts
    int lapTick_;             // tick from which partial() counts
    int pauseTick_;           // tick at which the pending pause began (meaningful while paused)
    Vector<double> splits_;   // recorded splits in seconds

    // Source of the ticks. The default reads the real-time clock; tests put a fake one in its place.
    using TickSource = int (*)();

    Clock();

    // Pause count 0, start mark now, split list emptied (storage kept). The lap and pause marks stay.
    void start();

    // on true: begins a pause when none is pending (a forced one on a paused clock ends the pause instead);
    // on false: ends the pause when one request is pending, or several and force is set.
    void pause(bool on, bool force = false);

    // Restarts as start() does, then busy-waits until total() reaches seconds.
    void pause(double seconds);

    // Seconds from the start mark to now.
    double total() const;

    // A negative index appends total() to the splits; 0 or more overwrites that existing split.
    void split(int index);

    // Moves the start mark so that total() reads seconds now (milliseconds truncated toward zero).
    void set(double seconds);

    // A recorded split: negative index the last one (0.0 when none), past the end the first one.
    double total(int index) const;

    // Time between split index - 1 and split index; index 0 or past the end gives the first split itself.
    // A negative index gives 0.0.
    double partial(int index) const;

    // Seconds from the lap mark to now; then the lap mark moves to a fresh reading of now.
    double partial();

    // One reading of the tick source.
    static int now();

    // Replaces the tick source and returns the former one; nullptr brings back the real-time clock.
    static TickSource setTickSource(TickSource source);

    // Milliseconds of real time since the process started, wrapped to 32 bits.
    static int realTicks();

    // Seconds from tick `from` to tick `to`, the difference taken in 32-bit arithmetic.
    static double seconds(int from, int to);
};

}  // namespace kelo

/*
 * Checks Clock against a tick count that the tests set by hand, so that durations come out exact.
 * The fixture puts fakeTicks in place of the clock's tick source and gives the former source back
 * afterwards; a test then moves fakeNow, calls the clock and compares seconds or tick marks.
 * fakeNow must be set before a Clock is built, because the constructor takes its start and lap
 * marks from it. A tick counts as one millisecond. The last test runs without the fixture and
 * measures real time.
 */
#include "kelo/core/Clock.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

// A tick source the test sets by hand; `step` ticks are added after every reading.
int fakeNow = 0;
int fakeStep = 0;
// Counts the calls of fakeTicks, the constructor's included, so that a test can tell how often the
// clock looked at the time.
int readings = 0;

int fakeTicks() {
    ++readings;
    int value = fakeNow;
    // Adds in unsigned arithmetic, where a sum past INT_MAX wraps round; a signed sum would be
    // undefined there. The caller gets the value from before the step.
    fakeNow = static_cast<int>(static_cast<unsigned>(fakeNow) + static_cast<unsigned>(fakeStep));
    return value;
}

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These globals outlive the fixture object, so what the test before left in them has to be
        // cleared here.
        fakeNow = 1000;
        fakeStep = 0;
        readings = 0;
        former_ = kelo::Clock::setTickSource(&fakeTicks);
    }
    void TearDown() override { kelo::Clock::setTickSource(former_); }

    kelo::Clock::TickSource former_ = nullptr;
};

TEST_F(ClockTest, StartsAtZeroWithoutSplits) {
    kelo::Clock clock;
    EXPECT_EQ(clock.startTick_, 1000);
    EXPECT_EQ(clock.lapTick_, 1000);
    EXPECT_EQ(clock.pauseCount_, 0);
    EXPECT_DOUBLE_EQ(clock.total(), 0.0);
    EXPECT_DOUBLE_EQ(clock.partial(), 0.0);
    EXPECT_EQ(clock.splits_.size(), 0);
    EXPECT_EQ(clock.splits_.data_, nullptr);
    EXPECT_DOUBLE_EQ(clock.total(-1), 0.0);
    EXPECT_DOUBLE_EQ(clock.total(3), 0.0);
    EXPECT_DOUBLE_EQ(clock.partial(0), 0.0);
}

// Each step sets the tick, makes a call and checks the pause count and total() read at that tick.
struct PauseStep {
    int tick;
    enum Call { None, Pause, Resume } call;
    bool force;
    int pauseCount;
    double total;
};

struct PauseCase {
    const char* name;
    std::vector<PauseStep> steps;
};

// In the second case the unforced end at 3000 leaves the count at 2 instead of lowering it to 1.
// The forced end at 5000 clears it and takes out 5000 - 2000 = 3000 ticks, so the total is (5000 -
// 1000 - 3000) / 1000 = 1.0.
TEST_F(ClockTest, PausesAndResumes) {
    using S = PauseStep;
    const PauseCase cases[] = {
        {"a pause counts while it lasts and is taken out at its end",
         {{2000, S::Pause, false, 1, 1.0}, {4000, S::None, false, 1, 3.0}, {4000, S::Resume, false, 0, 1.0},
          {4500, S::None, false, 0, 1.5}}},
        {"two pauses need a forced end, which takes out the time since the first",
         {{2000, S::Pause, false, 1, 1.0}, {2500, S::Pause, false, 2, 1.5}, {3000, S::Resume, false, 2, 2.0},
          {5000, S::None, false, 2, 4.0}, {5000, S::Resume, true, 0, 1.0}}},
        {"a forced pause on a paused clock ends the pause",
         {{2000, S::Pause, false, 1, 1.0}, {3000, S::Pause, true, 0, 1.0}, {3500, S::None, false, 0, 1.5}}},
        {"a forced pause on a running clock pauses it",
         {{2000, S::Pause, true, 1, 1.0}, {2600, S::Resume, false, 0, 1.0}}},
        {"resuming a running clock changes nothing",
         {{2000, S::Resume, false, 0, 1.0}, {3000, S::Resume, true, 0, 2.0}}},
    };
    for (const PauseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the clock is built, so that its start mark is 1000 in each case.
        fakeNow = 1000;
        kelo::Clock clock;
        for (const PauseStep& step : c.steps) {
            fakeNow = step.tick;
            if (step.call == S::Pause) clock.pause(true, step.force);
            if (step.call == S::Resume) clock.pause(false, step.force);
            EXPECT_EQ(clock.pauseCount_, step.pauseCount) << "at tick " << step.tick;
            EXPECT_DOUBLE_EQ(clock.total(), step.total) << "at tick " << step.tick;
        }
    }
}

TEST_F(ClockTest, StartEndsPausesAndEmptiesSplitsKeepingTheirStorage) {
    kelo::Clock clock;
    fakeNow = 2000;
    // Two splits make the list take storage, and two pauses leave a count that an unforced end
    // would not clear.
    clock.split(-1);
    clock.split(-1);
    clock.pause(true);
    clock.pause(true);
    fakeNow = 7000;
    clock.start();
    EXPECT_EQ(clock.pauseCount_, 0);
    EXPECT_EQ(clock.splits_.size(), 0);
    EXPECT_GE(clock.splits_.capacity(), 2);  // the storage is kept
    EXPECT_DOUBLE_EQ(clock.total(), 0.0);
    // The lap mark was left where the constructor put it.
    EXPECT_DOUBLE_EQ(clock.partial(), 6.0);
}

TEST_F(ClockTest, SetMovesTheStartMarkTruncatingMilliseconds) {
    kelo::Clock clock;
    fakeNow = 10000;
    clock.set(1.5);
    EXPECT_DOUBLE_EQ(clock.total(), 1.5);
    // 1.9 ms is cut to 1, so the mark goes to 10000 - 1 = 9999; rounding would give 9998. The
    // negative value below is cut towards zero as well, which puts the mark one tick ahead of now.
    clock.set(0.0019);
    EXPECT_EQ(clock.startTick_, 9999);
    clock.set(-0.0019);
    EXPECT_EQ(clock.startTick_, 10001);
}

TEST_F(ClockTest, SplitsAreReadBackByIndex) {
    kelo::Clock clock;
    for (int tick : {2000, 4000, 7000}) {
        fakeNow = tick;
        clock.split(-1);
    }
    // Index -1 reads at the current tick, 7000: 6.0 s from the start and 0.0 from the last split,
    // made at that same tick. Split 1, made at 4000, has the total 3.0 and the partial (4000 -
    // 2000) / 1000 = 2.0. An index past the end gives the values of split 0.
    struct {
        int index;
        double total, partial;
    } const reads[] = {{-1, 6.0, 0.0}, {0, 1.0, 1.0}, {1, 3.0, 2.0}, {2, 6.0, 3.0}, {3, 1.0, 1.0}, {7, 1.0, 1.0}};
    for (const auto& r : reads) {
        EXPECT_DOUBLE_EQ(clock.total(r.index), r.total) << "index " << r.index;
        EXPECT_DOUBLE_EQ(clock.partial(r.index), r.partial) << "index " << r.index;
    }
    fakeNow = 11000;
    // An index in range overwrites that split instead of adding one: its total becomes (11000 -
    // 1000) / 1000 = 10.0 and the size stays 3.
    clock.split(1);
    EXPECT_DOUBLE_EQ(clock.total(1), 10.0);
    EXPECT_EQ(clock.splits_.size(), 3);
}

TEST_F(ClockTest, PartialMeasuresFromTheLastReading) {
    kelo::Clock clock;
    fakeStep = 10;  // every reading is 10 ticks after the one before
    double first = clock.partial();
    double second = clock.partial();
    // The first call read ticks 1000 and 1010 after the constructor's 1000; the second measures from 1010.
    EXPECT_DOUBLE_EQ(first, 0.0);
    EXPECT_DOUBLE_EQ(second, 0.01);
}

TEST_F(ClockTest, DurationsSurviveTheWrapOfTheTickCount) {
    // From here to INT_MIN + 500 is 1000 ticks: 499 up to INT_MAX, one over the wrap and 500 more.
    // set(3.0) further down has to move the start mark back across the same wrap.
    fakeNow = INT_MAX - 499;
    kelo::Clock clock;
    fakeNow = INT_MIN + 500;
    EXPECT_DOUBLE_EQ(clock.total(), 1.0);
    clock.pause(true);
    fakeNow = INT_MIN + 2500;
    clock.pause(false);
    EXPECT_DOUBLE_EQ(clock.total(), 1.0);
    clock.set(3.0);
    EXPECT_DOUBLE_EQ(clock.total(), 3.0);
    EXPECT_DOUBLE_EQ(kelo::Clock::seconds(INT_MAX, INT_MIN), 0.001);
}

TEST_F(ClockTest, TimedPauseRestartsAndWaits) {
    kelo::Clock clock;
    clock.split(-1);
    // The wait needs time to move on with the readings; with a step of 0 it would spin for ever.
    // It can overshoot by a few steps of 7 ms, which the upper bound of 2.03 allows.
    fakeStep = 7;
    clock.pause(2.0);
    EXPECT_EQ(clock.splits_.size(), 0);
    EXPECT_GE(clock.total(), 2.0);
    EXPECT_LT(clock.total(), 2.03);

    // NaN has to end the wait at once as well: elapsed < NaN is false, so a loop that goes on only
    // while this holds stops at its first reading.
    for (double seconds : {0.0, -1.0, std::nan("")}) {
        readings = 0;
        clock.pause(seconds);
        EXPECT_EQ(readings, 2) << seconds;  // the restart and one reading
    }
}

// Relies on TearDown having put the former source back: with fakeTicks at step 0 the busy wait
// below would not end. The 5 s bound leaves room for a slow machine.
TEST(ClockRealTime, CountsWallClockMilliseconds) {
    int first = kelo::Clock::realTicks();
    kelo::Clock clock;
    EXPECT_GE(clock.total(), 0.0);
    EXPECT_LT(clock.total(), 5.0);
    EXPECT_GE(kelo::Clock::realTicks() - first, 0);
    kelo::Clock waiting;
    waiting.pause(0.02);  // a real busy wait of 20 ms
    EXPECT_GE(waiting.total(), 0.02);
}

}  // namespace

/*
 * Pins down the storage rules of kelo::Vector: when an operation allocates, how much, what
 * survives a change of size, and which error a refused request turns into. The cases read data_
 * and capacity_ directly, because hidden elements and reused storage show only there. Failures are
 * provoked with AllocationLimit, a scoped guard that caps the bytes of a request and, through its
 * second argument, the number of requests granted. Its scope must end before a vector is expected
 * to grow again. kind4 hands the resulting Error back so that its message can be compared.
 */
#include "kelo/core/Vector.h"

#include "kelo/core/Allocation.h"
#include "kelo/core/Error.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string>

using kelo::AllocationLimit;
using kelo::Error;
using kelo::Vector;

namespace {

// A static table needs no start-up code: the empty vector is constant-initialised.
constinit Vector<int> emptyTable;

// Byte cap for guards that should run out of requests only, so that size is not the reason for a
// refusal.
const std::uint64_t noLimit = UINT64_MAX;

// Runs the call and returns the kind-4 error it must throw.
template <class F>
Error kind4(F call) {
    try {
        call();
    } catch (Error& e) {
        EXPECT_EQ(e.kind_, 4);
        EXPECT_EQ(e.object_, nullptr);
        return e;
    }
    // Reached only when the call returned normally. ADD_FAILURE does not leave the function, so
    // the caller still needs a value to compare; an Error of kind 0 serves for that.
    ADD_FAILURE() << "no kelo::Error thrown";
    return Error(0);
}

}  // namespace

TEST(Vector, ConstructorsSizeTheStorageExactly) {
    EXPECT_EQ(emptyTable.size(), 0);
    EXPECT_EQ(emptyTable.data_, nullptr);

    // A count of 0 must not allocate, with or without a fill value; the null data_ shows it.
    Vector<double> none(0), noneValue(0, 1.0);
    EXPECT_EQ(none.data_, nullptr);
    EXPECT_EQ(none.capacity_, 0);
    EXPECT_EQ(noneValue.data_, nullptr);
    EXPECT_EQ(noneValue.capacity_, 0);

    Vector<int> filled(3, 7);
    EXPECT_EQ(filled.size(), 3);
    EXPECT_EQ(filled.capacity(), 3);
    EXPECT_EQ(filled[0] + filled[1] + filled[2], 21);

    Vector<std::string> texts(2);
    EXPECT_TRUE(texts[0].empty() && texts[1].empty());
}

TEST(Vector, ListConstructorTakesExactlyNValues) {
    // The first argument is the count, and values beyond it are dropped: 5.0 here, 99 below.
    Vector<double> one(1, 4.0, 5.0);
    EXPECT_EQ(one.size(), 1);
    EXPECT_EQ(one[0], 4.0);

    Vector<int> three(3, 1, 2, 3, 99);
    EXPECT_EQ(three.size(), 3);
    EXPECT_EQ(three[0], 1);
    EXPECT_EQ(three[1], 2);
    EXPECT_EQ(three[2], 3);

    // An integer among the values of a vector of doubles is converted, not misread.
    Vector<double> mixed(4, 0.5, 1.5, 2, 3);
    EXPECT_EQ(mixed[2], 2.0);
    EXPECT_EQ(mixed[3], 3.0);

    Vector<const char*> names(3, "acero", "aluminio", "madera");
    EXPECT_STREQ(names[2], "madera");

    Vector<int> empty(0, 1, 2);
    EXPECT_EQ(empty.data_, nullptr);
}

TEST(Vector, ResizeHidesAndBringsBackElements) {
    Vector<double> v(5, 0.0, 1.0, 2.0, 3.0, 4.0);
    // Shrinking changes the size alone. The five values stay in storage, so resize(3) shows 0, 1
    // and 2 again without writing them.
    v.resize(0);
    EXPECT_EQ(v.size(), 0);
    EXPECT_EQ(v.capacity(), 5);
    v.resize(3);
    EXPECT_EQ(v[0], 0.0);
    EXPECT_EQ(v[1], 1.0);
    EXPECT_EQ(v[2], 2.0);

    // resize with a value overwrites hidden elements from the old size on, and below the size only sets it.
    v.resize(5, 9.0);
    // The size was 3, so 9.0 goes to indices 3 and 4 and replaces the hidden 3.0 and 4.0.
    EXPECT_EQ(v[2], 2.0);
    EXPECT_EQ(v[3], 9.0);
    EXPECT_EQ(v[4], 9.0);
    v.resize(2, 7.0);
    EXPECT_EQ(v.size(), 2);
    EXPECT_EQ(v[1], 1.0);

    // Beyond the capacity: exactly n, old elements copied.
    v.resize(6, -1.0);
    // The size before was 2, so only elements 0 and 1 are carried over; the hidden 2.0 at index 2
    // gives way to the fill value.
    EXPECT_EQ(v.capacity(), 6);
    EXPECT_EQ(v[1], 1.0);
    EXPECT_EQ(v[2], -1.0);
    EXPECT_EQ(v[5], -1.0);

    Vector<std::string> texts(1, std::string("uno"));
    texts.resize(3);
    EXPECT_EQ(texts[0], "uno");
    EXPECT_EQ(texts[2], "");
}

TEST(Vector, PushBackGrowsByOneAndReusesHiddenRoom) {
    Vector<double> v(4, 1.0);
    v.resize(2);
    v.push_back(9.0);
    EXPECT_EQ(v.size(), 3);
    EXPECT_EQ(v.capacity(), 4);
    EXPECT_EQ(v[2], 9.0);

    // Each append to a full vector allocates: with four requests granted, the fifth append fails.
    Vector<int> grown;
    {
        // Growth by doubling would allocate at sizes 0, 1 and 2 and keep a grant for the fifth
        // append, so the throw tells exact growth from doubling.
        AllocationLimit limit(noLimit, 4);
        for (int i = 0; i < 4; ++i) grown.push_back(i);
        EXPECT_THROW(grown.push_back(4), Error);
    }
    // The guard is gone, so the same append succeeds and shows that the failed one left the vector
    // usable.
    grown.push_back(4);
    EXPECT_EQ(grown.size(), 5);
    EXPECT_EQ(grown.capacity(), 5);
}

TEST(Vector, CopyTakesTheSizeAndAssignmentNeverShrinks) {
    Vector<double> source(10, 1.0);
    source.resize(2);
    Vector<double> copy(source);
    EXPECT_EQ(copy.size(), 2);
    EXPECT_EQ(copy.capacity(), 2);

    Vector<double> target(10, 5.0);
    // Two elements fit into room for ten, so the target keeps its capacity, whereas the copy
    // constructor above allocated for two.
    target = copy;
    EXPECT_EQ(target.size(), 2);
    EXPECT_EQ(target.capacity(), 10);

    target = target;
    EXPECT_EQ(target.size(), 2);
    EXPECT_EQ(target[1], 1.0);

    Vector<Vector<double>> rows(2), other(2);
    rows[0].resize(3, 1.0);
    rows[1].resize(1, 2.0);
    other = rows;
    EXPECT_EQ(other[0].size(), 3);
    EXPECT_EQ(other[1].size(), 1);
    other[0][0] = 8.0;
    EXPECT_EQ(rows[0][0], 1.0);  // deep
}

TEST(Vector, InsertAndErase) {
    Vector<char> v(2, 'a', 'b');
    v.insert(0, 'x');
    EXPECT_EQ(std::string(v.data_, 3), "xab");
    EXPECT_EQ(v.capacity(), 3);
    // An index equal to the size is valid and appends.
    v.insert(3, 'z');
    EXPECT_EQ(std::string(v.data_, 4), "xabz");
    v.erase(3);
    v.erase(0);
    EXPECT_EQ(v.size(), 2);
    EXPECT_EQ(std::string(v.data_, 2), "ab");
    EXPECT_EQ(v.capacity(), 4);
    // Size 2 with capacity 4 leaves room for an append; the saved pointer proves that the storage
    // did not move.
    const char* storage = v.data_;
    v.push_back('y');
    EXPECT_EQ(v.data_, storage);
    EXPECT_EQ(std::string(v.data_, 3), "aby");
}

TEST(Vector, CommaFillStopsAtTheLastElement) {
    // Assigning a value sets all elements, and each comma then writes the next one, staying on the
    // last once it is reached. Size 4 gives "abca" because index 3 keeps the first 'a'; size 2
    // gives "ac" because 'c' overwrites 'b'.
    struct Case {
        int size;
        const char* expected;
    } cases[] = {{3, "abc"}, {2, "ac"}, {4, "abca"}, {1, "c"}};
    for (const auto& c : cases) {
        Vector<char> v(c.size);
        // Assignment binds tighter than the comma, so this runs as ((v = 'a'), 'b'), 'c'.
        v = 'a', 'b', 'c';
        EXPECT_EQ(std::string(v.data_, c.size), c.expected) << c.size;
    }
}

TEST(Vector, CommaFillIsSafeWithoutElementsOrAfterShrinking) {
    Vector<double> empty;
    empty = 1.0, 2.0, 3.0;  // nowhere to write
    EXPECT_EQ(empty.size(), 0);
    EXPECT_EQ(empty.data_, nullptr);

    Vector<double> fresh(2);
    fresh, 5.0;  // the fill position starts at 0 even when no fill was started
    // The comma steps forward before it writes, hence index 1 and not 0.
    EXPECT_EQ(fresh[1], 5.0);

    Vector<double> v(4);
    v = 1.0, 2.0, 3.0, 4.0;
    v.resize(2);
    v, 9.0;  // a position left beyond the new size comes back to the last element
    // The fill ended at position 3. After the shrink to 2, the value must land in index 1, not in
    // a hidden element.
    EXPECT_EQ(v[1], 9.0);
    EXPECT_EQ(v[0], 1.0);
}

TEST(Vector, NegativeSizesAreKind4WithoutBytes) {
    EXPECT_EQ(kind4([] { Vector<double> v(-1); }).message_,
              "Error en asignación de memoria: Vector con -1 elementos");
    EXPECT_EQ(kind4([] { Vector<int> v(-2, 0); }).message_,
              "Error en asignación de memoria: Vector con -2 elementos");
    Vector<double> v(2, 1.0);
    EXPECT_EQ(kind4([&] { v.resize(-3); }).message_, "Error en asignación de memoria: Vector con -3 elementos");
    EXPECT_EQ(kind4([&] { v.resize(-3, 0.0); }).message_,
              "Error en asignación de memoria: Vector con -3 elementos");
    // Both refused calls must leave the size untouched.
    EXPECT_EQ(v.size(), 2);
}

TEST(Vector, FailedAllocationsReportCountAndFullByteCount) {
    // The cap is 1048576 bytes. The first request needs 300000000 x 8 = 2400000000, more than a
    // 32-bit int holds, so a truncated byte count would show in the message.
    AllocationLimit limit(1u << 20);
    EXPECT_EQ(kind4([] { Vector<double> v(300000000); }).message_,
              "Error en asignación de memoria: Vector con 300000000 elementos (2400000000 bytes)");

    Vector<double> small(3, 1.0);
    EXPECT_EQ(kind4([&] { small.resize(1000000, 0.0); }).message_,
              "Error en asignación de memoria: Vector con 1000000 elementos (8000000 bytes)");
    EXPECT_EQ(small.size(), 3);
    EXPECT_EQ(small.capacity(), 3);
}

TEST(Vector, FailedAppendReportsTheCountBeforeItAndKeepsTheElements) {
    Vector<double> full(7, 0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0);
    double* storage = full.data_;
    {
        AllocationLimit limit(noLimit, 0);
        // push_back reports the size before the append, 7 x 8 = 56 bytes, while insert reports the
        // size it asks for, 8 x 8 = 64. The expected texts hold on to this difference.
        EXPECT_EQ(kind4([&] { full.push_back(7.0); }).message_,
                  "Error en asignación de memoria: Vector con 7 elementos (56 bytes)");
        EXPECT_EQ(kind4([&] { full.insert(0, 7.0); }).message_,
                  "Error en asignación de memoria: Vector con 8 elementos (64 bytes)");
        EXPECT_EQ(kind4([&] { Vector<double> copy(full); }).message_,
                  "Error en asignación de memoria: Vector con 7 elementos (56 bytes)");
    }
    EXPECT_EQ(full.size(), 7);
    EXPECT_EQ(full.data_, storage);
    EXPECT_EQ(full[6], 6.0);
}

namespace {
// An element whose copy fails the way the standard library reports an impossible length.
struct Fragile {
    // One switch shared by all instances; a test that sets it has to clear it, or later
    // assignments throw as well.
    static inline bool fail = false;
    Fragile& operator=(const Fragile&) {
        if (fail) throw std::length_error("too long");
        return *this;
    }
};
}  // namespace

TEST(Vector, AnyFailureWhileCopyingIntoNewStorageIsTheVectorsError) {
    // The rows' own storage fails while a vector of vectors is copied: the outer vector's error.
    Vector<Vector<double>> rows(3);
    for (int i = 0; i < 3; ++i) rows[i].resize(2, 1.0);
    {
        AllocationLimit limit(noLimit, 2);  // the outer array and one row
        std::string expected = "Error en asignación de memoria: Vector con 3 elementos (" +
                               std::to_string(3 * sizeof(Vector<double>)) + " bytes)";
        // The second row finds no grant left, yet the message must name the outer vector's 3
        // elements, not the row's 2.
        EXPECT_EQ(kind4([&] { Vector<Vector<double>> copy(rows); }).message_, expected);
    }

    Vector<Fragile> fragile(2);
    Fragile::fail = true;
    // Storage for the new array is granted, and only the element assignment throws. The
    // std::length_error must still come out as kind 4, with the count before the append; an empty
    // struct has size 1, hence 2 bytes.
    EXPECT_EQ(kind4([&] { fragile.push_back(Fragile()); }).message_,
              "Error en asignación de memoria: Vector con 2 elementos (2 bytes)");
    Fragile::fail = false;
    EXPECT_EQ(fragile.size(), 2);
}

TEST(Allocation, RefusesRequestsBeyondTheLimitOrTheAddressRange) {
    EXPECT_EQ(kelo::Allocation::bytes(300000000, 8), "2400000000");
    // The product does not fit in 64 bits, so the text has to come from wider arithmetic.
    EXPECT_EQ(kelo::Allocation::bytes(LLONG_MAX, 8), "73786976294838206456");
    EXPECT_EQ(kelo::Allocation::bytes(-1, 8), "-8");
    EXPECT_THROW(kelo::Allocation::grant(LLONG_MAX, 8), std::bad_alloc);
    {
        // The cap is inclusive: 2 x 8 = 16 passes and 3 x 8 = 24 is refused.
        AllocationLimit limit(16);
        EXPECT_NO_THROW(kelo::Allocation::grant(2, 8));
        EXPECT_THROW(kelo::Allocation::grant(3, 8), std::bad_alloc);
    }
    EXPECT_NO_THROW(kelo::Allocation::grant(3, 8));  // the guard restored the limit
}

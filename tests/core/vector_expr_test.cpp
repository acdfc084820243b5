/*
 * Checks vector formulas that are not computed when written: an operator returns an expression
 * object, and the elements are worked out when a Vector is built from it, assigned from it or
 * reduced to one value. The tests fix which operand sets the count, how numbers, flags and NaN
 * behave, and what an assignment does with existing storage. A scoped allocation limit proves that
 * no hidden temporary vector is made and that a failed allocation leaves the target untouched.
 */
#include "kelo/core/VectorExpr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <type_traits>
#include <vector>

namespace {

using kelo::Vector;

Vector<double> make(std::vector<double> values) {
    Vector<double> v(static_cast<int>(values.size()));
    for (int i = 0; i < v.size(); ++i) v[i] = values[i];
    return v;
}

// Flags have their own builder because Vector<bool> operands select the logical operators, while
// numbers go through comparisons first.
Vector<bool> flags(std::vector<bool> values) {
    Vector<bool> v(static_cast<int>(values.size()));
    for (int i = 0; i < v.size(); ++i) v[i] = values[i];
    return v;
}

// Stops at size(), not at capacity(), so a vector with room for five and a count of two compares
// as two elements.
std::vector<double> contents(const Vector<double>& v) { return std::vector<double>(v.data_, v.data_ + v.size()); }

TEST(VectorExpr, DifferenceOfTwoVectorsHasItsNamedType) {
    Vector<double> a = make({1, 2}), b = make({3, 4});
    using Difference = kelo::VectorExpr<
        kelo::VectorExprBinaryOper<kelo::VectorIter<double>, kelo::VectorIter<double>, kelo::ApplySubstract<double>,
                                   double>,
        double>;
    // Checked by the compiler: code that spells this type out in a signature stops matching if the
    // operator returns another one.
    static_assert(std::is_same_v<decltype(a - b), Difference>);
    EXPECT_EQ((a - b).size(), 2);
    // A single element can be read without building a vector: 2 - 4 = -2.
    EXPECT_EQ((a - b)[1], -2.0);
}

TEST(VectorExpr, BuildsAndAssignsVectorsOfTheExpressionsCount) {
    Vector<double> a = make({4, 6}), b = make({2, 2});

    Vector<double> empty;
    // The target has no storage yet, so the assignment allocates exactly the two elements it
    // needs.
    empty = (a - b) / 2.0;
    EXPECT_EQ(contents(empty), (std::vector<double>{1, 2}));
    EXPECT_EQ(empty.capacity(), 2);

    Vector<double> built = (a - b) / 2.0;
    EXPECT_EQ(contents(built), (std::vector<double>{1, 2}));
    EXPECT_EQ(built.capacity(), 2);

    Vector<double> roomy(5, 9.0);
    // The fill position 3 lies beyond the new count of 2 and is still kept, so code that goes on
    // filling after an assignment must set it itself.
    roomy.cursor_ = 3;
    // Remembered so that the later comparison shows the storage was reused, not replaced by
    // another block of the same size.
    double* storage = roomy.data_;
    roomy = a + b;  // takes the count, keeps its storage and its fill position
    EXPECT_EQ(contents(roomy), (std::vector<double>{6, 8}));
    EXPECT_EQ(roomy.capacity(), 5);
    EXPECT_EQ(roomy.data_, storage);
    EXPECT_EQ(roomy.cursor_, 3);

    // This works because element i of the result needs only element i of the operands, which is
    // read before it is overwritten.
    a = a - b;  // a formula may read the vector it is assigned to
    EXPECT_EQ(contents(a), (std::vector<double>{2, 4}));
}

// Each formula has a type of its own, so the lambdas turn it into a Vector to fit in one table.
// They hold the operands by reference and run while these are still alive. As an example, (a - b)
// / 2 + c starts with (4 - 2) / 2 + 1 = 2.
TEST(VectorExpr, FormulasEvaluateElementByElement) {
    const Vector<double> a = make({4, 6, 8}), b = make({2, -1, 0.5}), c = make({1, 1, 1});
    struct {
        const char* name;
        std::function<Vector<double>()> formula;
        std::vector<double> result;
    } const cases[] = {
        {"sum", [&] { return Vector<double>(a + b); }, {6, 5, 8.5}},
        {"element-wise product", [&] { return Vector<double>(a * b); }, {8, -6, 4}},
        {"element-wise quotient", [&] { return Vector<double>(a / b); }, {2, -6, 16}},
        {"number on the left", [&] { return Vector<double>(3.0 * c); }, {3, 3, 3}},
        {"int number", [&] { return Vector<double>(10 - a); }, {6, 4, 2}},
        {"scaled vector plus vector", [&] { return Vector<double>(0.5 * a + b); }, {4, 2, 4.5}},
        {"difference divided, plus a vector", [&] { return Vector<double>((a - b) / 2.0 + c); }, {2, 4.5, 4.75}},
        {"expression on both sides", [&] { return Vector<double>((a - c) * (b + c)); }, {9, 0, 10.5}},
        {"magnitude", [&] { return Vector<double>(abs(b - a)); }, {2, 7, 7.5}},
    };
    // The loop's c hides the vector c, but the lambdas keep referring to the vector they captured.
    for (const auto& c : cases) EXPECT_EQ(contents(c.formula()), c.result) << c.name;
}

TEST(VectorExpr, ANumberTakesTheCountOfItsVector) {
    Vector<double> v = make({1, 2, 3});
    // With auto the variable holds the expression, not a result; passing it to contents later is
    // what builds the vector.
    auto scaled = 3.0 * v;
    EXPECT_EQ(scaled.size(), 3);
    EXPECT_EQ(contents(scaled), (std::vector<double>{3, 6, 9}));
    // Different counts are not an error. The left operand decides, so the third 5 is never used.
    Vector<double> a = make({1, 2}), longer = make({5, 5, 5});
    EXPECT_EQ(((a - longer) / 2.0).size(), 2);  // the left operand's count
    EXPECT_EQ((2.0 - longer).size(), 3);        // the right one's where the left is a number
}

TEST(VectorExpr, CompoundAssignmentTouchesOnlyTheVectorsOwnElements) {
    Vector<double> v = make({1, 1});
    Vector<double> a = make({5, 6, 7}), b = make({1, 1, 1});
    // Unlike plain assignment, += neither grows nor shrinks its target. The formula has three
    // elements, but only 1 + 4 and 1 + 5 are stored.
    v += a - b;
    EXPECT_EQ(contents(v), (std::vector<double>{5, 6}));
    v -= 2.0 * b;
    EXPECT_EQ(contents(v), (std::vector<double>{3, 4}));
    EXPECT_EQ(v.capacity(), 2);
}

TEST(VectorExpr, ComparisonsGiveOneOrZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN fails every comparison except !=, so the last element gives 1 in the "not equal" case
    // and 0 in all the others.
    Vector<double> v = make({1, 2, 3, nan});
    Vector<double> w = make({2, 2, 2, 2});
    struct {
        const char* name;
        std::function<Vector<double>()> test;
        std::vector<double> result;
    } const cases[] = {
        {"equal", [&] { return Vector<double>(v == 2.0); }, {0, 1, 0, 0}},
        {"not equal", [&] { return Vector<double>(v != w); }, {1, 0, 1, 1}},
        {"less", [&] { return Vector<double>(v < 2.0); }, {1, 0, 0, 0}},
        {"greater", [&] { return Vector<double>(v > w); }, {0, 0, 1, 0}},
        {"greater or equal", [&] { return Vector<double>(v >= 2.0); }, {0, 1, 1, 0}},
        {"magnitude of an expression", [&] { return Vector<double>(abs(v - w) < 1.5); }, {1, 1, 1, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(contents(c.test()), c.result) << c.name;
}

TEST(VectorExpr, AllAndAnyStopAtTheDecidingElement) {
    Vector<double> empty;
    // With no elements there is nothing to contradict all and nothing to satisfy any.
    EXPECT_TRUE(all(empty == 1.0));
    EXPECT_FALSE(any(empty != 1.0));

    // The vector made here is a temporary, which lives until the end of the full statement, long
    // enough for all to read it.
    EXPECT_TRUE(all(abs(make({0, 1e-9, -1e-9})) < 1e-6));
    EXPECT_FALSE(all(abs(make({0, 2e-6})) < 1e-6));
    Vector<double> p = make({1, 2}), q = make({1, 2});
    EXPECT_TRUE(all(p == q));
    EXPECT_FALSE(any(p != q));
    q[1] = 2.5;
    EXPECT_FALSE(all(p == q));
    EXPECT_TRUE(any(p != q));
    // A NaN is not 0.
    EXPECT_TRUE(any(make({0, std::numeric_limits<double>::quiet_NaN()}) + 0.0));
    // Multiplying by 1.0 turns the plain vector into an expression. A number counts as true when
    // it differs from 0, and NaN does.
    EXPECT_TRUE(all(make({std::numeric_limits<double>::quiet_NaN()}) * 1.0));
}

TEST(VectorExpr, LogicalOperationsWithFlags) {
    Vector<bool> fixed = flags({true, false, false, true});
    Vector<double> v = make({5, 1e-9, 3, 0});
    // Every component that is not fixed is small.
    EXPECT_FALSE(all(fixed || abs(v) < 1e-6));
    // Now only the first component is large, and it is fixed. The check is repeated with the
    // operands swapped because flags on the right must work too.
    v[2] = 0;
    EXPECT_TRUE(all(fixed || abs(v) < 1e-6));
    EXPECT_TRUE(all(abs(v) < 1e-6 || fixed));
    // Some free component is large.
    EXPECT_FALSE(any(!fixed && abs(v) > 1e-6));
    // The second component is free, so a single large value there is enough for any.
    v[1] = 1;
    EXPECT_TRUE(any(abs(v) > 1e-6 && !fixed));
    // Flags become the numbers 1 and 0 when the result is a vector of doubles.
    EXPECT_EQ(contents(Vector<double>(!fixed)), (std::vector<double>{0, 1, 1, 0}));

    // all, any and count also accept a flag vector directly, without an expression around it.
    EXPECT_TRUE(all(Vector<bool>()));
    EXPECT_FALSE(any(Vector<bool>()));
    EXPECT_FALSE(all(fixed));
    EXPECT_TRUE(any(fixed));
    EXPECT_EQ(count(fixed), 2);
    EXPECT_EQ(count(flags({false, false})), 0);
}

TEST(VectorExpr, ReductionsOfExpressions) {
    Vector<double> a = make({4, 6}), b = make({1, 2}), v = make({2, 3, 100});
    // The difference is (3, 4), whose length is 5.
    EXPECT_DOUBLE_EQ(norm(a - b), 5.0);
    // Subtracting 0.0 makes the argument an expression without changing its values. The fourth
    // element has no partner in v and is left out.
    EXPECT_DOUBLE_EQ(v.dot(make({1, 2, 3, 4}) - 0.0), 2 + 6 + 300);  // over v's own count
    EXPECT_DOUBLE_EQ(make({1, 1}).dot(a - b), 7.0);
    EXPECT_DOUBLE_EQ(norm(Vector<double>() - 1.0), 0.0);
}

TEST(VectorExpr, BuildingAndAssigningMakeNoTemporaryVector) {
    Vector<double> a = make({4, 6, 8}), b = make({2, 2, 2});
    {
        // The limit ends with its block. Copying into a std::vector inside it does not count
        // against the one allocation.
        kelo::AllocationLimit one(UINT64_MAX, 1);  // the result's own storage, and nothing else
        Vector<double> built = (a - b) / 2.0;
        EXPECT_EQ(contents(built), (std::vector<double>{1, 2, 3}));
    }
    // One element of room cannot hold three, so the assignment below must allocate once, and only
    // once.
    Vector<double> grown = make({7});
    {
        kelo::AllocationLimit one(UINT64_MAX, 1);
        grown = 2.0 * a + b;
    }
    EXPECT_EQ(contents(grown), (std::vector<double>{10, 14, 18}));
    EXPECT_EQ(grown.capacity(), 3);
    {
        kelo::AllocationLimit none(UINT64_MAX, 0);  // within the storage nothing is allocated
        // The steps give (2, 4, 6), then (10, 16, 22) after adding a·b, then (7, 13, 19) after
        // taking off 3. All fit in the capacity of 3.
        grown = a - b;
        grown += a * b;
        grown -= 1.0 + b;
    }
    EXPECT_EQ(contents(grown), (std::vector<double>{7, 13, 19}));
}

TEST(VectorExpr, AFailedAssignmentLeavesTheVectorAsItWas) {
    Vector<double> a = make({1, 2, 3}), d = make({5});
    double* storage = d.data_;
    // Set only after a and d exist, since building them needs allocations of their own.
    kelo::AllocationLimit none(UINT64_MAX, 0);
    try {
        d = a * 2.0;
        // Reached only if nothing was thrown; without it the test would pass silently when the
        // limit has no effect.
        FAIL() << "no error";
    } catch (const kelo::Error& e) {
        // Three doubles of 8 bytes make the 24 bytes in the text.
        EXPECT_EQ(e.message_, "Error en asignación de memoria: Vector con 3 elementos (24 bytes)");
    }
    // Count, address and value must all be the old ones, so the new storage has to be obtained
    // before the old is given up.
    EXPECT_EQ(d.size(), 1);
    EXPECT_EQ(d.data_, storage);
    EXPECT_EQ(d[0], 5.0);
}

TEST(VectorExpr, AFailedBuildIsTheVectorsAllocationError) {
    Vector<double> a = make({1, 2, 3});
    // Here the vector is being constructed, not assigned to. The failure must carry the same text
    // as a failed assignment, so callers can handle both alike.
    kelo::AllocationLimit limit(0, 0);
    try {
        Vector<double> d = a * 2.0;
        FAIL() << "no error";
    } catch (const kelo::Error& e) {
        EXPECT_EQ(e.kind_, 4);
        EXPECT_EQ(e.message_, "Error en asignación de memoria: Vector con 3 elementos (24 bytes)");
    }
}

}  // namespace

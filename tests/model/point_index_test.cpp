// The point index answers every lookup as going through the whole list would: by identifier the first point
// with it, by place the first coincident point and the nearest point within reach (the first of equally near
// ones), whatever the coordinates (cell borders, huge, tiny, not finite), the reach, or the way the list grew.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "kelo/model/IdIndex.h"
#include "kelo/model/Material.h"
#include "kelo/model/Point.h"
#include "kelo/model/PointIndex.h"

using kelo::Point;
using kelo::PointIndex;
using kelo::Vector;

namespace {

// The lookups as a walk through the list does them.
int coincidentByWalk(const Vector<double>& x, const Vector<Point*>& points, int count) {
    for (int i = 0; i < count; ++i) {
        const Vector<double>& y = points[i]->coordinates_;
        bool same = y.size() == x.size();
        for (int k = 0; same && k < x.size(); ++k) same = std::fabs(x[k] - y[k]) < PointIndex::near_;
        if (same) return i;
    }
    return -1;
}

int nearestByWalk(const Vector<double>& x, double reach, double farthest, const Vector<Point*>& points) {
    int found = -1;
    double best = farthest;
    for (int i = 0; i < points.size(); ++i) {
        const Vector<double>& y = points[i]->coordinates_;
        if (y.size() != x.size()) continue;
        bool near = true;
        double sum = 0.0;
        for (int k = 0; k < y.size(); ++k) {
            const double gap = y[k] - x[k];
            if (!(std::fabs(gap) < reach)) near = false;
            sum += gap * gap;
        }
        if (near && std::sqrt(sum) < best) {
            best = std::sqrt(sum);
            found = i;
        }
    }
    return found;
}

class Points {
public:
    Vector<Point*> list;
    ~Points() {
        for (int i = 0; i < list.size(); ++i) delete list[i];
    }
    Point* add(int id, std::vector<double> x) {
        Point* p = new Point;
        p->id_ = id;
        p->coordinates_.resize(int(x.size()));
        for (std::size_t k = 0; k < x.size(); ++k) p->coordinates_[int(k)] = x[k];
        list.push_back(p);
        return p;
    }
};

Vector<double> place(std::vector<double> x) {
    Vector<double> v(int(x.size()));
    for (std::size_t k = 0; k < x.size(); ++k) v[int(k)] = x[k];
    return v;
}

// Coordinates that put points on and about the borders of cells of every width, near one another and far.
double coordinate(std::mt19937& random) {
    static const double specials[] = {0.0,
                                      -0.0,
                                      1e-6,
                                      -1e-6,
                                      0.5e-6,
                                      1.9073486328125e-6,  // 2^-19
                                      3.0,
                                      3.0 + 4e-7,
                                      3.0 - 9e-7,
                                      1e-300,
                                      17179869184.0,  // 2^34
                                      17179869184.0 + 3.814697265625e-6,
                                      1e300,
                                      -1e300,
                                      std::numeric_limits<double>::infinity(),
                                      std::numeric_limits<double>::quiet_NaN()};
    std::uniform_int_distribution<int> kind(0, 9);
    const int k = kind(random);
    if (k == 0) return specials[std::uniform_int_distribution<int>(0, 15)(random)];
    if (k <= 3) return std::uniform_int_distribution<int>(-3, 3)(random) * 0.5e-6;  // a tight cluster
    if (k <= 6) return std::uniform_int_distribution<int>(-4, 4)(random) * 0.25;
    return std::uniform_real_distribution<double>(-5.0, 5.0)(random);
}

TEST(PointIndex, LookupsAgreeWithAWalkThroughTheList) {
    std::mt19937 random(20260317);
    const double reaches[] = {1e-6, 4e-7, 2.5e-5, 0.1, 0.3, 1.0, 7.0, 1e12, std::numeric_limits<double>::infinity()};
    for (int round = 0; round < 40; ++round) {
        Points points;
        PointIndex index;
        index.rebuild(points.list);
        const int dimensions = 2 + round % 2;
        for (int i = 0; i < 300; ++i) {
            // Some points have another number of coordinates, some repeat an identifier.
            const int n = i % 37 == 5 ? dimensions + 1 : dimensions;
            std::vector<double> x;
            for (int k = 0; k < n; ++k) x.push_back(coordinate(random));
            const Vector<double> query = place(x);
            index.follow(points.list);
            ASSERT_EQ(index.coincident(query, points.list), coincidentByWalk(query, points.list, i)) << round << " " << i;
            const double reach = reaches[std::uniform_int_distribution<int>(0, 8)(random)];
            const double farthest = i % 3 == 0 ? 2147483647.0 : std::numeric_limits<double>::infinity();
            ASSERT_EQ(index.nearest(query, reach, farthest, points.list),
                      nearestByWalk(query, reach, farthest, points.list))
                << round << " " << i << " reach " << reach;
            points.add(i % 11 == 3 ? i - 1 : i + 1, x);
        }
        index.follow(points.list);
        int largest = 0;
        for (int i = 0; i < points.list.size(); ++i) {
            int first = 0;
            while (points.list[first]->id_ != points.list[i]->id_) ++first;
            EXPECT_EQ(index.find(points.list[i]->id_), points.list[first]) << i;
            largest = std::max(largest, points.list[i]->id_);
        }
        EXPECT_EQ(index.find(0), nullptr);
        EXPECT_EQ(index.largestId(), largest);
    }
}

TEST(PointIndex, NearestOverManyWidthsAtOnce) {
    // Lookups of reaches over twenty powers of two, in turn: more widths than the index keeps grids for.
    Points points;
    for (int i = 0; i < 400; ++i) points.add(i + 1, {std::ldexp(1.0 + i % 20, i % 23 - 11), 0.001 * (i % 7)});
    PointIndex index;
    index.rebuild(points.list);
    std::mt19937 random(7);
    for (int q = 0; q < 2000; ++q) {
        const double reach = std::ldexp(1.0, std::uniform_int_distribution<int>(-20, 12)(random));
        const Vector<double> x = place({std::ldexp(1.0 + q % 20, q % 23 - 11) + reach * 0.5, 0.001 * (q % 5)});
        ASSERT_EQ(index.nearest(x, reach, 2147483647.0, points.list), nearestByWalk(x, reach, 2147483647.0, points.list))
            << q;
    }
}

TEST(PointIndex, FollowsTheListAndStartsAfreshWhenItChanged) {
    Points points;
    points.add(4, {0.0, 0.0});
    points.add(9, {1.0, 0.0});
    PointIndex index;
    index.rebuild(points.list);
    EXPECT_EQ(index.largestId(), 9);
    points.add(12, {2.0, 0.0});
    index.follow(points.list);
    EXPECT_EQ(index.find(12), points.list[2]);
    EXPECT_EQ(index.nearest(place({2.0, 0.0}), 0.1, 1e9, points.list), 2);

    // The last point is replaced by another at another place: the index reads the list again.
    Point* replaced = points.list[2];
    points.list.resize(2);
    points.add(3, {5.0, 5.0});
    delete replaced;
    index.follow(points.list);
    EXPECT_EQ(index.find(12), nullptr);
    EXPECT_EQ(index.find(3), points.list[2]);
    EXPECT_EQ(index.largestId(), 9);
    EXPECT_EQ(index.nearest(place({2.0, 0.0}), 0.1, 1e9, points.list), -1);
    EXPECT_EQ(index.coincident(place({5.0, 5.0}), points.list), 2);

    // A shorter list.
    delete points.list[2];
    delete points.list[1];
    points.list.resize(1);
    index.follow(points.list);
    EXPECT_EQ(index.find(9), nullptr);
    EXPECT_EQ(index.largestId(), 4);
    EXPECT_EQ(index.coincident(place({1.0, 0.0}), points.list), -1);
}

TEST(IdIndex, FirstEntityOfEachIdentifier) {
    std::vector<std::unique_ptr<kelo::Material>> owned;
    Vector<kelo::Material*> list;
    kelo::IdIndex<kelo::Material> index;
    for (int id : {5, 2, 5, 7}) {
        owned.push_back(std::make_unique<kelo::Material>());
        owned.back()->id_ = id;
        list.push_back(owned.back().get());
        index.follow(list);
    }
    EXPECT_EQ(index.find(5), list[0]);
    EXPECT_EQ(index.find(2), list[1]);
    EXPECT_EQ(index.find(7), list[3]);
    EXPECT_EQ(index.find(1), nullptr);
    list.resize(1);
    EXPECT_TRUE(index.stale(list));
    index.follow(list);
    EXPECT_EQ(index.find(2), nullptr);
    EXPECT_EQ(index.count(), 1);
}

}  // namespace

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kelo/model/LineArc.h"
#include "kelo/reports/Listing.h"
#include "report_models.h"

// The points that the results listing shows inside the bar lines: found through an index of the points
// rather than by asking every point about every line, with the same answer as asking them all.

using namespace reporttest;

namespace {

using Pairs = std::vector<std::pair<int, double>>;

// What asking every point about the line gives, in the order of the listing's points.
Pairs everyPoint(kelo::report::Listing& listing, Line* line) {
    Pairs found;
    for (std::size_t p = 0; p < listing.points.size(); ++p) {
        double r;
        if (listing.fem.intersectionPointLine(listing.points[p], line, r)) found.emplace_back(int(p), r);
    }
    return found;
}

Pairs pairs(const std::vector<kelo::report::Listing::Inside>& inside) {
    Pairs out;
    for (const auto& i : inside) out.emplace_back(i.index, i.r);
    return out;
}

// A grid of side x side points at `origin` + `spacing` times (column, row), bars along the rows, the columns
// and both diagonals of each cell, and next to the middle of every bar and of every third diagonal, points at
// distances across it that straddle the query's tolerance: 1e-6 of the largest coordinate (1 when all of them
// are below 1e-6).
struct Grid {
    Model m;
    Grid(int side, double origin, double spacing) {
        int id = 0;
        std::vector<Point*> grid;
        for (int r = 0; r < side; ++r)
            for (int c = 0; c < side; ++c) grid.push_back(m.point(++id, {origin + spacing * c, origin + spacing * r}));
        auto* bar = m.section("", {0.001});
        int line = 0;
        const auto across = [&](Point* a, Point* b, bool near) {
            m.line(++line, 2, a, b, bar);
            if (!near) return;
            const double ax = a->coordinates_[0], ay = a->coordinates_[1];
            const double bx = b->coordinates_[0], by = b->coordinates_[1];
            const double largest = std::max({std::fabs(ax), std::fabs(ay), std::fabs(bx), std::fabs(by)});
            const double t = largest < 1e-6 ? 1.0 : 1e-6 * largest;
            const double length = std::hypot(bx - ax, by - ay);
            const double nx = -(by - ay) / length, ny = (bx - ax) / length;
            for (double f : {0.0, 0.3, 0.9, 0.999, 1.001, 1.2, 1.9, 2.1, 4.0}) {
                const double mx = 0.5 * (ax + bx) + f * t * nx, my = 0.5 * (ay + by) + f * t * ny;
                if (t < 0.1 * spacing) m.point(++id, {mx, my});
            }
            // A point just inside either end.
            m.point(++id, {ax + 0.25 * (bx - ax), ay + 0.25 * (by - ay)});
        };
        for (int r = 0; r < side; ++r)
            for (int c = 0; c < side; ++c) {
                Point* p = grid[std::size_t(r * side + c)];
                if (c + 1 < side) across(p, grid[std::size_t(r * side + c + 1)], (r + c) % 2 == 0);
                if (r + 1 < side) across(p, grid[std::size_t((r + 1) * side + c)], (r + c) % 2 == 1);
                if (c + 1 < side && r + 1 < side) {
                    across(p, grid[std::size_t((r + 1) * side + c + 1)], (r * side + c) % 3 == 0);
                    across(grid[std::size_t(r * side + c + 1)], grid[std::size_t((r + 1) * side + c)], false);
                }
            }
        // A bar across the whole grid, which passes through the points of its diagonal.
        m.line(++line, 2, grid.front(), grid.back(), bar);
        // A circular arc whose centre is a grid point, through two other grid points.
        if (side >= 5) {
            auto* arc = new kelo::LineArc();
            arc->id_ = ++line;
            arc->elementType_ = 2;
            arc->points_.push_back(grid[std::size_t(2 * side + 4)]);
            arc->points_.push_back(grid[std::size_t(2 * side + 2)]);
            arc->points_.push_back(grid[std::size_t(4 * side + 2)]);
            m.lines_.push_back(arc);
        }
    }
};

std::uint64_t fnv(const std::string& text) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

}  // namespace

TEST(ListingPoints, TheIndexFindsWhatAskingEveryPointFinds) {
    // The query takes the tolerance as a fraction of the line too (a point is inside when t < r < 1 - t):
    // with coordinates of 5e5 or more, or all below 1e-6 (t = 1), it finds no point inside any line.
    const struct {
        const char* name;
        int side;
        double origin, spacing;
        bool finds;
    } cases[] = {
        {"unit grid", 12, 0.0, 1.0, true},
        {"grid around the origin", 12, -5.5, 1.0, true},
        {"far from the origin", 12, 2e5, 50.0, true},
        {"large coordinates", 9, 3e5, 1e4, true},
        {"larger coordinates", 9, 1e12, 1e9, false},
        {"all coordinates below 1e-6", 10, 0.0, 5e-8, false},
        {"a few points", 3, 0.0, 1.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Grid grid(c.side, c.origin, c.spacing);
        kelo::report::Listing listing(grid.m);
        std::size_t total = 0;
        for (std::size_t l = 0; l < listing.lines.size(); ++l) {
            SCOPED_TRACE(l);
            const Pairs expected = everyPoint(listing, listing.lines[l]);
            EXPECT_EQ(pairs(listing.pointsInside(l)), expected);
            total += expected.size();
        }
        // Each pair is found from the point's side too, in the order of the lines.
        std::size_t through = 0;
        for (std::size_t p = 0; p < listing.points.size(); ++p) {
            int last = -1;
            for (const auto& i : listing.linesThrough(p)) {
                EXPECT_GT(i.index, last);
                last = i.index;
                ++through;
            }
        }
        EXPECT_EQ(through, total);
        if (c.finds) EXPECT_GT(total, listing.lines.size() / 2);
        else EXPECT_EQ(total, 0u);
    }
}

// The listing of a frame whose bars hold points without nodes of their own, byte for byte as the listing
// that asked every point about every line wrote it (its 64-bit FNV-1a hash).
TEST(ListingPoints, AFrameListingIsUnchanged) {
    Spanish spanish;
    Model m;
    m.material(2.1e11, 7850.0);
    auto* section = m.section("RECTANGULAR", {0.005, 4e-5});
    const int side = 10;
    std::vector<Point*> grid;
    int id = 0;
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) grid.push_back(m.point(++id, {double(c), double(r)}));
    int line = 0;
    const auto bar = [&](Point* a, Point* b) {
        m.line(++line, 3, a, b, section, 2);
        if (line % 7 == 0)
            m.point(++id, {a->coordinates_[0] + (b->coordinates_[0] - a->coordinates_[0]) / 3.0,
                           a->coordinates_[1] + (b->coordinates_[1] - a->coordinates_[1]) / 3.0});
    };
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            Point* p = grid[std::size_t(r * side + c)];
            if (c + 1 < side) bar(p, grid[std::size_t(r * side + c + 1)]);
            if (r + 1 < side) bar(p, grid[std::size_t((r + 1) * side + c)]);
            if (r == 0) m.fix(p, {0, 1, 2}, 3);
            else m.load(p, 1 + (r + c) % 2, {1000.0 * (c % 3), -1000.0 * r, 0.0});
        }
    m.combine(3, {{1, 1.35}, {2, 1.5}});
    m.envelope(4, {1, 2, 3});
    m.solve();
    const std::string listing = m.readResults(-1);
    EXPECT_NE(listing.find("\nI"), std::string::npos);
    EXPECT_EQ(listing.size(), 353952u);
#ifdef QORWIN_X86
    // The skyline solver of the x86 build rounds a few last digits otherwise: same size, other text.
    EXPECT_EQ(fnv(listing), 7233413210418259256u);
#else
    EXPECT_EQ(fnv(listing), 7473121813479537304u);
#endif
}

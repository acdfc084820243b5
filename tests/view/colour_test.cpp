/*
 * Checks the view's mapping of a value to a colour between valueMin_ and valueMax_, and its tube
 * radius from an area, by direct calls without a window.
 */
#include <gtest/gtest.h>

#include <limits>

#include "kelo/view/OpenGLFemQor.h"
#include "truss/FemQor.h"

namespace {

struct Rgb {
    double r, g, b;
};

// c must point to at least three doubles; value only labels a failure.
void expectColour(const double* c, Rgb want, double value) {
    EXPECT_DOUBLE_EQ(c[0], want.r) << value;
    EXPECT_DOUBLE_EQ(c[1], want.g) << value;
    EXPECT_DOUBLE_EQ(c[2], want.b) << value;
}

TEST(ColorMap, FiveColoursOverTheRange) {
    kelo::FemQor model;
    kelo::OpenGLFemQor view(&model);
    view.valueMin_ = -1;
    view.valueMax_ = 1;
    // Over -1 to 1, -0.75 lies halfway between blue and cyan, hence green 0.5. Values outside take
    // the end colours, and NaN the top one.
    const struct {
        double value;
        Rgb colour;
    } cases[] = {{-1, {0, 0, 1}},  {-0.5, {0, 1, 1}}, {0, {0, 1, 0}},    {0.5, {1, 1, 0}},
                 {1, {1, 0, 0}},   {-7, {0, 0, 1}},   {7, {1, 0, 0}},    {-0.75, {0, 0.5, 1}},
                 {0.75, {1, 0.5, 0}}, {std::numeric_limits<double>::quiet_NaN(), {1, 0, 0}}};
    for (const auto& c : cases) expectColour(view.colorMap(c.value, 0), c.colour, c.value);
    // A threshold at the range's size turns everything blue.
    expectColour(view.colorMap(1, 1), {0, 0, 1}, 1);
}

TEST(ColorMap, DegenerateRanges) {
    kelo::FemQor model;
    kelo::OpenGLFemQor view(&model);
    // Red is expected although 0 lies below this narrow range.
    view.valueMin_ = 100;
    view.valueMax_ = 100.05;
    expectColour(view.colorMap(0, 0), {1, 0, 0}, 0);
    // With both limits zero the result is blue, even for 5 above them.
    view.valueMin_ = view.valueMax_ = 0;
    expectColour(view.colorMap(5, 0), {0, 0, 1}, 5);
}

TEST(TubeRadius, AreaAndWallRatio) {
    const double pi = 3.141592653589793;
    // Ratio 1 leaves no hole: pi R^2 = pi gives R = 1.
    EXPECT_DOUBLE_EQ(kelo::OpenGLFemQor::tubeRadius(pi, 1), 1.0);
    // A tube with a wall of half its radius: area = pi R^2 (1 - 1/4).
    EXPECT_DOUBLE_EQ(kelo::OpenGLFemQor::tubeRadius(0.75 * pi * 4, 0.5), 2.0);
}

}  // namespace

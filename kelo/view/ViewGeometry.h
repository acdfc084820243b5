#pragma once

#include <vector>

#include "kelo/core/Vector.h"

// Sizes, counts and placements of the model view that need no drawing context. M is the view size (the
// larger of the view height and three quarters of its width, in model units).
namespace kelo::drawing {

constexpr double pi = 3.141592653589793;
constexpr double degree = 0.017453292519943295;

// The nearest integer (halves away from zero) within [lo, hi]; a value that is not a number gives lo.
int roundClamped(double v, int lo, int hi);

// A ruler's length for a wanted length q: 1, 2 or 5 times a power of ten, not below q; 0 when q is not a
// positive finite number.
double rulerLength(double q);

// Segments of a drawn model line: one for a line of two defining points, else round(200 L / M) within 5..200.
int lineSegments(int definingPoints, double length, double M);

// Teeth of a spring's zigzag: round(25 f / M), at least one.
int springTeeth(double length, double M);

// Support symbols along a restrained line: round(8 L / M), at least two.
int lineSupports(double length, double M);

// Stations of a bar's deformed shape or diagram: round(200 length / M) within 1..200.
int barStations(double length, double M);

// The amplification of the deformed shape: 0.07 M over the largest displacement, a whole number of at least
// 1 (2147483647 when that is reached), and 1 when the displacement is below 1e-12.
double amplification(double largest, double M);

// Size of the diagram sign symbols as a fraction of M, by the model's line count.
double monoFactor(int lines);

// Offsets of a label set beside a point in the direction of angle (radians): to the right, ending on the
// left, or centred above or below.
void labelOffsets(double angle, double& perCharacter, double& horizontal, double& vertical);

// The angle brought into [-pi, pi] by steps of 2 pi.
double wrapAngle(double angle);

// The plane support symbol for the restrained flags (X, Y, rotation): e its unit (0.05 M), f the depth of the
// triangle (0 with the rotation fixed: a wall line), t the gap of the rollers (0 with both translations
// fixed), o the depth of the hatches (0 without a fixed translation), the shift along Y before turning (the
// rotation alone), and whether the rollers are drawn (not for the rotation alone).
struct SupportShape {
    double e, f, t, o, shift;
    bool rollers;
};
SupportShape supportShape(const Vector<bool>& restrained, double M);

// Envelope diagrams. The abscissae (along the whole line of length L) where one side of an envelope starts or
// stops being negligible, from its stations in order: a change counts strictly inside 1 % and 99 % of the line
// and more than 5 % of the line after the previous one. Before the first station the value counts as not
// negligible.
std::vector<double> envelopeZeros(const std::vector<double>& abscissae, const std::vector<bool>& negligible, double L);
// The abscissae of the sign symbols of one side: one per stretch between its zero points, a third of the way
// from a non-zero end of the line, else halfway.
std::vector<double> envelopeSymbols(bool startZero, bool endZero, const std::vector<double>& zeros, double L);
// The station of one side's extreme: the largest (maximum) or smallest value; a value within 0.01 of the kept
// one also takes its place within 1 % of the line's end. -1 when there are no stations.
int envelopeExtreme(const std::vector<double>& abscissae, const std::vector<double>& values, double L, bool maximum);

}  // namespace kelo::drawing

#pragma once

#include "kelo/model/LineArc.h"
#include "kelo/model/LinePolynomial.h"
#include "kelo/model/LineSpline.h"

namespace kelo {

// Lines of the truss model: they mesh into truss joints (NodeQor, one degree of freedom per coordinate of the
// line's first defining point) so that a line can take part in the ground structure. Their joints lie at the
// parameters of Line::meshDivisions with one node per division; the segment table pairs consecutive joints.
// The truss data text has no line section: these lines come only from code that builds a model itself.

// A polynomial line that can also join its consecutive joints by truss bars (ownMesh_).
class LinePolynomialQor : public LinePolynomial {
public:
    int linkSpan_;    // largest joint distance its own meshing links; below 1 no bar (undefined at first)
    int reserved_;    // kept for the layout of the line family; nothing reads it (0)
    bool ownMesh_;    // mesh with truss joints and bars; when false the line meshes as the base line

    LinePolynomialQor();
    LinePolynomialQor(const LinePolynomialQor& other);
    LinePolynomialQor& operator=(const LinePolynomialQor& other);
    ~LinePolynomialQor() override;

    // Own meshing: the joints, then (unless the whole line is fixed in the truss load state) one bar per
    // division between consecutive joints, with the line's material and a copy of its first property's values.
    void mesh(int loadStates) override;
    // Nothing without a positive division count. Meshes every defining point (the middle one of a three-point
    // line only with an even count), and on a line without joints creates them; a joint at the middle of a
    // three-point line is the middle point's.
    void meshNodes(int, int, int loadStates, int, int) override;
};

// An arc whose joints are truss joints; with 26 joints or more on a circle the joints near the ends move
// outwards, so that the chords there keep the arc's reach.
class LineArcQor : public LineArc {
public:
    ~LineArcQor() override;
    // Nothing without a positive division count. Meshes the first and the last (third) defining point and,
    // on a line without joints, creates the interior joints at their angles.
    void meshNodes(int, int, int loadStates, int, int) override;
};

// A spline whose joints are truss joints; an interior defining point without a joint takes the joint that
// falls on it (closer than 1e-6).
class LineSplineQor : public LineSpline {
public:
    ~LineSplineQor() override;
    void meshNodes(int, int, int loadStates, int, int) override;
};

}  // namespace kelo

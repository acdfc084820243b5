#pragma once

#include "kelo/core/Vector.h"
#include "kelo/model/Line.h"

namespace kelo {

// A smooth plane curve through three or more points, one cubic per interval, parameterised by the chord
// length (kind 3; normal turned +90).
class LineSpline : public Line {
public:
    Vector<double> pointsX_;
    Vector<double> pointsY_;
    Vector<double> abscissas_;    // chord-length abscissa of each point
    Vector<double> chords_;       // chord from each point to the next; the last entry 1.0
    Vector<double> quadraticX_;   // coefficient of u^2 of the x cubic of each interval
    Vector<double> quadraticY_;   // the same for y

    LineSpline();
    LineSpline(const LineSpline& other) = default;
    LineSpline& operator=(const LineSpline& other) = default;
    ~LineSpline() override;

    void meshNodes(int dofsPerNode, int nodeArgument, int loadStates, int valuesPerNode, int order) override;
    void coordinatesR(double r, Vector<double>& coordinates) override;
    double lengthR(double r) override;
    double normalR(double r) override;
    void normalR(double r, Vector<double>& normal) override;
    void determineParameters() override;
};

}  // namespace kelo

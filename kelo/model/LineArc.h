#pragma once

#include "kelo/core/Matrix.h"
#include "kelo/model/Line.h"

namespace kelo {

// An arc of a circle, or of an ellipse with axes parallel to the plane's axes (kind 2; normal turned -90).
// Defining points: start, centre, end.
class LineArc : public Line {
public:
    double planeOffset_;        // three-dimensional arcs: the plane's distance from the origin
    Matrix<double> localAxes_;  // three-dimensional arcs: rows are the local axes (3 x 3)
    double radiusX_;
    double radiusY_;
    double angleStart_;         // polar angle of the start point, (-pi, pi]
    double angleEnd_;           // polar angle of the end point, above the start by at most 2 pi

    LineArc();
    LineArc(const LineArc& other);
    LineArc& operator=(const LineArc& other);
    ~LineArc() override;

    void meshNodes(int dofsPerNode, int nodeArgument, int loadStates, int valuesPerNode, int order) override;
    void coordinatesR(double r, Vector<double>& coordinates) override;
    double lengthR(double r) override;
    double normalR(double r) override;
    void normalR(double r, Vector<double>& normal) override;
    void determineParameters() override;
};

}  // namespace kelo

#pragma once

#include "kelo/core/Vector.h"
#include "kelo/model/Point.h"

namespace kelo {

// An input point of the truss: a point whose joint is a truss joint, with the coordinate limits and movable
// directions that the optimization constraints give to the joint made from it.
class PointQor : public Point {
public:
    Vector<double> lowerLimits_;  // per direction: lower coordinate limit of the point's joint
    Vector<double> upperLimits_;  // per direction: upper coordinate limit
    Vector<bool> movable_;        // per direction: the joint may move in the geometry optimization

    PointQor() = default;
    PointQor(const PointQor& other) : Point(other) {}
    // The point's own data only: the limits and movable flags stay as they are.
    PointQor& operator=(const PointQor& other);
    ~PointQor() override;

    // Gives the point a truss joint at its coordinates, with one degree of freedom per coordinate of the point
    // (whatever `dimensions` says); a point that has a joint keeps it.
    void meshNode(int dimensions, int count, int loadStates, int values) override;
};

}  // namespace kelo

#pragma once

#include "kelo/model/Line.h"

namespace kelo {

// A line without geometry (kind 0) that only groups points whose degrees of freedom are coupled.
class LineCoupling : public Line {
public:
    LineCoupling();
    LineCoupling(const LineCoupling& other) = default;
    LineCoupling& operator=(const LineCoupling& other) = default;
    ~LineCoupling() override;

    void meshNodes(int dofsPerNode, int nodeArgument, int loadStates, int valuesPerNode, int order) override;
    void coordinatesR(double r, Vector<double>& coordinates) override;
    double lengthR(double r) override;
    double normalR(double r) override;
    void normalR(double r, Vector<double>& normal) override;
};

}  // namespace kelo

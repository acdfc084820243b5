#pragma once

#include "kelo/model/Line.h"

namespace kelo {

// The straight line through two points or the quadratic curve through three (kind 1; normal turned +90).
class LinePolynomial : public Line {
public:
    LinePolynomial();
    LinePolynomial(const LinePolynomial& other) = default;
    LinePolynomial& operator=(const LinePolynomial& other) = default;
    ~LinePolynomial() override;

    void meshNodes(int dofsPerNode, int nodeArgument, int loadStates, int valuesPerNode, int order) override;
    void coordinatesR(double r, Vector<double>& coordinates) override;
    double lengthR(double r) override;
    double normalR(double r) override;
    void normalR(double r, Vector<double>& normal) override;
};

}  // namespace kelo

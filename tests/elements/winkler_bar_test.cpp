#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kelo/core/Error.h"
#include "kelo/elements/ElementMatrixBarRigidEnvironment.h"
#include "kelo/model/Material.h"
#include "kelo/model/Node.h"

using kelo::ElementMatrixBarRigidEnvironment;
using kelo::Material;
using kelo::Node;
using kelo::Vector;

namespace {

// A plane bar on a foundation along global x from 0 to L, with E I = 1, A = 1 and the given modulus.
struct Winkler {
    Material material;
    std::unique_ptr<Node> a, b;
    std::unique_ptr<ElementMatrixBarRigidEnvironment> bar;

    Winkler(double L, double k, int d = 2) {
        material.young_ = 1.0;
        material.poisson_ = 0.3;
        int dofs = 3 * d - 3;
        a = std::make_unique<Node>(d, dofs, 1, 2, 2 * d - 1);
        b = std::make_unique<Node>(d, dofs, 1, 2, 2 * d - 1);
        for (int i = 0; i < d; ++i) a->coordinates_[i] = b->coordinates_[i] = 0.0;
        b->coordinates_[0] = L;
        bar = std::make_unique<ElementMatrixBarRigidEnvironment>(d, 2);
        bar->material_ = &material;
        bar->nodes_[0] = a.get();
        bar->nodes_[1] = b.get();
        bar->values_[0] = 1.0;
        bar->values_[1] = 1.0;
        bar->values_[2] = k;
        bar->number_ = 4;
        bar->fullMatrices(false);
    }
    // w, θ, M, V at x.
    std::vector<double> at(double p1, double p2, double d1, double d2, double t1, double t2, double x) {
        Vector<double> none;
        double w, t, M, V;
        bar->differentialEquation(1.0, bar->length_, 1.0, bar->values_[2], p1, p2, d1, d2, t1, t2, x, w, t, M, V, 0,
                                  true, none, none);
        return {w, t, M, V};
    }
    void holdUnder(double q) {
        bar->localLoads_[1][1][0] = q;
        bar->localLoads_[1][1][1] = q;
        bar->calculateStiffness(0);
        bar->calculateLoad(0);
        bar->calculateLoad(1);
        bar->calculateStress(1);
    }
};

void expectDataError(const std::function<void()>& run, const std::string& message) {
    try {
        run();
        ADD_FAILURE() << "accepted: " << message;
    } catch (const kelo::Error& e) {
        EXPECT_EQ(e.kind_, 3);
        EXPECT_EQ(e.message_, message);
    }
}

}  // namespace

TEST(WinklerBar, StiffnessIsARigidBarsStiffenedByItsFoundation) {
    Winkler f(1.0, 4.0);  // λ = 1
    f.bar->calculateStiffness(0);
    const auto& k = f.bar->stiffness_;
    // The rigid bar's signs and symmetry (12, 6, 4, -12, -6, 2 for these values).
    EXPECT_GT(k(1, 1), 12.0);
    EXPECT_GT(k(4, 4), 12.0);
    EXPECT_NEAR(k(1, 1), k(4, 4), 1e-12);
    EXPECT_GT(k(2, 1), 0.0);
    EXPECT_NEAR(k(2, 1), -k(5, 4), 1e-12);
    EXPECT_NEAR(k(2, 2), k(5, 5), 1e-12);
    EXPECT_LT(k(4, 1), 0.0);
    EXPECT_GT(k(4, 1), -12.0);  // the ends are coupled more weakly
    EXPECT_GT(k(5, 2), 0.0);
    EXPECT_NEAR(k(0, 0), 1.0, 1e-12);
    EXPECT_NEAR(k(1, 0), 0.0, 1e-12);

    // As the foundation vanishes every entry tends to the rigid bar's.
    Winkler soft(1.0, 1e-4);
    soft.bar->calculateStiffness(0);
    struct Entry {
        int i, j;
        double rigid;
    } entries[] = {{1, 1, 12}, {2, 1, 6}, {2, 2, 4}, {4, 1, -12}, {4, 2, -6}, {5, 1, 6}, {5, 2, 2}, {5, 4, -6}, {5, 5, 4}};
    for (const Entry& e : entries) EXPECT_NEAR(soft.bar->stiffness_(e.i, e.j), e.rigid, 1e-4) << e.i << "," << e.j;
}

TEST(WinklerBar, ClosedFormMeetsItsEndConditionsAndTheEquation) {
    // End values reproduce themselves, also on a bar far longer than the explicit formulas could evaluate.
    for (double L : {0.5, 1.0, 2.0, 50.0, 200.0, 1000.0}) {
        Winkler f(L, 4.0);
        auto s = f.at(0.7, -0.3, 0.1, -0.2, 0.3, 0.05, 0.0);
        auto e = f.at(0.7, -0.3, 0.1, -0.2, 0.3, 0.05, L);
        EXPECT_NEAR(s[0], 0.1, 1e-12) << L;
        EXPECT_NEAR(s[1], 0.3, 1e-12) << L;
        EXPECT_NEAR(e[0], -0.2, 1e-12) << L;
        EXPECT_NEAR(e[1], 0.05, 1e-12) << L;
    }
    // E I w'''' + k w = p at x = 1 of a bar of length 2 under a load from 1 to 3 (V' = E I w'''').
    Winkler f(2.0, 4.0);
    double h = 1e-4;
    double dV = (f.at(1, 3, 0.1, 0.2, 0.0, -0.1, 1 + h)[3] - f.at(1, 3, 0.1, 0.2, 0.0, -0.1, 1 - h)[3]) / (2 * h);
    double w = f.at(1, 3, 0.1, 0.2, 0.0, -0.1, 1.0)[0];
    EXPECT_NEAR(dV + 4.0 * w, 2.0, 1e-6);
    // Held at both ends: ten characteristic lengths away from them the foundation carries q alone.
    Winkler g(20.0, 4.0);
    EXPECT_NEAR(g.at(2, 2, 0, 0, 0, 0, 10.0)[0], 2.0 / 4.0, 1e-4);
}

TEST(WinklerBar, HeldUniformLoadIsSharedWithTheFoundation) {
    const double q = 1.0, L = 1.0;
    Winkler f(L, 4.0);
    f.holdUnder(q);
    const Vector<double>& row = f.bar->fixedEndForces_[1];
    EXPECT_NEAR(row[1], row[4], 1e-12);
    EXPECT_LT(std::fabs(row[1]), q * L / 2);
    EXPECT_NEAR(row[2], -row[5], 1e-12);
    EXPECT_LT(std::fabs(row[2]), q * L * L / 12);
    EXPECT_LT(row[2], 0.0);
    // A soft foundation gives the rigid bar's values, to full precision however soft it is (the load terms
    // must not be lost between the particular deflection p / k and the homogeneous part).
    for (double k : {1e-6, 4e-16, 1e-300}) {
        Winkler soft(L, k);
        soft.holdUnder(q);
        const Vector<double>& f = soft.bar->fixedEndForces_[1];
        double tolerance = k > 1e-10 ? 1e-7 : 1e-13;
        EXPECT_NEAR(f[1], -q * L / 2, tolerance) << k;
        EXPECT_NEAR(f[2], -q * L * L / 12, tolerance) << k;
        EXPECT_NEAR(f[5], q * L * L / 12, tolerance) << k;
        EXPECT_NEAR(soft.bar->stiffness_(1, 1), 12.0, 1e-12 + 1e-3 * std::sqrt(k)) << k;
    }

    // Section forces after the stress recovery: the end values are the stored end forces, the shear is zero
    // at mid-span by symmetry.
    Vector<double> out(3);
    f.bar->stressX(1, 0.0, out);
    EXPECT_NEAR(out[1], row[1], 1e-12);
    EXPECT_NEAR(out[2], -row[2], 1e-12);
    f.bar->stressX(1, L / 2, out);
    EXPECT_NEAR(out[1], 0.0, 1e-12);

    // The moment's zeros are symmetric and listed from entry 1; the shear's only zero is at mid-span.
    Vector<double> positions(10), values(10);
    f.bar->stressNul(1, 2, positions);
    EXPECT_EQ(positions[0], -1.0);
    EXPECT_NEAR(positions[1] + positions[2], L, 1e-8);
    EXPECT_EQ(positions[3], -1.0);
    f.bar->stressNul(1, 1, positions);
    EXPECT_NEAR(positions[1], L / 2, 1e-8);
    EXPECT_EQ(positions[2], -1.0);
    // The moment's extreme is the mid-span one; the equal end moments are larger (which end wins is a matter of
    // rounding, the comparison having no margin).
    f.bar->stressMax(1, 2, values, positions);
    EXPECT_NEAR(positions[1], L / 2, 1e-8);
    EXPECT_TRUE(positions[0] == 0.0 || positions[0] == L) << positions[0];
    EXPECT_NEAR(values[0], -row[2], 1e-12);
}

TEST(WinklerBar, FoundationOutsideTheModelIsADataError) {
    for (double k : {0.0, -1.0, std::nan("")}) {
        Winkler f(1.0, k);
        expectDataError([&f] { f.bar->calculateStiffness(0); },
                        "Error en datos: Elemento [4] con módulo de balasto incorrecto");
    }
    Winkler space(1.0, 4.0, 3);
    expectDataError([&space] { space.bar->calculateStiffness(0); },
                    "Error en datos: Elemento [4] sobre medio elástico en tres dimensiones");
}

// What the bar sends to its foundation is what the end forces of its stiffness sum to (force and moment about the
// start node), for short and long bars and turned ones; and where those end forces cancel (a foundation far
// softer than the bar's bending), it keeps the figures they lose: a bar moved across itself takes k L times the
// move.
TEST(WinklerBar, GroundForceIsWhatTheEndForcesSumTo) {
    const double ends[6] = {0.3, -0.7, 0.2, -0.1, 0.5, -0.4};
    for (double angle : {0.0, 0.5236}) {
        for (double L : {0.3, 3.0, 40.0}) {  // λ = 1: the power series, the exponentials, a long bar
            SCOPED_TRACE("angle " + std::to_string(angle) + ", length " + std::to_string(L));
            Winkler f(L, 4.0);
            f.b->coordinates_[0] = L * std::cos(angle);
            f.b->coordinates_[1] = L * std::sin(angle);
            f.bar->fullMatrices(false);
            f.bar->calculateStiffness(0);
            double forces[6] = {};
            for (int i = 0; i < 6; ++i)
                for (int j = 0; j < 6; ++j) forces[i] += f.bar->stiffness_(i, j) * ends[j];
            const double fx = forces[0] + forces[3], fy = forces[1] + forces[4];
            const double m = forces[2] + forces[5] + f.b->coordinates_[0] * forces[4] - f.b->coordinates_[1] * forces[3];
            double out[3];
            f.bar->groundForce(ends, out);
            const double size = std::abs(fx) + std::abs(fy) + std::abs(m) / L;
            EXPECT_NEAR(out[0], fx, 1e-9 * size);
            EXPECT_NEAR(out[1], fy, 1e-9 * size);
            EXPECT_NEAR(out[2], m, 1e-9 * size * L);
        }
    }
    // E I = 1, k = 1e-12, L = 1: the bending terms are 1e13 times the foundation's share.
    Winkler soft(1.0, 1e-12);
    const double across[6] = {0.0, 2.0, 0.0, 0.0, 2.0, 0.0};
    double out[3];
    soft.bar->groundForce(across, out);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_NEAR(out[1], 2e-12, 1e-12 * 2e-12);
    EXPECT_NEAR(out[2], 1e-12, 1e-12 * 1e-12);  // about the start node, at mid-length
}

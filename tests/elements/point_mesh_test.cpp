/*
 * Checks how a mass point is meshed and loaded. mesh gives the point a node and a mass element
 * whose value comes from the property, so the mass of 10 set here ends in values_[0] of the
 * element. After that, applyLoad takes one load state at a time, adding the global loads to the
 * forces of the node and handing the accelerations to the mass element as body forces. Mesh first:
 * a filled row on an unmeshed point is an error.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kelo/core/Error.h"
#include "kelo/elements/ElementMatrixMass.h"
#include "kelo/model/Material.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"
#include "kelo/model/Property.h"

using kelo::Error;
using kelo::Point;

namespace {

// Returns the message of the Error that f throws, or an empty string if it throws none, which then
// fails the comparison in the test.
std::string failure(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        EXPECT_EQ(e.kind_, 3);
        return e.message_;
    }
    return "";
}

// A plane mass point of mass 10 with rows for states 0 to 2.
struct MassPoint {
    kelo::Property property;
    kelo::Material material;
    Point p;
    MassPoint() {
        property.values_.resize(1, 10.0);
        p.id_ = 4;
        p.type_ = 1;
        p.property_ = &property;
        p.material_ = &material;
        p.coordinates_.resize(2, 1.0);
        p.globalLoads_.resize(3);
        p.accelerations_.resize(3);
    }
    // Frees the current mass element and node; an element replaced by a second mesh is left to the
    // test.
    ~MassPoint() {
        delete p.massElement_;
        delete p.node_;
    }
};

}  // namespace

TEST(PointMesh, OnlyMassPointsMesh) {
    Point p;
    p.id_ = 3;
    p.coordinates_.resize(2, 0.0);
    EXPECT_EQ(failure([&] { p.mesh(2); }), "Error en datos: Punto [3] con tipo de elemento incorrecto");
    EXPECT_EQ(p.node_, nullptr);
}

TEST(PointMesh, MassPointGetsNodeAndMassElement) {
    MassPoint m;
    m.p.mesh(3);
    ASSERT_NE(m.p.node_, nullptr);
    ASSERT_NE(m.p.massElement_, nullptr);
    kelo::ElementMatrixMass* first = m.p.massElement_;
    EXPECT_EQ(first->nodes_[0], m.p.node_);
    EXPECT_EQ(first->material_, &m.material);
    EXPECT_EQ(first->values_[0], 10.0);
    EXPECT_EQ(m.p.node_->displacements_.rows(), 3);
    EXPECT_EQ(m.p.node_->coordinates_[1], 1.0);

    // Meshing again keeps the node and makes a new mass element (the model owns the old one).
    kelo::Node* node = m.p.node_;
    m.p.mesh(3);
    EXPECT_EQ(m.p.node_, node);
    EXPECT_NE(m.p.massElement_, first);
    // massElement_ now points to the new element, so the destructor would miss this one.
    delete first;
}

TEST(PointMesh, LoadsAndAccelerationsReachNodeAndMass) {
    MassPoint m;
    m.p.mesh(3);
    m.p.globalLoads_[1].resize(2, 0.0);
    m.p.globalLoads_[1][0] = 5.0;
    m.p.accelerations_[2].resize(2, 0.0);
    m.p.accelerations_[2][1] = -9.81;
    for (int s = 0; s < 3; ++s) m.p.applyLoad(s);
    // Two calls for state 1 give 5 + 5 = 10, so a state should be applied once per calculation.
    m.p.applyLoad(1);   // adds again
    EXPECT_EQ(m.p.node_->forces_[1][0], 10.0);
    EXPECT_EQ(m.p.node_->forces_[2][0], 0.0);
    kelo::ElementMatrixMass* mass = m.p.massElement_;
    ASSERT_EQ(mass->bodyForces_.rows(), 3);
    EXPECT_EQ(mass->bodyForces_[1].size(), 0);
    ASSERT_EQ(mass->bodyForces_[2].size(), 2);
    EXPECT_EQ(mass->bodyForces_[2][1], -9.81);
    mass->calculateLoad(2);
    EXPECT_DOUBLE_EQ(mass->fixedEndForces_[2][1], 98.1);
}

TEST(PointMesh, LoadErrorsNameThePoint) {
    MassPoint m;
    // An empty row is skipped before the node is looked at, which is why an unmeshed point passes.
    m.p.applyLoad(1);   // empty rows: nothing, even unmeshed
    m.p.globalLoads_[1].resize(2, 1.0);
    EXPECT_EQ(failure([&] { m.p.applyLoad(1); }), "Error en datos: Punto no mallado [4] con carga global");
    m.p.globalLoads_[1].resize(0);
    m.p.accelerations_[1].resize(2, 1.0);
    EXPECT_EQ(failure([&] { m.p.applyLoad(1); }), "Error en datos: Punto no mallado [4] con aceleración");

    // A load row longer than the node's components, an acceleration row shorter than the dimensions.
    m.p.mesh(3);
    m.p.globalLoads_[1].resize(3, 1.0);
    EXPECT_EQ(failure([&] { m.p.applyLoad(1); }), "Error en datos: Punto [4] con carga global no válida");
    // The row of three is refused as a whole: its first two entries, which would fit the node, are
    // not added either.
    EXPECT_EQ(m.p.node_->forces_[1][0], 0.0);
    m.p.globalLoads_[1].resize(0);
    m.p.accelerations_[1].resize(1);
    EXPECT_EQ(failure([&] { m.p.applyLoad(1); }), "Error en datos: Punto [4] con aceleración no válida");
}

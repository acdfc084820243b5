/*
 * Checks how loads set on a line reach its nodes and elements, and how a coupling line gives the
 * nodes of its points shared dof numbers. Most load tests build a straight line with Meshed, call
 * mesh(), fill the line's load containers for state 1, then call applyLoad(1) or
 * imposeDisplacement(1) and compare the result with values worked out by hand. The coupling tests
 * give nodes to the points directly and number their dofs before calling coupleDofs(), since that
 * step needs meshed points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "kelo/core/Error.h"
#include "kelo/elements/Element.h"
#include "kelo/elements/ElementMatrixBar.h"
#include "kelo/model/LineCoupling.h"
#include "kelo/model/LinePolynomial.h"
#include "kelo/model/Material.h"
#include "line_kinds_fixture.h"

using kelo::Line;
using kelo::LinePolynomial;
using kelo::Matrix;
using kelo::Vector;

namespace {

constexpr double pi = std::numbers::pi;

// A straight line meshed into elements of one type, two load states; its elements freed at the end.
struct Meshed {
    // Declared first, so destroyed last: ~Meshed deletes the elements while the line, which pts
    // owns, still exists, and only then does pts release the nodes, the line and the points.
    LinePoints pts;
    kelo::Material material;
    LinePolynomial* line;
    Meshed(double x, double y, int divisions, int type = 2) {
        pts.add({0, 0});
        pts.add({x, y});
        line = &pts.make<LinePolynomial>();
        line->id_ = 9;
        line->elementType_ = type;
        line->divisions_ = divisions;
        line->material_ = &material;
    }
    // Kept out of the constructor so that a test can change the material first, or leave the line
    // unmeshed.
    void mesh() { line->mesh(2); }
    ~Meshed() {
        for (int e = 0; e < line->elements_.size(); ++e) delete line->elements_[e];
    }
};

// A distributed load slot: one value per component, then start and end distances.
Matrix<double> slot(std::initializer_list<double> values, double start, double end) {
    // One row per component plus two for the distances, so slot({0, -10}, 0, 0) has four rows. A
    // single column means a uniform value; a test widens a component's row to two columns for a
    // linear load.
    Matrix<double> m(int(values.size()) + 2, 1);
    int k = 0;
    for (double v : values) m[k++][0] = v;
    m[k][0] = start;
    m[k + 1][0] = end;
    return m;
}

TEST(LineLoads, LoadR) {
    struct Case {
        std::vector<double> values;
        double r, expected;
    };
    // r runs from -1 at the start to 1 at the end. Two values are interpolated linearly: {0, 10}
    // at r = -0.5 lies a quarter of the way along, giving 2.5. Three values belong to r = -1, 0
    // and 1.
    const Case cases[] = {
        {{5}, -1, 5}, {{5}, 0.3, 5}, {{0, 10}, 0, 5}, {{0, 10}, 1, 10}, {{0, 10}, -0.5, 2.5},
        {{0, 10, 0}, 0, 10}, {{0, 10, 0}, 1, 0}, {{0, 10, 0}, -1, 0},
    };
    for (const auto& c : cases) {
        Vector<double> v(int(c.values.size()));
        for (int i = 0; i < v.size(); ++i) v[i] = c.values[i];
        EXPECT_NEAR(Line::loadR(v, c.r), c.expected, 1e-14) << c.values.size() << " " << c.r;
    }
}

TEST(LineLoads, UniformGlobalLoadOnLinks) {
    struct Case {
        double x, y;
        double perNode;  // y force at each end of each element
    };
    // horizontal of length 4, and at 45 degrees with a horizontal span of 4: the load acts per unit of span
    const Case cases[] = {{4, 0, -10}, {4, 4, -10}};
    // In both cases each of the two elements covers a span of 2, so it carries 2 * -10 = -20 and
    // passes -10 to each end; the inner node collects -20 from its two neighbours. Using the true
    // length of the inclined line, about 5.66, would give larger forces.
    for (const auto& c : cases) {
        Meshed m(c.x, c.y, 2);
        m.mesh();
        m.line->distributedGlobal_.resize(2, 50);
        m.line->distributedGlobal_[1][0] = slot({0, -10}, 0, 0);
        m.line->applyLoad(1);
        const Vector<kelo::Node*>& nodes = m.line->nodes_;
        ASSERT_EQ(nodes.size(), 3);
        EXPECT_NEAR(nodes[0]->forces_[1][1], c.perNode, 1e-10);
        EXPECT_NEAR(nodes[1]->forces_[1][1], 2 * c.perNode, 1e-10);
        EXPECT_NEAR(nodes[2]->forces_[1][1], c.perNode, 1e-10);
        EXPECT_NEAR(nodes[1]->forces_[1][0], 0.0, 1e-12);
        EXPECT_EQ(nodes[1]->forces_[0][1], 0.0);  // other states untouched
        // The line also keeps the end forces per state, element and end, with the opposite sign to
        // those put on the nodes: +10 where the node received -10.
        for (int u = 0; u < 2; ++u)
            for (int i = 0; i < 2; ++i) EXPECT_NEAR(m.line->distributedForces_[1][u][i][1], -c.perNode, 1e-10);
    }
}

TEST(LineLoads, PartialLinearLoadReachesOnlyItsElements) {
    Meshed m(4, 0, 4);
    m.mesh();
    m.line->distributedGlobal_.resize(2, 50);
    // from x = 2 to the end, 0 rising to 6: elements 2 and 3 only; total 6
    m.line->distributedGlobal_[1][0] = slot({0, 0}, 2, 0);
    // The y row gets a second column, making the load run from 0 to 6. The distance rows stay
    // single: start 2 is measured from the first point and end 0 from the last.
    m.line->distributedGlobal_[1][0][1].resize(2);
    m.line->distributedGlobal_[1][0][1][0] = 0.0;
    m.line->distributedGlobal_[1][0][1][1] = 6.0;
    m.line->applyLoad(1);
    double total = 0.0;
    for (int i = 0; i < 5; ++i) total += m.line->nodes_[i]->forces_[1][1];
    EXPECT_NEAR(total, 6.0, 1e-10);
    EXPECT_EQ(m.line->nodes_[0]->forces_[1][1], 0.0);
    EXPECT_EQ(m.line->nodes_[1]->forces_[1][1], 0.0);
    // consistent forces of a linear load a to b on a unit element: (2a + b) / 6 and (a + 2b) / 6
    EXPECT_NEAR(m.line->nodes_[2]->forces_[1][1], 0.5, 1e-10);
    // The last element carries 3 to 6, so its far end takes (3 + 2 * 6) / 6 = 2.5. The element
    // before it carries 0 to 3 and gives node 2 its (2 * 0 + 3) / 6 = 0.5. Node 3 takes the
    // remaining 3.
    EXPECT_NEAR(m.line->nodes_[4]->forces_[1][1], 2.5, 1e-10);
}

TEST(LineLoads, LocalNormalLoadOnFrameBarsGoesToTheElements) {
    Meshed m(4, 0, 2, 3);
    m.mesh();
    m.line->distributedLocal_.resize(2, 50);
    m.line->distributedLocal_[1][0] = slot({0, -3}, 0, 0);
    m.line->applyLoad(1);
    for (int e = 0; e < 2; ++e) {
        auto* bar = dynamic_cast<kelo::ElementMatrixBar*>(m.line->elements_[e]);
        ASSERT_NE(bar, nullptr);
        EXPECT_NEAR(bar->localLoads_[1][1][0], -3.0, 1e-14);
        EXPECT_NEAR(bar->localLoads_[1][1][1], -3.0, 1e-14);
    }
    // Frame bars hold the load themselves, so nothing may be added to the nodes as well, or it
    // would count twice.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m.line->nodes_[i]->forces_[1][1], 0.0);
}

TEST(LineLoads, PunctualLoads) {
    Meshed m(0, 4, 2, 3);  // vertical: the tangent is +y
    m.mesh();
    m.line->loadsLocal_.resize(2, 50);
    // Two force components, a moment and the distance from the start. Distance 2 is the middle
    // node of this line of length 4, and the global load at distance 4 lands on the last node.
    m.line->loadsLocal_[1][0] = Vector<double>(4, 1.0, -5.0, 2.0, 2.0);
    m.line->loadsGlobal_.resize(2, 50);
    m.line->loadsGlobal_[1][0] = Vector<double>(4, 3.0, 0.0, 0.0, 4.0);
    m.line->applyLoad(1);
    kelo::Node* middle = m.line->nodes_[1];
    // local (1, -5): along +y and across towards -x turned: global (5, 1)
    EXPECT_NEAR(middle->forces_[1][0], 5.0, 1e-12);
    EXPECT_NEAR(middle->forces_[1][1], 1.0, 1e-12);
    // The moment is about the axis normal to the plane, so turning the local axes leaves it at 2.
    EXPECT_EQ(middle->forces_[1][2], 2.0);
    EXPECT_EQ(m.line->nodes_[2]->forces_[1][0], 3.0);
}

TEST(LineLoads, LackOfFitTemperatureAndErrors) {
    Meshed m(3, 0, 3);
    m.material.expansion_ = 1e-5;
    m.mesh();
    // One value per state. The lack of fit is for the whole line and is spread over its length,
    // 0.003 / 3 = 0.001; the temperature adds 1e-5 * 10 = 1e-4 to the strain of each element.
    m.line->lackOfFit_ = Vector<double>(2, 0.0, 0.003);
    m.line->temperature_ = Vector<double>(2, 0.0, 10.0);
    m.line->applyLoad(1);
    for (int e = 0; e < 3; ++e) EXPECT_NEAR(m.line->elements_[e]->initialStrains_[1][0], 0.001 + 1e-4, 1e-15);

    Meshed unmeshed(3, 0, 3);
    unmeshed.line->temperature_ = Vector<double>(2, 0.0, 0.0);
    unmeshed.line->applyLoad(1);  // nothing to do
    // A zero increment is accepted on an unmeshed line, but a nonzero one has no elements to act
    // on and must throw.
    unmeshed.line->temperature_[1] = 5.0;
    try {
        unmeshed.line->applyLoad(1);
        FAIL();
    } catch (const kelo::Error& e) {
        EXPECT_EQ(e.kind_, 3);
        EXPECT_EQ(std::string(e.message_), "Error en datos: Línea no mallada [9] con incremento de temperatura");
    }
}

TEST(LineLoads, LocalImposedDisplacementsTurnTheNodes) {
    Meshed m(4, 4, 2);
    m.mesh();
    m.line->displacements_.resize(2);
    m.line->displacements_[1] = Vector<double>(2, 0.0, 0.5);
    m.line->restrained_.resize(2);
    m.line->restrained_[1] = Vector<bool>(2, false, true);
    m.line->displacementsLocal_ = Vector<bool>(2, false, true);
    m.line->imposeDisplacement(1);
    for (int i = 0; i < 3; ++i) {
        kelo::Node* n = m.line->nodes_[i];
        // The nodes turn to the line's 45 degrees, so the imposed 0.5 stays whole in the second,
        // normal component and only that component is restrained.
        EXPECT_NEAR(n->angles_[1][0], pi / 4, 1e-14);
        EXPECT_TRUE(n->restrained_[1][1]);
        EXPECT_FALSE(n->restrained_[1][0]);
        EXPECT_EQ(n->displacements_[1][1], 0.5);
    }
}

TEST(LineLoads, CouplingMaster) {
    struct Case {
        int first[3];
        int master;
    };
    // The master is not simply the point with the highest number: with {9, 3, 7} it is the point
    // holding 7. In all three cases it is the last point whose number exceeds that of the point
    // before it.
    const Case cases[] = {{{7, 3, 9}, 2}, {{9, 3, 7}, 2}, {{1, 8, 5}, 1}};
    for (const auto& c : cases) {
        LinePoints pts;
        for (int i = 0; i < 3; ++i) {
            pts.add({double(i), 0})->meshNode(3, 3, 1, 0);
            for (int k = 0; k < 3; ++k) {
                pts.points[i]->node_->dofNumbers_[k] = c.first[i] + k;
                // Original numbers are offset by 100, so a mix-up between the two sets would show
                // in the expected values.
                pts.points[i]->node_->originalDofNumbers_[k] = 100 + c.first[i] + k;
            }
        }
        kelo::LineCoupling& line = pts.make<kelo::LineCoupling>();
        line.couplings_ = Vector<int>(2, 0, 1);
        line.coupleDofs();
        for (int i = 0; i < 3; ++i) {
            kelo::Node* n = pts.points[i]->node_;
            EXPECT_EQ(n->dofNumbers_[0], c.first[c.master]);
            EXPECT_EQ(n->dofNumbers_[1], c.first[c.master] + 1);
            EXPECT_EQ(n->originalDofNumbers_[1], 101 + c.first[c.master]);
            EXPECT_EQ(n->dofNumbers_[2], c.first[i] + 2);  // not coupled
        }
    }
}

TEST(LineLoads, CouplingUnmeshed) {
    LinePoints pts;
    pts.add({0, 0}, 11)->meshNode(2, 2, 1, 0);
    pts.add({1, 0}, 12);
    kelo::LineCoupling& points = pts.make<kelo::LineCoupling>();
    points.couplings_ = Vector<int>(1, 0);
    try {
        points.coupleDofs();
        FAIL();
    } catch (const kelo::Error& e) {
        EXPECT_EQ(std::string(e.message_), "Error en datos: Acoplamiento en punto no mallado [12]");
    }
    // Same points, but this line has an id, so the message names the line instead of the first
    // point without a node.
    kelo::LineCoupling& numbered = pts.make<kelo::LineCoupling>();
    numbered.id_ = 3;
    numbered.couplings_ = Vector<int>(1, 0);
    try {
        numbered.coupleDofs();
        FAIL();
    } catch (const kelo::Error& e) {
        EXPECT_EQ(std::string(e.message_), "Error en datos: Acoplamiento en línea no mallada [3]");
    }
}

}  // namespace

/*
 * Exercises what the line geometries share: copying, placing node positions, building elements
 * between nodes and finding a node by natural coordinate. Straight supplies a minimal geometry;
 * Fixture puts one between two points and frees what meshing makes. Loads reach the mesh in two
 * steps: imposeMesh turns their abscissas into required positions in meshPoints_, then mesh places
 * the nodes and creates the elements. imposeMesh therefore has to run before mesh for a load to
 * get its node. Positions run from -1 to 1, so abscissa x on a line of length 10 lies at 2x/10 -
 * 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kelo/core/Allocation.h"
#include "kelo/core/Error.h"
#include "kelo/elements/ElementMatrixBarLink.h"
#include "kelo/elements/ElementMatrixBarRigid.h"
#include "kelo/elements/ElementMatrixSpring.h"
#include "kelo/model/Line.h"
#include "kelo/model/Material.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"

using kelo::Error;
using kelo::Line;
using kelo::Node;
using kelo::Point;
using kelo::Vector;

namespace {

// A straight line between its first and last points: the smallest geometry that lets the base class mesh.
class Straight : public Line {
public:
    // Owns the interior nodes. The end nodes belong to the points, and Fixture frees them.
    std::vector<std::unique_ptr<Node>> made;

    Straight() {
        geometryKind_ = 1;
        normalLeft_ = true;
    }
    // The line's data only: the nodes made here stay with their maker.
    Straight& operator=(const Straight& other) {
        // Written out because a vector of unique_ptr cannot be copied, which would delete the
        // implicit assignment.
        Line::operator=(other);
        return *this;
    }
    // Places the nodes in order of r and lists them by element. A second call returns at once, so
    // nodes are not duplicated. Without a positive divisions_ the line becomes a single element of
    // order 1, whatever order was asked for.
    void meshNodes(int dofs, int nodeArgument, int states, int values, int order) override {
        if (nodes_.size() > 0) return;
        Point* first = points_[0];
        Point* last = points_[points_.size() - 1];
        // The points make their nodes first because the loop below takes both end nodes from
        // node_.
        first->meshNode(dofs, nodeArgument, states, values);
        last->meshNode(dofs, nodeArgument, states, values);
        if (divisions_ > 0) {
            meshDivisions(order, meshR_);
        } else {
            meshR_.resize(2);
            meshR_[0] = -1.0;
            meshR_[1] = 1.0;
            order = 1;
        }
        const int d = first->coordinates_.size();
        for (int i = 0; i < meshR_.size(); ++i) {
            Node* n;
            if (i == 0) n = first->node_;
            else if (i == meshR_.size() - 1) n = last->node_;
            else {
                made.push_back(std::make_unique<Node>(d, dofs, nodeArgument, states, values));
                n = made.back().get();
                coordinatesR(meshR_[i], n->coordinates_);
            }
            n->coordinateR_ = meshR_[i];
            nodes_.push_back(n);
        }
        const int elements = (nodes_.size() - 1) / order;
        elementNodes_.resize(elements, order + 1);
        for (int e = 0; e < elements; ++e) {
            // End nodes come first and interior ones after: with order 3, element 0 holds nodes 0,
            // 3, 1, 2 and element 1 holds 3, 6, 4, 5.
            elementNodes_[e][0] = nodes_[e * order];
            elementNodes_[e][1] = nodes_[(e + 1) * order];
            for (int k = 1; k < order; ++k) elementNodes_[e][1 + k] = nodes_[e * order + k];
        }
    }
    void coordinatesR(double r, Vector<double>& c) override {
        const Vector<double>& a = points_[0]->coordinates_;
        const Vector<double>& b = points_[points_.size() - 1]->coordinates_;
        c.resize(a.size());
        // (r + 1) / 2 is the fraction of the way from the first point to the last: r = -0.5 on a
        // line of length 10 gives 2.5.
        for (int i = 0; i < a.size(); ++i) c[i] = a[i] + (r + 1.0) / 2.0 * (b[i] - a[i]);
    }
    double lengthR(double r) override {
        const Vector<double>& a = points_[0]->coordinates_;
        const Vector<double>& b = points_[points_.size() - 1]->coordinates_;
        double sum = 0.0;
        for (int i = 0; i < a.size(); ++i) sum += (b[i] - a[i]) * (b[i] - a[i]);
        return (r + 1.0) / 2.0 * std::sqrt(sum);
    }
    double normalR(double) override { return 0.0; }
    void normalR(double, Vector<double>&) override {}
};

// A line of one element type between (0, 0) and (length, 0), with its points, material and elements freed.
struct Fixture {
    // The line keeps the addresses of a, b and material, so a Fixture must not be copied. They are
    // declared ahead of line and so outlive it.
    Point a, b;
    kelo::Material material;
    Straight line;
    Fixture(int type, int divisions, double length = 10.0, double bx = -1.0) {
        a.coordinates_.resize(2, 0.0);
        b.coordinates_.resize(2, 0.0);
        // A negative bx means that length gives the end. Zero or more replaces length, which lets
        // a test put both points at the origin.
        b.coordinates_[0] = bx < 0.0 ? length : bx;
        line.id_ = 21;
        line.points_.push_back(&a);
        line.points_.push_back(&b);
        line.elementType_ = type;
        line.divisions_ = divisions;
        line.material_ = &material;
    }
    ~Fixture() {
        // The elements go before the nodes they point to; the interior nodes follow when line is
        // destroyed.
        for (int i = 0; i < line.elements_.size(); ++i) delete line.elements_[i];
        delete a.node_;
        delete b.node_;
    }
    std::vector<int> types() const {
        std::vector<int> t;
        for (int i = 0; i < line.elements_.size(); ++i) t.push_back(line.elements_[i]->type_);
        return t;
    }
};

// Runs f and returns the message of its Error, after checking that it is of kind 3, the kind of
// the data errors. An empty string means that nothing was thrown, so a comparison with the
// expected message fails. Other exceptions pass through.
std::string failure(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        EXPECT_EQ(e.kind_, 3);
        return e.message_;
    }
    return "";
}

std::vector<double> values(const Vector<double>& v) {
    std::vector<double> out;
    for (int i = 0; i < v.size(); ++i) out.push_back(v[i]);
    return out;
}

void expectNear(const Vector<double>& got, const std::vector<double>& want) {
    // ASSERT leaves this helper alone, not the calling test. It keeps the loop from indexing
    // vectors of different sizes.
    ASSERT_EQ(got.size(), static_cast<int>(want.size())) << ::testing::PrintToString(values(got));
    for (int i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << i;
}

}  // namespace

TEST(Line, FreshLineHoldsItsDefaults) {
    Straight l;
    EXPECT_EQ(l.id_, -2147483647);
    EXPECT_EQ(l.elementType_, 0);
    EXPECT_EQ(l.elementOrder_, 1);
    // Being negative, this unset value fails the divisions_ > 0 test in meshNodes.
    EXPECT_EQ(l.divisions_, -2147483647);
    EXPECT_EQ(l.spacing_, 1.0);
    EXPECT_FALSE(l.contour_);
    EXPECT_FALSE(l.axisymmetric_);
    EXPECT_FALSE(l.selected_);
    EXPECT_EQ(l.material_, nullptr);
    EXPECT_EQ(l.meshPoints_.size(), 0);
}

TEST(Line, CopyTakesEveryMemberAndSharesTheReferredObjects) {
    Fixture f(2, 3);
    Straight& l = f.line;
    l.couplings_.push_back(1);
    l.displacements_.resize(2);
    l.displacements_[1].resize(2, 0.5);
    l.restrained_.resize(2);
    l.restrained_[1].resize(2, true);
    l.temperature_.resize(2, 30.0);
    // Rows are load states and columns the loads of a state. A cell holds one load, and an empty
    // cell means there is none.
    l.loadsGlobal_.resize(2, 50);
    l.loadsGlobal_[1][3].resize(3, 4.0);
    l.distributedLocal_.resize(1, 50);
    l.distributedLocal_[0][0].resize(4, 1, 2.0);
    l.contour_ = true;
    l.spacing_ = 2.0;
    Straight c;
    c = l;
    EXPECT_EQ(c.id_, 21);
    EXPECT_EQ(c.elementType_, 2);
    EXPECT_EQ(c.divisions_, 3);
    EXPECT_EQ(c.spacing_, 2.0);
    EXPECT_TRUE(c.contour_);
    EXPECT_EQ(c.material_, &f.material);
    EXPECT_EQ(c.points_[1], &f.b);
    EXPECT_EQ(c.couplings_[0], 1);
    EXPECT_EQ(c.displacements_[1][1], 0.5);
    EXPECT_TRUE(c.restrained_[1][0]);
    EXPECT_EQ(c.temperature_[1], 30.0);
    ASSERT_EQ(c.loadsGlobal_.rows(), 2);
    EXPECT_EQ(c.loadsGlobal_[1][3].size(), 3);
    EXPECT_EQ(c.loadsGlobal_[1][2].size(), 0);
    EXPECT_EQ(c.distributedLocal_[0][0][3][0], 2.0);
    // The cells are copied by value, so a later change in the source stays out of the copy. The
    // points and the material are shared by pointer instead.
    l.loadsGlobal_[1][3][0] = 0.0;
    EXPECT_EQ(c.loadsGlobal_[1][3][0], 4.0);
}

TEST(Line, PinJointedLineMeshesIntoLinks) {
    Fixture f(2, 4);
    f.line.mesh(2);
    ASSERT_EQ(f.line.nodes_.size(), 5);
    ASSERT_EQ(f.line.elements_.size(), 4);
    for (int i = 0; i < 4; ++i) {
        auto* link = dynamic_cast<kelo::ElementMatrixBarLink*>(f.line.elements_[i]);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->nodes_[0], f.line.nodes_[i]);
        EXPECT_EQ(link->nodes_[1], f.line.nodes_[i + 1]);
        EXPECT_EQ(link->material_, &f.material);
        EXPECT_DOUBLE_EQ(link->length_, 2.5);
        EXPECT_EQ(link->loadStates_, 2);
        EXPECT_EQ(link->values_.size(), f.line.nodes_[i]->values_.size());
    }
    EXPECT_EQ(f.line.nodes_[0], f.a.node_);
    EXPECT_EQ(f.line.nodes_[4], f.b.node_);
    // Links need two dofs and one value per node, against three dofs and two values for the
    // elements of the next test.
    EXPECT_EQ(f.line.nodes_[2]->dofNumbers_.size(), 2);
    EXPECT_EQ(f.line.nodes_[2]->values_.size(), 1);
}

TEST(Line, EndReleasesGoToTheElementsAtTheLineEnds) {
    // Line kind: codes of one element alone, then of two elements, then of three.
    struct Case {
        int kind;
        std::vector<int> one, two, three;
    } cases[] = {
        {3, {3}, {3, 3}, {3, 3, 3}},    {4, {4}, {5, 6}, {5, 3, 6}},    {5, {5}, {5, 3}, {5, 3, 3}},
        {6, {6}, {3, 6}, {3, 3, 6}},    {7, {7}, {11, 10}, {11, 3, 10}}, {8, {8}, {5, 10}, {5, 3, 10}},
        {9, {9}, {11, 6}, {11, 3, 6}},  {10, {10}, {3, 10}, {3, 3, 10}}, {11, {11}, {11, 3}, {11, 3, 3}},
    };
    // A single element keeps the code of the line. A divided line splits it into a start part and
    // an end part, with 3 for the elements between: 4 becomes 5 and 6, 7 becomes 11 and 10, 8
    // becomes 5 and 10, 9 becomes 11 and 6. Codes 5 and 11 stay with the first element and codes 6
    // and 10 with the last; the remaining elements take 3.
    for (const Case& c : cases) {
        for (int n = 1; n <= 3; ++n) {
            Fixture f(c.kind, n);
            f.line.mesh(1);
            const std::vector<int>& want = n == 1 ? c.one : n == 2 ? c.two : c.three;
            EXPECT_EQ(f.types(), want) << "kind " << c.kind << ", " << n << " elements";
            EXPECT_NE(dynamic_cast<kelo::ElementMatrixBarRigid*>(f.line.elements_[0]), nullptr);
            EXPECT_EQ(f.line.nodes_[0]->dofNumbers_.size(), 3);
            EXPECT_EQ(f.line.nodes_[0]->values_.size(), 2);
            EXPECT_EQ(f.line.elements_[0]->values_.size(), 2);
        }
    }
}

TEST(Line, SpringLinesTakeTheirDofsFromThePointsPlaces) {
    Fixture apart(13, 1);
    apart.line.mesh(1);
    ASSERT_EQ(apart.line.elements_.size(), 1);
    EXPECT_EQ(apart.line.elements_[0]->type_, 13);
    EXPECT_EQ(apart.line.elements_[0]->dofsPerNode_, 2);
    EXPECT_EQ(apart.a.node_->dofNumbers_.size(), 2);

    // bx = 0.0 puts b on top of a. The spring then has no direction and joins rotations, so its
    // nodes need the third dof of the plane.
    Fixture together(13, 1, 0.0, 0.0);
    together.line.mesh(1);
    ASSERT_EQ(together.line.elements_.size(), 1);
    EXPECT_EQ(together.line.elements_[0]->dofsPerNode_, 3);
    EXPECT_EQ(together.a.node_->dofNumbers_.size(), 3);
}

TEST(Line, LinesWithoutElementsOrOfAnUnknownTypeDoNotMesh) {
    // Code 1 is the one ElementMatrixMass carries, not a line element. The refusal comes before
    // any node is made, as the null node_ shows.
    for (int type : {0, 1, 14, 18}) {
        Fixture f(type, 1);
        EXPECT_EQ(failure([&] { f.line.mesh(1); }), "Error en datos: Línea [21] con tipo de elemento incorrecto");
        EXPECT_EQ(f.a.node_, nullptr);
    }
}

// A punctual load of three entries has its abscissa in the last one. A distributed load has its
// distances from the start and from the end of the line in rows 2 and 3, so zeros there mean the
// whole line.
TEST(Line, RequiredPositionsComeFromTheLoads) {
    Fixture none(2, 1);
    none.line.imposeMesh();
    EXPECT_EQ(none.line.meshPoints_.size(), 0);

    // A distributed load over the whole line requires nothing.
    Fixture whole(2, 1);
    whole.line.distributedGlobal_.resize(2, 50);
    whole.line.distributedGlobal_[1][0].resize(4, 1, 0.0);
    whole.line.imposeMesh();
    EXPECT_EQ(whole.line.meshPoints_.size(), 0);

    // A punctual load at mid-length and a distributed load from 2.5 to 2 before the end.
    Fixture f(4, 1);
    f.line.loadsLocal_.resize(2, 50);
    f.line.loadsLocal_[1][7].resize(3, 0.0);
    f.line.loadsLocal_[1][7][2] = 5.0;
    f.line.distributedGlobal_.resize(1, 50);
    f.line.distributedGlobal_[0][4].resize(4, 1, 0.0);
    f.line.distributedGlobal_[0][4][2][0] = 2.5;
    f.line.distributedGlobal_[0][4][3][0] = 2.0;
    f.line.imposeMesh();
    // Abscissa 5 gives 2 * 5 / 10 - 1 = 0 and 2.5 gives -0.5; 2 before the end is abscissa 8,
    // which gives 0.6. Both ends are added and the list is ascending.
    expectNear(f.line.meshPoints_, {-1.0, -0.5, 0.0, 0.6, 1.0});
}

TEST(Line, LoadsOffTheLineAreRefused) {
    for (double x : {-0.5, 10.5}) {
        Fixture f(2, 1);
        f.line.loadsGlobal_.resize(1, 50);
        f.line.loadsGlobal_[0][0].resize(3, 1.0);
        f.line.loadsGlobal_[0][0][2] = x;
        EXPECT_EQ(failure([&] { f.line.imposeMesh(); }), "Error en datos: Línea [21] con abscisa no válida") << x;
    }
    Fixture end(2, 1);
    end.line.loadsGlobal_.resize(1, 50);
    end.line.loadsGlobal_[0][0].resize(3, 1.0);
    end.line.loadsGlobal_[0][0][2] = 10.0;   // at the very end: accepted
    end.line.imposeMesh();
    // The load falls on an end and adds no third position, but the list is filled, unlike that of
    // a line without loads.
    expectNear(end.line.meshPoints_, {-1.0, 1.0});

    Fixture distributed(2, 1);
    distributed.line.distributedLocal_.resize(1, 50);
    distributed.line.distributedLocal_[0][0].resize(4, 1, 0.0);
    // Going back 11 from the end of a line of length 10 lands before its start.
    distributed.line.distributedLocal_[0][0][3][0] = 11.0;
    EXPECT_EQ(failure([&] { distributed.line.imposeMesh(); }), "Error en datos: Línea [21] con abscisa no válida");
}

TEST(Line, TooFewDivisionsForTheRequiredNodes) {
    Fixture link(2, 1);
    link.line.loadsGlobal_.resize(2, 50);
    link.line.loadsGlobal_[1][0].resize(3, 1.0);
    link.line.loadsGlobal_[1][0][2] = 5.0;
    // The load at 5 needs two divisions and the line has one. A line of links reports this as an
    // error when it meshes.
    link.line.imposeMesh();
    expectNear(link.line.meshPoints_, {-1.0, 0.0, 1.0});
    EXPECT_EQ(failure([&] { link.line.mesh(2); }),
              "Error en datos: Línea [21] con número de divisiones insuficiente");

    Fixture frame(4, 1);
    frame.line.loadsGlobal_ = link.line.loadsGlobal_;
    frame.line.imposeMesh();
    // A line of type 4 raises divisions_ to 2 instead, and its code splits into 5 and 6 as if the
    // two divisions had been asked for.
    frame.line.mesh(2);
    EXPECT_EQ(frame.line.divisions_, 2);
    EXPECT_EQ(frame.types(), (std::vector<int>{5, 6}));
    EXPECT_DOUBLE_EQ(frame.line.nodes_[1]->coordinates_[0], 5.0);
}

TEST(Line, DivisionsBetweenRequiredPositions) {
    Fixture f(2, 4);
    f.line.meshPoints_.resize(3);
    f.line.meshPoints_[0] = -1.0;
    f.line.meshPoints_[1] = -0.5;
    f.line.meshPoints_[2] = 1.0;
    Vector<double> r;
    // The gaps of 0.5 and 1.5 get one and three of the four divisions, so the steps come out
    // equal. Order 2 adds the midpoint of each step. The second call replaces the contents of r
    // instead of extending them.
    f.line.meshDivisions(1, r);
    expectNear(r, {-1.0, -0.5, 0.0, 0.5, 1.0});
    f.line.meshDivisions(2, r);
    expectNear(r, {-1.0, -0.75, -0.5, -0.25, 0.0, 0.25, 0.5, 0.75, 1.0});
}

TEST(Line, GradedUniformAndMergedDivisions) {
    Fixture graded(2, 3);
    // spacing_ is the ratio of the last step to the first. Three steps then grow by sqrt(4) = 2:
    // they are 2/7, 4/7 and 8/7, which add up to 2.
    graded.line.spacing_ = 4.0;
    Vector<double> r;
    graded.line.meshDivisions(1, r);
    expectNear(r, {-1.0, -5.0 / 7, -1.0 / 7, 1.0});
    graded.line.meshDivisions(2, r);
    expectNear(r, {-1.0, -6.0 / 7, -5.0 / 7, -3.0 / 7, -1.0 / 7, 3.0 / 7, 1.0});
    graded.line.meshDivisions(3, r);
    ASSERT_EQ(r.size(), 10);
    // Interior nodes cut a step evenly despite the grading: index 4 lies one third into the second
    // step.
    EXPECT_NEAR(r[4], -5.0 / 7 + (4.0 / 7) / 3, 1e-12);

    Fixture uniform(2, 4);
    uniform.line.meshDivisions(2, r);
    expectNear(r, {-1.0, -0.75, -0.5, -0.25, 0.0, 0.25, 0.5, 0.75, 1.0});

    // Two positions closer than 1e-9 appear once.
    Fixture close(2, 3);
    close.line.meshPoints_.resize(4);
    close.line.meshPoints_[0] = -1.0;
    close.line.meshPoints_[1] = 0.0;
    close.line.meshPoints_[2] = 1e-10;
    close.line.meshPoints_[3] = 1.0;
    // The gap of 1e-10 collapses and two steps remain, so a line can end up with fewer steps than
    // divisions_.
    close.line.meshDivisions(1, r);
    expectNear(r, {-1.0, 0.0, 1.0});
}

// The model counts a line's nodes in int: a division into more nodes than that is a data error naming the
// line, raised before anything is allocated for the nodes (with every request above 1 MB refused, a check made
// after allocating would end as a memory error instead). One node fewer than the limit passes the check and
// only then meets the allocation.
TEST(Line, DivisionsBeyondWhatTheModelCanCount) {
    const std::string excessive = "Error en datos: Línea [21] con número de divisiones excesivo";
    const struct {
        int divisions;
        int order;
        bool refused;  // else it reaches the allocation of the node positions
    } cases[] = {
        {2147483647, 1, true},  // D * n + 1 overflows int
        {2147483646, 1, false},
        {1073741824, 2, true},
        {715827883, 3, true},
        {715827882, 3, false},  // exactly 2147483647 nodes
    };
    // 1073741824 * 2 is 2^31 and 715827883 * 3 is 2147483649, both beyond int, while 715827882 * 3
    // + 1 is exactly the largest int.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.divisions) + " x " + std::to_string(c.order));
        Fixture f(2, c.divisions);
        Vector<double> r;
        // Set after the fixture is built, so that the limit does not hit its construction; it ends
        // with this pass of the loop.
        kelo::AllocationLimit limit(1 << 20);
        std::string message;
        int kind = -1;
        try {
            f.line.meshDivisions(c.order, r);
        } catch (const Error& e) {
            message = e.message_;
            kind = e.kind_;
        }
        if (c.refused) {
            EXPECT_EQ(kind, 3);
            EXPECT_EQ(message, excessive);
        } else {
            EXPECT_EQ(kind, 4);
            EXPECT_EQ(message.rfind("Error en asignación de memoria: Vector con ", 0), 0u) << message;
        }
        EXPECT_EQ(r.size(), 0);
    }
}

TEST(Line, NodePositionsFromMeshSizes) {
    Fixture f(2, 1);
    // A size is the step wanted at its position: 0.2 over a range of 2 makes ten steps.
    Vector<double> positions(2, -1.0, 1.0), sizes(2, 0.2, 0.2), out;
    f.line.meshSizePoints(positions, sizes, 1, out);
    std::vector<double> want;
    for (int i = 0; i <= 10; ++i) want.push_back(-1.0 + 0.2 * i);
    expectNear(out, want);

    // Growing sizes: steps grow from the small end, and both ends meet.
    Vector<double> grow(2, 0.1, 0.5);
    f.line.meshSizePoints(positions, grow, 1, out);
    ASSERT_GT(out.size(), 2);
    EXPECT_DOUBLE_EQ(out[0], -1.0);
    EXPECT_NEAR(out[out.size() - 1], 1.0, 1e-12);
    for (int i = 1; i < out.size(); ++i) ASSERT_GT(out[i], out[i - 1]);
    EXPECT_LT(out[1] - out[0], out[out.size() - 1] - out[out.size() - 2]);

    // No size given: equal steps, through the middle position for three positions.
    Vector<double> three(3, -1.0, 0.2, 1.0), unset(3, 2.0, 2.0, 2.0);
    f.line.meshSizePoints(three, unset, 1, out);
    expectNear(out, {-1.0, 0.2, 1.0});
    f.line.meshSizePoints(three, unset, 3, out);
    expectNear(out, {-1.0, -0.6, -0.2, 0.2, 0.4666666666666667, 0.7333333333333333, 1.0});
    f.line.meshSizePoints(three, unset, 2, out);
    expectNear(out, {-1.0, 0.0, 1.0});

    // A size that cannot advance would never finish.
    Vector<double> zero(2, 0.0, 0.3);
    EXPECT_EQ(failure([&] { f.line.meshSizePoints(positions, zero, 1, out); }),
              "Error en datos: Línea [21] con tamaño no válido");
}

TEST(Line, NodeAtANaturalCoordinate) {
    Fixture two(2, 1);
    two.line.mesh(1);
    EXPECT_EQ(two.line.nodeR(0.3), nullptr);
    EXPECT_EQ(two.line.nodeR(-1.0), two.a.node_);
    EXPECT_EQ(two.line.nodeR(1.0), two.b.node_);

    // The nodes lie at -1, -0.5, 0, 0.5 and 1. An end node answers for r = -1 or r = 1, while the
    // values tested in between get an interior node: -0.9 gives the one at -0.5 although the end
    // is nearer.
    Fixture four(2, 4);
    four.line.mesh(1);
    EXPECT_EQ(four.line.nodeR(-1.0), four.line.nodes_[0]);
    EXPECT_EQ(four.line.nodeR(1.0), four.line.nodes_[4]);
    EXPECT_EQ(four.line.nodeR(-0.2), four.line.nodes_[2]);
    EXPECT_EQ(four.line.nodeR(-0.9), four.line.nodes_[1]);   // the nearest interior node
    EXPECT_EQ(four.line.nodeR(0.99), four.line.nodes_[3]);
    EXPECT_EQ(four.line.nodeR(-0.25), four.line.nodes_[1]);   // a tie keeps the first
}

#include "kelo/model/LineArc.h"
#include "kelo/model/LineCoupling.h"
#include "kelo/model/LinePolynomial.h"
#include "kelo/model/LineSpline.h"

// The geometry codes run from 0 to 3. Of the three curves checked for it, the arc is the one whose
// normalLeft_ is false.
TEST(Line, EachKindSetsItsGeometryAndNormalSide) {
    kelo::LineCoupling coupling;
    kelo::LinePolynomial polynomial;
    kelo::LineArc arc;
    kelo::LineSpline spline;
    EXPECT_EQ(coupling.geometryKind_, 0);
    EXPECT_EQ(polynomial.geometryKind_, 1);
    EXPECT_TRUE(polynomial.normalLeft_);
    EXPECT_EQ(arc.geometryKind_, 2);
    EXPECT_FALSE(arc.normalLeft_);
    EXPECT_EQ(arc.localAxes_.rows(), 3);
    EXPECT_EQ(arc.localAxes_.cols(), 3);
    EXPECT_EQ(arc.radiusX_, 0.0);
    EXPECT_EQ(spline.geometryKind_, 3);
    EXPECT_TRUE(spline.normalLeft_);
    arc.id_ = 3;
    arc.radiusY_ = 2.0;
    arc.angleEnd_ = 1.0;
    kelo::LineArc copy(arc);
    EXPECT_EQ(copy.id_, 3);
    EXPECT_EQ(copy.radiusY_, 2.0);
    EXPECT_EQ(copy.angleEnd_, 1.0);
    EXPECT_EQ(copy.geometryKind_, 2);
}

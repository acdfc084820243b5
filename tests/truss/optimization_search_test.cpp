// The candidate search of the topology step: where the candidate joints go, and the equilibrium test of the
// joints; and the joining of a candidate to the truss.
#include <cmath>

#include "optimization_test_support.h"

using namespace optimization_test;
using kelo::Element;
using kelo::Node;
using kelo::Optimization;
using kelo::Vector;

namespace {

// Supports at (0, 0) and (2, 0), load down at the apex (1, h): two compressed bars.
std::string twoBarText(int iterations = 10) {
    return trussText({{0, 0, true, true}, {2, 0, true, true}, {1, 0.75, false, false, 0, -3.0}}, Steel(), iterations);
}

// A cantilever from a wall (0, 0), (0, 1), (0, 3) with the load at (1, 0): strut along y = 0, tie to (0, 1).
std::string cantileverText(int iterations = 10) {
    return trussText({{0, 0, true, true}, {0, 1, true, true}, {0, 3, true, true}, {1, 0, false, false, 0, -2.0}},
                     Steel(), iterations);
}

struct Candidate {
    double x, y;
    Element* split;
};

std::vector<Candidate> candidates(Optimization& o) {
    std::vector<Candidate> out;
    EXPECT_EQ(o.candidateJoints_.rows(), o.candidateBars_.rows());
    for (int r = 0; r < o.candidateJoints_.rows(); ++r) {
        EXPECT_EQ(o.candidateJoints_[r].size(), 1);
        EXPECT_EQ(o.candidateBars_[r].size(), 2);
        out.push_back({o.candidateJoints_[r][0][0], o.candidateJoints_[r][0][1], o.candidateBars_[r][0]});
    }
    return out;
}

void solved(Truss& run) {
    run.optimization->initialize();
    run.optimization->optimizeTopology();
    run.model.CalcularLimitesMaximos();
}

}  // namespace

TEST(OptimizationSearch, MidpointsOfBarsWithoutOppositeNeighbours) {
    // Both bars are compressed and meet only each other: their slopes are 0 and the candidates lie on them.
    Truss run(twoBarText());
    solved(run);
    Optimization& o = *run.optimization;
    o.searchTopologies();
    std::vector<Candidate> c = candidates(o);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_TRUE(close(c[0].x, 0.5));
    EXPECT_TRUE(close(c[0].y, 0.375));
    EXPECT_EQ(c[0].split, run.barBetween(1, 3));
    EXPECT_TRUE(close(c[1].x, 1.5));
    EXPECT_TRUE(close(c[1].y, 0.375));
    EXPECT_EQ(c[1].split, run.barBetween(2, 3));

    // A distance of 0.5 gives the quarter points too; the opposite search gives two points 0.01 L to either side.
    run.model.distance_ = 0.5;
    o.searchTopologies();
    c = candidates(o);
    ASSERT_EQ(c.size(), 6u);
    const double t[3] = {0.25, 0.5, 0.75};
    for (int l = 0; l < 3; ++l) {
        EXPECT_TRUE(close(c[l].x, t[l])) << l;
        EXPECT_TRUE(close(c[l].y, 0.75 * t[l])) << l;
    }
    run.model.distance_ = 0.0;
    run.model.oppositeTopology_ = true;
    o.searchTopologies();
    c = candidates(o);
    ASSERT_EQ(c.size(), 4u);
    // The bar from (0, 0) to (1, 0.75): length 1.25, direction (0.8, 0.6).
    EXPECT_TRUE(close(c[0].x, 0.5 - 0.01 * 1.25 * 0.6));
    EXPECT_TRUE(close(c[0].y, 0.375 + 0.01 * 1.25 * 0.8));
    EXPECT_TRUE(close(c[1].x, 0.5 + 0.01 * 1.25 * 0.6));
    EXPECT_TRUE(close(c[1].y, 0.375 - 0.01 * 1.25 * 0.8));

    // Points are kept inside the border limits.
    run.model.oppositeTopology_ = false;
    run.model.borderUpper_[1] = 0.2;
    o.searchTopologies();
    c = candidates(o);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].y, 0.2);
    EXPECT_EQ(c[1].y, 0.2);
}

TEST(OptimizationSearch, SlopesLeanCandidatesOffTheBar) {
    // The strut (0,0)-(1,0) meets the tie (0,1)-(1,0) with the opposite force at the loaded joint: end slopes
    // 0 and -1 for the strut, 0 and 1 for the tie, offset factor (s0 + s1) / 8.
    Truss run(cantileverText());
    solved(run);
    Optimization& o = *run.optimization;
    Element* strut = run.barBetween(1, 4);
    Element* tie = run.barBetween(2, 4);
    ASSERT_TRUE(strut && tie);
    ASSERT_LT(static_cast<kelo::ElementMatrixBarLinkQor*>(strut)->axialForce(), 0.0);

    double slopes[2];
    o.PendientePuntoElemento(strut, slopes);
    EXPECT_NEAR(slopes[0], 0.0, 1e-12);
    EXPECT_NEAR(slopes[1], -1.0, 1e-12);
    o.PendientePuntoElemento(tie, slopes);
    EXPECT_NEAR(slopes[0], 0.0, 1e-12);
    EXPECT_NEAR(slopes[1], 1.0, 1e-12);

    o.searchTopologies();
    std::vector<Candidate> c = candidates(o);
    bool strutSeen = false, tieSeen = false;
    for (const Candidate& k : c) {
        if (k.split == strut) {
            strutSeen = true;
            EXPECT_NEAR(k.x, 0.5, 1e-12);
            EXPECT_NEAR(k.y, -0.125, 1e-12);
        }
        if (k.split == tie) {
            tieSeen = true;
            EXPECT_NEAR(k.x, 0.625, 1e-12);
            EXPECT_NEAR(k.y, 0.625, 1e-12);
        }
        // A bar without force gives no candidate.
        EXPECT_NE(k.split, run.barBetween(3, 4));
    }
    EXPECT_TRUE(strutSeen && tieSeen);

    // A given offset factor replaces the slopes, shrinking towards the ends with sqrt(1 - |a|).
    Vector<double> p;
    o.CoordenadasPuntoElemento(strut, 0.5, 0.2, 0.0, p);
    EXPECT_NEAR(p[0], 0.75, 1e-12);
    EXPECT_NEAR(p[1], 0.2 * std::sqrt(0.5), 1e-12);
    o.CoordenadasPuntoElemento(strut, 0.5, 0.2, 1.0, p);
    EXPECT_NEAR(p[1], -0.2 * std::sqrt(0.5), 1e-12);
}

TEST(OptimizationSearch, JointEquilibrium) {
    Truss run(twoBarText());
    solved(run);
    Optimization& o = *run.optimization;
    EXPECT_TRUE(o.EquilibrioNudos());
    // The apex out of balance: one of its bars loses part of its force.
    kelo::ElementMatrixBarLinkQor* bar = run.barBetween(1, 3);
    bar->axialForce() *= 0.9;
    EXPECT_FALSE(o.EquilibrioNudos());
    // An inactive bar is ignored, and a supported joint is never tested.
    bar->active_ = false;
    run.barBetween(2, 3)->axialForce() = 0.0;
    EXPECT_FALSE(o.EquilibrioNudos());
    run.model.points_[2]->node_->restrained_[1][0] = true;
    EXPECT_TRUE(o.EquilibrioNudos());
}

TEST(OptimizationSearch, CandidateJoinedToTheTruss) {
    Truss run(cantileverText());
    solved(run);
    Optimization& o = *run.optimization;
    Element* strut = run.barBetween(1, 4);
    const int joints = run.model.nodes_.size();
    const int bars = run.model.elements_.size();
    const int lastNumber = static_cast<kelo::NodeQor*>(run.model.nodes_[joints - 1])->jointNumber_;

    Vector<Vector<double>> points(1);
    points[0] = Vector<double>(2, 0.5, 0.0);
    Vector<Element*> split(2, strut, nullptr);
    o.AnadirNodosElementos(points, split);

    ASSERT_EQ(run.model.nodes_.size(), joints + 1);
    Node* added = run.model.nodes_[joints];
    EXPECT_EQ(static_cast<kelo::NodeQor*>(added)->jointNumber_, lastNumber + 1);
    // The halves of the strut first, then the bar to (0, 1); the bar to (0, 3) would cross the tie, whose
    // force has the other sign.
    const int added_bars = run.model.elements_.size() - bars;
    EXPECT_EQ(added_bars, 3);
    EXPECT_EQ(run.model.elements_[bars + 2]->nodes_[1], run.model.points_[1]->node_);
    for (int i = bars; i < run.model.elements_.size(); ++i) {
        EXPECT_EQ(run.model.elements_[i]->nodes_[0], added);
        EXPECT_EQ(run.model.elements_[i]->number_, i);
    }
    EXPECT_TRUE(run.model.elements_[bars]->nodes_[1] == strut->nodes_[0] ||
                run.model.elements_[bars]->nodes_[1] == strut->nodes_[1]);
    EXPECT_TRUE(run.model.elements_[bars + 1]->nodes_[1] == strut->nodes_[0] ||
                run.model.elements_[bars + 1]->nodes_[1] == strut->nodes_[1]);
    EXPECT_EQ(added->elements_.size(), 3);

    // With any number of crossings (0, 3) qualifies too, and it is closer to perpendicular to the strut than
    // (0, 1): with redundancy 0 only three bars are made, and the third goes there. Joining again never
    // doubles a bar.
    Truss other(cantileverText());
    solved(other);
    other.model.redundancy_ = 0;
    other.model.crossings_ = -1;
    const int before = other.model.elements_.size();
    Vector<Element*> split2(2, other.barBetween(1, 4), nullptr);
    other.optimization->AnadirNodosElementos(points, split2);
    EXPECT_EQ(other.model.elements_.size() - before, 3);
    EXPECT_EQ(other.model.elements_[before + 2]->nodes_[1], other.model.points_[2]->node_);
    Vector<Element*> none(2, nullptr, nullptr);
    other.optimization->AnadirElementos(1, none);
    Node* joint = other.model.nodes_[other.model.nodes_.size() - 1];
    std::vector<Node*> ends;
    for (int i = before; i < other.model.elements_.size(); ++i) {
        EXPECT_EQ(other.model.elements_[i]->nodes_[0], joint);
        for (Node* e : ends) EXPECT_NE(e, other.model.elements_[i]->nodes_[1]);
        ends.push_back(other.model.elements_[i]->nodes_[1]);
    }
}

TEST(OptimizationSearch, OppositeSideTest) {
    // A joint below the strut may be joined across it, to (0, 1), but not on its own side; a joint on the
    // bar itself passes either way.
    Truss run(cantileverText());
    solved(run);
    Optimization& o = *run.optimization;
    Element* strut = run.barBetween(1, 4);
    Vector<double> mid(2, 0.5, -0.125);
    kelo::NodeQor* p = run.model.addNodeQor(run.model.nodes_.size(), 100, mid);
    Node* up = run.model.points_[1]->node_;   // (0, 1)
    Vector<double> below(2, 0.5, -1.0);
    kelo::NodeQor* down = run.model.addNodeQor(run.model.nodes_.size(), 101, below);
    EXPECT_TRUE(o.BarraOpuesta(strut, p, up));
    EXPECT_FALSE(o.BarraOpuesta(strut, p, down));
    Vector<double> on(2, 0.5, 0.0);
    kelo::NodeQor* onBar = run.model.addNodeQor(run.model.nodes_.size(), 102, on);
    EXPECT_TRUE(o.BarraOpuesta(strut, onBar, down));
    run.model.oppositeTopology_ = true;
    EXPECT_TRUE(o.BarraOpuesta(strut, p, up));
    EXPECT_TRUE(o.BarraOpuesta(strut, p, down));
}

TEST(OptimizationSearch, CrossingBarsGiveOneCandidate) {
    // A square whose five bars (none between the two supports) all carry a force: the diagonals cross.
    Truss run(trussText({{0, 0, true, true}, {0, 1, true, true}, {1, 0, false, false, 0, -1.0}, {1, 1}}, Steel(), 10));
    solved(run);
    kelo::FemQor& m = run.model;
    ASSERT_EQ(m.elements_.size(), 5);
    for (int i = 0; i < 5; ++i) {
        m.elements_[i]->active_ = true;
        m.elements_[i]->values_[0] = 1.0;
        run.bar(i)->axialForce() = i % 2 == 0 ? 1.0 : -1.0;
    }
    m.activeAreaMax_ = 1.0;
    m.forceMax_ = 1.0;
    m.searchElementsNodes();
    Element* d1 = run.barBetween(1, 4);
    Element* d2 = run.barBetween(2, 3);
    Optimization& o = *run.optimization;

    // Preferred crossings: only the crossing is left, stored with both bars.
    o.searchTopologies();
    ASSERT_EQ(o.candidateBars_.rows(), 1);
    EXPECT_TRUE((o.candidateBars_[0][0] == d1 && o.candidateBars_[0][1] == d2) ||
                (o.candidateBars_[0][0] == d2 && o.candidateBars_[0][1] == d1));

    // Without the preference the diagonals still give no candidate of their own: the crossing replaced them.
    m.crossingsPreferred_ = false;
    o.searchTopologies();
    int crossings = 0;
    for (int r = 0; r < o.candidateBars_.rows(); ++r) {
        if (o.candidateBars_[r][1] != nullptr) {
            ++crossings;
            continue;
        }
        EXPECT_NE(o.candidateBars_[r][0], d1);
        EXPECT_NE(o.candidateBars_[r][0], d2);
    }
    EXPECT_EQ(crossings, 1);

    // The opposite search with a distance set keeps the crossing inside the table: two points per bar beside
    // the bars and the crossing.
    m.oppositeTopology_ = true;
    m.distance_ = 0.5;
    o.searchTopologies();
    crossings = 0;
    for (int r = 0; r < o.candidateBars_.rows(); ++r) crossings += o.candidateBars_[r][1] != nullptr ? 1 : 0;
    EXPECT_EQ(crossings, 1);
    EXPECT_EQ(o.candidateBars_.rows(), 2 * 3 + 1);
    m.oppositeTopology_ = false;
    m.distance_ = 0.0;

    // The crossing retry keeps nothing when no bars cross.
    d2->active_ = false;
    o.crossingRetry_ = true;
    o.searchTopologies();
    EXPECT_EQ(o.candidateBars_.rows(), 0);
    o.crossingRetry_ = false;
}

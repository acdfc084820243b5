// The topology step in bar forces: the layouts of the topology tests, a truss under two load states, the
// statically determinate start set, and the failure rule.
#include <cmath>

#include "optimization_test_support.h"
#include "truss/OptimizationPedersen.h"
#include "truss/SimplexModified.h"

using namespace optimization_test;
using kelo::ElementMatrixBarLinkQor;
using kelo::Optimization;
using kelo::OptimizationPedersen;

namespace {

// A truss read and prepared as the window prepares it, with the force formulation.
struct ForceTruss {
    kelo::FemQor model;
    std::unique_ptr<OptimizationPedersen> optimization;

    explicit ForceTruss(const std::string& text) {
        femqor_test::useTrussVocabulary();
        if (femqor_test::readText(model, text)) ADD_FAILURE() << "text not read";
        model.renumber_ = false;
        model.fem(nullptr, false);
        model.CalcularLimitesMaximos();
        optimization = std::make_unique<OptimizationPedersen>(&model);
    }

    ElementMatrixBarLinkQor* bar(int i) { return static_cast<ElementMatrixBarLinkQor*>(model.elements_[i]); }

    int indexOf(const kelo::Element* e) {
        for (int i = 0; i < model.elements_.size(); ++i)
            if (model.elements_[i] == e) return i;
        return -1;
    }
};

const std::vector<Joint> kCantilever = {{0, 0, true, true}, {0, 1, true, true}, {0, 3, true, true},
                                        {1, 0, false, false, 0, -2}};
const std::vector<Joint> kSquare = {{0, 0, true, true}, {0, 1, true, true}, {1, 0, false, false, 0, -1.5}, {1, 1}};

}  // namespace

// The force formulation lays out the trusses of the topology tests as the displacement programme does: the
// same bars active, the same areas and the same mass.
TEST(OptimizationPedersen, SameLayoutsAsTheDisplacementProgramme) {
    Steel dear;
    dear.densityC = 15700.0;
    dear.stressC = 130.0;
    const struct {
        const char* name;
        std::vector<Joint> joints;
        Steel steel;
    } cases[] = {
        {"two bars", {{0, 0, true, true}, {2, 0, true, true}, {1, 0.75, false, false, 0, -3}}, Steel()},
        {"cantilever", kCantilever, Steel()},
        {"cantilever, dear compression", kCantilever, dear},
        {"square", kSquare, Steel()},
        {"hanger", {{-1, 1, true, true}, {0, 1, true, true}, {1, 1, true, true}, {0, 0, false, false, 0, -100}}, Steel()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Truss displacements(trussText(c.joints, c.steel, 10));
        displacements.optimization->initialize();
        displacements.optimization->optimizeTopology();
        ForceTruss forces(trussText(c.joints, c.steel, 10));
        forces.optimization->initialize();
        forces.optimization->optimizeTopology();

        EXPECT_TRUE(close(forces.optimization->objective_, displacements.optimization->objective_));
        EXPECT_TRUE(close(forces.model.mass_, forces.optimization->objective_));
        EXPECT_TRUE(forces.model.results_);
        ASSERT_EQ(forces.model.elements_.size(), displacements.model.elements_.size());
        for (int i = 0; i < forces.model.elements_.size(); ++i) {
            ElementMatrixBarLinkQor* a = forces.bar(i);
            ElementMatrixBarLinkQor* b = displacements.bar(i);
            const double area = b->active_ ? b->values_[0] : 0.0;
            EXPECT_NEAR(a->active_ ? a->values_[0] : 0.0, area, 1e-12 * (1.0 + area)) << i;
            if (area > 0.0) {
                EXPECT_TRUE(close(a->axialForce(), b->axialForce())) << i;
                EXPECT_TRUE(close(a->stress(), b->stress())) << i;
            }
        }
    }
}

// The cantilever under two load states: (0, -2) in state 1 takes the strut a (-2) and the tie b (2 sqrt 2);
// (-3, 0) in state 2 takes the strut alone (-3), b staying basic with no force. Each bar is sized for the
// larger force: a for 3 (state 2), b for its state-1 force only; c is never needed and its joint drops.
TEST(OptimizationPedersen, TwoLoadStatesSizeEachBarForItsLargerForce) {
    const std::string text = femqor_test::lines(
        {"PUNTOS", "1 0 0", "2 0 1", "3 0 3", "4 1 0", "MATERIALES", "1 YOUNG 210000 DENSIDAD 7850 TENSIÓN 260",
         "PROPIEDADES", "1 0.0001", "ELEMENTOS_NODOS", "ARTICULADO 1 1", "DESPLAZAMIENTOS_GLOBALES_PUNTOS",
         "1:3 1 0 0", "1:3 2 0 0", "CARGAS_GLOBALES_PUNTOS", "4 1 0 -2", "4 2 -3 0", "MÉTODO_OPTIMIZACIÓN COMPLIANCE",
         "ITERACIONES_OPTIMIZACIÓN 10"});
    ForceTruss run(text);
    ASSERT_EQ(run.model.numStates_, 3);
    ASSERT_EQ(run.model.elements_.size(), 3);   // a (1-4), b (2-4), c (3-4)
    run.optimization->initialize();
    run.bar(2)->axialForce() = 5.0;   // a force left from an earlier step
    run.optimization->optimizeTopology();

    const double sigma = 260.0, rho = 7850.0;
    ElementMatrixBarLinkQor* a = run.bar(0);
    ElementMatrixBarLinkQor* b = run.bar(1);
    ElementMatrixBarLinkQor* c = run.bar(2);
    EXPECT_TRUE(a->active_);
    EXPECT_TRUE(b->active_);
    EXPECT_FALSE(c->active_);
    EXPECT_TRUE(close(a->values_[0], 3.0 / sigma));
    EXPECT_TRUE(close(b->values_[0], 2.0 * std::sqrt(2.0) / sigma));
    EXPECT_EQ(c->values_[0], 0.0);
    // The forces of both states, and the stress of the truss load state in the areas it has.
    EXPECT_TRUE(close(a->stresses_[1][1][0], -2.0));
    EXPECT_TRUE(close(a->stresses_[2][1][0], -3.0));
    EXPECT_TRUE(close(b->stresses_[1][1][0], 2.0 * std::sqrt(2.0)));
    EXPECT_EQ(b->stresses_[2][1][0], 0.0);
    EXPECT_EQ(c->stresses_[1][1][0], 0.0);   // off the basis: no force
    EXPECT_TRUE(close(a->stress(), -2.0 / (3.0 / sigma)));
    EXPECT_TRUE(close(b->stress(), sigma));
    EXPECT_FALSE(run.model.points_[2]->node_->active_);
    EXPECT_TRUE(close(run.optimization->objective_, (3.0 + 4.0) * rho / sigma));
}

// The start set: the first bars when there are enough of them; built joint by joint from the supports when the
// list is empty; none when no bar touches a support.
TEST(OptimizationPedersen, StaticallyDeterminateStartSet) {
    {
        // Two bars for two free components: the list is the bar list and nothing else changes.
        ForceTruss run(trussText({{0, 0, true, true}, {2, 0, true, true}, {1, 0.75, false, false, 0, -3}}, Steel(), 10));
        run.model.GradosLibertad(1);
        run.bar(1)->active_ = false;
        kelo::Vector<kelo::Element*> list(2, nullptr);
        ASSERT_FALSE(run.optimization->DeterminarTopologiaIsostatica(list));
        EXPECT_EQ(list[0], run.bar(0));
        EXPECT_EQ(list[1], run.bar(1));
        EXPECT_FALSE(run.bar(1)->active_);
    }
    {
        // The square: five bars for four free components; the first four fill the list and every bar ends active.
        ForceTruss run(trussText(kSquare, Steel(), 10));
        run.model.GradosLibertad(1);
        ASSERT_EQ(run.model.freeDofs_, 4);
        run.bar(4)->active_ = false;
        kelo::Vector<kelo::Element*> list(4, nullptr);
        for (int i = 0; i < 4; ++i) list[i] = run.bar(i);
        ASSERT_FALSE(run.optimization->DeterminarTopologiaIsostatica(list));
        for (int i = 0; i < 4; ++i) EXPECT_EQ(list[i], run.bar(i));
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(run.bar(i)->active_);
    }
    {
        // From an empty list: joint (1, 0) first, held by the bars to both supports (1-3, 2-3); then (1, 1) by
        // the bar to the support with fewer bars so far and the bar to (1, 0) (1-4, 3-4).
        ForceTruss run(trussText(kSquare, Steel(), 10));
        run.model.GradosLibertad(1);
        kelo::Vector<kelo::Element*> list(4, nullptr);
        ASSERT_FALSE(run.optimization->DeterminarTopologiaIsostatica(list));
        ASSERT_EQ(list.size(), 4);
        const int expected[4] = {0, 2, 1, 4};   // bars 1-3, 2-3, 1-4, 3-4 of 1-3, 1-4, 2-3, 2-4, 3-4
        for (int i = 0; i < 4; ++i) EXPECT_EQ(run.indexOf(list[i]), expected[i]) << i;
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(run.bar(i)->active_);
    }
    {
        // Without supports no bar can start the set.
        ForceTruss run(trussText(kSquare, Steel(), 10));
        for (int i = 0; i < run.model.nodes_.size(); ++i) run.model.nodes_[i]->restrained_[1] = false;
        run.model.GradosLibertad(1);
        kelo::Vector<kelo::Element*> list(run.model.freeDofs_, nullptr);
        EXPECT_TRUE(run.optimization->DeterminarTopologiaIsostatica(list));
    }
}

// A start set that is not statically determinate cannot be solved: in a longer run the topology is marked
// infeasible with every joint and bar active; a single-iteration run takes the section's area and zero
// results for every bar and reports the failure. Here the two bars of a joint between two supports are
// collinear; in the five-joint truss the first six bars leave a joint unheld.
TEST(OptimizationPedersen, StartSetThatCannotBeSolved) {
    const std::vector<Joint> collinear = {{0, 0, true, true}, {0, 2, true, true}, {0, 1, false, false, 1.0, 0}};
    const std::vector<Joint> five = {{0, 0, true, true}, {3, 0, false, true}, {0, 2.1, true, false},
                                     {1, 1.3, false, false, 0.5, -1}, {2.2, 0.7}};
    for (const auto* joints : {&collinear, &five}) {
        ForceTruss run(trussText(*joints, Steel(), 10));
        run.optimization->initialize();
        // A bar beyond the start set switched off comes back with the others.
        if (joints == &five) run.bar(9)->active_ = false;
        run.optimization->optimizeTopology();
        EXPECT_EQ(run.optimization->objective_, Optimization::infeasible_);
        for (int i = 0; i < run.model.elements_.size(); ++i) EXPECT_TRUE(run.bar(i)->active_) << i;
        for (int i = 0; i < run.model.nodes_.size(); ++i) EXPECT_TRUE(run.model.nodes_[i]->active_) << i;
    }
    ForceTruss run(trussText(collinear, Steel(), 1));
    kelo::Error e = femqor_test::errorOf([&] { run.optimization->optimizeTopology(); });
    EXPECT_EQ(e.kind_, 3);
    EXPECT_EQ(e.message_, "Error en optimización: Error en simplex modificado");
    for (int i = 0; i < run.model.elements_.size(); ++i) {
        EXPECT_TRUE(run.bar(i)->active_);
        EXPECT_EQ(run.bar(i)->values_[0], 0.0001);
        EXPECT_EQ(run.bar(i)->axialForce(), 0.0);
        EXPECT_EQ(run.bar(i)->stress(), 0.0);
    }
}

// The programme as the solver receives it, and the holder kept while its counts repeat.
TEST(OptimizationPedersen, ProgrammeAndHolder) {
    Steel steel;
    steel.densityC = 9000.0;
    steel.stressC = 200.0;
    ForceTruss run(trussText(kCantilever, steel, 10));
    run.optimization->initialize();
    run.optimization->optimizeTopology();
    ASSERT_NE(run.optimization->simplex_, nullptr);
    auto* lp = dynamic_cast<kelo::SimplexModified*>(run.optimization->simplex_);
    ASSERT_NE(lp, nullptr);
    EXPECT_EQ(lp->columns_, 3);
    EXPECT_EQ(lp->rows_, 2);
    EXPECT_EQ(lp->nonZeros_, 5);   // the horizontal bar has no y entry
    EXPECT_TRUE(lp->linearCompression_);
    const double lengths[3] = {1.0, std::sqrt(2.0), std::sqrt(10.0)};
    for (int j = 0; j < 3; ++j) {
        EXPECT_TRUE(close(lp->costs_[0][j], 7850.0 * lengths[j] / 260.0)) << j;
        EXPECT_TRUE(close(lp->costs_[1][j], 9000.0 * lengths[j] / 200.0)) << j;
        EXPECT_EQ(lp->minimumCosts_[0][j], 0.0) << j;
        EXPECT_EQ(lp->columnTypes_[j], 0) << j;
    }
    EXPECT_EQ(lp->initialBasis_[0], 0);
    EXPECT_EQ(lp->initialBasis_[1], 1);
    EXPECT_EQ(lp->rowUpper_[0], 0.0);
    EXPECT_EQ(lp->rowUpper_[1], -2.0);
    // The free joint is every bar's second end: +cosine.
    EXPECT_EQ(lp->matrixValues_[0], 1.0);
    EXPECT_EQ(lp->matrixRows_[0], 1);
    EXPECT_EQ(lp->matrixColumns_[4], 3);
    EXPECT_NEAR(lp->matrixValues_[4], -3.0 / std::sqrt(10.0), 1e-15);

    // Again on every bar, now with a compression slenderness limit of 50 and none in tension: the same counts
    // and the same holder; the compression floor is the slenderness area's cost, the tension floor none.
    for (int i = 0; i < run.model.elements_.size(); ++i) {
        run.bar(i)->active_ = true;
        run.bar(i)->values_[2] = 0.0;
        run.bar(i)->values_[3] = 50.0;
    }
    for (int i = 0; i < run.model.nodes_.size(); ++i) run.model.nodes_[i]->active_ = true;
    run.optimization->optimizeTopology();
    EXPECT_EQ(run.optimization->simplex_, lp);
    const double k = run.bar(0)->values_[1];
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(lp->minimumCosts_[0][j], 0.0) << j;
        const double slender = (lengths[j] / 50.0) * (lengths[j] / 50.0) / k;
        EXPECT_TRUE(close(lp->minimumCosts_[1][j], slender * lengths[j] * 9000.0)) << j;
    }
}

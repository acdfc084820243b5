#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fem_test_support.h"

using namespace femtest;

namespace {

// A plane truss of three bars on four points: supports at A (both) and D (y) in the base state, a load at C
// in state 1.
void truss(TestFem& fem) {
    fem.material(2.0e11, 7850.0);
    auto* a = fem.point({0, 0});
    auto* b = fem.point({4, 0});
    auto* c = fem.point({4, 3});
    auto* d = fem.point({8, 0});
    fem.bar(a, b, 1e-3);
    fem.bar(b, c, 1e-3);
    fem.bar(c, d, 1e-3);
    fem.fix(a, 0, 0);
    fem.fix(a, 0, 1);
    fem.fix(d, 0, 1);
    fem.load(c, 1, {0.0, -1000.0});
}

Node* addNode(kelo::Fem& fem, int dofs) {
    Node* n = new Node(2, dofs, 1, 2, 1);
    fem.nodes_.push_back(n);
    return n;
}

TestElement* addElement(kelo::Fem& fem, std::vector<Node*> nodes, int stressComponents = 1) {
    auto* e = new TestElement(static_cast<int>(nodes.size()), 2, 2, 3);
    e->stressComponents_ = stressComponents;
    for (int i = 0; i < static_cast<int>(nodes.size()); ++i) e->nodes_[i] = nodes[i];
    fem.elements_.push_back(e);
    return e;
}

std::vector<int> numbers(const Vector<int>& v) {
    std::vector<int> out;
    for (int i = 0; i < v.size(); ++i) out.push_back(v[i]);
    return out;
}

bool throwingHook(int, std::string text) {
    static int marker;
    if (text == "Chequeando mallado") throw kelo::Error("Error en datos: Nudo [", 3, "] suelto", 3, &marker);
    return false;
}

}  // namespace

// The index of active elements follows whatever happens to the elements, asked after each change: switching
// (also to the state already held), deletion with the list closing up, a new element, an element assigned from
// another (its nodes and flag with it), and a list emptied and filled again with new elements.
TEST(FemPreparation, TheIndexOfActiveElementsFollowsEveryChange) {
    kelo::Fem fem;
    Node* a = addNode(fem, 2);
    Node* b = addNode(fem, 2);
    for (int i = 0; i < 4; ++i) addElement(fem, {a, b});
    auto listed = [&fem]() {
        std::vector<kelo::Element*> out;
        const Vector<kelo::Element*>& active = fem.activeElements();
        for (int i = 0; i < active.size(); ++i) out.push_back(active[i]);
        return out;
    };
    auto expected = [&fem]() {
        std::vector<kelo::Element*> out;
        for (int i = 0; i < fem.elements_.size(); ++i)
            if (fem.elements_[i]->active_) out.push_back(fem.elements_[i]);
        return out;
    };
    struct Step {
        const char* name;
        void (*change)(kelo::Fem&);
    } steps[] = {
        {"all on", [](kelo::Fem&) {}},
        {"one off", [](kelo::Fem& f) { f.elements_[1]->active_ = false; }},
        {"off again", [](kelo::Fem& f) { f.elements_[1]->active_ = false; }},
        {"another off, the first on", [](kelo::Fem& f) {
             f.elements_[3]->active_ = false;
             f.elements_[1]->active_ = true;
         }},
        {"the first deleted", [](kelo::Fem& f) {
             delete f.elements_[0];
             f.elements_.erase(0);
         }},
        {"a new one, off", [](kelo::Fem& f) {
             auto* e = new TestElement(2, 2, 2, 3);
             e->nodes_[0] = f.nodes_[0];
             e->nodes_[1] = f.nodes_[1];
             e->active_ = false;
             f.elements_.push_back(e);
         }},
        {"assigned from an inactive one", [](kelo::Fem& f) {
             *static_cast<TestElement*>(f.elements_[0]) = *static_cast<TestElement*>(f.elements_[3]);
         }},
        {"list made again", [](kelo::Fem& f) {
             for (int i = 0; i < f.elements_.size(); ++i) delete f.elements_[i];
             f.elements_.resize(0);
             for (int i = 0; i < 2; ++i) {
                 auto* e = new TestElement(2, 2, 2, 3);
                 e->nodes_[0] = f.nodes_[0];
                 e->nodes_[1] = f.nodes_[1];
                 e->active_ = i == 1;
                 f.elements_.push_back(e);
             }
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(fem);
        EXPECT_EQ(listed(), expected());
    }
    EXPECT_EQ(listed().size(), 1u);
}

TEST(FemPreparation, PipelineReportsEveryStepOnTheModelsChannel) {
    TestFem fem;
    truss(fem);
    fem.progressChannel_ = 7;
    Progress::reset(false);
    fem.fem(&Progress::hook, false);
    const std::vector<std::string> expected = {
        "Chequeando mallado",         "Chequeado mallado",
        "Numerando grados de libertad", "Renumerando grados de libertad",
        "Renumeración grados de libertad", "Numerados grados de libertad",
        "Acoplando grados de libertad", "Acoplados grados de libertad",
        "Aplicando cargas",           "Aplicadas cargas",
        "Imponiendo desplazamientos", "Impuestos desplazamientos",
        "Calculando masa",            "Calculada masa"};
    EXPECT_EQ(Progress::texts(), expected);
    int questions = 0;
    for (auto& call : Progress::calls) {
        if (call.second.empty()) {
            EXPECT_EQ(call.first, -1);
            ++questions;
        } else {
            EXPECT_EQ(call.first, 7) << call.second;
        }
    }
    // One question per element before its mass, and one per renumbering level.
    EXPECT_GE(questions, 3);
    EXPECT_EQ(fem.nodes_.size(), 4);
    EXPECT_EQ(fem.numDofs_, 8);
    EXPECT_NEAR(fem.volume_, 1e-3 * (4 + 3 + 5), 1e-15);
    EXPECT_NEAR(fem.mass_, 7850.0 * 1e-3 * 12, 1e-9);
    EXPECT_EQ(fem.clock_.splits_.size(), 1);
}

TEST(FemPreparation, ItemTextsAreSentOnlyWhenTheHookAsksForThem) {
    TestFem fem;
    Node* a = addNode(fem, 2);
    Node* b = addNode(fem, 2);
    addElement(fem, {a, b});
    addElement(fem, {b, a});
    fem.numStates_ = 3;
    fem.searchElementsNodes();
    Progress::reset(true);
    fem.calculateMass(&Progress::hook);
    fem.calculateElements(&Progress::hook);
    fem.calculateStress(&Progress::hook);
    const std::vector<std::string> expected = {"Calculando masa",
                                               "Calculando masa de elementos (1)",
                                               "Calculando masa de elementos (2)",
                                               "Calculada masa",
                                               "Calculando matrices de elementos",
                                               "Calculando matrices de elementos (1)",
                                               "Calculando matrices de elementos (2)",
                                               "Calculadas matrices de elementos",
                                               "Calculando tensiones",
                                               "Calculando tensiones de elementos 1 (1)",
                                               "Calculando tensiones de elementos 1 (2)",
                                               "Calculadas tensiones de elementos 1",
                                               "Calculando tensiones de elementos 2 (1)",
                                               "Calculando tensiones de elementos 2 (2)",
                                               "Calculadas tensiones de elementos 2",
                                               "Calculadas tensiones"};
    EXPECT_EQ(Progress::texts(), expected);

    Progress::reset(false);
    fem.calculateStress(&Progress::hook);
    const std::vector<std::string> unasked = {"Calculando tensiones", "Calculadas tensiones de elementos 1",
                                              "Calculadas tensiones de elementos 2", "Calculadas tensiones"};
    EXPECT_EQ(Progress::texts(), unasked);
}

TEST(FemPreparation, AnErrorOfTheMeshCheckComesBackFreshWithItsObjectKeptInTheModel) {
    TestFem fem;
    try {
        fem.fem(&throwingHook, false);
        FAIL() << "no error";
    } catch (kelo::Error& e) {
        EXPECT_EQ(e.message_, "Error en datos: Nudo [3] suelto");
        EXPECT_EQ(e.kind_, 3);
        EXPECT_EQ(e.object_, nullptr);
    }
    EXPECT_NE(fem.objectSelected_, nullptr);
}

TEST(FemPreparation, NumberingSkipsTheRotationOfARotationFreeNodeAndLeavesInactiveNodesAlone) {
    kelo::Fem fem;
    Node* a = addNode(fem, 2);
    Node* b = addNode(fem, 3);
    Node* c = addNode(fem, 3);
    Node* off = addNode(fem, 2);
    b->rotationFree_ = true;
    off->active_ = false;
    off->dofNumbers_[0] = 9;
    off->originalDofNumbers_[1] = 8;
    fem.numberDofs(nullptr, false);
    EXPECT_EQ(numbers(a->dofNumbers_), (std::vector<int>{0, 1}));
    EXPECT_EQ(numbers(b->dofNumbers_), (std::vector<int>{2, 3, -1}));
    EXPECT_EQ(numbers(c->dofNumbers_), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(numbers(b->originalDofNumbers_), (std::vector<int>{2, 3, -1}));
    EXPECT_EQ(numbers(off->dofNumbers_), (std::vector<int>{9, -1}));
    EXPECT_EQ(numbers(off->originalDofNumbers_), (std::vector<int>{-1, 8}));
    EXPECT_EQ(fem.numDofs_, 7);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(fem.nodes_[i]->mark_, i);
}

TEST(FemPreparation, RenumberingChangesOnlyTheCurrentOrderAndOnlyWhenBothSwitchesAgree) {
    // A chain A-B-C-D listed as A, C, B, D: reverse Cuthill-McKee from A numbers D, C, B, A.
    struct Case {
        bool setting;
        bool argument;
        std::vector<int> a;
        std::vector<int> d;
    };
    const Case cases[] = {{true, true, {6, 7}, {0, 1}},
                          {true, false, {0, 1}, {6, 7}},
                          {false, true, {0, 1}, {6, 7}}};
    for (const Case& c : cases) {
        kelo::Fem fem;
        Node* a = addNode(fem, 2);
        Node* cc = addNode(fem, 2);
        Node* b = addNode(fem, 2);
        Node* d = addNode(fem, 2);
        addElement(fem, {a, b});
        addElement(fem, {b, cc});
        addElement(fem, {cc, d});
        fem.searchElementsNodes();
        fem.renumber_ = c.setting;
        fem.numberDofs(nullptr, c.argument);
        EXPECT_EQ(numbers(a->dofNumbers_), c.a);
        EXPECT_EQ(numbers(d->dofNumbers_), c.d);
        EXPECT_EQ(numbers(a->originalDofNumbers_), (std::vector<int>{0, 1}));
        EXPECT_EQ(numbers(cc->originalDofNumbers_), (std::vector<int>{2, 3}));
        EXPECT_EQ(numbers(d->originalDofNumbers_), (std::vector<int>{6, 7}));
        EXPECT_EQ(fem.numDofs_, 8);
    }
}

TEST(FemPreparation, ElementLoadsAreComputedForTheBaseAndSimpleStatesOfActiveElementsOnly) {
    kelo::Fem fem;
    Node* a = addNode(fem, 2);
    Node* b = addNode(fem, 2);
    TestElement* on = addElement(fem, {a, b});
    TestElement* off = addElement(fem, {a, b});
    off->active_ = false;
    TestElement* quiet = addElement(fem, {a, b});
    quiet->stressEnabled_ = false;
    // States 0, 1 and 2, state 2 a combination.
    fem.numStates_ = 3;
    fem.combinations_.resize(1);
    fem.combinations_[0].resize(2);
    fem.combinations_[0][0] = 2;
    fem.combinations_[0][1] = 1;
    fem.combinationFactors_.resize(1);
    fem.combinationFactors_[0].resize(2, 1.0);
    fem.calculateElements(nullptr);
    EXPECT_EQ(on->loadStates, (std::vector<int>{0, 1}));
    EXPECT_TRUE(off->loadStates.empty());

    fem.numStates_ = 2;
    fem.combinations_.resize(0);
    fem.combinationFactors_.resize(0);
    fem.calculateStress(nullptr);
    EXPECT_EQ(on->stressStates, (std::vector<int>{1}));
    EXPECT_TRUE(off->stressStates.empty());
    EXPECT_TRUE(quiet->stressStates.empty());

    fem.calculateMass(nullptr);
    EXPECT_EQ(fem.volume_, 3.0);
    EXPECT_EQ(fem.mass_, 6.0);
}

TEST(FemPreparation, CombinationStatesAreWeightedSumsOfElementAndNodalResults) {
    kelo::Fem fem;
    Node* a = addNode(fem, 2);
    Node* b = addNode(fem, 2);
    TestElement* e = addElement(fem, {a, b}, 2);
    fem.searchElementsNodes();
    fem.numStates_ = 4;
    fem.combinations_.resize(1);
    fem.combinations_[0].resize(3);
    fem.combinations_[0][0] = 3;
    fem.combinations_[0][1] = 1;
    fem.combinations_[0][2] = 2;
    fem.combinationFactors_.resize(1);
    fem.combinationFactors_[0].resize(3, 0.0);
    fem.combinationFactors_[0][1] = 1.5;
    fem.combinationFactors_[0][2] = -0.5;

    e->stresses_.resize(3);
    e->stresses_[1].resize(2, 2, 0.0);
    e->stresses_[1] = 1.0, 2.0, 3.0, 4.0;
    e->stresses_[2].resize(2, 2, 0.0);
    e->stresses_[2] = 10.0, 20.0, 30.0, 40.0;
    // a holds nodal results in states 1 and 2, state 2's row shorter than the relation count; b none.
    a->stresses_.resize(3);
    a->stresses_[1].resize(2);
    a->stresses_[1][0] = 1.0;
    a->stresses_[1][1] = 2.0;
    a->stresses_[2].resize(1, 3.0);
    a->scalarResults_.resize(3, 0.0);
    a->scalarResults_[1] = 4.0;
    a->scalarResults_[2] = 2.0;

    fem.calculateStress(nullptr);

    const kelo::Matrix<double>& s3 = e->stresses_[3];
    ASSERT_EQ(s3.rows(), 2);
    EXPECT_DOUBLE_EQ(s3[0][0], 1.5 * 1 - 0.5 * 10);
    EXPECT_DOUBLE_EQ(s3[0][1], 1.5 * 2 - 0.5 * 20);
    EXPECT_DOUBLE_EQ(s3[1][1], 1.5 * 4 - 0.5 * 40);
    EXPECT_EQ(e->strains_[3].rows(), 2);
    EXPECT_EQ(e->strains_[3][0][0], 0.0);
    EXPECT_EQ(e->equivalentStresses_[3].size(), 2);

    ASSERT_GE(a->stresses_.rows(), 4);
    ASSERT_EQ(a->stresses_[3].size(), 2);
    EXPECT_DOUBLE_EQ(a->stresses_[3][0], 1.5 * 1 - 0.5 * 3);
    EXPECT_DOUBLE_EQ(a->stresses_[3][1], 1.5 * 2);
    EXPECT_DOUBLE_EQ(a->scalarResults_[3], 1.5 * 4 - 0.5 * 2);
    // A node without results gets rows of its relation count of zeros, the component states' rows too.
    for (int s : {1, 2, 3}) {
        ASSERT_EQ(b->strains_[s].size(), 2) << s;
        EXPECT_EQ(b->strains_[s][0], 0.0);
        EXPECT_EQ(b->stresses_[s][1], 0.0);
    }
    EXPECT_EQ(b->equivalentStresses_[3], 0.0);
}

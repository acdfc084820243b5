// The two saved-topology slots: saving, changing and restoring joints and bars.
#include "femqor_test_support.h"
#include "kelo/elements/Element.h"
#include "truss/ElementMatrixBarLinkQor.h"
#include "truss/NodeQor.h"

using namespace femqor_test;
using kelo::FemQor;
using kelo::NodeQor;

namespace {

class FemQorTopology : public testing::Test {
protected:
    void SetUp() override {
        useTrussVocabulary();
        // Four joints in a square, pinned at the lower left, rollers at the lower right, loaded at the top.
        ASSERT_FALSE(readText(model, lines({"PUNTOS", "1 0 0", "2 1 0", "3 0 1", "4 1 1", "MATERIALES",
                                            "1 YOUNG 1 DENSIDAD 1 TENSIÓN 1", "PROPIEDADES", "1 0.5",
                                            "ELEMENTOS_NODOS", "ARTICULADO 1 1", "DESPLAZAMIENTOS_GLOBALES_PUNTOS",
                                            "1 1 0 0", "2 1 LIBRE 0", "CARGAS_GLOBALES_PUNTOS", "4 1 0 -1"})));
        model.fem(nullptr, false);
        model.GradosLibertad(1);
    }

    // Every point, bar and joint list refers to joints of the model's list.
    void expectConsistent() {
        auto inModel = [this](const kelo::Node* n) {
            for (int i = 0; i < model.nodes_.size(); ++i)
                if (model.nodes_[i] == n) return true;
            return false;
        };
        for (int p = 0; p < model.points_.size(); ++p) {
            if (model.points_[p]->node_) {
                EXPECT_TRUE(inModel(model.points_[p]->node_)) << "point " << p;
            }
        }
        for (int e = 0; e < model.elements_.size(); ++e)
            for (int k = 0; k < 2; ++k) EXPECT_TRUE(inModel(model.elements_[e]->nodes_[k])) << "bar " << e;
        for (int i = 0; i < model.nodes_.size(); ++i)
            for (int k = 0; k < model.nodes_[i]->elements_.size(); ++k) {
                const kelo::Element* bar = model.nodes_[i]->elements_[k];
                EXPECT_TRUE(bar->nodes_[0] == model.nodes_[i] || bar->nodes_[1] == model.nodes_[i]);
            }
    }

    FemQor model;
};

TEST_F(FemQorTopology, RestoreUndoesSwitchesAndAreas) {
    ASSERT_EQ(model.elements_.size(), 6);
    kelo::Node* first = model.points_[0]->node_;
    model.saveTopology(0);
    // The model's joints link to their copies, the copies to the model's joints.
    auto* joint = static_cast<NodeQor*>(model.nodes_[2]);
    ASSERT_NE(joint->link_, joint);
    EXPECT_EQ(joint->link_->link_, joint);
    EXPECT_EQ(model.savedElements_[0][0]->nodes_[0], static_cast<NodeQor*>(model.elements_[0]->nodes_[0])->link_);

    model.elements_[1]->active_ = false;
    model.elements_[2]->values_[0] = 9.0;
    model.nodes_[1]->active_ = false;
    model.nodes_[3]->coordinates_[0] = 5.0;
    model.resumeTopology(0);
    EXPECT_TRUE(model.elements_[1]->active_);
    EXPECT_EQ(model.elements_[2]->values_[0], 0.5);
    EXPECT_TRUE(model.nodes_[1]->active_);
    EXPECT_EQ(model.nodes_[3]->coordinates_[0], 1.0);
    // No object was replaced: the points keep their joints.
    EXPECT_EQ(model.points_[0]->node_, first);
    expectConsistent();
    // The slot can be restored again.
    model.elements_[0]->active_ = false;
    model.resumeTopology(0);
    EXPECT_TRUE(model.elements_[0]->active_);
}

TEST_F(FemQorTopology, RestoreRemovesWhatWasAdded) {
    model.saveTopology(1);
    const int joints = model.nodes_.size();
    const int bars = model.elements_.size();
    kelo::Vector<double> x(2, 0.5);
    NodeQor* added = model.addNodeQor(-1, 10, x);
    model.elements_.resize(bars + 2);
    model.addElementLinkQor(model.elements_[bars], model.nodes_[0], added);
    model.addElementLinkQor(model.elements_[bars + 1], added, model.nodes_[3]);
    model.searchElementsNodes();
    model.resumeTopology(1);
    EXPECT_EQ(model.nodes_.size(), joints);
    EXPECT_EQ(model.elements_.size(), bars);
    EXPECT_EQ(model.nodes_[0]->elements_.size(), 3);
    expectConsistent();
}

TEST_F(FemQorTopology, RestoreAfterJointsWereDeleted) {
    // Save, then delete the roller's joint and its bars: the list closes up and the joints after it move.
    model.saveTopology(0);
    kelo::Node* deleted = model.nodes_[1];
    const double yOfLast = model.nodes_[3]->coordinates_[1];
    deleted->active_ = false;
    for (int e = 0; e < model.elements_.size(); ++e)
        if (model.elements_[e]->nodes_[0] == deleted || model.elements_[e]->nodes_[1] == deleted)
            model.elements_[e]->active_ = false;
    // The roller is restrained: only a deletion of all inactive joints removes it.
    model.EliminarNodosInactivos(true);
    model.EliminarElementosInactivos();
    ASSERT_EQ(model.nodes_.size(), 3);
    EXPECT_EQ(model.points_[1]->node_, nullptr);
    kelo::Node* fourth = model.points_[3]->node_;
    EXPECT_EQ(model.nodes_[2], fourth);

    model.resumeTopology(0);
    ASSERT_EQ(model.nodes_.size(), 4);
    EXPECT_EQ(model.elements_.size(), 6);
    // Every point refers to the restored form of its joint, which stands at its own place again; the point
    // whose joint was deleted keeps none.
    EXPECT_EQ(model.points_[1]->node_, nullptr);
    for (int p : {0, 2, 3}) {
        ASSERT_NE(model.points_[p]->node_, nullptr) << p;
        EXPECT_EQ(model.points_[p]->node_, model.nodes_[p]) << p;
        EXPECT_EQ(model.points_[p]->node_->coordinates_[0], model.points_[p]->coordinates_[0]) << p;
    }
    EXPECT_EQ(model.nodes_[3]->coordinates_[1], yOfLast);
    EXPECT_TRUE(model.nodes_[1]->restrained_[1][1]);
    expectConsistent();
    model.GradosLibertad(1);
    const int freeDofs = model.freeDofs_;
    EXPECT_EQ(freeDofs, 5);
}

TEST_F(FemQorTopology, SlotsInterleaved) {
    // Slot 0 before, slot 1 after a deletion; restoring slot 1 and then slot 0 gives back the first state.
    model.saveTopology(0);
    model.nodes_[2]->active_ = false;
    for (int e = 0; e < model.elements_.size(); ++e)
        if (model.elements_[e]->nodes_[0] == model.nodes_[2] || model.elements_[e]->nodes_[1] == model.nodes_[2])
            model.elements_[e]->active_ = false;
    model.EliminarNodosElementosInactivos(false);
    ASSERT_EQ(model.nodes_.size(), 3);
    model.saveTopology(1);
    model.nodes_[0]->coordinates_[0] = -1.0;
    model.resumeTopology(1);
    EXPECT_EQ(model.nodes_.size(), 3);
    EXPECT_EQ(model.nodes_[0]->coordinates_[0], 0.0);
    model.resumeTopology(0);
    ASSERT_EQ(model.nodes_.size(), 4);
    for (int p : {0, 1, 3}) EXPECT_EQ(model.points_[p]->node_, model.nodes_[p]) << p;
    EXPECT_EQ(model.points_[2]->node_, nullptr);
    EXPECT_EQ(model.elements_.size(), 6);
    expectConsistent();
}

TEST_F(FemQorTopology, DegreesOfFreedomFollowTheRestoredTopology) {
    model.GradosLibertad(1);
    const int freeDofs = model.freeDofs_;
    const int totalDofs = model.totalDofs_;
    model.saveTopology(0);
    model.nodes_[3]->active_ = false;
    model.GradosLibertad(1);
    EXPECT_EQ(model.freeDofs_, freeDofs - 2);
    model.resumeTopology(0);
    EXPECT_EQ(model.freeDofs_, freeDofs);
    EXPECT_EQ(model.totalDofs_, totalDofs);
}

TEST_F(FemQorTopology, SmallerSaveAndNeverSavedSlot) {
    model.saveTopology(0);
    EXPECT_EQ(model.savedNodes_[0].size(), 4);
    model.nodes_[3]->active_ = false;
    model.elements_[5]->active_ = false;
    model.elements_[4]->active_ = false;
    model.elements_[2]->active_ = false;
    model.EliminarNodosElementosInactivos(false);
    ASSERT_EQ(model.nodes_.size(), 3);
    model.saveTopology(0);
    EXPECT_EQ(model.savedNodes_[0].size(), 3);
    EXPECT_EQ(model.savedElements_[0].size(), model.elements_.size());
    // A slot never saved empties the model's joints and bars; the points lose their joints.
    model.resumeTopology(1);
    EXPECT_EQ(model.nodes_.size(), 0);
    EXPECT_EQ(model.elements_.size(), 0);
    EXPECT_EQ(model.points_[0]->node_, nullptr);
    model.resumeTopology(0);
    EXPECT_EQ(model.nodes_.size(), 3);
    EXPECT_EQ(model.points_[0]->node_, nullptr);
    expectConsistent();
}

}  // namespace

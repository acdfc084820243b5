// Meshing of the model's input entities into nodes and elements, the nodes' element lists, the loads and
// imposed displacements of every load state, the colouring, and the DOF counts of points and lines.
#include <algorithm>
#include <vector>

#include "kelo/analysis/Fem.h"
#include "kelo/analysis/FemLineKinds.h"
#include "kelo/analysis/ModelIndex.h"
#include "kelo/core/Error.h"
#include "kelo/elements/ElementMatrixBar.h"
#include "kelo/elements/ElementMatrixMass.h"
#include "kelo/model/Line.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"

namespace kelo {

namespace {

// Turns points, lines, springs and couplings into nodes_ and elements_, then fills these with
// loads and imposed displacements for each state. Fem::mesh works in two passes, one that creates
// and counts and one that collects, tied together by the marks count and take leave in number_. It
// ends by building the nodes' element lists, which the colouring needs. Until meshing succeeds,
// the points and lines are the only full record of what was made, so releaseFailedMesh cleans up
// from them. The DOF counts at the end are worked out from the model alone, without a mesh.
bool frameType(int type) { return type >= 3 && type <= 12; }

template <class Table>
bool rowHolds(const Table& table, int state) {
    // Sparse tables may be shorter than the number of states or have empty rows; both mean that
    // the state has no values here.
    return state < table.rows() && table[state].size() > 0;
}

void applyLineLoad(Line* line, int state) { line->applyLoad(state); }

void imposeLineDisplacement(Line* line, int state) { line->imposeDisplacement(state); }

// Counts a node made by this meshing: a new node is marked 0 until it is collected.
void count(Node* node, int& nodes) {
    // A fresh node has a negative number. Setting it to 0 makes later visits pass it by, so a node
    // shared by three lines is counted once.
    if (node && node->number_ < 0) {
        node->number_ = 0;
        ++nodes;
    }
}

void take(Node* node, Vector<Node*>& list, int& next) {
    // Takes only nodes marked by count and sets them back to -1, so each enters the list once. As
    // marking and counting go together, the list sized by the count is filled exactly.
    if (node && node->number_ == 0) {
        node->number_ = -1;
        list[next++] = node;
    }
}

}  // namespace

// Forgets the mesh without deleting anything. It is used once the objects are gone, so that no
// point or line keeps a pointer to freed memory.
void Fem::detachMesh() {
    numDofs_ = 0;
    auto points = [](Vector<Point*>& list) {
        for (int i = 0; i < list.size(); ++i) {
            list[i]->node_ = nullptr;
            list[i]->massElement_ = nullptr;
        }
    };
    points(points_);
    points(couplingPoints_);
    auto lines = [](Vector<Line*>& list) {
        for (int i = 0; i < list.size(); ++i) {
            Line* line = list[i];
            line->nodes_.resize(0);
            line->elements_.resize(0);
            for (int r = 0; r < line->elementNodes_.rows(); ++r) line->elementNodes_[r].resize(0);
            line->elementNodes_.resize(0, 0);
        }
    };
    lines(lines_);
    lines(couplings_);
    lines(springLines_);
    nodes_.resize(0);
    elements_.resize(0);
}

// Here nodes_ and elements_ are complete and name each object once, so deleting through them is
// enough. Afterwards nodes_ is empty, which is what lets Fem::mesh run again.
void Fem::clearMesh() {
    for (int i = 0; i < nodes_.size(); ++i) delete nodes_[i];
    for (int i = 0; i < elements_.size(); ++i) delete elements_[i];
    nodes_.resize(0);
    elements_.resize(0);
    detachMesh();
}

void Fem::releaseFailedMesh() {
    // nodes_ and elements_ may hold unfilled places: only what points and lines hold is trusted.
    nodes_.resize(0);
    elements_.resize(0);
    std::vector<Node*> nodes;
    std::vector<Element*> elements;
    auto points = [&](const Vector<Point*>& list) {
        for (int i = 0; i < list.size(); ++i) {
            if (list[i]->node_) nodes.push_back(list[i]->node_);
            if (list[i]->massElement_) elements.push_back(list[i]->massElement_);
        }
    };
    points(points_);
    points(couplingPoints_);
    auto lines = [&](const Vector<Line*>& list) {
        for (int i = 0; i < list.size(); ++i) {
            const Line* line = list[i];
            for (int k = 0; k < line->nodes_.size(); ++k)
                if (line->nodes_[k]) nodes.push_back(line->nodes_[k]);
            // Nodes listed per element are gathered as well, since the line's own node list need
            // not contain them all.
            for (int r = 0; r < line->elementNodes_.rows(); ++r)
                for (int k = 0; k < line->elementNodes_[r].size(); ++k)
                    if (line->elementNodes_[r][k]) nodes.push_back(line->elementNodes_[r][k]);
            for (int k = 0; k < line->elements_.size(); ++k)
                if (line->elements_[k]) elements.push_back(line->elements_[k]);
        }
    };
    lines(lines_);
    lines(couplings_);
    lines(springLines_);
    // A node is shared by the points and lines that meet at it: each one is deleted once.
    std::sort(nodes.begin(), nodes.end());
    // unique removes only neighbouring duplicates, which is why the pointers are sorted first.
    // Without this a node at the meeting of two lines would be deleted twice.
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
    std::sort(elements.begin(), elements.end());
    elements.erase(std::unique(elements.begin(), elements.end()), elements.end());
    for (Node* node : nodes) delete node;
    for (Element* element : elements) delete element;
    // Comes last, because the lists above were gathered through the pointers it clears.
    detachMesh();
}

void Fem::mesh(ProgressCallback) {
    // An existing mesh is kept; the caller has to clear it before a new one can be made.
    if (nodes_.size() > 0) return;
    clock_.start();
    try {
        // Runs over all lines before the first is meshed, so that no line is meshed while another
        // still has this step to come.
        for (int i = 0; i < lines_.size(); ++i) lines_[i]->imposeMesh();

        int nodeCount = 0;
        int elementCount = 0;
        auto meshLine = [&](Line* line) {
            line->mesh(numStates_);
            // Neighbouring lines share nodes, so they go through count, while elements belong to
            // one line and are simply added up.
            for (int k = 0; k < line->nodes_.size(); ++k) count(line->nodes_[k], nodeCount);
            elementCount += line->elements_.size();
        };
        for (int i = 0; i < lines_.size(); ++i)
            if (frameType(lines_[i]->elementType_)) meshLine(lines_[i]);
        // A spring line brings at most two nodes and exactly one element. The collecting pass
        // below reads elements_[0] on the same assumption, so the two must change together.
        for (int i = 0; i < springLines_.size(); ++i) {
            Line* line = springLines_[i];
            line->mesh(numStates_);
            if (line->nodes_.size() > 0) count(line->nodes_[0], nodeCount);
            if (line->nodes_.size() > 1) count(line->nodes_[1], nodeCount);
            elementCount += 1;
        }
        for (int i = 0; i < lines_.size(); ++i) {
            int type = lines_[i]->elementType_;
            // Frame lines are already done, and type 0 lines get no mesh; the collecting pass
            // skips type 0 in the same way.
            if (type != 0 && !frameType(type)) meshLine(lines_[i]);
        }
        for (int i = 0; i < points_.size(); ++i) {
            Point* point = points_[i];
            // A point of type 0 has no element. The same test guards the collecting pass, which
            // keeps elementCount and the places filled in step.
            if (point->type_ == 0) continue;
            point->mesh(numStates_);
            count(point->node_, nodeCount);
            elementCount += 1;
        }
        // Has to follow all other meshing: a coupled point without a node copies its shape from
        // one that has got one by now.
        for (int c = 0; c < couplings_.size(); ++c) {
            Line* coupling = couplings_[c];
            for (int k = 0; k < coupling->points_.size(); ++k) {
                Point* point = coupling->points_[k];
                if (point->node_) continue;
                // The node takes the shape of the coupling's node with the most DOFs (the first on ties).
                Node* model = nullptr;
                for (int m = 0; m < coupling->points_.size(); ++m) {
                    Node* node = coupling->points_[m]->node_;
                    // The strict comparison keeps the first node on ties. With nodes of 2 and 3
                    // DOFs in the coupling, a bare third point gets 3. Nodes made in this loop can
                    // serve as the model for later points.
                    if (node && (!model || node->dofNumbers_.size() > model->dofNumbers_.size())) model = node;
                }
                // With no meshed point in the coupling, or only nodes without DOFs, there is no
                // shape to copy and the whole mesh is given up.
                if (!model || model->dofNumbers_.size() < 1)
                    throw Error("Error en datos: Acoplamiento en punto [", point->id_, "] no mallado", 3, nullptr);
                point->meshNode(model->dofNumbers_.size(), model->numRelations(), numStates_,
                                model->values_.size());
                // The node is known to be new, so it is marked and counted directly, in the state
                // count would leave it in.
                point->node_->number_ = 0;
                ++nodeCount;
            }
        }

        // Every place reserved here must be filled below. That holds only while both passes visit
        // the same entities under the same conditions.
        nodes_.resize(nodeCount);
        elements_.resize(elementCount);
        int nextNode = 0;
        int nextElement = 0;
        // Nodes of points take the first places in the order of the points; inner nodes of lines
        // follow.
        for (int i = 0; i < points_.size(); ++i) take(points_[i]->node_, nodes_, nextNode);
        for (int i = 0; i < points_.size(); ++i) {
            Point* point = points_[i];
            if (point->type_ == 0) continue;
            take(point->node_, nodes_, nextNode);
            elements_[nextElement++] = point->massElement_;
        }
        for (int i = 0; i < lines_.size(); ++i) {
            Line* line = lines_[i];
            if (line->elementType_ == 0) continue;
            for (int k = 0; k < line->nodes_.size(); ++k) take(line->nodes_[k], nodes_, nextNode);
            for (int k = 0; k < line->elements_.size(); ++k) elements_[nextElement++] = line->elements_[k];
        }
        for (int i = 0; i < springLines_.size(); ++i) {
            Line* line = springLines_[i];
            if (line->nodes_.size() > 0) take(line->nodes_[0], nodes_, nextNode);
            if (line->nodes_.size() > 1) take(line->nodes_[1], nodes_, nextNode);
            elements_[nextElement++] = line->elements_[0];
        }
        // Picks up nodes reached only through a coupling. Those already taken carry -1 again and
        // are passed over.
        for (int c = 0; c < couplings_.size(); ++c) {
            Line* coupling = couplings_[c];
            for (int k = 0; k < coupling->points_.size(); ++k) take(coupling->points_[k]->node_, nodes_, nextNode);
        }
    } catch (...) {
        // Everything made so far is deleted before the error goes on, so the caller gets the model
        // back unmeshed and may correct it and try again.
        releaseFailedMesh();
        throw;
    }

    // allLinkEnd_ is set by Fem::checkData, which must have run before this. Points that got no
    // node are skipped.
    for (int i = 0; i < points_.size(); ++i)
        if (points_[i]->node_) points_[i]->node_->rotationFree_ = points_[i]->allLinkEnd_;
    searchElementsNodes();
}

// Builds each node's list of elements in two rounds, first counting and then filling. It returns
// true if a list would overflow, so false means success.
bool Fem::searchElementsNodes() {
    for (int i = 0; i < nodes_.size(); ++i) nodes_[i]->degree_ = 0;
    for (int e = 0; e < elements_.size(); ++e) {
        Element* element = elements_[e];
        for (int a = 0; a < element->nodes_.size(); ++a) ++element->nodes_[a]->degree_;
    }
    for (int i = 0; i < nodes_.size(); ++i) {
        nodes_[i]->elements_.resize(nodes_[i]->degree_);
        // degree_ now changes its role from count to next free place. A node of 3 elements goes
        // from 3 back to 0 and climbs to 3 again, so at the end it is once more the count.
        nodes_[i]->degree_ = 0;
    }
    for (int e = 0; e < elements_.size(); ++e) {
        Element* element = elements_[e];
        for (int a = 0; a < element->nodes_.size(); ++a) {
            Node* node = element->nodes_[a];
            if (node->degree_ >= node->elements_.size()) return true;
            node->elements_[node->degree_++] = element;
        }
    }
    return false;
}

void Fem::applyLoads(ProgressCallback progress) {
    report(progress, "Aplicando cargas");
    // Old values are cleared first, so nothing from an earlier call remains in these tables when
    // the loads are applied again.
    for (int i = 0; i < nodes_.size(); ++i) nodes_[i]->forces_ = 0.0;
    for (int e = 0; e < elements_.size(); ++e) {
        Element* element = elements_[e];
        for (MatrixProf<double>* table :
             {&element->initialStrains_, &element->bodyForces_, &element->fixedEndForces_})
            for (int r = 0; r < table->rows(); ++r) (*table)[r] = 0.0;
    }

    const int simple = numStates_ - combinations_.rows();
    for (int s = 0; s < simple; ++s) {
        // An acceleration given for the whole model replaces what points and lines had for that
        // state. It has to be written before the applyLoad calls below, which are given nothing
        // but the state number.
        if (s < accelerations_.rows()) {
            for (int i = 0; i < points_.size(); ++i) {
                Point* point = points_[i];
                if (point->type_ == 0) continue;
                if (point->accelerations_.rows() <= s) point->accelerations_.resize(s + 1);
                point->accelerations_[s] = accelerations_[s];
            }
            for (int i = 0; i < lines_.size(); ++i) {
                Line* line = lines_[i];
                // Lines without elements of their own type (0) and springs (13) do not take the
                // acceleration.
                if (line->elementType_ == 0 || line->elementType_ == 13) continue;
                if (line->acceleration_.rows() <= s) line->acceleration_.resize(s + 1);
                line->acceleration_[s] = accelerations_[s];
            }
        }
        for (int i = 0; i < points_.size(); ++i) points_[i]->applyLoad(s);
        for (int i = 0; i < lines_.size(); ++i) applyLineLoad(lines_[i], s);
    }

    // The distributed loads of a combination state on frame bars: the factor-weighted sums of its states'.
    const int d = numDimensions();
    for (int c = 0; c < combinations_.rows(); ++c) {
        // The first entry is the state to be formed and the rest are the states it sums. The row
        // {3, 1, 2} with factors 1.35 and 1.5 at places 1 and 2 makes state 3 from 1.35 times
        // state 1 and 1.5 times state 2.
        const Vector<int>& row = combinations_[c];
        if (row.size() < 1) continue;
        const Vector<double>& factors = combinationFactors_[c];
        const int t = row[0];
        for (int i = 0; i < lines_.size(); ++i) {
            Line* line = lines_[i];
            if (!frameType(line->elementType_)) continue;
            for (int e = 0; e < line->elements_.size(); ++e) {
                ElementMatrixBar* bar = dynamic_cast<ElementMatrixBar*>(line->elements_[e]);
                if (!bar) continue;
                for (Matrix3<double>* table : {&bar->projectedLoads_, &bar->localLoads_}) {
                    // The row for the combination must exist and be zero before the sums begin;
                    // growing the table keeps its other two dimensions.
                    if (table->rows() <= t) table->resize(t + 1, table->cols(), table->planes());
                    (*table)[t] = 0.0;
                }
                for (int k = 1; k < row.size(); ++k) {
                    const int w = row[k];
                    // Factors share their index with the states, so factors[0] is not used. A
                    // missing factor counts as 0 and its state adds nothing.
                    const double a = k < factors.size() ? factors[k] : 0.0;
                    auto combine = [&](MatrixProf<double>& table, int length) {
                        if (!rowHolds(table, w)) return;
                        // The table is grown before target and source are taken, since a resize
                        // could move the rows and leave the references dangling.
                        if (table.rows() <= t) table.resize(t + 1);
                        table[t].resize(length, 0.0);
                        Vector<double>& target = table[t];
                        const Vector<double>& source = table[w];
                        for (int j = 0; j < target.size() && j < source.size(); ++j) target[j] += a * source[j];
                    };
                    combine(bar->initialStrains_, bar->stressComponents_);
                    combine(bar->bodyForces_, d);
                    for (Matrix3<double>* table : {&bar->projectedLoads_, &bar->localLoads_}) {
                        if (w < table->rows()) (*table)[t].addScaled(a, (*table)[w]);
                    }
                }
            }
        }
    }

    for (int i = 0; i < nodes_.size(); ++i) {
        Node* node = nodes_[i];
        const Matrix<double>& forces = node->forces_;
        node->loads_.resize(forces.rows());
        // State 0 acts together with every other state: forces {0, -10} in state 0 and {5, 0} in
        // state 2 give loads {5, -10} for state 2. Row 0 of loads_ is not filled here, so the
        // values of state 0 itself are read from forces_.
        for (int r = 1; r < forces.rows(); ++r) {
            Vector<double>& row = node->loads_[r];
            row.resize(forces[r].size());
            for (int j = 0; j < row.size(); ++j) row[j] = forces[0][j] + forces[r][j];
        }
    }
    report(progress, "Aplicadas cargas");
}

void Fem::imposeDisplacements(ProgressCallback progress) {
    report(progress, "Imponiendo desplazamientos");
    // Displacements are imposed for the simple states alone; combination states are left out.
    const int simple = numStates_ - combinations_.rows();
    for (int s = 0; s < simple; ++s) {
        for (int i = 0; i < points_.size(); ++i) points_[i]->imposeDisplacement(s);
        for (int i = 0; i < lines_.size(); ++i) imposeLineDisplacement(lines_[i], s);
    }
    report(progress, "Impuestos desplazamientos");
}

// Gives nodes that share an element different colours, and likewise elements that share a node.
// Each item takes the lowest colour free among its neighbours. Two bars in a chain of three nodes
// give node colours 0, 1, 0 and element colours 0, 1, so both counts are 2. The lists built by
// searchElementsNodes must be up to date.
void Fem::coloringNodesElements(int& nodeColours, int& elementColours) {
    nodeColours = 0;
    elementColours = 0;
    // The mark -1 equals no colour tried below, so neighbours not yet coloured cause no clash.
    for (int i = 0; i < nodes_.size(); ++i) nodes_[i]->color_ = -1;
    for (int i = 0; i < nodes_.size(); ++i) {
        Node* node = nodes_[i];
        int c = 0;
        for (bool clash = true; clash;) {
            clash = false;
            for (int e = 0; e < node->elements_.size() && !clash; ++e) {
                const Element* element = node->elements_[e];
                for (int a = 0; a < element->nodes_.size(); ++a) {
                    const Node* other = element->nodes_[a];
                    if (other != node && other->color_ == c) {
                        clash = true;
                        // After moving to the next colour the search starts again from the first
                        // element, because a neighbour already passed may have the new colour. It
                        // ends because the neighbours use up only finitely many colours.
                        ++c;
                        break;
                    }
                }
            }
        }
        node->color_ = c;
        // Colours start at 0, so the number in use is the highest plus one; an empty mesh leaves
        // 0.
        nodeColours = std::max(nodeColours, c + 1);
    }
    for (int i = 0; i < elements_.size(); ++i) elements_[i]->color_ = -1;
    for (int i = 0; i < elements_.size(); ++i) {
        Element* element = elements_[i];
        int c = 0;
        for (bool clash = true; clash;) {
            clash = false;
            for (int a = 0; a < element->nodes_.size() && !clash; ++a) {
                const Node* node = element->nodes_[a];
                for (int e = 0; e < node->elements_.size(); ++e) {
                    const Element* other = node->elements_[e];
                    if (other != element && other->color_ == c) {
                        clash = true;
                        ++c;
                        break;
                    }
                }
            }
        }
        element->color_ = c;
        elementColours = std::max(elementColours, c + 1);
    }
}

namespace {

// p is one of the line's points, the centre of an arc (its second point) not counting.
bool holds(const Line* line, const Point* p) {
    for (int k = 0; k < line->points_.size(); ++k) {
        if (line->points_[k] != p) continue;
        // The search goes on instead of answering false, so a point that is the centre and also
        // stands at another place still counts as held.
        if (line->geometryKind_ == 2 && k == 1) continue;
        return true;
    }
    return false;
}

}  // namespace

// The cases run from strongest to weakest. Hinges alone need no rotation and give the coordinates;
// a frame bar, rotational spring, joint or spring line asks for rotations too; links and
// translational springs need the coordinates; after that only a point of type 1 has DOFs. Changing
// the order would drop rotations where a bar and a link meet.
int Fem::numDofsNode(Point* p) {
    const int coordinates = p->coordinates_.size();
    if (allLinkEnd(p)) return coordinates;
    // Translations and rotations together: 3 in the plane, 6 in space.
    const int frame = 3 * numDimensions() - 3;
    if (index_) {
        // The same questions, asked only of the lines that hold the point and of the joints and springs at it.
        ModelIndex& index = *index_;
        index.held.follow(lines_);
        bool frameLine = false, rotational = false, plain = false;
        // One walk gathers all three findings, which are then judged in the same order as in the
        // scans below. Both routes must keep that order.
        index.held.visit(lines_, p, [&](int position, int k) {
            const Line* line = lines_[position];
            if (line->geometryKind_ == 2 && k == 1) return;
            const int type = line->elementType_;
            if (frameType(type))
                frameLine = true;
            else if (type == 13 && detail::rotationalSpring(line))
                rotational = true;
            else if (type == 2 || type == 13)
                plain = true;
        });
        if (frameLine || rotational) return frame;
        index.joints.follow(couplingPoints_);
        // Joints are matched by identifier and not by address, since the joint may be another
        // object than the point asked about. The scan without an index compares identifiers too.
        if (index.joints.find(p->id_)) return frame;
        // Only the first two points of a spring line are its ends, hence the limit of 2.
        index.springEnds.follow(springLines_, 2);
        bool end = false;
        index.springEnds.visit(springLines_, p, [&](int, int) { end = true; });
        if (end) return frame;
        if (plain) return coordinates;
        return p->type_ == 1 ? coordinates : 0;
    }
    for (int i = 0; i < lines_.size(); ++i)
        if (frameType(lines_[i]->elementType_) && holds(lines_[i], p)) return frame;
    for (int i = 0; i < lines_.size(); ++i)
        if (lines_[i]->elementType_ == 13 && holds(lines_[i], p) && detail::rotationalSpring(lines_[i])) return frame;
    for (int i = 0; i < couplingPoints_.size(); ++i)
        if (couplingPoints_[i]->id_ == p->id_) return frame;
    for (int i = 0; i < springLines_.size(); ++i) {
        const Vector<Point*>& points = springLines_[i]->points_;
        if ((points.size() > 0 && points[0] == p) || (points.size() > 1 && points[1] == p)) return frame;
    }
    for (int i = 0; i < lines_.size(); ++i) {
        const Line* line = lines_[i];
        if (!holds(line, p)) continue;
        if (line->elementType_ == 2 || (line->elementType_ == 13 && !detail::rotationalSpring(line))) return coordinates;
    }
    return p->type_ == 1 ? coordinates : 0;
}

// Gives the width of a line's load entries for completeData: with frame set, 3 in the plane or 6
// in space, otherwise one value per dimension. Type 14 has a single DOF and type 0 none, whatever
// frame says.
int Fem::numDofsNode(Line* l, bool frame) {
    if (l->elementType_ == 14) return 1;
    if (l->elementType_ == 0) return 0;
    const int d = numDimensions();
    return frame ? 3 * d - 3 : d;
}

}  // namespace kelo

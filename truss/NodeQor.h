#pragma once

#include "kelo/core/Vector.h"
#include "kelo/model/Node.h"

namespace kelo {

// A joint of the truss: a node with one coordinate and one degree of freedom per dimension and five node
// values, plus what the optimization keeps per joint: its coordinate limits and movable directions, its
// numbering among the free degrees of freedom and the geometry variables, its number in the iteration history
// and the pairing with its copy in a saved topology.
class NodeQor : public Node {
public:
    double drawRadius_;            // drawing radius; the view writes it before it reads it
    Vector<int> freeDofIndex_;     // per direction: place among the free degrees of freedom, -1 restrained
    Vector<double> lowerLimits_;   // per direction: lower coordinate limit of a movable joint
    Vector<double> upperLimits_;   // per direction: upper coordinate limit
    Vector<bool> movable_;         // per direction: the coordinate is a geometry variable
    Vector<int> variableIndex_;    // per coordinate: geometry variable number, -1 none
    NodeQor* link_;                // the joint itself, or its partner in a saved topology
    int jointNumber_;              // number of the joint in the iteration history and the results file
    bool groundNode_;              // meshing joins it to every other such joint
    long long identity_;           // the logical joint this object holds; travels with the data on assignment

    NodeQor(int dimensions, int loadStates);
    NodeQor(const NodeQor& other);
    NodeQor& operator=(const NodeQor& other);
    ~NodeQor() override;

private:
    void copyOwn(const NodeQor& other);
    static long long nextIdentity();
};

}  // namespace kelo

// kelo::Node::numRelations reads the elements that meet at the node, so it lives with the element library.
#include "kelo/elements/Element.h"
#include "kelo/model/Node.h"

namespace kelo {

int Node::numRelations() const {
    int relations = 0;
    for (int i = 0; i < elements_.size(); ++i)
        if (elements_[i]->stressComponents_ > relations) relations = elements_[i]->stressComponents_;
    return relations;
}

}  // namespace kelo

#include "kelo/analysis/Numbering.h"

#include "kelo/core/Error.h"
#include "kelo/core/FileWrite.h"
#include "kelo/elements/Element.h"
#include "kelo/model/Node.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace kelo {

Numbering::Numbering(const Vector<Node*>& nodes, const Vector<Element*>& elements, bool numberNodes,
                     bool numberElements)
    : numberNodes_(numberNodes), numberElements_(numberElements), nodeList_(nodes), elementList_(elements) {}

Numbering::~Numbering() = default;

void Numbering::number() {
    if (numberNodes_) {
        for (int i = 0; i < nodeList_.size(); ++i) {
            nodeList_[i]->number_ = i;
            nodeList_[i]->originalNumber_ = i;
        }
    }
    if (numberElements_) {
        for (int i = 0; i < elementList_.size(); ++i) elementList_[i]->number_ = i;
    }
}

void Numbering::saveMatrix(const std::string& fileName) {
    std::string text;
    char line[32];
    for (int e = 0; e < elementList_.size(); ++e) {
        const Vector<Node*>& nodes = elementList_[e]->nodes_;
        for (int a = 0; a < nodes.size(); ++a) {
            for (int b = 0; b < nodes.size(); ++b) {
                int na = nodes[a]->number_;
                int nb = nodes[b]->number_;
                int length = std::snprintf(line, sizeof line, "%d  %d\r\n", std::max(na, nb), std::min(na, nb));
                text.append(line, static_cast<std::size_t>(length));
            }
        }
    }
    FileWrite::write(fileName, text);
}

}  // namespace kelo

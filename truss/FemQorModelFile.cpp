// The model listing: the joints' coordinates in a bandwidth-reducing order and the bars by their joints'
// numbers in that order.
#include <vector>

#include "kelo/analysis/NumberingOwn.h"
#include "kelo/core/FileWrite.h"
#include "kelo/core/Str.h"
#include "kelo/elements/Element.h"
#include "kelo/language/Language.h"
#include "kelo/model/Node.h"
#include "truss/FemQor.h"

namespace kelo {

void FemQor::saveModelFile(const char* name, bool tabular) {
    const std::string file = name ? name : "";
    const char mark = Str::columnMark_;
    {
        NumberingOwn numbering(nodes_, elements_);
        numbering.number();
        numbering.renumber(nullptr, progressChannel_);
    }

    std::string text = Language::translate("NODOS\r\n", 0, 0);
    // The joints by current number; joints that share a number keep their list order.
    const int count = nodes_.size();
    std::vector<std::vector<const Node*>> byNumber(count);
    for (int j = 0; j < count; ++j) {
        const int number = nodes_[j]->number_;
        if (number >= 0 && number < count) byNumber[number].push_back(nodes_[j]);
    }
    const int dimensions = numDimensions();
    for (int i = 0; i < count; ++i)
        for (const Node* joint : byNumber[i]) {
            for (int k = 0; k < dimensions; ++k) {
                const double x = k < joint->coordinates_.size() ? toDataUnit(joint->coordinates_[k], 1) : 0.0;
                text += mark + Str::format(x, 8, 16, 2, 0);
            }
            text += "\r\n";
        }

    text += Language::translate("\r\nELEMENTOS\r\n", 0, 0);
    for (int e = 0; e < elements_.size(); ++e) {
        const Element* bar = elements_[e];
        for (int k = 0; k < bar->nodes_.size(); ++k) text += mark + Str::format(bar->nodes_[k]->number_ + 1, 5);
        text += "\r\n";
    }

    Str::convertText(text, tabular);
    FileWrite::write(file, text);
}

}  // namespace kelo

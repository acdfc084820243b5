// The stiffness matrix and the loads per load state of one element, or of a line's first element, as text:
// what the element adds to the system of equations.
#include <cmath>
#include <vector>

#include "kelo/analysis/Fem.h"
#include "kelo/elements/Element.h"
#include "kelo/elements/ElementMatrixMass.h"
#include "kelo/language/Language.h"
#include "kelo/model/Line.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"
#include "kelo/reports/ReportCells.h"

namespace kelo {

namespace {

using report::kEnd;
using report::kMark;

// Computes the stiffness and the loads of an element that has no stiffness matrix. The load rows are emptied
// first: computing the loads adds to them, and an element whose matrix was released after assembly still
// holds its loads.
void prepare(Element* element, int integrationOrder, int states) {
    if (element->stiffness_.rows() != 0) return;
    element->calculateStiffness(integrationOrder);
    for (int s = 0; s < states && s < element->fixedEndForces_.rows(); ++s) element->fixedEndForces_[s] = 0.0;
    for (int s = 0; s < states; ++s) element->calculateLoad(s);
}

// The load on element DOF i in state k: the base state's and the state's equivalent loads (the element keeps
// their negatives) and, for an element of three or more nodes, the loads of the loaded line edges it lies on.
double load(const Fem& model, const Element* element, int i, int k) {
    double value = -(report::at(element->fixedEndForces_, 0, i) + report::at(element->fixedEndForces_, k, i));
    const int nodes = element->nodes_.size();
    if (nodes < 3 || element->dofsPerNode_ <= 0) return value;
    const int L = i / element->dofsPerNode_, r = i % element->dofsPerNode_;
    const Node* node = element->nodes_[L];
    const bool triangular = element->triangular();
    const auto holds = [](const Vector<Node*>& row, const Node* n) {
        for (int o = 0; o < row.size(); ++o)
            if (row[o] == n) return true;
        return false;
    };
    // The line keeps the negatives of the nodal values of its distributed loads.
    const auto edge = [r](const Matrix<Matrix<double> >& loads, int state, int m, int o) {
        if (state >= loads.rows() || m >= loads[state].size()) return 0.0;
        const Matrix<double>& values = loads[state][m];
        if (o >= values.rows() || r >= values[o].size()) return 0.0;
        return -values[o][r];
    };
    for (int l = 0; l < model.lines_.size(); ++l) {
        const Line* line = model.lines_[l];
        for (int m = 0; m < line->elementNodes_.rows(); ++m) {
            const Vector<Node*>& row = line->elementNodes_[m];
            for (int o = 0; o < row.size(); ++o) {
                if (row[o] != node) continue;
                if (triangular && L < 3 &&
                    !holds(row, element->nodes_[(L + 1) % 3]) && !holds(row, element->nodes_[(L + 2) % 3]))
                    continue;
                if (!triangular && L <= 3 && nodes >= 4 &&
                    !holds(row, element->nodes_[(L + 1) % 4]) && !holds(row, element->nodes_[(L + 3) % 4]))
                    continue;
                value += edge(line->distributedForces_, 0, m, o);
                if (k != 0) value += edge(line->distributedForces_, k, m, o);
            }
        }
    }
    return value;
}

// The rule, the header (title, marks, "K" over the last matrix column, a label over each load column) and
// the rule again, for `columns` matrix columns.
std::string head(const std::string& title, int columns, int states, int w) {
    std::string rule(std::size_t(columns * w), '-');
    std::string header = title;
    for (int c = 1; c < columns; ++c) header += kMark;
    header += Str::format(std::string("K"), int(rule.size()) - int(header.size()), ' ');
    for (int k = 1; k < states; ++k) {
        rule += std::string(std::size_t(w), '-');
        header += Str::format(kMark + std::string("f") + Str::format(k, 0), w, ' ');
    }
    return rule + kEnd + header + kEnd + rule + kEnd;
}

}  // namespace

void Fem::writeMatrixElement(Element* element, std::string& text) {
    const int S = numStates_ - combinations_.rows();
    prepare(element, integrationOrder_, S);

    std::string title;
    for (int p = 0; p < points_.size() && title.empty(); ++p)
        if (static_cast<Element*>(points_[p]->massElement_) == element)
            title = "elemento punto " + Str::format(points_[p]->id_, 0);
    for (int l = 0; l < lines_.size() && title.empty(); ++l) {
        const Line* line = lines_[l];
        for (int e = 0; e < line->elements_.size(); ++e) {
            if (line->elements_[e] != element) continue;
            title = line->elements_.size() == 1
                        ? "elemento línea " + Str::format(line->id_, 0)
                        : "elemento " + Str::format(e + 1, 0) + " línea " + Str::format(line->id_, 0);
            break;
        }
    }
    // An element given directly by its nodes: its place in the model's element list.
    for (int e = 0; e < elements_.size() && title.empty(); ++e)
        if (elements_[e] == element) title = "elemento " + Str::format(e + 1, 0);
    if (title.empty()) title = "elemento";
    const std::string titleCell = Language::translate(kMark + title, 2, 0);

    // A hinged end's rotation is condensed out of the matrix and left out of the report.
    std::vector<int> dofs;
    const int n = element->stiffness_.rows();
    for (int i = 0; i < n; ++i) {
        const int t = element->type_;
        if ((i == 2 && (t == 4 || t == 5 || t == 8)) || (i == 5 && (t == 4 || t == 6 || t == 9))) continue;
        dofs.push_back(i);
    }

    const report::Layout cells(precise_);
    const int w = cells.width;
    text.clear();
    text += head(titleCell, int(dofs.size()), S, w);
    for (int i : dofs) {
        for (int j : dofs) text += j <= i ? report::real(cells, element->stiffness_(i, j), 1e-6) : report::blank(w);
        for (int k = 1; k < S; ++k) text += report::real(cells, load(*this, element, i, k), 1e-6);
        text += kEnd;
    }
}

void Fem::writeMatrixLine(Line* line, std::string& text) {
    // A line without elements has no matrix to show.
    if (line->elements_.size() == 0 || line->elements_[0] == nullptr) {
        text.clear();
        return;
    }
    const int S = numStates_ - combinations_.rows();
    int columns = 0;
    for (int i = 0; i < line->nodes_.size(); ++i)
        if (line->nodes_[i] != nullptr) columns += line->nodes_[i]->dofNumbers_.size();
    Element* element = line->elements_[0];
    prepare(element, integrationOrder_, S);

    const report::Layout cells(precise_);
    const int w = cells.width;
    const double tolerance = element->type_ == 14 ? 1e-12 : 1e-6;
    const int n = element->stiffness_.rows();
    text.clear();
    text += head(kMark + std::string("línea ") + Str::format(line->id_, 0), columns, S, w);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j)
            text += j <= i ? report::real(cells, element->stiffness_(i, j), tolerance) : report::blank(w);
        for (int k = 1; k < S; ++k) text += report::real(cells, load(*this, element, i, k), tolerance);
        text += kEnd;
    }
}

void Fem::writeLoadsMatrixmarket(std::string&) {}

void Fem::writeStiffnessMatrixmarket(std::string&) {}

}  // namespace kelo

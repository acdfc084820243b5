// The model box, the projection margins, the load maxima that arrows and diagrams are measured against, and
// the amplification of the deformed shape.
#include <algorithm>
#include <cmath>

#include "kelo/analysis/Fem.h"
#include "kelo/elements/ElementMatrixBar.h"
#include "kelo/model/Line.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"
#include "kelo/view/ModelRows.h"
#include "kelo/view/OpenGLFem.h"
#include "kelo/view/ViewGeometry.h"

namespace kelo {

namespace {
constexpr double big = 2147483647.0;
}

bool OpenGLFem::calculateLimits() {
    if (model_ == nullptr) return true;
    calculateBox();
    calculateMargins();
    resize(0, 0);
    calculateLoadMaxima();
    return false;
}

void OpenGLFem::calculateBox() {
    Fem* m = model_;
    if (m->points_.size() == 0) {
        boxMin_[0] = -1, boxMax_[0] = 1;
        boxMin_[1] = boxMax_[1] = boxMin_[2] = boxMax_[2] = 0;
        return;
    }
    const int dims = std::min(m->numDimensions(), 3);
    for (int k = 0; k < dims; ++k) {
        boxMin_[k] = big;
        boxMax_[k] = -big;
    }
    const auto widen = [this, dims](const Vector<double>& c) {
        for (int k = 0; k < dims && k < c.size(); ++k) {
            boxMin_[k] = std::min(boxMin_[k], c[k]);
            boxMax_[k] = std::max(boxMax_[k], c[k]);
        }
    };
    if (m->lines_.size() > 0) {
        for (int i = 0; i < m->points_.size(); ++i)
            for (int j = 0; j < m->lines_.size(); ++j) {
                const Vector<Point*>& ends = m->lines_[j]->points_;
                if (ends.size() > 0 && (ends[0] == m->points_[i] || ends[ends.size() - 1] == m->points_[i])) {
                    widen(m->points_[i]->coordinates_);
                    break;
                }
            }
        const double M = referenceLength();
        Vector<double> c;
        for (int j = 0; j < m->lines_.size(); ++j) {
            Line* line = m->lines_[j];
            const int n = line->points_.size() == 2 ? 1 : drawing::roundClamped(200 * line->lengthR(1) / M, 5, 200);
            for (int i = 0; i <= n; ++i) {
                line->coordinatesR(2.0 * i / n - 1, c);
                widen(c);
            }
        }
    } else {
        for (int i = 0; i < m->points_.size(); ++i) widen(m->points_[i]->coordinates_);
    }
    bool collapsed = boxMin_[0] == boxMax_[0] && boxMin_[1] == boxMax_[1];
    if (dims == 3) collapsed = collapsed && boxMin_[2] == boxMax_[2];
    if (collapsed) {
        boxMin_[0] -= 5;
        boxMax_[0] += 5;
    }
}

void OpenGLFem::calculateMargins() {
    Fem* m = model_;
    const double W = boxMax_[0] - boxMin_[0], H = boxMax_[1] - boxMin_[1], D = boxMax_[2] - boxMin_[2];
    if (m->numDimensions() == 3) {
        const double M = referenceLength();
        const double S = W / M > 1e-6 ? std::max(0.9396926207859084 * D / W + 0.3420201433256687, 1.0) : 1;
        const double R = H / M > 1e-6 ? (0.6427876096865393 * W + 0.3420201433256687 * D) / H + 1 : 1;
        marginX_ = 1 - 0.8 / S;
        marginY_ = 1 - 0.7 / R;
        return;
    }
    bool vertical = false, horizontal = false;
    for (int j = 0; j < m->lines_.size(); ++j) {
        const Vector<Point*>& points = m->lines_[j]->points_;
        if (points.size() == 3) {
            vertical = horizontal = true;
            break;
        }
        if (points.size() < 2) continue;
        const Vector<double>& a = points[0]->coordinates_;
        const Vector<double>& b = points[points.size() - 1]->coordinates_;
        if ((a[0] == boxMin_[0] && b[0] == boxMin_[0]) || (a[0] == boxMax_[0] && b[0] == boxMax_[0]))
            vertical = true;
        if ((a[1] == boxMin_[1] && b[1] == boxMin_[1]) || (a[1] == boxMax_[1] && b[1] == boxMax_[1]))
            horizontal = true;
    }
    marginX_ = vertical ? 0.37 : 0.29;
    if (!horizontal) {
        marginY_ = 0.47;
    } else {
        const bool rigid = m->isThereRigid();
        marginY_ = (!rigid && m->isThereLink()) || (rigid && H > W) ? 0.51 : 0.5499999999999999;
    }
}

void OpenGLFem::calculateLoadMaxima() {
    Fem* m = model_;
    forcePointMax_ = momentPointMax_ = loadLineMax_ = loadDistributedMax_ = 0;
    const int count = m->numStates_, shown = m->stateShown_;
    if (count == 0 || shown >= count || shown < 0) return;
    const int dims = m->numDimensions();
    const bool structural = m->isThereStructural();
    const int simple = count - m->combinations_.rows();

    // One load state with a weight; the combination scan reads fewer components.
    const auto scan = [&](int state, double weight, bool combined) {
        for (int i = 0; i < m->points_.size(); ++i) {
            const MatrixProf<double>& loads = m->points_[i]->globalLoads_;
            if (!rows::has(loads, state)) continue;
            const Vector<double>& l = loads[state];
            const int forces = combined ? 2 : dims;
            for (int k = 0; k < forces && k < l.size(); ++k)
                forcePointMax_ = std::max(forcePointMax_, std::fabs(l[k]) * weight);
            if (combined) {
                if (l.size() >= 3) momentPointMax_ = std::max(momentPointMax_, std::fabs(l[2]) * weight);
            } else {
                for (int k = dims; k <= 3 * dims - 4 && k < l.size(); ++k)
                    momentPointMax_ = std::max(momentPointMax_, std::fabs(l[k]));
            }
        }
        for (int j = 0; j < m->lines_.size(); ++j) {
            const Line* line = m->lines_[j];
            for (const auto* table : {&line->loadsGlobal_, &line->loadsLocal_}) {
                if (state >= table->rows()) continue;
                for (int s = 0; s < 50 && s < (*table)[state].size(); ++s) {
                    const Vector<double>& c = (*table)[state][s];
                    if (c.size() == 0) continue;
                    forcePointMax_ = std::max(forcePointMax_, std::max(std::fabs(rows::at(c, 0)), std::fabs(rows::at(c, 1))) * weight);
                    if (c.size() >= 4) momentPointMax_ = std::max(momentPointMax_, std::fabs(c[2]) * weight);
                }
            }
            if (state < line->distributedGlobal_.rows()) {
                const int components = combined || dims != 3 ? 2 : 3;
                for (int s = 0; s < 50 && s < line->distributedGlobal_[state].size(); ++s) {
                    const Matrix<double>& d = line->distributedGlobal_[state][s];
                    for (int r = 0; r < components && r < d.rows(); ++r)
                        for (int k = 0; k < d.cols(); ++k) loadLineMax_ = std::max(loadLineMax_, std::fabs(d[r][k]) * weight);
                }
            }
            if (state < line->distributedLocal_.rows()) {
                for (int s = 0; s < 50 && s < line->distributedLocal_[state].size(); ++s) {
                    const Matrix<double>& d = line->distributedLocal_[state][s];
                    for (int k = 0; k < d.cols(); ++k) {
                        if (structural) {
                            if (d.rows() > 0) loadDistributedMax_ = std::max(loadDistributedMax_, std::fabs(d[0][k]) * weight);
                            if (d.rows() > 1) loadLineMax_ = std::max(loadLineMax_, std::fabs(d[1][k]) * weight);
                        } else if (d.rows() > 0) {
                            loadLineMax_ = std::max(loadLineMax_, std::fabs(d[0][k]) * weight);
                        }
                    }
                }
            }
        }
    };

    // The states scanned with their weights: the base state counts with each of them.
    std::vector<std::pair<int, double>> states;
    bool combined = false;
    if (shown < simple) {
        states = {{0, 1.0}, {shown, 1.0}};
    } else {
        combined = true;
        const int c = shown - simple;
        const MatrixProf<int>& rowsOf = m->combinations_;
        const MatrixProf<double>& factors = m->combinationFactors_;
        const auto factor = [&factors](int r, int i) {
            return r < factors.rows() && i < factors[r].size() ? std::fabs(factors[r][i]) : 0.0;
        };
        if (c < rowsOf.rows())
            for (int i = 1; i < rowsOf[c].size(); ++i) {
                const int t = rowsOf[c][i];
                const double f = factor(c, i);
                if (t < simple) {
                    states.emplace_back(t, f);
                } else if (t - simple < rowsOf.rows()) {
                    const int nested = t - simple;
                    for (int k = 1; k < rowsOf[nested].size(); ++k)
                        states.emplace_back(rowsOf[nested][k], f * factor(nested, k));
                }
            }
    }
    for (const auto& [state, weight] : states) {
        if (combined) scan(0, weight, true);
        scan(state, weight, combined);
    }

    if ((drawFlags_ & 0x40) == 0) return;
    const double tolerance = m->isThereField() ? 1e-12 : 1e-6;
    const auto reaction = [tolerance](const Vector<double>& r, int k) {
        const double v = rows::at(r, k);
        return std::fabs(v) < tolerance ? 0.0 : v;
    };
    for (const auto& [state, weight] : states) {
        for (int i = 0; i < m->nodes_.size(); ++i) {
            const Node* node = m->nodes_[i];
            if (state < 0 || state >= node->forces_.rows()) continue;
            const Vector<double>& r = node->forces_[state];
            bool restrained = false;
            for (int s : {0, state})
                if (s < node->restrained_.rows())
                    restrained = restrained || rows::flag(node->restrained_[s], 0) || rows::flag(node->restrained_[s], 1);
            if (restrained)
                forcePointMax_ = std::max(forcePointMax_, std::max(std::fabs(reaction(r, 0)), std::fabs(reaction(r, 1))) * weight);
            if (r.size() >= 3) momentPointMax_ = std::max(momentPointMax_, std::fabs(reaction(r, 2)) * weight);
        }
    }
}

double OpenGLFem::largestDisplacement() {
    Fem* m = model_;
    const int dims = std::min(m->numDimensions(), 3);
    std::vector<double> D(std::max(dims, 0), 0.0);
    std::vector<int> states;
    shownStates(states);
    const bool bars = m->isThereBar();
    for (int state : states) {
        for (int i = 0; i < m->nodes_.size(); ++i) {
            const Node* node = m->nodes_[i];
            if (state < 0 || state >= node->displacements_.rows()) continue;
            for (int k = 0; k < dims && k < node->displacements_[state].size(); ++k)
                D[k] = std::max(D[k], std::fabs(node->displacements_[state][k]));
        }
        if (!bars) continue;
        for (int j = 0; j < m->lines_.size(); ++j) {
            Line* line = m->lines_[j];
            const int type = line->elementType_;
            if (type < 2 || type > 12 || line->nodes_.size() == 0 || line->nodes_[0] == nullptr) continue;
            const int n = type == 2 ? 1 : drawing::roundClamped(200.0 / line->divisions_, 1, 200);
            Vector<double> v(line->nodes_[0]->dofNumbers_.size(), 0.0);
            for (int e = 0; e < line->elements_.size(); ++e) {
                auto* bar = dynamic_cast<ElementMatrixBar*>(line->elements_[e]);
                if (bar == nullptr || !bar->active_) continue;
                for (int s = 0; s <= n; ++s) {
                    v = 0.0;
                    bar->displacementX(state, s * bar->length_ / n, v, false);
                    for (int k = 0; k < dims && k < v.size(); ++k) D[k] = std::max(D[k], std::fabs(v[k]));
                }
            }
        }
    }
    double L = 0;
    for (double d : D) L = std::max(L, d);
    return L;
}

void OpenGLFem::calculateAmplificationDeform() {
    if (model_ == nullptr || model_->nodes_.size() == 0 || !model_->isThereStructural() || calculateLimits()) return;
    model_->amplification_ = drawing::amplification(largestDisplacement(), referenceLength());
}

}  // namespace kelo

// The geometry passes: the movable joint coordinates as scaled variables, the mass of the sized truss as the
// objective, its analytic gradient from the derivative of the equilibrium equations, and the finite-difference
// check that may replace it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "kelo/core/Error.h"
#include "truss/ElementMatrixBarLinkQor.h"
#include "truss/FemQor.h"
#include "truss/MaterialQor.h"
#include "truss/NodeQor.h"
#include "truss/Numerical.h"
#include "truss/Optimization.h"
#include "truss/Random.h"

namespace kelo {

// ---- Passes ----

void Optimization::optimizeGeometry(bool all, bool last) {
    try {
        const int n = model_->nodes_.size();
        if (all) {
            OptimizarGeometria(0, n);
        } else if (last) {
            OptimizarGeometria(n - 1, n);
        } else if (OptimizarGeometria(0, n)) {
            if (model_->debugGeometry_) {
                ++iteration_;
                retrySeed_ = 0;
                writeOptimization();
            }
            // Rejected: retry from seeded pushes of the start point, each from what the previous one left.
            for (int seed = 1; seed <= 5; ++seed) {
                if (model_->stop_) break;
                retrySeed_ = seed;
                OptimizarGeometria(0, model_->nodes_.size());
                if (model_->debugGeometry_) {
                    --reportMark_;
                    writeOptimization();
                }
            }
            retrySeed_ = -1;
            if (model_->debugGeometry_) {
                --iteration_;
                --reportMark_;
            }
        }
    } catch (Error& e) {
        retrySeed_ = -1;
        throw Error(e.message_, e.kind_ == 3 ? 3 : e.kind_ == 2 ? 2 : 1);
    } catch (const Numerical::Abandoned&) {
        throw;   // a pause leaves the iteration: the run loop brings the model back
    } catch (...) {
        retrySeed_ = -1;
        throw Error("Error en optimización: Indeterminado", 3);
    }
}

bool Optimization::OptimizarGeometria(int first, int last) {
    current_ = this;
    const double old = objective_;
    bool saved = false;
    try {
        Vector<double> start, lower, upper;
        ParametrosOptimizacion(first, last, start, lower, upper);
        if (variableCount_ == 0) return false;
        saveTopology(1);
        saved = true;

        Vector<double> x;
        double f = 0.0;
        const bool failed = Numerical::minimize(FuncionGeometria, GradientesFuncionGeometria, start, lower, upper, x, f);
        if (f < 0.0) ++fallbackCount_;

        if (heavier(objective_, old) ||
            (massRatio(objective_, old) > 0.9999999999 && variableCount_ * 0.25 > gradientEvaluations_ &&
             !model_->stop_)) {
            resumeTopology(1);
            return true;
        }
        // The truss stays as the last callback left it; a minimisation that failed is sized once more.
        if (failed) optimizeSize();
        return false;
    } catch (Error& e) {
        if (e.kind_ == 3) throw Error(e.message_, 3);
        // Before this pass saved its undo point the truss is still the one the pass started from.
        if (saved) resumeTopology(1);
        return true;
    } catch (const Numerical::Abandoned&) {
        throw;
    } catch (...) {
        if (saved) resumeTopology(1);
        return true;
    }
}

void Optimization::initVariables(int first, int last) {
    FemQor& model = *model_;
    DimensionarMoviles();
    variableCount_ = 0;
    for (int i = 0; i < model.nodes_.size(); ++i) {
        NodeQor* joint = static_cast<NodeQor*>(model.nodes_[i]);
        if (joint->active_) joint->variableIndex_ = -1;
    }
    for (int i = first; i < last && i < model.nodes_.size(); ++i) {
        NodeQor* joint = static_cast<NodeQor*>(model.nodes_[i]);
        if (!joint->active_) continue;
        for (int a = 0; a < 2 && a < joint->movable_.size(); ++a)
            if (joint->movable_[a]) joint->variableIndex_[a] = variableCount_++;
    }
    if (variableCount_ == 0) return;
    variableComponents_.resize(variableCount_);
    variableJoints_.resize(variableCount_);
    for (int v = 0; v < variableCount_; ++v) {
        variableComponents_[v] = -1;
        variableJoints_[v] = nullptr;
    }
    for (int i = first; i < last && i < model.nodes_.size(); ++i) {
        NodeQor* joint = static_cast<NodeQor*>(model.nodes_[i]);
        if (!joint->active_) continue;
        for (int a = 0; a < 2; ++a) {
            const int v = joint->variableIndex_[a];
            if (v < 0) continue;
            variableComponents_[v] = a;
            variableJoints_[v] = joint;
        }
    }
}

void Optimization::variableFrame() {
    FemQor& model = *model_;
    const int d = std::min(model.numDimensions(), 3);
    // The model's box: the design domain, or the joints' own extent where no domain is given.
    for (int i = 0; i < d; ++i) {
        variableOrigin_[i] = i < model.boxMin_.size() ? model.boxMin_[i] : 0.0;
        variableScale_[i] =
            std::max(i < model.boxSize_.size() ? model.boxSize_[i] : 0.0, model.fromLengthUnit(1e-12, 1));
        variableOnJoints_[i] = false;
    }
    // A domain far wider than the truss (limits that bind nothing, written as huge numbers) leaves the joints a
    // sliver of the variables' range: the minimiser's steps and tests would then depend on how wide the limits
    // were written, and from about 1e12 times the truss's size a double no longer tells the joints' places
    // apart. The variables then take the joints' own box, whatever the width.
    double lowest[3], highest[3];
    for (int i = 0; i < d; ++i) {
        lowest[i] = std::numeric_limits<double>::infinity();
        highest[i] = -std::numeric_limits<double>::infinity();
    }
    for (int n = 0; n < model.nodes_.size(); ++n) {
        const Vector<double>& x = model.nodes_[n]->coordinates_;
        for (int i = 0; i < d && i < x.size(); ++i) {
            lowest[i] = std::min(lowest[i], x[i]);
            highest[i] = std::max(highest[i], x[i]);
        }
    }
    double reach = 0.0;
    for (int i = 0; i < d; ++i)
        if (highest[i] > lowest[i]) reach = std::max(reach, highest[i] - lowest[i]);
    if (!(reach > 0.0) || !std::isfinite(reach)) return;
    for (int i = 0; i < d; ++i) {
        if (!(variableScale_[i] > FAR_DOMAIN * reach)) continue;
        variableOrigin_[i] = lowest[i];
        variableScale_[i] = highest[i] > lowest[i] ? highest[i] - lowest[i] : reach;
        variableOnJoints_[i] = true;
    }
}

void Optimization::ParametrosOptimizacion(int first, int last, Vector<double>& x, Vector<double>& lower,
                                          Vector<double>& upper) {
    FemQor& model = *model_;
    initVariables(first, last);
    objectiveScale_ = model.mass_ == 0.0 ? 1.0 : model.mass_;
    variableFrame();

    x.resize(variableCount_);
    lower.resize(variableCount_);
    upper.resize(variableCount_);
    // Where a retry pushes each variable: towards the middle of its limits. On an axis whose variables span the
    // joints' own box the limits are far, and their scaled values carry the rounding of their size: the middle
    // is then taken from the limits themselves, so that it is the same point however far they are.
    std::vector<double> middle(static_cast<std::size_t>(variableCount_), 0.0);
    for (int i = first; i < last && i < model.nodes_.size(); ++i) {
        const NodeQor* joint = static_cast<const NodeQor*>(model.nodes_[i]);
        if (!joint->active_) continue;
        for (int c = 0; c < 2; ++c) {
            const int v = joint->variableIndex_[c];
            if (v < 0) continue;
            const double origin = variableOrigin_[c];
            const double scale = variableScale_[c];
            x[v] = (joint->coordinates_[c] - origin) / scale;
            lower[v] = -2147483647.0;
            upper[v] = 2147483647.0;
            if (model.constraintsGiven_) {
                if (c < joint->lowerLimits_.size())
                    lower[v] = std::max(lower[v], (joint->lowerLimits_[c] - origin) / scale);
                if (c < joint->upperLimits_.size())
                    upper[v] = std::min(upper[v], (joint->upperLimits_[c] - origin) / scale);
            }
            double& centre = middle[static_cast<std::size_t>(v)];
            centre = (lower[v] + upper[v]) / 2;
            if (variableOnJoints_[c] && model.constraintsGiven_ && c < joint->lowerLimits_.size() &&
                c < joint->upperLimits_.size())
                centre = (joint->lowerLimits_[c] / 2 + joint->upperLimits_[c] / 2 - origin) / scale;
        }
    }

    if (retrySeed_ < 1) return;
    // A retry starts a tiny step away, towards the middle of the bounds, on the coordinates whose gradient
    // disagrees with its finite-difference estimate (on all of them when none does).
    Random::srand(static_cast<unsigned>(retrySeed_));
    Vector<double> gradient(variableCount_, 0.0);
    std::unique_ptr<bool[]> marks(new bool[variableCount_ > 0 ? variableCount_ : 1]());
    gradientFunctionGeometry(x.data_, gradient.data_, true, false, marks.get(), true);
    bool any = false;
    for (int v = 0; v < variableCount_; ++v) any = any || marks[v];
    for (int v = 0; v < variableCount_; ++v) {
        if (any && !marks[v]) continue;
        const double step = Random::rand() * 1e-6 / 32767.0;
        if (middle[static_cast<std::size_t>(v)] > x[v]) x[v] += step;
        else x[v] -= step;
    }
}

// ---- Objective ----

void Optimization::FuncionGeometria(int*, double* x, double* f) { current_->functionGeometry(x, *f); }

void Optimization::GradientesFuncionGeometria(int*, double* x, double* g) {
    current_->gradientFunctionGeometry(x, g, true);
}

void Optimization::functionGeometry(double* x, double& f) {
    operatingSystem();
    if (model_->stop_) {
        f = 0.0;
        return;
    }
    SetGeometria(x);
    optimizeSize();
    f = objective_ / objectiveScale_;
    // A geometry that cannot be sized must look far heavier than the truss: the marker is a mass in the
    // truss's own unit, and the same truss written in millimetres rather than metres weighs more than it. A
    // truss that carries a huge load weighs more than the marker even in its own unit, hence the floor, far
    // above the truss at the start (1 in this frame).
    if (isInfeasible(objective_)) f = std::max(model_->fromLengthUnit(infeasible_, 3) / objectiveScale_, 8192.0);
}

void Optimization::SetGeometria(double* x) {
    FemQor& model = *model_;
    for (int i = 0; i < model.nodes_.size(); ++i) {
        NodeQor* joint = static_cast<NodeQor*>(model.nodes_[i]);
        if (!joint->active_) continue;
        bool moved = false;
        for (int a = 0; a < 2; ++a) {
            const int v = joint->variableIndex_[a];
            if (v < 0) continue;
            joint->coordinates_[a] = variableOrigin_[a] + x[v] * variableScale_[a];
            moved = true;
        }
        if (moved) model.transformFemGlobals(joint);
    }
    const Vector<Element*>& active = model.activeElements();
    for (int i = 0; i < active.size(); ++i) trussBar(active[i])->fullMatricesLocal(false, true);
}

void Optimization::GetGeometria(double* x) {
    FemQor& model = *model_;
    for (int i = 0; i < model.nodes_.size(); ++i) {
        const NodeQor* joint = static_cast<const NodeQor*>(model.nodes_[i]);
        if (!joint->active_) continue;
        for (int a = 0; a < 2; ++a) {
            const int v = joint->variableIndex_[a];
            if (v >= 0) x[v] = (joint->coordinates_[a] - variableOrigin_[a]) / variableScale_[a];
        }
    }
}

void Optimization::TraceGeomOptim(int evaluation) {
    if (!geometryStatusShown_) return;
    runClock_.pause(true);
    if (isInfeasible(objective_))
        model_->setStatusText("Optimizando geometría (ite/var=%i/%i, masa=inestable)", evaluation, variableCount_);
    else
        model_->setStatusText("Optimizando geometría (ite/var=%i/%i, masa=%0.9g)", evaluation, variableCount_,
                              model_->toDataUnit(objective_, 3));
    operatingSystem();
    runClock_.pause(false);
}

// ---- Gradient ----

void Optimization::gradientFunctionGeometry(double* x, double* g, bool trace) {
    const bool check = model_->gradientCheck_ != 0;
    gradientFunctionGeometry(x, g, check, check, nullptr, trace);
}

void Optimization::gradientFunctionGeometry(double* x, double* g, bool check, bool report, bool* mismatch,
                                            bool trace) {
    operatingSystem();
    ++gradientEvaluations_;
    if (trace) {
        if (model_->stop_) {
            for (int i = 0; i < variableCount_; ++i) g[i] = 0.0;
            return;
        }
        TraceGeomOptim(gradientEvaluations_);
    }

    SetGeometria(x);
    // No solution of the equilibrium equations means no equilibrium of this geometry: the analytic gradient is
    // then taken as zero.
    if (gradientAdjoint(g))
        for (int i = 0; i < variableCount_; ++i) g[i] = 0.0;

    if (!check) return;
    const double h = 1e-8;
    for (int i = 0; i < variableCount_; ++i) {
        double fm = 0.0, fp = 0.0, f0 = 0.0;
        x[i] -= 1e-8;
        functionGeometry(x, fm);
        x[i] += 2e-8;
        functionGeometry(x, fp);
        x[i] -= 1e-8;
        functionGeometry(x, f0);
        const double backward = (f0 - fm) / h;
        const double forward = (fp - f0) / h;
        const double central = (fp - fm) * 0.5 / h;
        const double eb = std::fabs(g[i] - backward);
        const double ew = std::fabs(g[i] - forward);
        const double ec = std::fabs(g[i] - central);
        double estimate = central;
        if (eb < ew && eb < ec) estimate = backward;
        else if (ew < eb && ew < ec) estimate = forward;

        if (mismatch) {
            if (g[i] == 0.0) mismatch[i] = false;
            else if (std::fabs(g[i]) >= 1.0) mismatch[i] = std::fabs(estimate / g[i] - 1.0) > 0.01;
            else mismatch[i] = std::fabs(estimate - g[i]) > 0.01;
            if (mismatch[i] && report) {
                runClock_.pause(true);
                drawOptimization();
                char text[512];
                std::snprintf(text, sizeof(text),
                              "Error en optimización: El gradiente analítico (variable %i) no coincide con el "
                              "numérico\nVariable %i = %g\nGradiente analítico = %g\nGradiente numérico = %g\n"
                              "Diferencia relativa = %g %%",
                              i, i, x[i], g[i], estimate, std::fabs((estimate / g[i] - 1.0) * 100.0));
                showMessage(text);
                runClock_.pause(false);
            }
        }
        g[i] = estimate;
    }
}

// The derivative of the mass by the adjoint method. The mass is the sum over the bars of rho_e A_e(N_e, L_e) L_e,
// and the forces solve C N = P, so that a variable x changes them by dN = -C^-1 (dC/dx) N. With w_e = dM/dN_e
// through the area, the force part of dM/dx is -w^T C^-1 (dC/dx) N = -lambda^T (dC/dx) N, lambda solving
// C^T lambda = w: one solve for all the variables. dC/dx has entries only in the columns of the bars at the
// variable's joint, so each variable costs in proportion to that joint's active bars. The length part,
// rho_e (A_e + the slenderness area's change) dL_e/dx, belongs to those bars too. True when C^T cannot be
// solved (not square, or singular).
bool Optimization::gradientAdjoint(double* g) {
    FemQor& model = *model_;
    const int m = dofJoints_.size();
    const Vector<Element*>& active = model.activeElements();
    const int bars = active.size();
    if (m > 0 && bars != m) return true;

    const bool alternativeFloor = model_->minimumAreaGeometry_ > 0.0;
    std::vector<double> w(static_cast<std::size_t>(bars), 0.0);         // dM/dN through the area
    std::vector<double> perLength(static_cast<std::size_t>(bars), 0.0);  // dM/dL
    std::vector<int> rows, columns;
    std::vector<double> values;
    rows.reserve(static_cast<std::size_t>(4 * bars));
    columns.reserve(static_cast<std::size_t>(4 * bars));
    values.reserve(static_cast<std::size_t>(4 * bars));
    for (int k = 0; k < bars; ++k) {
        ElementMatrixBarLinkQor* bar = trussBar(active[k]);
        const double N = bar->axialForce();
        const double A = bar->values_[0];
        const double L = bar->length_;
        const MaterialQor* material = static_cast<const MaterialQor*>(bar->material_);
        const double rho = N < 0.0 ? material->densityCompression_ : material->density_;
        double lambda = 0.0;
        const double slender = slendernessArea(bar, N, lambda);
        double lengthArea = 0.0;  // the area's change with the length
        if (!areaAtFloor(A, alternativeFloor)) {
            if (A == slender && A > 0.0) lengthArea = 2.0 * L / (lambda * lambda * bar->values_[1]);
            else w[static_cast<std::size_t>(k)] = rho * L * areaForceSlope(bar, N);
        }
        perLength[static_cast<std::size_t>(k)] = rho * (A + lengthArea * L);
        // Row k of C^T: the bar's direction at the free components of its ends, from the first to the second.
        const Vector<double>& c = bar->rotation_[0];
        for (int end = 0; end < 2; ++end) {
            const NodeQor* joint = static_cast<const NodeQor*>(bar->nodes_[end]);
            for (int b = 0; b < joint->freeDofIndex_.size() && b < c.size(); ++b) {
                const int q = joint->freeDofIndex_[b];
                if (q < 0 || q >= m) continue;
                rows.push_back(k);
                columns.push_back(q);
                values.push_back(end == 0 ? c[b] : -c[b]);
            }
        }
    }
    std::vector<double> adjoint(w);
    if (m > 0 && Numerical::solve(m, rows, columns, values, adjoint, &equilibriumLu_)) return true;

    // The active bars at each joint that carries a variable.
    std::unordered_map<const Node*, std::vector<int>> barsAt;
    for (int v = 0; v < variableCount_; ++v) barsAt[variableJoints_[v]];
    for (int k = 0; k < bars; ++k)
        for (int end = 0; end < 2; ++end) {
            const auto found = barsAt.find(active[k]->nodes_[end]);
            if (found != barsAt.end()) found->second.push_back(k);
        }

    for (int v = 0; v < variableCount_; ++v) {
        const Node* P = variableJoints_[v];
        const int a = variableComponents_[v];
        double sum = 0.0;
        for (const int k : barsAt[P]) {
            const ElementMatrixBarLinkQor* bar = trussBar(active[k]);
            const Vector<double>& c = bar->rotation_[0];
            const double L = bar->length_;
            const bool first = bar->nodes_[0] == P;
            const double sign = first ? -1.0 : 1.0;  // moving P lengthens the bar along -c or +c
            sum += perLength[static_cast<std::size_t>(k)] * sign * c[a] * variableScale_[a];
            // (dC/dx N)_q for the free components q at the bar's ends, weighed by lambda_q.
            double force = 0.0;
            for (int end = 0; end < 2; ++end) {
                const NodeQor* joint = static_cast<const NodeQor*>(bar->nodes_[end]);
                for (int b = 0; b < joint->freeDofIndex_.size() && b < c.size(); ++b) {
                    const int q = joint->freeDofIndex_[b];
                    if (q < 0 || q >= m) continue;
                    const double d = a == b ? (1.0 - c[b] * c[b]) / L * variableScale_[b]
                                            : -c[b] * c[a] / L * variableScale_[a];
                    force += adjoint[static_cast<std::size_t>(q)] * sign * (end == 0 ? d : -d);
                }
            }
            sum -= bar->axialForce() * force;
        }
        g[v] = sum / objectiveScale_;
    }
    return false;
}

void Optimization::MatrizCosenos(Matrix1<double>& C) {
    C = 0.0;
    const int m = dofJoints_.size();
    for (int i = 0; i < m; ++i) {
        Node* joint = dofJoints_[i];
        const int axis = dofComponents_[i];
        for (int b = 0; b < joint->elements_.size(); ++b) {
            ElementMatrixBarLinkQor* bar = trussBar(joint->elements_[b]);
            if (!bar->active_ || bar->activeIndex_ < 0 || bar->activeIndex_ >= C.cols()) continue;
            const double c = bar->rotation_[0][axis];
            C[i][bar->activeIndex_] = bar->nodes_[0] == joint ? c : -c;
        }
    }
}

void Optimization::MatrizInversaCosenos(Matrix1<double>& C) {
    MatrizCosenos(C);
    Numerical::inverse(C, C);
}

void Optimization::DerivadaMatrizCosenosVariable(Node* P, int a, Matrix1<double>& D) {
    const int m = dofJoints_.size();
    for (int i = 0; i < m; ++i) {
        Node* joint = dofJoints_[i];
        const int b = dofComponents_[i];
        for (int k = 0; k < joint->elements_.size(); ++k) {
            ElementMatrixBarLinkQor* bar = trussBar(joint->elements_[k]);
            if (!bar->active_ || bar->activeIndex_ < 0 || bar->activeIndex_ >= D.cols()) continue;
            const Vector<double>& c = bar->rotation_[0];
            const double L = bar->length_;
            double d = 0.0;
            if (bar->nodes_[0] == P) {
                d = a == b ? -(1.0 - c[b] * c[b]) / L * variableScale_[b] : c[b] * c[a] / L * variableScale_[a];
            } else if (bar->nodes_[1] == P) {
                d = a == b ? (1.0 - c[b] * c[b]) / L * variableScale_[b] : -c[b] * c[a] / L * variableScale_[a];
            }
            D[i][bar->activeIndex_] = bar->nodes_[0] == joint ? d : -d;
        }
    }
}

double Optimization::DerivadaAxilVariable(Node* P, int, Element* e, Matrix1<double>& inverse,
                                          Matrix1<double>& D) {
    const int row = trussBar(e)->activeIndex_;
    if (row < 0 || row >= inverse.rows()) return 0.0;
    double sum = 0.0;
    for (int k = 0; k < P->elements_.size(); ++k) {
        ElementMatrixBarLinkQor* bar = trussBar(P->elements_[k]);
        if (!bar->active_ || bar->activeIndex_ < 0 || bar->activeIndex_ >= D.cols()) continue;
        const double N = bar->axialForce();
        for (int end = 0; end < 2; ++end) {
            const NodeQor* joint = static_cast<const NodeQor*>(bar->nodes_[end]);
            for (int axis = 0; axis < joint->freeDofIndex_.size(); ++axis) {
                const int q = joint->freeDofIndex_[axis];
                if (q == -1 || q >= D.rows()) continue;
                sum += inverse[row][q] * D[q][bar->activeIndex_] * N;
            }
        }
    }
    return -sum;
}

double Optimization::DerivadaMasaVariable(Node* P, int a, Element* e, Matrix1<double>& inverse,
                                          Matrix1<double>& D) {
    ElementMatrixBarLinkQor* bar = trussBar(e);
    const double c = bar->rotation_[0][a] * variableScale_[a];
    double dL = 0.0;
    if (bar->nodes_[0] == P) dL = -c;
    else if (bar->nodes_[1] == P) dL = c;

    const double N = bar->axialForce();
    const double A = bar->values_[0];
    const double L = bar->length_;
    const double dN = DerivadaAxilVariable(P, a, e, inverse, D);
    const double dA =
        dN == 0.0 ? 0.0 : DerivadaAreaFuerza(e, N, A, dL, dN, model_->minimumAreaGeometry_ > 0.0) * dN;
    const MaterialQor* material = static_cast<const MaterialQor*>(bar->material_);
    const double rho = N < 0.0 ? material->densityCompression_ : material->density_;
    return (dA * L + dL * A) * rho;
}

double Optimization::DerivadaAreaFuerza(Element* e, double N, double A, double dL, double dN,
                                        bool alternativeFloor) {
    ElementMatrixBarLinkQor* bar = trussBar(e);
    if (areaAtFloor(A, alternativeFloor)) return 0.0;
    double lambda = 0.0;
    const double m = slendernessArea(bar, N, lambda);
    if (A == m && A > 0.0) return 2.0 * bar->length_ * dL / (lambda * lambda * bar->values_[1]) / dN;
    return areaForceSlope(bar, N);
}

bool Optimization::areaAtFloor(double A, bool alternativeFloor) const {
    if (alternativeFloor) return A == model_->minimumAreaGeometry_;
    return A > 0.0 && A == model_->minimumArea_;
}

double Optimization::slendernessArea(const ElementMatrixBarLinkQor* bar, double N, double& lambda) const {
    // As the sizing computes it: none without a compression limit, none in tension without a tension limit.
    const double L = bar->length_;
    const double k = bar->values_[1];
    const double slenderT = bar->values_[2];
    const double slenderC = bar->values_[3];
    lambda = 0.0;
    if (slenderC <= 0.0) return 0.0;
    lambda = N >= 0.0 ? slenderT : slenderC;
    return lambda > 0.0 ? (L / lambda) * (L / lambda) / k : 0.0;
}

double Optimization::areaForceSlope(const ElementMatrixBarLinkQor* bar, double N) const {
    const MaterialQor* material = static_cast<const MaterialQor*>(bar->material_);
    const double forceMax = model_->forceMax_;
    if (N > 1e-8 * forceMax) return 1.0 / material->stressTension_;
    if (N < -1e-8 * forceMax) {
        if (model_->bucklingSizing_ != 0) {
            const double L = bar->length_;
            const double k = bar->values_[1];
            const double youngC = material->youngCompression_;
            const double h = std::pow(material->stressCompression_ * L / M_PI, 2.0) / (k * youngC);
            if (-N <= h) return -(L / (2.0 * M_PI)) / std::sqrt(k * youngC * -N);
        }
        return -1.0 / material->stressCompression_;
    }
    return 0.0;
}

}  // namespace kelo

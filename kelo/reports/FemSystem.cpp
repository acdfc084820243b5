// The report of the system of equations, and the dense partitioned system it writes out for small models:
// the stiffness matrix with its entry flags, the load vectors, imposed values and imposed flags of every
// simple state in input-order equation numbers, the right-hand sides reduced to the free equations, the
// rotation at an inclined support and the condensation of coupled equations.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "kelo/analysis/Fem.h"
#include "kelo/core/Clock.h"
#include "kelo/language/Language.h"
#include "kelo/model/Node.h"
#include "kelo/reports/ReportCells.h"

namespace kelo {

namespace {

// Puts back the equation numbering the model had (numbers of both orders on every node, the node numbers and
// the equation count) when it goes out of scope, whatever ended the report.
class NumberingKept {
public:
    explicit NumberingKept(Fem& model) : model_(model), dofs_(model.numDofs_) {
        for (int i = 0; i < model.nodes_.size(); ++i) {
            const Node* node = model.nodes_[i];
            nodes_.push_back({node->number_, node->originalNumber_, node->mark_, node->dofNumbers_,
                              node->originalDofNumbers_});
        }
    }
    ~NumberingKept() {
        for (int i = 0; i < model_.nodes_.size() && i < int(nodes_.size()); ++i) {
            Node* node = model_.nodes_[i];
            node->number_ = nodes_[i].number;
            node->originalNumber_ = nodes_[i].original;
            node->mark_ = nodes_[i].mark;
            node->dofNumbers_ = nodes_[i].dofs;
            node->originalDofNumbers_ = nodes_[i].originalDofs;
        }
        model_.numDofs_ = dofs_;
    }
    NumberingKept(const NumberingKept&) = delete;
    NumberingKept& operator=(const NumberingKept&) = delete;

private:
    struct Saved {
        int number, original, mark;
        Vector<int> dofs, originalDofs;
    };
    Fem& model_;
    int dofs_;
    std::vector<Saved> nodes_;
};

// Puts back every node's loads (after an analysis: its reactions) and displacements, which preparing the
// system overwrites.
class NodeResultsKept {
public:
    explicit NodeResultsKept(Fem& model) : model_(model) {
        for (int i = 0; i < model.nodes_.size(); ++i)
            nodes_.push_back({model.nodes_[i]->forces_, model.nodes_[i]->displacements_});
    }
    ~NodeResultsKept() {
        for (int i = 0; i < model_.nodes_.size() && i < int(nodes_.size()); ++i) {
            model_.nodes_[i]->forces_ = nodes_[i].forces;
            model_.nodes_[i]->displacements_ = nodes_[i].displacements;
        }
    }
    NodeResultsKept(const NodeResultsKept&) = delete;
    NodeResultsKept& operator=(const NodeResultsKept&) = delete;

private:
    struct Saved {
        Matrix<double> forces, displacements;
    };
    Fem& model_;
    std::vector<Saved> nodes_;
};

std::string translated(const std::string& text) { return std::string(Language::translate(text, 0, 0)); }

// Seconds one product of two doubles takes, stored so that the loop is really run: passes of a million
// products until 0.2 seconds have gone by.
double productTime() {
    std::vector<double> a(1000, 0.1234), b(1000, 5.6789), c(1000, 0.0);
    volatile double* out = c.data();
    Clock clock;
    clock.start();
    long long passes = 0;
    while (clock.total() < 0.2) {
        for (int i = 0; i < 1000; ++i)
            for (int j = 0; j < 1000; ++j) out[j] = a[i] * b[j];
        ++passes;
    }
    const double elapsed = clock.total();
    return elapsed / 1e6 / double(std::max(passes, 1LL));
}

}  // namespace

void Fem::writeSystem(std::string& text) {
    using report::kEnd;
    using report::kMark;
    NumberingKept numbering(*this);
    // A model that was never numbered has no equation count to choose the form by.
    if (numDofs_ == 0 && nodes_.size() > 0) {
        numberDofs(nullptr, true);
        coupleDofs(nullptr);
    }

    if (numDofs_ > 64) {
        long long D, BI, BR, PI, PR, SP;
        stiffnessMatrix(D, BI, BR, PI, PR, SP);
        if (renumber_ && PI == PR) {
            numberDofs(nullptr, true);
            stiffnessMatrix(D, BI, BR, PI, PR, SP);
        }
        const int n = numDofs_;
        const double t = productTime();
        writeSummary(text);

        int countWidth = 1, perDofWidth = 3;
        for (long long p = 1; p < D; p *= 10) ++countWidth;
        const double perDof = double(D) / n;
        for (double p = 1.0; p < perDof; p *= 10.0) ++perDofWidth;
        const int group = countWidth + perDofWidth + 50;

        const std::string marks(4, kMark);
        text += report::rule(group + 9 + (renumber_ ? group : 0));
        text += kMark + Str::format(translated("matriz de rigidez"), 17, ' ') + marks + kMark +
                Str::format(translated("sin renumeración"), group - 14, ' ');
        if (renumber_) text += marks + kMark + Str::format(translated("con renumeración"), group - 5, ' ');
        text += kEnd;
        text += report::rule(group + 9 + (renumber_ ? group : 0));

        const std::string perDofUnit = translated(" ele/gdl");
        const auto cells = [&](long long X, bool sparse) {
            const double x = double(X);
            std::string s = kMark + Str::format(X, countWidth) + " ele";
            s += kMark + Str::format(x / n, 1, perDofWidth, 1, 0) + perDofUnit;
            s += kMark + Str::format(Str::format(8.0 * x, 3, 0, 0, 1), 12, ' ');
            if (sparse) return s + kMark + std::string(12, ' ') + kMark + std::string(9, ' ');
            const double operations = 2.0 * x * x / n;
            s += kMark + Str::format(Str::format(operations, 3, 0, 0, 2), 12, ' ');
            s += kMark + Str::format(translated(Str::format(t * operations, 3, 0, 0, 3)), 9, ' ');
            return s;
        };
        const auto row = [&](const char* name, long long input, long long current, bool sparse) {
            text += kMark + Str::format(translated(name), 8, ' ') + cells(input, sparse);
            if (renumber_) text += cells(current, sparse);
            text += kEnd;
        };
        row("densa", D, D, false);
        row("banda", BI, BR, false);
        row("perfil", PI, PR, false);
        row("dispersa", SP, SP, true);
        return;
    }

    NodeResultsKept results(*this);
    applyLoads(nullptr);
    imposeDisplacements(nullptr);
    calculateElements(nullptr);
    numberDofs(nullptr, true);
    const int S = std::max(numStates_ - combinations_.rows(), 0);
    const int n = numDofs_;
    MatrixProf<double> U(S, n, 0.0), F(S, n, 0.0), R(S, n, 0.0);
    MatrixProf<bool> P(S, n, false);
    MatrixSym1<double> K(n, 0.0);
    MatrixSym1<bool> E(n, false);
    Vector<bool> C(n, false);
    systemAssembling(U, P, F, K, E);
    text.clear();
    systemImposed(R, U, P, F, K);
    systemText(text, 0, false, C, P, F, R, K, E);
    coupleDofs(nullptr);
}

void Fem::systemAssembling(MatrixProf<double>& U, MatrixProf<bool>& P, MatrixProf<double>& F, MatrixSym1<double>& K,
                           MatrixSym1<bool>& E) {
    MatrixCsr<double> assembled;
    matrixAssembly(assembled, true, nullptr);
    const int n = K.rows();
    for (int j = 0; j < assembled.rows_ && j < n; ++j) {
        for (long long q = assembled.rowStart_[j]; q < assembled.rowStart_[j] + assembled.used_[j]; ++q) {
            const int c = assembled.slotColumn_[q];
            if (c < 0 || c > j) continue;
            K(j, c) = assembled.slotValue_[q];
            E(j, c) = true;
        }
    }
    const int S = std::min({F.rows(), U.rows(), P.rows()});
    for (int s = 1; s < S; ++s) vectorAssembly(s, F[s], U[s], P[s], true);
}

void Fem::systemImposed(MatrixProf<double>& R, MatrixProf<double>& U, MatrixProf<bool>& P, MatrixProf<double>& F,
                        MatrixSym1<double>& K) {
    const int n = K.rows();
    const int S = std::min({R.rows(), U.rows(), P.rows(), F.rows()});
    for (int s = 1; s < S; ++s) {
        for (int j = 0; j < n && j < R[s].size() && j < F[s].size(); ++j) {
            R[s][j] = F[s][j];
            if (report::at(P, s, j)) continue;
            for (int k = 0; k < n; ++k)
                if (report::at(P, s, k)) R[s][j] -= K(j, k) * report::at(U, s, k);
        }
    }
}

bool Fem::systemInclining(MatrixProf<double>& G, MatrixSym1<double>& K) {
    if (!isThereStructural()) return false;
    const int n = K.rows();
    // The in-plane pair of every active node whose two numbers are equations of this system.
    const auto pairOf = [n](const Node* node, int& p, int& q) {
        if (!node->active_ || node->originalDofNumbers_.size() < 2) return false;
        p = node->originalDofNumbers_[0];
        q = node->originalDofNumbers_[1];
        return p >= 0 && q >= 0 && p < n && q < n;
    };
    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i < nodes_.size(); ++i) {
        int p, q;
        if (!pairOf(nodes_[i], p, q)) continue;
        bool listed = false;
        for (const auto& pair : pairs) listed = listed || pair.first == p;
        if (!listed) pairs.emplace_back(p, q);
    }
    int J = -1, V = -1;
    double a = 0.0;
    for (int i = 0; i < nodes_.size() && J < 0; ++i) {
        const Node* node = nodes_[i];
        if (!node->active_ || node->angles_.rows() < 1) continue;
        a = report::at(node->angles_, 0, 0) + report::at(node->angles_, 1, 0);
        if (a == 0.0) continue;
        int p, q;
        if (pairOf(node, p, q)) {
            J = p;
            V = q;
        }
    }
    if (J < 0) return false;

    const double c = std::cos(a), d = std::sin(a);
    const auto put = [&K](int i, int j, double v) {
        if (i >= j) K(i, j) = v;
    };
    for (const auto& [p, q] : pairs) {
        if (p <= J) {
            // T A on the node's rows; for its own pair then (T A) T'.
            const double a11 = K(J, p), a12 = K(J, q), a21 = K(V, p), a22 = K(V, q);
            double b11 = c * a11 + d * a21, b12 = c * a12 + d * a22;
            double b21 = -d * a11 + c * a21, b22 = -d * a12 + c * a22;
            if (p < J) {
                put(J, p, b11);
                put(J, q, b12);
                put(V, p, b21);
                put(V, q, b22);
                continue;
            }
            const double r11 = b11 * c + b12 * d, r12 = -b11 * d + b12 * c;
            const double r21 = b21 * c + b22 * d, r22 = -b21 * d + b22 * c;
            put(p, J, r11);
            put(p, V, r12);
            put(q, J, r21);
            put(q, V, r22);
        } else {
            const double a11 = K(p, J), a12 = K(p, V), a21 = K(q, J), a22 = K(q, V);
            put(p, J, a11 * c + a12 * d);
            put(p, V, -a11 * d + a12 * c);
            put(q, J, a21 * c + a22 * d);
            put(q, V, -a21 * d + a22 * c);
        }
    }
    if (G.rows() > 1 && G[1].size() > std::max(J, V)) {
        const double gJ = G[1][J], gV = G[1][V];
        G[1][J] = c * gJ + d * gV;
        G[1][V] = -d * gJ + c * gV;
    }
    return true;
}

bool Fem::systemCoupling(Vector<bool>& C, MatrixProf<bool>& P, MatrixProf<double>& G, MatrixSym1<double>& K,
                         MatrixSym1<bool>& E) {
    if (!isThereCoupling()) return false;
    numberDofs(nullptr, false);
    coupleDofs(nullptr);
    // q maps the uncoupled input-order equations to the coupled ones; it is sized by the equations met, and
    // only those the tables hold are used.
    std::vector<int> q;
    for (int i = 0; i < nodes_.size(); ++i) {
        const Node* node = nodes_[i];
        if (!node->active_) continue;
        for (int j = 0; j < node->originalDofNumbers_.size(); ++j) {
            const int g = node->originalDofNumbers_[j];
            if (g < 0) continue;
            const int t = int(q.size());
            if (t < C.size() && std::find(q.begin(), q.end(), g) != q.end()) C[t] = true;
            q.push_back(g);
        }
    }
    numberDofs(nullptr, true);

    int N = std::min({int(q.size()), K.rows(), C.size()});
    if (G.rows() > 1) N = std::min(N, G[1].size());
    const auto free = [&P](int j) { return !report::at(P, 1, j); };
    std::vector<double> y(std::size_t(N), 0.0);
    MatrixSym1<double> Z(N, 0.0);
    const auto inRange = [N](int g) { return g >= 0 && g < N; };
    for (int j = 0; j < N; ++j) {
        if (!free(j) || !inRange(q[j])) continue;
        const int g = q[j];
        if (G.rows() > 1) y[g] += G[1][j];
        for (int k = 0; k < N; ++k) {
            if (!free(k) || !inRange(q[k])) continue;
            const int h = q[k];
            if (g >= h && E(j, k)) {
                Z(g, h) += K(j, k);
                E(g, h) = true;
            }
        }
    }
    for (int j = 0; j < N; ++j) {
        if (!free(j) || C[j] || !inRange(q[j])) continue;
        const int g = q[j];
        if (G.rows() > 1) G[1][j] = y[g];
        for (int l = 0; l <= j; ++l) {
            if (!free(l) || C[l] || !inRange(q[l])) continue;
            const int h = q[l];
            const int x = std::max(g, h), z = std::min(g, h);
            if (E(x, z)) {
                K(j, l) = Z(x, z);
                E(j, l) = true;
            }
        }
    }
    return true;
}

}  // namespace kelo

// The dense partitioned system as text: a rule, the title with the headings of the matrix and of the
// right-hand sides, a rule, then one line per equation shown with the lower triangle of the stiffness matrix
// and one right-hand side per simple load state. The layout chooses the equations: all of them (0, 1), those
// free in load state 1 (2), or those free and not coupled to an earlier one (3).
#include <algorithm>
#include <cmath>
#include <vector>

#include "kelo/analysis/Fem.h"
#include "kelo/language/Language.h"
#include "kelo/reports/ReportCells.h"

namespace kelo {

void Fem::systemText(std::string& text, int layout, bool primed, Vector<bool>& C, MatrixProf<bool>& P,
                     MatrixProf<double>& F, MatrixProf<double>& R, MatrixSym1<double>& K, MatrixSym1<bool>& E) {
    using report::kEnd;
    using report::kMark;
    const report::Layout cells(precise_);
    const int w = cells.width;
    const int n = std::min(numDofs_, K.rows());
    const int S = numStates_ - combinations_.rows();
    if (layout < 0) layout = 0;

    std::vector<int> shown;
    for (int j = 0; j < n; ++j) {
        const bool free = !report::at(P, 1, j);
        const bool coupled = j < C.size() && C[j];
        if (layout <= 1 || (layout == 2 && free) || (layout == 3 && free && !coupled)) shown.push_back(j);
    }
    int rules, filler;
    if (layout <= 1) {
        rules = n;
        filler = n - 2;
    } else {
        int m = 0;
        for (int j = 0; j < n; ++j) {
            const bool free = !report::at(P, 1, j);
            const bool coupled = j < C.size() && C[j];
            if (free && (layout == 2 || !coupled)) ++m;
        }
        rules = std::max(m, 1) + 1;
        filler = m - 1;
    }

    std::string name, headings;
    const auto head = [w](const std::string& t) { return Str::textTab(kMark, true, w, 0, 1, t.c_str()); };
    const auto state = [](int s) { return Str::format(s, 0); };
    switch (layout) {
    case 0:
        name = "K";
        for (int s = 1; s < S; ++s) headings += head("r" + state(s) + "-f" + state(s));
        break;
    case 1:
        name = "K'";
        headings = head("r'1-f'1");
        break;
    case 2:
        name = primed ? "KLL'" : "KLL";
        for (int s = 1; s < S; ++s)
            headings += head(primed ? "rL'" + state(s) + "-fL'" + state(s) : "rL" + state(s) + "-fL" + state(s));
        break;
    default:
        name = primed ? "KLLa" : "KLLa'";
        headings = head(primed ? "rLa1-fLa1" : "rLa'1-fLa'1");
        break;
    }

    const std::string rule = report::rule(w * rules + (S >= 2 ? w * (S - 1) : 0));
    text += rule;
    text += Language::translate(Str::textTab(kMark, false, w, 0, 1, "ensamblaje"), 1, 0);
    if (filler > 0) text += std::string(std::size_t(filler * (w - 1)), ' ') + std::string(std::size_t(filler), kMark);
    text += head(name) + headings + kEnd;
    text += rule;

    const auto value = [&cells](double v) { return report::real(cells, v, 1e-6); };
    const std::string blank = report::blank(w);
    for (int j : shown) {
        if (layout >= 2) text += kMark + Str::format(j + 1, w - 1);
        for (int k : shown) {
            if (k <= j) text += E(j, k) ? value(K(j, k)) : blank;
            else text += blank;
        }
        for (int s = 1; s < S; ++s) text += value(report::at(layout <= 1 ? F : R, s, j));
        text += kEnd;
    }
}

}  // namespace kelo

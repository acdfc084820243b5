#include "truss/Numerical.h"

#include <glpk.h>

#include <cmath>
#include <vector>

namespace kelo {

namespace {

constexpr double NO_BOUND = 2147483647.0;   // an absent lower bound; its negative is an absent upper bound

bool isMarker(double value, double marker) { return value == marker || std::fabs(value - marker) < 1e-15; }

// GLPK's kind of a column from its two bounds.
int columnKind(double lower, double upper) {
    if (lower == upper) return GLP_FX;
    bool noLower = isMarker(lower, NO_BOUND);
    bool noUpper = isMarker(upper, -NO_BOUND);
    if (noLower && noUpper) return GLP_FR;
    if (noLower) return GLP_UP;
    if (noUpper) return GLP_LO;
    return GLP_DB;
}

// GLPK's kind of a row from its type.
int rowKind(int type) {
    switch (type) {
        case 0: return GLP_FX;
        case 1: return GLP_UP;
        case 2: return GLP_LO;
        case 3: return GLP_DB;
        default: return GLP_FR;
    }
}

}  // namespace

bool Numerical::simplex(const Vector<double>& values, const Vector<int>& entryRows,
                        const Vector<int>& entryColumns, const Vector<double>& rowLower,
                        const Vector<double>& rowUpper, const Vector<double>& costs, const Vector<int>& rowTypes,
                        const Vector<double>& columnLower, const Vector<double>& columnUpper, double& objective,
                        Vector<double>& primal, Vector<double>& duals) {
    int n = primal.size();
    int m = duals.size();
    int entries = entryRows.size();
    // GLPK ends the process on a problem without columns or rows: that is a failed programme here.
    if (n < 1 || m < 1) return true;

    glp_prob* problem = glp_create_prob();
    glp_set_obj_dir(problem, GLP_MIN);
    glp_add_cols(problem, n);
    for (int j = 1; j <= n; ++j) {
        glp_set_obj_coef(problem, j, costs[j - 1]);
        double lower = columnLower[j - 1];
        double upper = columnUpper[j - 1];
        glp_set_col_bnds(problem, j, columnKind(lower, upper), lower, upper);
    }
    glp_add_rows(problem, m);
    for (int i = 1; i <= m; ++i) glp_set_row_bnds(problem, i, rowKind(rowTypes[i - 1]), rowLower[i - 1], rowUpper[i - 1]);

    // GLPK reads the triplets from position 1.
    std::vector<int> ia(static_cast<std::size_t>(entries) + 1, 0);
    std::vector<int> ja(static_cast<std::size_t>(entries) + 1, 0);
    std::vector<double> ar(static_cast<std::size_t>(entries) + 1, 0.0);
    for (int k = 0; k < entries; ++k) {
        ia[k + 1] = entryRows[k];
        ja[k + 1] = entryColumns[k];
        ar[k + 1] = values[k];
    }
    glp_load_matrix(problem, entries, ia.data(), ja.data(), ar.data());

    glp_smcp parameters;
    glp_init_smcp(&parameters);
    parameters.msg_lev = GLP_MSG_OFF;
    parameters.tol_dj = 1e-9;
    int code = glp_simplex(problem, &parameters);
    if (code != 0) code = glp_exact(problem, &parameters);
    // A solver that ends without an error code may still have found the programme infeasible or unbounded;
    // only an optimal solution has values worth reading.
    bool failed = code != 0 || glp_get_status(problem) != GLP_OPT;

    objective = glp_get_obj_val(problem);
    for (int j = 1; j <= n; ++j) primal[j - 1] = glp_get_col_prim(problem, j);
    for (int i = 1; i <= m; ++i) duals[i - 1] = glp_get_row_dual(problem, i);
    glp_delete_prob(problem);
    return failed;
}

bool Numerical::minimize(const Dfpmin::Callback& objective, const Dfpmin::Callback& gradient,
                         const Vector<double>& start, const Vector<double>& lower, const Vector<double>& upper,
                         Vector<double>& x, double& f) {
    int n = start.size();
    x.resize(n);
    for (int i = 0; i < n; ++i) x[i] = start[i];
    return Dfpmin::dfpminb(n, x.data_, lower.data_, upper.data_, GRADIENT_TOLERANCE, f, objective, gradient);
}

bool Numerical::inverse(Matrix1<double>& a, Matrix1<double>& result) {
    Matrix1<double> work(a);
    result.inverse(work);
    if (result.count_ == 0) return false;
    return isMarker(result.data_[0], 2147483647.0);
}

}  // namespace kelo

#pragma once

#include <functional>
#include <vector>

namespace kelo {

// Minimiser of a smooth function inside a box: a BFGS quasi-Newton method with a backtracking line search,
// run without bounds for as long as its iterates stay inside the box, and restarted from the start point with
// the bounded L-BFGS-B method when an accepted iterate leaves it.
//
// One minimisation at a time: the bounds and the border flag are shared state of the unit, kept until the
// next minimisation starts. Nothing is thrown here; exceptions of the callbacks pass through.
class Dfpmin {
public:
    // The user's objective writes the function value to *out; the gradient writes n values to out. n is null
    // in the BFGS phase and points at the variable count in the L-BFGS-B phase.
    using Callback = std::function<void(int* n, double* x, double* out)>;

    // The adapters' view of the function: value at x, and gradient at x into g.
    using Function = double (*)(std::vector<double>& x, void* user);
    using Gradient = void (*)(std::vector<double>& x, std::vector<double>& g, void* user);

    // What the adapters receive through their user pointer.
    struct Callbacks {
        const Callback* objective;
        const Callback* gradient;
    };

    static constexpr int ITMAX = 50000;                        // iteration limit of the BFGS phase
    static constexpr double STPMX = 100.0;                     // step limit factor
    static constexpr double EPS = 2.220446049250313e-16;       // machine epsilon
    static constexpr double TOLX = 4.0 * EPS;                  // displacement tolerance
    static constexpr double ALF = 1e-4;                        // sufficient-decrease factor
    static constexpr int CORRECTIONS = 5;                      // L-BFGS-B correction pairs
    static constexpr double FACTR = 3.666852862501036e-11;     // L-BFGS-B reduction factor, EPS^(2/3)

    static inline bool border = false;           // an iterate of the BFGS phase left the box
    static inline std::vector<double> xlower;    // bounds of the current minimisation
    static inline std::vector<double> xupper;

    // Minimises from x (n values) within [lower, upper] to the gradient tolerance gtol. False means converged:
    // x holds the minimum and f its value. True is a failure: after the iteration limit or a failed line
    // search x still holds the start point and f the last value evaluated; after the L-BFGS-B restart (taken
    // when an iterate left the box) x holds its last iterate. Whenever L-BFGS-B ran, f comes back negated,
    // so its sign tells the caller which method produced the result.
    static bool dfpminb(int n, double* x, const double* lower, const double* upper, double gtol, double& f,
                        const Callback& objective, const Callback& gradient);

    // The BFGS phase on p. False: converged, p the minimum, f its value. True: iteration limit, failed line
    // search, or an accepted iterate outside the box (border set).
    static bool dfpmin(std::vector<double>& p, double gtol, int& iterations, double& f, Function func,
                       Gradient dfunc, void* user);

    // Backtracking line search from xold along p (scaled down to length stpmax first). False: a step of
    // sufficient decrease was taken into x, or the step became negligible and x is xold again (f then holds
    // the value evaluated at that negligible step). True: p is not a descent direction, nothing evaluated.
    static bool lnsrch(std::vector<double>& xold, double fold, std::vector<double>& g, std::vector<double>& p,
                       std::vector<double>& x, double& f, double stpmax, Function func, void* user);

    // Adapters that call the user's objective or gradient (a Callbacks passed through user) with a null n.
    static double func(std::vector<double>& x, void* user);
    static void dfunc(std::vector<double>& x, std::vector<double>& g, void* user);

    Dfpmin() = delete;
};

}  // namespace kelo

#include "truss/Dfpmin.h"

#include "truss/Lbfgsb.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace kelo {

namespace {

double norm(const std::vector<double>& v) {
    double sum = 0.0;
    for (double value : v) sum += value * value;
    return std::sqrt(sum);
}

double dot(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
    return sum;
}

// Fortran CHARACTER*60: the text followed by blanks, no terminating NUL.
constexpr std::size_t TEXT_LENGTH = 60;

void setText(char (&text)[TEXT_LENGTH], const char* value) {
    std::memset(text, ' ', TEXT_LENGTH);
    std::memcpy(text, value, std::strlen(value));
}

// L-BFGS-B writes a few diagnostics to standard output whatever iprint asks for ("ascent direction in
// projection gd = ...", when a projected step is no descent): through the Fortran runtime's unit 6, which keeps
// them in its own buffer when the output is not a terminal and writes them out at some later time. While the
// routine runs, descriptor 1 points to the null device, and the runtime's buffer is emptied there before the
// descriptor points back; what the program itself had pending is written out first. The descriptor belongs to
// the whole process: under a mutex, minimisations of several threads share one diversion, the first one in
// making it and the last one out undoing it.
class QuietStandardOutput {
public:
    QuietStandardOutput() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (users_++ > 0) return;
        std::fflush(stdout);
        flushFortranOutput();
        saved_ = ::dup(STDOUT_FILENO);
        const int null = saved_ < 0 ? -1 : ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0) {
            // Nothing diverted: the output stays where it was.
            if (saved_ >= 0) ::close(saved_);
            saved_ = -1;
        }
        if (null >= 0) ::close(null);
    }
    ~QuietStandardOutput() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (--users_ > 0 || saved_ < 0) return;
        flushFortranOutput();
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
        saved_ = -1;
    }
    QuietStandardOutput(const QuietStandardOutput&) = delete;
    QuietStandardOutput& operator=(const QuietStandardOutput&) = delete;

private:
    // The runtime's FLUSH of unit 6; the runtime is loaded with the library, and without it there is nothing
    // to flush.
    static void flushFortranOutput() {
        using Flush = void (*)(int*);
        static const Flush flush = reinterpret_cast<Flush>(::dlsym(RTLD_DEFAULT, "_gfortran_flush_i4"));
        int unit = 6;
        if (flush) flush(&unit);
    }

    static inline std::mutex mutex_;
    static inline int users_ = 0;
    static inline int saved_ = -1;
};

}  // namespace

double Dfpmin::func(std::vector<double>& x, void* user) {
    const Callbacks* callbacks = static_cast<const Callbacks*>(user);
    double value = 0.0;
    (*callbacks->objective)(nullptr, x.data(), &value);
    return value;
}

void Dfpmin::dfunc(std::vector<double>& x, std::vector<double>& g, void* user) {
    const Callbacks* callbacks = static_cast<const Callbacks*>(user);
    g.resize(x.size());
    (*callbacks->gradient)(nullptr, x.data(), g.data());
}

bool Dfpmin::lnsrch(std::vector<double>& xold, double fold, std::vector<double>& g, std::vector<double>& p,
                    std::vector<double>& x, double& f, double stpmax, Function func, void* user) {
    int n = static_cast<int>(xold.size());
    double length = norm(p);
    if (length > stpmax)
        for (double& value : p) value *= stpmax / length;
    if (n <= 0) return true;

    // Only a descent direction is searched. A slope that is not a number is no descent direction either:
    // searching along it would never meet the step floor.
    double slope = dot(g, p);
    if (!(slope < 0.0)) return true;

    double largest = 0.0;
    for (int i = 0; i < n; ++i) {
        double relative = std::fabs(p[i]) / std::max(std::fabs(xold[i]), 1.0);
        if (relative > largest) largest = relative;
    }
    double alamin = EPS / largest;
    double alam = 1.0;
    double alam2 = 0.0;
    double f2 = 0.0;
    bool first = true;
    x.resize(n);
    for (;;) {
        for (int i = 0; i < n; ++i) x[i] = xold[i] + alam * p[i];
        f = func(x, user);
        // The step is negligible: give back the old point (f keeps the value just evaluated).
        if (!(alam >= alamin)) {
            x = xold;
            return false;
        }
        if (f <= fold + ALF * alam * slope) return false;

        double tmplam;
        if (first) {
            // Minimum of the parabola through f(0), f'(0) and f(1).
            tmplam = -slope / (2.0 * (f - fold - slope));
            first = false;
        } else {
            // Minimum of the cubic through f(0), f'(0) and the last two trials.
            double rhs1 = f - fold - alam * slope;
            double rhs2 = f2 - fold - alam2 * slope;
            double a = (rhs1 / (alam * alam) - rhs2 / (alam2 * alam2)) / (alam - alam2);
            double b = (-alam2 * rhs1 / (alam * alam) + alam * rhs2 / (alam2 * alam2)) / (alam - alam2);
            if (a == 0.0) {
                tmplam = -slope / (2.0 * b);
            } else {
                double disc = b * b - 3.0 * a * slope;
                if (disc < 0.0) tmplam = 0.5 * alam;
                else if (b <= 0.0) tmplam = (-b + std::sqrt(disc)) / (3.0 * a);
                else tmplam = -slope / (b + std::sqrt(disc));
            }
            if (tmplam > 0.5 * alam) tmplam = 0.5 * alam;
        }
        alam2 = alam;
        f2 = f;
        // Never shrink by more than a factor of ten; an undefined trial step shrinks by ten.
        alam = tmplam > 0.1 * alam ? tmplam : 0.1 * alam;
    }
}

bool Dfpmin::dfpmin(std::vector<double>& p, double gtol, int& iterations, double& f, Function func,
                    Gradient dfunc, void* user) {
    int n = static_cast<int>(p.size());
    double fp = func(p, user);
    f = fp;
    std::vector<double> g(n);
    dfunc(p, g, user);

    // Inverse Hessian estimate, row-major n × n, starting as the identity.
    std::vector<double> h(static_cast<std::size_t>(n) * n, 0.0);
    for (int i = 0; i < n; ++i) h[static_cast<std::size_t>(i) * n + i] = 1.0;
    std::vector<double> xi(n), pnew(n), dg(n), hdg(n), u(n);
    for (int i = 0; i < n; ++i) xi[i] = -g[i];
    double stpmax = STPMX * std::max(norm(p), static_cast<double>(n));

    for (int its = 0;; ++its) {
        iterations = its;
        if (its >= ITMAX) return true;
        if (lnsrch(p, fp, g, xi, pnew, f, stpmax, func, user)) return true;
        fp = f;

        // Take the step; the bounds are looked at only here, on an accepted iterate.
        for (int i = 0; i < n; ++i) {
            xi[i] = pnew[i] - p[i];
            p[i] = pnew[i];
            std::size_t k = static_cast<std::size_t>(i);
            if ((k < xlower.size() && p[i] < xlower[k]) || (k < xupper.size() && p[i] > xupper[k])) {
                border = true;
                return true;
            }
        }
        double test = 0.0;
        for (int i = 0; i < n; ++i) {
            double relative = std::fabs(xi[i]) / std::max(std::fabs(p[i]), 1.0);
            if (relative > test) test = relative;
        }
        if (test < TOLX) return false;

        dg = g;
        dfunc(p, g, user);
        test = 0.0;
        double scale = std::max(std::fabs(f), 1.0);
        for (int i = 0; i < n; ++i) {
            double relative = std::fabs(g[i]) * std::max(std::fabs(p[i]), 1.0) / scale;
            if (relative > test) test = relative;
        }
        if (test < gtol) return false;

        for (int i = 0; i < n; ++i) dg[i] = g[i] - dg[i];
        for (int i = 0; i < n; ++i) {
            const double* row = h.data() + static_cast<std::size_t>(i) * n;
            double sum = 0.0;
            for (int j = 0; j < n; ++j) sum += row[j] * dg[j];
            hdg[i] = sum;
        }
        double fac = dot(dg, xi);
        double fae = dot(dg, hdg);
        double sumdg = dot(dg, dg);
        double sumxi = dot(xi, xi);

        // BFGS update, skipped when the step and the change of gradient are nearly orthogonal. The test is on
        // fac², so a curvature of either sign updates.
        if (fac * fac > EPS * sumdg * sumxi) {
            for (int i = 0; i < n; ++i) u[i] = xi[i] / fac - hdg[i] / fae;
            for (int i = 0; i < n; ++i) {
                for (int j = 0; j <= i; ++j) {
                    double& hij = h[static_cast<std::size_t>(i) * n + j];
                    hij += xi[i] * xi[j] / fac - hdg[i] * hdg[j] / fae + fae * u[i] * u[j];
                    h[static_cast<std::size_t>(j) * n + i] = hij;
                }
            }
        }
        for (int i = 0; i < n; ++i) {
            const double* row = h.data() + static_cast<std::size_t>(i) * n;
            double sum = 0.0;
            for (int j = 0; j < n; ++j) sum += row[j] * g[j];
            xi[i] = -sum;
        }
    }
}

bool Dfpmin::dfpminb(int n, double* x, const double* lower, const double* upper, double gtol, double& f,
                     const Callback& objective, const Callback& gradient) {
    xlower.assign(lower, lower + n);
    xupper.assign(upper, upper + n);
    std::vector<double> p(x, x + n);
    border = false;

    Callbacks callbacks{&objective, &gradient};
    int iterations = 0;
    if (!dfpmin(p, gtol, iterations, f, &Dfpmin::func, &Dfpmin::dfunc, &callbacks)) {
        for (int i = 0; i < n; ++i) x[i] = p[i];
        return false;
    }
    if (!border) return true;

    // An iterate left the box: start again from the start point, which x still holds, with every variable
    // bounded on both sides.
    const int m = CORRECTIONS;
    std::vector<double> g(n, 0.0);
    std::vector<double> wa(2 * static_cast<std::size_t>(m) * n + 5 * static_cast<std::size_t>(n) + 11 * m * m +
                               8 * m,
                           0.0);
    std::vector<int> iwa(3 * static_cast<std::size_t>(n), 0);
    std::vector<int> nbd(n, 2);
    char task[TEXT_LENGTH];
    char csave[TEXT_LENGTH];
    setText(task, "START");
    setText(csave, "");
    int lsave[4] = {};
    int isave[44] = {};
    double dsave[29] = {};
    const int iprint = -1;
    const double factr = FACTR;
    const double pgtol = gtol;
    for (;;) {
        {
            QuietStandardOutput quiet;
            setulb_(&n, &m, x, xlower.data(), xupper.data(), nbd.data(), &f, g.data(), &factr, &pgtol, wa.data(),
                    iwa.data(), task, &iprint, csave, lsave, isave, dsave, TEXT_LENGTH, TEXT_LENGTH);
        }
        if (std::strncmp(task, "FG", 2) == 0) {
            objective(&n, x, &f);
            gradient(&n, x, g.data());
            continue;
        }
        if (std::strncmp(task, "NEW_X", 5) == 0) continue;
        break;
    }
    f = -f;
    return std::strncmp(task, "CONV", 4) != 0;
}

}  // namespace kelo

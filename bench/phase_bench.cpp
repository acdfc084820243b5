// Times the phases of the optimization on growing ground structures and on a whole run, each case in a child
// process of its own so that its peak memory is its own.
//
//   bench_phase_bench [case ...]
//
// A case is "grid:N" (an N x N cantilever grid over [0, 2] x [0, 1]: the left column fixed, a unit load down at
// the lower right corner, every other joint movable inside the domain) or "bridge:I" (the window's default
// settings, a 1.5 x 1 domain, with supports at both lower corners and the default load at mid-span, run for I
// iterations). "bridge:I:roller" frees the right support horizontally; ":mid" and ":top" put the loaded joint
// at half or full height instead of on the supports' line. Without arguments: grid:10 grid:15 grid:20
// bridge:100:roller.
//
// A grid case reads and meshes the model, starts a run, solves the topology linear programme and, when it
// gives a statically determinate truss, runs one geometry pass with its retries. A bridge case runs the whole
// optimization as the window's "Optimizar" does. Each phase prints its time, the peak memory so far, the
// counts and the mass; the last line gives a checksum of the results file, so that two builds can be compared
// result for result. "check:N" solves the grid's linear programme and compares the geometry gradient of its
// truss with finite differences of the objective; "sizing:N" times the sizing analysis of that truss; "mesh:N"
// only reads and meshes the grid. A grid case ending in ":whole" solves the ground structure's programme
// whole, one ending in ":grown" grows it from its short bars, whatever its size; ":whole:mps=F" also writes
// that programme to the file F (free MPS), for timing other solvers on it. A grid case with ":si" or ":kn" is
// written in SI units (E 2.1e11, density 7850, allowable 2.6e8) or kN-based ones (2.1e8, 7.85, 2.6e5) instead
// of the usual ones (210000, 7850, 260): every mass is then a millionth of the usual one.

#include "kelo/core/Error.h"
#include "kelo/elements/Element.h"
#include "kelo/language/LanguageQor.h"
#include "kelo/model/Node.h"
#include "truss/FemQor.h"
#include "truss/Numerical.h"
#include "truss/OptimizationCompliance.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

std::string number(double v) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.17g", v);
    return text;
}

// The material line of the grid cases: the usual units, or SI or kN-based ones.
std::string gridMaterial = "YOUNG 210000   DENSIDAD 7850   TENSIÓN 260";

// The data text of an n x n cantilever grid.
std::string gridText(int n) {
    std::string text = "PUNTOS\r\n";
    int id = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            text += "   " + std::to_string(++id) + "   " + number(2.0 * i / (n - 1)) + "   " +
                    number(1.0 * j / (n - 1)) + "\r\n";
    text += "\r\nMATERIALES\r\n   1   " + gridMaterial + "\r\n";
    text += "\r\nPROPIEDADES\r\n   1   0.0001\r\n";
    text += "\r\nELEMENTOS_NODOS\r\n   ARTICULADO   1   1\r\n\r\nDESPLAZAMIENTOS_GLOBALES_PUNTOS\r\n";
    for (int j = 1; j <= n; ++j) text += "   " + std::to_string(j) + "   1   0   0\r\n";
    text += "\r\nCARGAS_GLOBALES_PUNTOS\r\n   " + std::to_string((n - 1) * n + 1) + "   1   0   -1\r\n";
    text += "\r\nMÉTODO_OPTIMIZACIÓN  COMPLIANCE\r\n\r\nRESTRICCIONES_OPTIMIZACIÓN\r\n";
    for (int k = n + 1; k <= n * n; ++k)
        if (k != (n - 1) * n + 1) text += "   " + std::to_string(k) + "   BORDE   X 0 2   Y 0 1\r\n";
    text += "   NUEVOS   BORDE   X 0 2   Y 0 1\r\n\r\nITERACIONES_OPTIMIZACIÓN  10\r\n";
    return text;
}

// The text the window writes for its default settings (a 1.5 x 1 domain, steel, 100 iterations) with joints
// at the two lower corners, both fixed, and one at mid-span carrying the default load (-90 degrees).
std::string bridgeText(int iterations, bool roller, double loadHeight) {
    std::string text = "PUNTOS\r\n   1   0   0\r\n   2   1.5   0\r\n   3   0.75   " + number(loadHeight) + "\r\n\r\n";
    text += "MATERIALES\r\n   1   YOUNG 210000   DENSIDAD 7850   TENSIÓN 260\r\n\r\nPROPIEDADES\r\n   1   0.0001\r\n";
    text += "\r\nELEMENTOS_NODOS\r\n   ARTICULADO   1   1\r\n\r\nDESPLAZAMIENTOS_GLOBALES_PUNTOS\r\n";
    text += std::string("   1   1   0   0\r\n   2   1   ") + (roller ? "LIBRE" : "0") + "   0\r\n\r\n";
    text += "CARGAS_GLOBALES_PUNTOS\r\n   3   1   0   -0.03312101910828025\r\n";
    text += "\r\nMÉTODO_OPTIMIZACIÓN  COMPLIANCE\r\n\r\nRESTRICCIONES_OPTIMIZACIÓN\r\n";
    text += "   NUEVOS   BORDE   X 0 1.5   Y 0 1\r\n\r\n";
    text += "ITERACIONES_OPTIMIZACIÓN  " + std::to_string(iterations) + "\r\n";
    return text;
}

// The optimization with a stopwatch on its top-level steps: the topology programme (with the sizing it runs)
// and the geometry passes (with their analyses); an analysis outside both counts as sizing.
class TimedOptimization : public kelo::OptimizationCompliance {
public:
    double topology = 0, geometry = 0, sizing = 0, gradient = 0, objective = 0;
    long topologyCalls = 0, geometryCalls = 0, analyses = 0, gradients = 0, geometryAnalyses = 0;

    using kelo::OptimizationCompliance::OptimizationCompliance;
    using kelo::OptimizationCompliance::gradientFunctionGeometry;

    void optimizeTopology() override {
        ++topologyCalls;
        timed(topology, [this] { kelo::OptimizationCompliance::optimizeTopology(); });
    }
    void optimizeGeometry(bool all, bool last) override {
        ++geometryCalls;
        const bool outer = !inGeometry_;
        inGeometry_ = true;
        try {
            timed(geometry, [&] { kelo::OptimizationCompliance::optimizeGeometry(all, last); });
        } catch (...) {
            if (outer) inGeometry_ = false;
            throw;
        }
        if (outer) inGeometry_ = false;
    }
    void optimizeSize() override {
        ++analyses;
        if (inGeometry_) ++geometryAnalyses;
        timed(sizing, [this] { kelo::OptimizationCompliance::optimizeSize(); });
    }
    void functionGeometry(double* x, double& f) override {
        const Clock::time_point start = Clock::now();
        kelo::OptimizationCompliance::functionGeometry(x, f);
        objective += seconds(start);
    }
    void gradientFunctionGeometry(double* x, double* g, bool trace) override {
        ++gradients;
        const Clock::time_point start = Clock::now();
        kelo::OptimizationCompliance::gradientFunctionGeometry(x, g, trace);
        gradient += seconds(start);
    }

private:
    int depth_ = 0;
    bool inGeometry_ = false;
    template <class F>
    void timed(double& total, F f) {
        if (depth_ > 0) return f();
        ++depth_;
        const Clock::time_point start = Clock::now();
        try {
            f();
        } catch (...) {
            total += seconds(start);
            --depth_;
            throw;
        }
        total += seconds(start);
        --depth_;
    }
};

int activeBars(kelo::FemQor& model) {
    int n = 0;
    for (int i = 0; i < model.elements_.size(); ++i) n += model.elements_[i]->active_ ? 1 : 0;
    return n;
}

void phase(const char* name, double time, kelo::FemQor& model, const kelo::Optimization& o) {
    std::printf("  %-20s %9.3f s  peak %8.1f MB  joints %6d  bars %7d/%7d  mass ", name, time, peakMegabytes(),
                model.nodes_.size(), activeBars(model), model.elements_.size());
    if (kelo::Optimization::isInfeasible(o.objective_)) std::printf("infeasible\n");
    else std::printf("%.17g\n", model.toDataUnit(o.objective_, 3));
    std::fflush(stdout);
}

// FNV-1a of a file's bytes.
std::uint64_t checksum(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

void results(kelo::FemQor& model) {
    char name[] = "/tmp/phase_bench_XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return;
    close(fd);
    // The stored run times differ from run to run: the checksum is over everything else.
    for (int s = 0; s < model.iterationsStored_; ++s) model.historyValues_[0][s] = 0.0;
    const Clock::time_point start = Clock::now();
    model.saveResultsFile(name, false);
    const double time = seconds(start);
    std::printf("  %-20s %9.3f s  states %d  checksum %016llx\n", "results file", time, model.iterationsStored_,
                static_cast<unsigned long long>(checksum(name)));
    std::remove(name);
}

// Reads and meshes a text as the window does; the optimization is made on the model.
void prepare(kelo::FemQor& model, const std::string& text) {
    model.read(text.c_str(), false, true, 0);
    model.text_ = text;
    model.renumber_ = false;
    model.fem(nullptr, false);
    model.CalcularLimitesMaximos();
}

void grid(int n, bool meshOnly, const std::string& writeTo = {}) {
    std::printf("grid %dx%d\n", n, n);
    const std::string text = gridText(n);
    Clock::time_point start = Clock::now();
    kelo::FemQor model;
    prepare(model, text);
    TimedOptimization o(&model);
    phase("read and mesh", seconds(start), model, o);
    if (meshOnly) return;

    start = Clock::now();
    o.initialize();
    o.iteration_ = 0;
    o.saveResultsMatrices();
    phase("run start", seconds(start), model, o);

    // The programme of the ground structure, as a run's first call solves it.
    start = Clock::now();
    o.firstProgramme_ = true;
    kelo::Numerical::writeProgrammeTo_ = writeTo;
    o.optimizeTopology();
    kelo::Numerical::writeProgrammeTo_.clear();
    o.firstProgramme_ = false;
    phase("linear programme", seconds(start), model, o);

    // The first geometry pass as a run makes it: at iteration 0, on the programme's truss after its check, with
    // the limits of that truss; the state of iteration 1 is stored after it.
    if (model.GradoHiperestaticidad(1) == 0 && !kelo::Optimization::isInfeasible(o.objective_)) {
        o.checkTopology();
        model.CalcularLimitesMaximos();
        start = Clock::now();
        o.gradientEvaluations_ = 0;
        o.fallbackCount_ = 0;
        const long before = o.analyses;
        o.optimizeGeometry(false, false);
        phase("geometry pass", seconds(start), model, o);
        std::printf("  %-20s variables %d  gradients %d  analyses %ld  L-BFGS-B restarts %d\n", "", o.variableCount_,
                    o.gradientEvaluations_, o.analyses - before, o.fallbackCount_);
        std::printf("  %-20s objective %.3f s  gradient %.3f s (with its finite-difference checks)\n", "",
                    o.objective, o.gradient);
        o.iteration_ = 1;
        o.saveResultsMatrices();
    } else {
        o.iteration_ = 1;
        o.saveResultsMatrices();
        std::printf("  %-20s skipped: the topology is not statically determinate\n", "geometry pass");
    }
    results(model);
}

// The linear programme of the model's ground structure; false, and said, when the truss it gives is not
// statically determinate.
bool determinateProgramme(kelo::FemQor& model, TimedOptimization& o) {
    o.initialize();
    o.optimizeTopology();
    if (model.GradoHiperestaticidad(1) != 0 || kelo::Optimization::isInfeasible(o.objective_)) {
        std::printf("  not statically determinate\n");
        return false;
    }
    return true;
}

// The grid's linear programme, then the geometry gradient at its truss against finite differences of the
// objective (step 1e-6 of the scaled coordinate): away from kinks the largest difference from the central one,
// relative to the largest component; at a kink (the one-sided differences disagree) the gradient must equal
// between the sides. Counted: the components beyond 1 % of the largest.
void gradientCheck(int n) {
    std::printf("gradient check, grid %dx%d\n", n, n);
    kelo::FemQor model;
    prepare(model, gridText(n));
    TimedOptimization o(&model);
    if (!determinateProgramme(model, o)) return;
    kelo::Vector<double> x, lower, upper;
    o.ParametrosOptimizacion(0, model.nodes_.size(), x, lower, upper);
    const int count = o.variableCount_;
    double f = 0.0;
    o.functionGeometry(x.data_, f);
    std::vector<double> g(static_cast<std::size_t>(count), 0.0);
    Clock::time_point start = Clock::now();
    o.gradientFunctionGeometry(x.data_, g.data(), false, false, nullptr, false);
    const double gradientTime = seconds(start);
    // Central differences, and one-sided ones: where a bar's force passes zero or an area meets its floor the
    // objective has a kink, and the two sides differ.
    std::vector<double> estimate(g.size(), 0.0), forward(g.size(), 0.0), backward(g.size(), 0.0);
    const double h = 1e-6;
    for (int i = 0; i < count; ++i) {
        const double xi = x[i];
        double fp = 0.0, fm = 0.0;
        x[i] = xi + h;
        o.functionGeometry(x.data_, fp);
        x[i] = xi - h;
        o.functionGeometry(x.data_, fm);
        x[i] = xi;
        const std::size_t k = static_cast<std::size_t>(i);
        estimate[k] = (fp - fm) / (2 * h);
        forward[k] = (fp - f) / h;
        backward[k] = (f - fm) / h;
    }
    o.functionGeometry(x.data_, f);
    double largest = 0.0, difference = 0.0;
    for (int i = 0; i < count; ++i) largest = std::max(largest, std::fabs(estimate[static_cast<std::size_t>(i)]));
    int off = 0, kinks = 0, zero = 0;
    for (int i = 0; i < count; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        const double d = std::fabs(g[k] - estimate[k]);
        const double tolerance = 0.01 * largest;
        if (g[k] == 0.0) ++zero;
        if (std::fabs(forward[k] - backward[k]) > tolerance) {
            // A kink: the gradient must lie between the two sides.
            ++kinks;
            if (g[k] < std::min(forward[k], backward[k]) - tolerance ||
                g[k] > std::max(forward[k], backward[k]) + tolerance)
                ++off;
            continue;
        }
        difference = std::max(difference, d);
        if (d > tolerance) ++off;
    }
    std::printf("  variables %d  gradient %.4f s  largest |fd| %.3e  away from kinks: largest |g - fd| %.3e (%.2e "
                "of it)  kinks %d  beyond 1 %%: %d  exactly zero: %d\n",
                count, gradientTime, largest, difference, largest > 0 ? difference / largest : 0.0, kinks, off,
                zero);
}

// The grid's linear programme, then the sizing analysis of its truss repeated: the time of one analysis as the
// geometry pass runs it.
void sizing(int n) {
    std::printf("sizing analysis, grid %dx%d\n", n, n);
    kelo::FemQor model;
    prepare(model, gridText(n));
    TimedOptimization o(&model);
    if (!determinateProgramme(model, o)) return;
    o.optimizeSize();
    const int repeats = std::getenv("REPEATS") ? std::atoi(std::getenv("REPEATS")) : 1000;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < repeats; ++i) o.optimizeSize();
    const double time = seconds(start);
    std::printf("  free dofs %d  active bars %d of %d  %.3f ms per analysis  mass %.17g\n", model.freeDofs_,
                activeBars(model), model.elements_.size(), 1000.0 * time / repeats, model.toDataUnit(o.objective_, 3));
}

void bridge(int iterations, bool roller, double loadHeight) {
    std::printf("bridge, %d iterations%s, load at height %g\n", iterations, roller ? ", roller" : "", loadHeight);
    Clock::time_point start = Clock::now();
    kelo::FemQor model;
    prepare(model, bridgeText(iterations, roller, loadHeight));
    TimedOptimization o(&model);
    const double read = seconds(start);
    start = Clock::now();
    std::string end = "limit";
    try {
        o.optimize();
    } catch (const kelo::Error& e) {
        end = e.kind_ == 2 ? "warning" : "error";
    }
    const double total = seconds(start);
    phase("read and mesh", read, model, o);
    std::printf("  %-20s %9.3f s  calls %ld\n", "linear programmes", o.topology, o.topologyCalls);
    std::printf("  %-20s %9.3f s  calls %ld  analyses %ld  gradients %ld (%.3f s)\n", "geometry passes", o.geometry,
                o.geometryCalls, o.geometryAnalyses, o.gradients, o.gradient);
    std::printf("  %-20s %9.3f s\n", "other sizing", o.sizing);
    std::printf("  %-20s %9.3f s  analyses %ld\n", "rest of the run", total - o.topology - o.geometry - o.sizing,
                o.analyses);
    phase("whole run", total, model, o);
    std::printf("  %-20s iterations %d  end: %s\n", "", o.iteration_, end.c_str());
    results(model);
}

void runCase(const std::string& name) {
    const std::size_t colon = name.find(':');
    const std::string kind = name.substr(0, colon);
    const int size = colon == std::string::npos ? 0 : std::atoi(name.c_str() + colon + 1);
    try {
        // ":whole" solves the ground structure's programme whole, ":grown" grows it, at any size.
        if (name.find(":whole") != std::string::npos) kelo::OptimizationCompliance::growFrom_ = 2147483647;
        if (name.find(":grown") != std::string::npos) kelo::OptimizationCompliance::growFrom_ = 0;
        if (name.find(":si") != std::string::npos) gridMaterial = "YOUNG 2.1e11   DENSIDAD 7850   TENSIÓN 2.6e8";
        if (name.find(":kn") != std::string::npos) gridMaterial = "YOUNG 2.1e8   DENSIDAD 7.85   TENSIÓN 2.6e5";
        const std::size_t mps = name.find(":mps=");
        if (kind == "grid" && size >= 2) grid(size, false, mps == std::string::npos ? "" : name.substr(mps + 5));
        else if (kind == "mesh" && size >= 2) grid(size, true);
        else if (kind == "check" && size >= 2) gradientCheck(size);
        else if (kind == "sizing" && size >= 2) sizing(size);
        else if (kind == "bridge" && size >= 1)
            bridge(size, name.find(":roller") != std::string::npos,
                   name.find(":top") != std::string::npos ? 1.0 : name.find(":mid") != std::string::npos ? 0.5 : 0.0);
        else std::printf("unknown case %s\n", name.c_str());
    } catch (const kelo::Error& e) {
        std::printf("  error (kind %d)\n", e.kind_);
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> cases;
    for (int i = 1; i < argc; ++i) cases.push_back(argv[i]);
    if (cases.empty()) cases = {"grid:10", "grid:15", "grid:20", "bridge:100:roller"};
    kelo::LanguageQor::initialize();
    std::fflush(stdout);
    for (const std::string& c : cases) {
        const pid_t child = fork();
        if (child == 0) {
            runCase(c);
            std::_Exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
    }
    return 0;
}

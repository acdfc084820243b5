// Runs an optimization on a truss data file and times it.
//
//   bench_qor_driver <data file> [results file]          the phases of the run start, one by one
//   bench_qor_driver --run <data file> [results file]    the whole run, to the data file's iteration limit
//
// With --bound <bars> before the data file, retries are bounded (and passed by when they cannot win) on models
// of at least that many bars; --bound -1 solves every retry.
//
// The model is built from the data file as the window opens it (readAsWindow), so that the run is the
// one the window makes of the file. The results file defaults to the data file's name with .rst.
//
// Phases: reading and preparing the model, the run start, the topology linear programme, the geometry pass,
// the stored states and the results file, with the mass and the counts after each. The geometry pass runs only
// on a statically determinate topology.
//
// Whole run: one line per stored state (iteration, run time, time of the iteration, mass, joints and bars
// stored, joints and bars in the model, active and in all) and how the run ended; then the results file.

#include "kelo/core/Error.h"
#include "kelo/language/LanguageQor.h"
#include "kelo/language/Language.h"
#include "kelo/elements/Element.h"
#include "kelo/model/Node.h"
#include "truss/FemQor.h"
#include "truss/OptimizationCompliance.h"
#include "ui/DataLayout.h"
#include "truss/Simplex.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// The program's texts are Latin-1; the terminal reads UTF-8.
std::string utf8(const std::string& latin1) {
    std::string out;
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            out += char(c);
        } else {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

int activeBars(kelo::FemQor& model) {
    int n = 0;
    for (int i = 0; i < model.elements_.size(); ++i) n += model.elements_[i]->active_ ? 1 : 0;
    return n;
}

int activeJoints(kelo::FemQor& model) {
    int n = 0;
    for (int i = 0; i < model.nodes_.size(); ++i) n += model.nodes_[i]->active_ ? 1 : 0;
    return n;
}

void counts(const char* phase, double time, kelo::FemQor& model, const kelo::Optimization& o) {
    const int degree = model.GradoHiperestaticidad(1);
    std::printf("%-22s %9.3f s   joints %5d/%5d   bars %6d/%6d   free dofs %5d   degree %6d   mass ", phase, time,
                activeJoints(model), model.nodes_.size(), activeBars(model), model.elements_.size(), model.freeDofs_,
                degree);
    if (kelo::Optimization::isInfeasible(o.objective_)) std::printf("infeasible\n");
    else std::printf("%.10g\n", model.toDataUnit(o.objective_, 3));
}

// The whole run: optimize() called until the run stops, one line per stored state.
int wholeRun(kelo::FemQor& model, kelo::Optimization& optimization) {
    const Clock::time_point start = Clock::now();
    double previous = 0.0;
    int printed = 0;
    std::printf("%9s %9s %9s %16s %7s %7s %15s %15s\n", "iteration", "time s", "step s", "mass", "joints", "bars",
                "model joints", "model bars");
    kelo::Optimization::hooks_.traceOptimization = [&](kelo::Optimization&) {
        // Called after each stored state (and after a state is restored, which adds none).
        if (model.iterationsStored_ <= printed) return;
        printed = model.iterationsStored_;
        const int s = printed - 1;
        const double now = seconds(start);
        std::printf("%9d %9.3f %9.3f ", model.historyCounts_[0][s], now, now - previous);
        if (s == 0) std::printf("%16s", "-");
        else std::printf("%16.10g", model.historyValues_[1][s]);
        std::printf(" %7d %7d %7d/%-7d %7d/%-7d\n", model.historyCounts_[1][s], model.historyCounts_[2][s],
                    activeJoints(model), model.nodes_.size(), activeBars(model), model.elements_.size());
        std::fflush(stdout);
        previous = now;
    };
    int status = 0;
    try {
        // Each call runs until the limit, a single step or no better topology.
        do {
            optimization.optimize();
        } while (!model.finished_ && !model.stopped_);
        std::printf("end: %s after %.3f s, %d states stored\n", model.finished_ ? "iteration limit" : "stopped",
                    seconds(start), model.iterationsStored_);
    } catch (kelo::Error& e) {
        std::printf("end (kind %d): %s after %.3f s, %d states stored\n", e.kind_, utf8(e.message_).c_str(),
                    seconds(start), model.iterationsStored_);
        status = e.kind_ == 2 ? 0 : 1;
    }
    kelo::Optimization::hooks_ = kelo::Optimization::Hooks();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    bool whole = false;
    while (argc >= 2 && std::string(argv[1]).rfind("--", 0) == 0) {
        const std::string option = argv[1];
        if (option == "--run") {
            whole = true;
        } else if (option == "--bound" && argc >= 3) {
            const int from = std::atoi(argv[2]);
            kelo::OptimizationCompliance::boundRetries_ = from >= 0;
            kelo::OptimizationCompliance::boundFrom_ = from;
            --argc;
            ++argv;
        } else {
            argc = 0;
            break;
        }
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_qor_driver [--run] [--bound <bars>] <data file> [results file]\n");
        return 2;
    }
    const std::string dataName = argv[1];
    std::string resultsName = argc > 2 ? argv[2] : dataName;
    if (argc <= 2) {
        const std::size_t dot = resultsName.find_last_of('.');
        if (dot != std::string::npos && resultsName.find('/', dot) == std::string::npos) resultsName.resize(dot);
        resultsName += ".rst";
    }

    kelo::LanguageQor::initialize();
    try {
        Clock::time_point start = Clock::now();
        std::string text;
        if (kelo::FemQor::readFile(dataName.c_str(), text, 1073741824)) {
            std::fprintf(stderr, "cannot open %s\n", dataName.c_str());
            return 1;
        }
        kelo::FemQor model;
        readAsWindow(model, text);
        model.renumber_ = false;
        model.fem(nullptr, false);
        model.CalcularLimitesMaximos();
        kelo::OptimizationCompliance optimization(&model);
        std::printf("%s: %d points, iteration limit %d\n", dataName.c_str(), model.points_.size(),
                    model.iterationLimit_);
        counts("read and mesh", seconds(start), model, optimization);

        if (whole) {
            const int status = wholeRun(model, optimization);
            std::printf("%-22s %ld\n", "retries passed by", optimization.retriesPassed_);
            start = Clock::now();
            model.saveResultsFile(resultsName.c_str(), false);
            std::printf("%-22s %9.3f s   %s\n", "results file", seconds(start), resultsName.c_str());
            return status;
        }

        start = Clock::now();
        optimization.initialize();
        counts("run start", seconds(start), model, optimization);

        start = Clock::now();
        optimization.iteration_ = 0;
        optimization.saveResultsMatrices();
        const double storeGround = seconds(start);

        start = Clock::now();
        optimization.optimizeTopology();
        counts("topology programme", seconds(start), model, optimization);
        if (const kelo::Simplex* lp = optimization.simplex_)
            std::printf("%-22s columns %d   rows %d   entries %d\n", "", lp->columns_, lp->rows_, lp->nonZeros_);

        // The geometry pass as the run's first call makes it: at iteration 0, on the programme's truss after its
        // check, with the limits of that truss.
        double store = storeGround;
        start = Clock::now();
        if (model.GradoHiperestaticidad(1) == 0 && !kelo::Optimization::isInfeasible(optimization.objective_)) {
            optimization.checkTopology();
            model.CalcularLimitesMaximos();
            optimization.gradientEvaluations_ = 0;
            optimization.fallbackCount_ = 0;
            try {
                optimization.optimizeGeometry(false, false);
            } catch (kelo::Error& e) {
                std::printf("geometry pass: %s\n", utf8(e.message_).c_str());
            }
            counts("geometry pass", seconds(start), model, optimization);
            std::printf("%-22s variables %d   gradient evaluations %d   L-BFGS-B restarts %d\n", "",
                        optimization.variableCount_, optimization.gradientEvaluations_, optimization.fallbackCount_);
        } else {
            std::printf("%-22s skipped: the topology is not statically determinate\n", "geometry pass");
        }

        start = Clock::now();
        optimization.iteration_ = 1;
        optimization.saveResultsMatrices();
        store += seconds(start);
        std::printf("%-22s %9.3f s   states %d\n", "stored states", store, model.iterationsStored_);

        start = Clock::now();
        model.saveResultsFile(resultsName.c_str(), false);
        std::printf("%-22s %9.3f s   %s\n", "results file", seconds(start), resultsName.c_str());
    } catch (kelo::Error& e) {
        std::printf("error (kind %d): %s\n", e.kind_, utf8(e.message_).c_str());
        return 1;
    } catch (const std::bad_alloc&) {
        // A failure the program's own layers did not name still reads as the memory error they raise.
        std::printf("error (kind 4): %s\n", utf8("Error en asignación de memoria: Optimizando").c_str());
        return 1;
    } catch (const std::length_error&) {
        std::printf("error (kind 4): %s\n", utf8("Error en asignación de memoria: Optimizando").c_str());
        return 1;
    }
    return 0;
}

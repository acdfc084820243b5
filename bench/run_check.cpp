// Runs a whole optimization on a truss data file, opened as the window opens it (readAsWindow), and
// checks every state it stores, as it is stored: every free component of every stored joint in equilibrium with
// its load, no stress beyond its allowable, and the stored mass equal to the sum of density x area x length of
// the stored bars.
//
//   bench_run_check <data file> [results file]
//
// One line per stored state (iteration, run time, mass, joints and bars, and "ok" or what the check found),
// how the run ended, and the results file (default: the data file's name with .rst). Exit status 0 when the
// run ended at its limit or with the warning that no better topology exists and every state passed.

#include <chrono>
#include <cstdio>
#include <string>

#include "kelo/core/Error.h"
#include "kelo/language/LanguageQor.h"
#include "tests/truss/optimization_run_support.h"
#include "truss/FemQor.h"
#include "truss/OptimizationCompliance.h"
#include "ui/DataLayout.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <data file> [results file]\n", argv[0]);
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
    int status = 0;
    try {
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

        const Clock::time_point start = Clock::now();
        int checked = 0, failed = 0;
        std::printf("%9s %9s %16s %7s %7s  check\n", "iteration", "time s", "mass", "joints", "bars");
        kelo::Optimization::hooks_.traceOptimization = [&](kelo::Optimization&) {
            // Called after each stored state, and after a restored one, which adds none.
            if (model.iterationsStored_ <= checked) return;
            checked = model.iterationsStored_;
            const int s = checked - 1;
            std::printf("%9d %9.3f ", model.historyCounts_[0][s], seconds(start));
            if (s == 0) {
                std::printf("%16s %7d %7d  -\n", "-", model.historyCounts_[1][s], model.historyCounts_[2][s]);
            } else {
                const std::string found = optimization_run::checkState(model, s);
                failed += found.empty() ? 0 : 1;
                std::printf("%16.10g %7d %7d  %s\n", model.historyValues_[1][s], model.historyCounts_[1][s],
                            model.historyCounts_[2][s], found.empty() ? "ok" : found.c_str());
            }
            std::fflush(stdout);
        };
        try {
            do {
                optimization.optimize();
            } while (!model.finished_ && !model.stopped_);
            std::printf("end: %s after %.3f s, %d states stored, %d failed the check\n",
                        model.finished_ ? "iteration limit" : "stopped", seconds(start), model.iterationsStored_,
                        failed);
        } catch (const kelo::Error& e) {
            std::printf("end (kind %d) after %.3f s, %d states stored, %d failed the check\n", e.kind_,
                        seconds(start), model.iterationsStored_, failed);
            if (e.kind_ != 2) status = 1;
        }
        kelo::Optimization::hooks_ = kelo::Optimization::Hooks();
        if (failed > 0) status = 1;
        model.saveResultsFile(resultsName.c_str(), false);
    } catch (const kelo::Error& e) {
        std::printf("error (kind %d)\n", e.kind_);
        return 1;
    }
    return status;
}

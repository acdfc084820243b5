#pragma once

#include "kelo/analysis/ProgressCallback.h"
#include "kelo/analysis/Solve.h"

#include <memory>

namespace kelo {

class Fem;

// An analysis of one model. It owns the equation solver of its last solve, made anew for every solve.
class Analysis {
public:
    Fem* model_;                    // the analysed model; not owned
    std::unique_ptr<Solve> solver_;  // the solver of the last solve; null until the first
    std::unique_ptr<SolveMemory> solveMemory_;  // what the solvers keep from one solve to the next

    explicit Analysis(Fem* model);
    Analysis(const Analysis&) = delete;
    Analysis& operator=(const Analysis&) = delete;
    virtual ~Analysis();

    // The whole analysis; true on failure (only when throwOnError is false).
    virtual bool analyze(ProgressCallback progress, bool throwOnError, bool runFem, double conditionLimit) = 0;

    // Creates the solver that the model's storage_ and iterative_ call for and runs it over every load state:
    //   not iterative, storage 3: sparse Cholesky; not iterative, storage 0, 1, 2: skyline Cholesky in that
    //   layout; iterative, storage 3: conjugate gradient. Any other choice, and in the x86 build anything but
    //   the skyline Cholesky, is a kind-4 error "Error en análisis: Solver no implementado".
    // True on failure (only when throwOnError is false). The previous solver is gone before the next is made.
    bool solveSystem(ProgressCallback progress, bool throwOnError, double conditionLimit);
};

}  // namespace kelo

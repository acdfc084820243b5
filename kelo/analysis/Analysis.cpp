#include "kelo/analysis/Analysis.h"

#include "kelo/analysis/Fem.h"
#include "kelo/analysis/SolveOwnCholesky.h"
#include "kelo/core/Error.h"

#ifndef QORWIN_X86
#include "kelo/analysis/SolveEigenConjugategradient.h"
#include "kelo/analysis/SolveEigenSimplicial.h"
#endif

#include <new>
#include <stdexcept>

namespace kelo {

Analysis::Analysis(Fem* model) : model_(model) {}

Analysis::~Analysis() = default;

bool Analysis::solveSystem(ProgressCallback progress, bool throwOnError, double conditionLimit) {
    solver_.reset();
    try {
        const int storage = model_->storage_;
        const bool skyline = storage >= 0 && storage <= 2;
        if (!model_->iterative_ && skyline) {
            solver_ = std::make_unique<SolveOwnCholesky>(model_, true);
#ifndef QORWIN_X86
        } else if (!model_->iterative_ && storage == 3) {
            solver_ = std::make_unique<SolveEigenSimplicial>(model_, true);
        } else if (model_->iterative_ && storage == 3) {
            solver_ = std::make_unique<SolveEigenConjugategradient>(model_, true);
#endif
        } else {
            throw Error("Error en análisis: Solver no implementado", 4);
        }
        solver_->memory_ = &solveMemory_;
        return solver_->solve(progress, throwOnError, conditionLimit);
    } catch (const Error& e) {
        throw Error(e.message_, e.kind_);
    } catch (const std::bad_alloc&) {
        throw;  // memory that ran out: the analysis's memory error, as everywhere else
    } catch (const std::length_error&) {
        throw;
    } catch (...) {
        throw Error("Error en análisis: Resolución del sistema de ecuaciones", 3);
    }
}

}  // namespace kelo

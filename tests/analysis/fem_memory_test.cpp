// A failed allocation anywhere in the preparation of a model for its analysis (meshing, numbering, couplings,
// loads, imposed displacements, masses) or in the analysis itself (the solvers and the checks of their solutions
// included) ends as the memory error that reading and optimizing raise, never as std::bad_alloc ending the
// program nor as another failure of the solver. This test program's operator new can make one chosen allocation fail;
// every allocation of the preparation is made to fail in turn, and the sanitizer build checks that nothing
// leaks on the way out.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "kelo/analysis/AnalysisStaticLineal.h"
#include "kelo/analysis/Fem.h"
#include "kelo/core/Error.h"
#include "kelo/language/LanguageFem.h"
#include "portal_frame_text.h"

namespace {

std::atomic<long long> allocations{0};  // made so far
std::atomic<long long> failing{-1};     // the number of the allocation that fails; -1 none

void* allocate(std::size_t size) {
    if (allocations++ == failing.load()) throw std::bad_alloc();
    void* p = std::malloc(size != 0 ? size : 1);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// What happened to a piece of work whose allocation `n` (counted from its start) failed: "" when it
// succeeded, the kind and message of its error, or "escaped" and what when anything else left it.
template <class Work>
std::string afterFailure(long long n, Work&& work) {
    failing = allocations + n;
    try {
        work();
        failing = -1;
        return std::string();
    } catch (const kelo::Error& e) {
        failing = -1;
        return std::to_string(e.kind_) + " " + e.message_;
    } catch (const std::exception& e) {
        failing = -1;
        return std::string("escaped: ") + e.what();
    } catch (...) {
        failing = -1;
        return "escaped";
    }
}

// The memory errors of the library: kind 4, or the kind 3 that the meshing of a line gives its own message.
bool memoryError(const std::string& outcome) {
    const std::string head = "Error en asignación de memoria: ";
    return outcome.compare(0, 2 + head.size(), "4 " + head) == 0 ||
           outcome == "3 Error en asignación de memoria: Mallando línea";
}

// Both the preparation alone (as the window's update calls it) and the whole analysis that begins with it, on
// each direct path.
TEST(FemMemory, EveryFailedAllocationOfThePreparationIsTheMemoryError) {
    kelo::LanguageFem::initialize();
    const std::string text = analysistest::portal();
    const struct {
        const char* name;
        void (*work)(kelo::Fem&);
    } works[] = {
        {"preparation", [](kelo::Fem& model) { model.fem(nullptr, false); }},
        {"analysis on the skyline",
         [](kelo::Fem& model) {
             model.storage_ = 2;
             kelo::AnalysisStaticLineal analysis(&model);
             analysis.analyze(nullptr, true, true, 0.0);
         }},
#ifndef QORWIN_X86
        {"analysis on the sparse path",
         [](kelo::Fem& model) {
             model.storage_ = 3;
             kelo::AnalysisStaticLineal analysis(&model);
             analysis.analyze(nullptr, true, true, 0.0);
         }},
#endif
    };
    for (const auto& w : works) {
        SCOPED_TRACE(w.name);
        long long count = 0;
        {
            kelo::Fem model;
            model.read(text.c_str(), false, true, 0);
            const long long before = allocations;
            w.work(model);
            count = allocations - before;
        }
        ASSERT_GT(count, 50);
        int memory = 0;
        for (long long n = 0; n < count; ++n) {
            kelo::Fem model;
            model.read(text.c_str(), false, true, 0);
            const std::string outcome = afterFailure(n, [&] { w.work(model); });
            if (outcome.empty()) continue;
            EXPECT_TRUE(memoryError(outcome)) << n << ": " << outcome;
            memory += memoryError(outcome) ? 1 : 0;
        }
        EXPECT_GT(memory, 0);
    }
}

}  // namespace

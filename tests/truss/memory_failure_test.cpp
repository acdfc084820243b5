// A failed allocation anywhere in reading, meshing or optimizing ends as an error the window can show (the
// kind-4 memory error where no other layer names the failure), never as std::bad_alloc ending the program.
// This test program's operator new can make one chosen allocation fail; every allocation of a piece of work is
// made to fail in turn, and the sanitizer build checks that nothing leaks on the way out.
#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>

#include "femqor_test_support.h"
#include "optimization_test_support.h"

namespace {

// Atomic: the optimization's worker threads allocate too.
std::atomic<long long> allocations{0};   // made so far
std::atomic<long long> failing{-1};      // the number of the allocation that fails; -1 none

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

using namespace femqor_test;
using kelo::FemQor;

// What happened to a piece of work whose allocation `n` (counted from its start) failed: "" when it
// succeeded (the failure was taken care of), the kind and message of its error, or "escaped" and what when
// anything else left it. The failure is disarmed before the outcome is put into words.
template <class Work>
std::string afterFailure(long long n, Work&& work) {
    failing = n < 0 ? -1 : allocations + n;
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

template <class Work>
long long allocationsOf(Work&& work) {
    const long long before = allocations;
    work();
    return allocations - before;
}

// Every allocation of the work, or `samples` of them spread evenly over it.
std::vector<long long> places(long long count, long long samples) {
    std::vector<long long> list;
    const long long step = (count + samples - 1) / samples;
    for (long long n = 0; n < count; n += step) list.push_back(n);
    return list;
}

const std::string memoryError = "4 Error en asignación de memoria: ";

std::string dataText() {
    return windowText() + lines({"PARÁMETROS", " a 2", " b a*3", "FOR i = 1, 3", " IF i == 2", "  $ nada",
                                 " ELSE", "  $ tampoco", " END", "END", "TÍTULO prueba"});
}

class MemoryFailure : public testing::Test {
protected:
    void SetUp() override { useTrussVocabulary(); }
    LanguageScope spanish_{0};
};

TEST_F(MemoryFailure, ReadingADataText) {
    const std::string text = dataText();
    FemQor counted;
    const long long count = allocationsOf([&] { readText(counted, text); });
    ASSERT_GT(count, 100);
    for (long long n : places(count, 100000)) {
        FemQor model;
        const std::string outcome = afterFailure(n, [&] { readText(model, text); });
        // A failure the reader meets before it allocates for the model itself may leave nothing to report.
        if (!outcome.empty()) {
            EXPECT_EQ(outcome.substr(0, memoryError.size()), memoryError) << n << ": " << outcome;
        }
    }
}

TEST_F(MemoryFailure, ReadingAResultsFile) {
    const std::string name = temporaryFile("memory.rst");
    {
        optimization_test::Truss truss(windowText());
        truss.model.text_ = windowText();
        truss.model.iterationLimit_ = 3;
        try {
            truss.optimization->optimize();
        } catch (const kelo::Error&) {
        }
        truss.model.saveResultsFile(name.c_str(), false);
    }
    auto prepared = [](FemQor& model) {
        readText(model, windowText());
        model.text_ = windowText();
    };
    FemQor counted;
    prepared(counted);
    const long long count = allocationsOf([&] { counted.read(name.c_str(), true, false, 0); });
    for (long long n : places(count, 100000)) {
        FemQor model;
        prepared(model);
        const std::string outcome = afterFailure(n, [&] { model.read(name.c_str(), true, false, 0); });
        if (!outcome.empty()) {
            EXPECT_EQ(outcome.substr(0, memoryError.size()), memoryError) << n << ": " << outcome;
        }
        // The history holds whole states only.
        for (int s = 0; s < model.iterationsStored_; ++s)
            if (model.historyCounts_[0][s] > 0) {
                EXPECT_EQ(model.historyBarCount_[s], model.historyCounts_[2][s]) << n;
            }
    }
    std::remove(name.c_str());
}

TEST_F(MemoryFailure, MeshingTheGroundStructure) {
    // Eight points: 28 candidate bars.
    const std::string text = lines({"PUNTOS", "1 0 0", "2 1 0", "3 2 0", "4 3 0", "5 0 1", "6 1 1", "7 2 1", "8 3 1",
                                    "MATERIALES", "1 YOUNG 210000 DENSIDAD 7850 TENSIÓN 260", "PROPIEDADES", "1 0.0001",
                                    "ELEMENTOS_NODOS", "ARTICULADO 1 1", "DESPLAZAMIENTOS_GLOBALES_PUNTOS", "1 1 0 0",
                                    "5 1 0 0", "CARGAS_GLOBALES_PUNTOS", "4 1 0 -1"});
    FemQor counted;
    readText(counted, text);
    const long long count = allocationsOf([&] { counted.mesh(nullptr); });
    for (long long n : places(count, 100000)) {
        FemQor model;
        readText(model, text);
        const std::string outcome = afterFailure(n, [&] { model.mesh(nullptr); });
        if (!outcome.empty()) {
            EXPECT_EQ(outcome.substr(0, memoryError.size()), memoryError) << n << ": " << outcome;
        }
    }
}

// In the run the analysis and the geometry step name failures of their own (as their layers do for any
// failure): any error may come out, but only an error.
TEST_F(MemoryFailure, Optimizing) {
    const std::string text = windowText();
    // As the window does: the model read and meshed, then its optimization made, run and browsed. (The storage
    // of the optimization object itself is the caller's: it is made in place here.)
    long long count = 0;
    auto run = [&](long long n) {
        FemQor model;
        readText(model, text);
        model.fem(nullptr, false);
        model.CalcularLimitesMaximos();
        model.iterationLimit_ = 3;
        std::optional<kelo::OptimizationCompliance> optimization;
        const long long before = allocations;
        std::string outcome = afterFailure(n, [&] {
            optimization.emplace(&model);
            optimization->optimize();
            optimization->goFirst();
            optimization->goLast();
        });
        if (n < 0) count = allocations - before;
        return outcome;
    };
    run(-1);
    ASSERT_GT(count, 1000);
    int memory = 0;
    for (long long n : places(count, 1000)) {
        const std::string outcome = run(n);
        EXPECT_EQ(outcome.find("escaped"), std::string::npos) << n << ": " << outcome;
        memory += outcome.compare(0, memoryError.size(), memoryError) == 0 ? 1 : 0;
    }
    EXPECT_GT(memory, 0);
}

}  // namespace

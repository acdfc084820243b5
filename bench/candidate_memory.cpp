// What the candidate bars of a ground structure cost in memory, per bar, on n x n cantilever grids (the grids of
// bench_phase_bench: the left column held, a unit load down at the lower right corner).
//
//   bench_candidate_memory [n ...]        default: 10 15 20 25 30
//
// Each grid runs in a child process of its own, so that its peak memory is its own. After meshing, after the run
// start (which analyses every candidate) and after the first linear programme (which keeps a few bars) it prints
// the bytes in use on the heap per candidate, the estimate Element::bytes() of an active and of a switched-off
// bar, and the peak memory of the process per candidate.

#include "kelo/core/Error.h"
#include "kelo/elements/Element.h"
#include "kelo/language/LanguageQor.h"
#include "truss/FemQor.h"
#include "truss/OptimizationCompliance.h"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string number(double v) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.17g", v);
    return text;
}

std::string gridText(int n) {
    std::string text = "PUNTOS\r\n";
    int id = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            text += "   " + std::to_string(++id) + "   " + number(2.0 * i / (n - 1)) + "   " +
                    number(1.0 * j / (n - 1)) + "\r\n";
    text += "\r\nMATERIALES\r\n   1   YOUNG 210000   DENSIDAD 7850   TENSIÓN 260\r\n";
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

// Bytes in use on the heap, large blocks of their own included.
double heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd);
}

double peakBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024.0;
}

void stage(const char* name, kelo::FemQor& model, double heapBefore) {
    long long on = 0, off = 0;
    int active = 0, inactive = 0;
    for (int i = 0; i < model.elements_.size(); ++i) {
        const kelo::Element* e = model.elements_[i];
        if (e->active_) {
            on += e->bytes();
            ++active;
        } else {
            off += e->bytes();
            ++inactive;
        }
    }
    const double bars = model.elements_.size() > 0 ? model.elements_.size() : 1;
    std::printf("  %-18s bars %7d/%7d  heap %6.0f B/bar  bar estimate on %5.0f off %5.0f  peak %6.0f B/bar (%.1f MB)\n",
                name, active, model.elements_.size(), (heapInUse() - heapBefore) / bars,
                active ? double(on) / active : 0.0, inactive ? double(off) / inactive : 0.0, peakBytes() / bars,
                peakBytes() / 1048576.0);
    std::fflush(stdout);
}

void grid(int n) {
    std::printf("grid %dx%d\n", n, n);
    const std::string text = gridText(n);
    const double heapBefore = heapInUse();
    kelo::FemQor model;
    model.read(text.c_str(), false, true, 0);
    model.text_ = text;
    model.renumber_ = false;
    model.fem(nullptr, false);
    model.CalcularLimitesMaximos();
    stage("mesh", model, heapBefore);
    kelo::OptimizationCompliance o(&model);
    o.initialize();
    o.iteration_ = 0;
    o.saveResultsMatrices();
    stage("run start", model, heapBefore);
    // The ground structure's programme, as a run's first call solves it.
    o.firstProgramme_ = true;
    o.optimizeTopology();
    o.firstProgramme_ = false;
    o.iteration_ = 1;
    o.saveResultsMatrices();
    stage("linear programme", model, heapBefore);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {10, 15, 20, 25, 30};
    kelo::LanguageQor::initialize();
    std::fflush(stdout);
    for (const int n : sizes) {
        if (n < 2) continue;
        const pid_t child = fork();
        if (child == 0) {
            try {
                grid(n);
            } catch (const kelo::Error& e) {
                std::printf("  error (kind %d)\n", e.kind_);
            }
            std::fflush(stdout);
            std::_Exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
    }
    return 0;
}

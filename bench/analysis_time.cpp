// Times the linear static analysis alone on model files in the library's input language: each file is read
// afresh for every run (reading not timed), analysed without a condition limit, and the smallest and the median
// processor time of the analysis are printed with its outcome. A developer tool.
//
//   bench_analysis_time <runs> <model file>...
//
// QORWIN_STORAGE=<kind> in the environment sets the model's storage kind after reading (2: the skyline, as the
// x86 build solves; 3: the sparse Cholesky, the default).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "kelo/analysis/AnalysisStaticLineal.h"
#include "kelo/analysis/Fem.h"
#include "kelo/core/Error.h"
#include "kelo/language/LanguageFem.h"

namespace {

double processorTime() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_analysis_time <runs> <model file>...\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    const char* storage = std::getenv("QORWIN_STORAGE");
    kelo::LanguageFem::initialize();
    for (int a = 2; a < argc; ++a) {
        std::vector<double> times;
        std::string outcome = "solved";
        for (int r = 0; r < runs; ++r) {
            kelo::Fem model;
            try {
                model.read(argv[a], true, true, 0);
            } catch (const kelo::Error& e) {
                std::fprintf(stderr, "%s: %s\n", argv[a], e.message_.c_str());
                return 1;
            }
            if (storage != nullptr) model.storage_ = std::atoi(storage);
            kelo::AnalysisStaticLineal analysis(&model);
            const double start = processorTime();
            try {
                analysis.analyze(nullptr, true, true, 0.0);
            } catch (const kelo::Error& e) {
                outcome = e.message_;
            }
            times.push_back(processorTime() - start);
        }
        std::sort(times.begin(), times.end());
        std::printf("%-40s smallest %10.6f s  median %10.6f s  %s\n", argv[a], times.front(), times[times.size() / 2],
                    outcome.c_str());
    }
    return 0;
}

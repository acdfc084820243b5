// Time of the results listing against the size of the model. A plane frame of rigid bars on a square grid
// (bars along the rows and the columns, each meshed in two), the bottom row fixed and every other grid point
// loaded; every tenth bar also carries a point of its own at a third of its span, which has no node. For each
// size it prints the time to read, to analyse and to write the listing, and the listing's time per bar: a
// time per bar that stays flat as the bars grow tenfold means the listing grows as the model does.
//
//   bench_listing_bench [largest number of bars (default 100000)] [es|en (default en)] [fnv]
//
// The listing is written in the language chosen (its English translation is made from the Spanish text). With
// "fnv" it also prints a 64-bit FNV-1a hash of each listing, to compare the text of two builds.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kelo/analysis/AnalysisStaticLineal.h"
#include "kelo/analysis/Fem.h"
#include "kelo/core/Error.h"
#include "kelo/language/Language.h"
#include "kelo/language/LanguageFem.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A frame of about `bars` bars; the number of bars it has goes to `made`.
std::string frameText(int bars, int& made) {
    int side = 2;
    while (2 * side * (side - 1) < bars) ++side;
    auto id = [side](int row, int column) { return std::to_string(row * side + column + 1); };
    std::string points = "PUNTOS\r\n", lines = "L\xCDNEAS\r\n", supports = "DESPLAZAMIENTOS_GLOBALES_PUNTOS\r\n";
    std::string loads = "CARGAS_GLOBALES_PUNTOS\r\n", inner;
    int line = 0, extra = side * side;
    auto bar = [&](int r0, int c0, int r1, int c1) {
        ++line;
        lines += " " + std::to_string(line) + " POLINOMIAL " + id(r0, c0) + " " + id(r1, c1) + "\r\n";
        if (line % 10 == 0)
            inner += " " + std::to_string(++extra) + " " + std::to_string(c0 + (c1 - c0) / 3.0) + " " +
                     std::to_string(r0 + (r1 - r0) / 3.0) + "\r\n";
    };
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            points += " " + id(r, c) + " " + std::to_string(c) + " " + std::to_string(r) + "\r\n";
            if (c + 1 < side) bar(r, c, r, c + 1);
            if (r + 1 < side) bar(r, c, r + 1, c);
            if (r == 0) supports += " " + id(r, c) + " 0 0 0 0\r\n";
            else loads += " " + id(r, c) + " 1 1000 -1000 0\r\n";
        }
    made = line;
    return points + inner + lines +
           "MATERIALES\r\n 1 YOUNG 2.1e11 DENSIDAD 7850\r\nPROPIEDADES\r\n 1 0.005 4e-5\r\n"
           "ELEMENTOS_L\xCDNEAS\r\n TODAS R\xCDGIDO 1 1\r\nMALLADO_L\xCDNEAS\r\n TODAS 2\r\n" +
           supports + loads;
}

std::uint64_t fnv(const std::string& text) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

}  // namespace

int main(int argc, char** argv) {
    const int largest = argc > 1 ? std::atoi(argv[1]) : 100000;
    const bool spanish = argc > 2 && std::string(argv[2]) == "es";
    const bool hash = argc > 3 && std::string(argv[3]) == "fnv";
    kelo::LanguageFem::initialize();
    kelo::Language::language_ = spanish ? 0 : 1;
    std::printf("%9s %9s %9s %10s %10s %14s%s\n", "bars", "points", "read s", "analysis s", "listing s",
                "us per bar", hash ? "   fnv of the listing" : "");
    try {
        for (int n = 100; n <= largest; n *= 10) {
            int bars = 0;
            const std::string text = frameText(n, bars);
            Clock::time_point start = Clock::now();
            kelo::Fem model;
            if (model.read(text.c_str(), false, true, 0)) return 1;
            const double read = since(start);
            start = Clock::now();
            kelo::AnalysisStaticLineal analysis(&model);
            analysis.analyze(nullptr, true, true, 0.0);
            const double analysed = since(start);
            start = Clock::now();
            const std::string listing = model.readResults(-1);
            const double listed = since(start);
            std::printf("%9d %9d %9.3f %10.3f %10.3f %14.3f", bars, model.points_.size(), read, analysed, listed,
                        1e6 * listed / bars);
            if (hash) std::printf("   %016llx", static_cast<unsigned long long>(fnv(listing)));
            std::printf("\n");
            std::fflush(stdout);
        }
    } catch (const kelo::Error& e) {
        std::fprintf(stderr, "error: %s\n", e.message_.c_str());
        return 1;
    }
    return 0;
}

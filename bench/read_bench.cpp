// Reading time of truss data texts against their size: n points (each with a support or a load), n IF/END
// pairs and n parameters, each defined from the one before. Prints the time of each read and the time per item;
// a time per item that stays flat as n grows tenfold means the reading grows as n (n log n at worst).
//
//   bench_read_bench [largest n (default 1000000)]

#include "kelo/core/Error.h"
#include "kelo/language/LanguageQor.h"
#include "truss/FemQor.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

const char* const head =
    "MATERIALES\r\n 1 YOUNG 210000 DENSIDAD 7850 TENSI\xD3N 260\r\nPROPIEDADES\r\n 1 0.0001\r\n"
    "ELEMENTOS_NODOS\r\n ARTICULADO 1 1\r\n";

// n points on a square grid of unit spacing; the first column fixed, every other point loaded.
std::string pointsText(int n) {
    int side = 1;
    while (side * side < n) ++side;
    std::string points = "PUNTOS\r\n", supports = "DESPLAZAMIENTOS_GLOBALES_PUNTOS\r\n", loads = "CARGAS_GLOBALES_PUNTOS\r\n";
    for (int i = 0; i < n; ++i) {
        const std::string id = std::to_string(i + 1);
        points += " " + id + " " + std::to_string(i % side) + " " + std::to_string(i / side) + "\r\n";
        if (i % side == 0) supports += " " + id + " 1 0 0\r\n";
        else loads += " " + id + " 1 0 -1\r\n";
    }
    return points + head + supports + loads;
}

std::string ifText(int n) {
    std::string text = "PUNTOS\r\n 1 0 0\r\n 2 1 0\r\n";
    for (int i = 0; i < n; ++i) text += "IF 1 == 1\r\nEND\r\n";
    return text + head;
}

std::string parametersText(int n) {
    std::string text = "PAR\xC1METROS\r\n p0 1\r\n";
    for (int i = 1; i < n; ++i) text += " p" + std::to_string(i) + " p" + std::to_string(i - 1) + "+1\r\n";
    return text + "PUNTOS\r\n 1 0 0\r\n 2 p" + std::to_string(n - 1) + " 0\r\n" + head;
}

double readSeconds(const std::string& text) {
    const Clock::time_point start = Clock::now();
    kelo::FemQor model;
    model.read(text.c_str(), false, true, 0);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int largest = argc > 1 ? std::atoi(argv[1]) : 1000000;
    kelo::LanguageQor::initialize();
    const struct {
        const char* name;
        std::function<std::string(int)> text;
    } kinds[] = {{"points", pointsText}, {"IF/END pairs", ifText}, {"parameters", parametersText}};
    std::printf("%-14s %9s %10s %10s %14s\n", "items", "n", "bytes", "read s", "us per item");
    try {
        for (const auto& kind : kinds)
            for (int n = 1000; n <= largest; n *= 10) {
                const std::string text = kind.text(n);
                const double seconds = readSeconds(text);
                std::printf("%-14s %9d %10zu %10.3f %14.3f\n", kind.name, n, text.size(), seconds, 1e6 * seconds / n);
                std::fflush(stdout);
            }
    } catch (const kelo::Error& e) {
        std::fprintf(stderr, "error: %s\n", e.message_.c_str());
        return 1;
    }
    return 0;
}

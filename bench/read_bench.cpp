// Reading time of data texts against their size. The truss reader: n points (each with a support or a load),
// n IF/END pairs and n parameters, each defined from the one before. The general model reader: a frame of n
// points on a square grid and its bars between neighbours (about 2n lines), each bar with a material, a
// property and a meshing of its own and the points given by a parameter; n straight lines given by the
// coordinates of their ends, which find or make their points by place; n semi-rigid bars of the library's
// steel and a catalogue section, each with its joints, couplings and springs. Prints the time of each read
// and the time per item; a time per item that stays flat as n grows tenfold means the reading grows as n
// (n log n at worst). Every read is checked and completed, as the window reads a file.
//
// Then texts that ask for much work from little text (many FOR statements, many loop runs, costly expressions
// run again and again, loops inside a branch not taken, a line read again for every item of a list, a list
// longer than a list may be) and a few that loops may rightly make large: the time each takes to be read or
// refused, the units of reading work it spent in all and while reading again (what the budget counts), and
// how it ended. Largest n 0 gives these alone.
//
//   bench_read_bench [largest n (default 1000000)] [only the kinds and texts whose name holds this text]

#include "kelo/analysis/Fem.h"
#include "kelo/core/Error.h"
#include "kelo/language/Language.h"
#include "kelo/language/LanguageQor.h"
#include "truss/FemQor.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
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

int sideOf(int n) {
    int side = 2;
    while (side * side < n) ++side;
    return side;
}

// The general reader's frame: points at multiples of the spacing s, bars along the rows and the columns,
// each with its own material, property and meshing; the bottom row fixed, every other point loaded.
std::string frameText(int n) {
    const int side = sideOf(n);
    auto id = [side](int row, int column) { return std::to_string(row * side + column + 1); };
    std::string points = "PAR\xC1METROS\r\n s 2.5\r\nPUNTOS\r\n", lines = "L\xCDNEAS\r\n";
    std::string materials = "MATERIALES\r\n", properties = "PROPIEDADES\r\n", elements = "ELEMENTOS_L\xCDNEAS\r\n";
    std::string mesh = "MALLADO_L\xCDNEAS\r\n", supports = "DESPLAZAMIENTOS_GLOBALES_PUNTOS\r\n";
    std::string loads = "CARGAS_GLOBALES_PUNTOS\r\n";
    int line = 0;
    auto bar = [&](const std::string& a, const std::string& b) {
        const std::string l = std::to_string(++line);
        lines += " " + l + " POLINOMIAL " + a + " " + b + "\r\n";
        materials += " " + l + " YOUNG 2.1e11 DENSIDAD 7850\r\n";
        properties += " " + l + " 0.005 4e-5\r\n";
        elements += " " + l + " R\xCDGIDO " + l + " " + l + "\r\n";
        mesh += " " + l + " 2\r\n";
    };
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            const std::string p = id(r, c);
            points += " " + p + " " + std::to_string(c) + "*s " + std::to_string(r) + "*s\r\n";
            if (c + 1 < side) bar(p, id(r, c + 1));
            if (r + 1 < side) bar(p, id(r + 1, c));
            if (r == 0) supports += " " + p + " 0 0 0 0\r\n";
            else loads += " " + p + " 1 1000 -1000 0\r\n";
        }
    return points + lines + materials + properties + elements + mesh + supports + loads;
}

// Straight lines along the rows and the columns of a grid, given by the coordinates of their ends.
std::string straightText(int n) {
    const int side = sideOf(n / 2);
    std::string text = "L\xCDNEAS\r\n";
    int line = 0;
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            const std::string x = std::to_string(c), y = std::to_string(r);
            if (c + 1 < side)
                text += " " + std::to_string(++line) + " RECTA " + x + " " + y + " " + std::to_string(c + 1) + " " +
                        y + "\r\n";
            if (r + 1 < side)
                text += " " + std::to_string(++line) + " RECTA " + x + " " + y + " " + x + " " +
                        std::to_string(r + 1) + "\r\n";
        }
    return text +
           "MATERIALES\r\n 1 YOUNG 2.1e11\r\nPROPIEDADES\r\n 1 0.005 4e-5\r\nELEMENTOS_L\xCDNEAS\r\n TODAS R\xCDGIDO 1 1\r\n"
           "DESPLAZAMIENTOS_GLOBALES_PUNTOS\r\n 1 0 0 0 0\r\nCARGAS_GLOBALES_PUNTOS\r\n 2 1 0 -1000 0\r\n";
}

// Semi-rigid bars along the rows of a grid and one column, of the library's steel and a catalogue section.
std::string semirigidText(int n) {
    const int side = sideOf(n);
    std::string points = "PUNTOS\r\n", lines = "L\xCDNEAS\r\n", elements = "ELEMENTOS_L\xCDNEAS\r\n";
    int line = 0;
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            const int p = r * side + c + 1;
            points += " " + std::to_string(p) + " " + std::to_string(c) + " " + std::to_string(r) + "\r\n";
            const int next = c + 1 < side ? p + 1 : r + 1 < side ? p + side : 0;
            if (next == 0) continue;
            const std::string l = std::to_string(++line);
            lines += " " + l + " POLINOMIAL " + std::to_string(p) + " " + std::to_string(next) + "\r\n";
            elements += " " + l + " SEMIRR\xCDGIDO ACERO IPE200 0.5 0.75\r\n";
        }
    return points + lines + elements + "DESPLAZAMIENTOS_GLOBALES_PUNTOS\r\n 1 0 0 0 0\r\n" +
           "CARGAS_GLOBALES_PUNTOS\r\n 2 1 0 -1000 0\r\n";
}

const std::string twoPoints = "PUNTOS\r\n 1 0 0\r\n 2 1 0\r\n";

std::string repeated(const std::string& text, int n) {
    std::string all;
    all.reserve(text.size() * std::size_t(n));
    for (int i = 0; i < n; ++i) all += text;
    return all;
}

// n FOR statements one after another, each with the same variable.
std::string forStatements(int n) { return twoPoints + repeated("FOR i = 1, 1\r\nEND\r\n", n) + head; }

// A loop of n runs whose body evaluates sin nested 40 deep (the loop about 230 bytes, the text about 400).
std::string sinLoop(int n) {
    const std::string nest = repeated("sin(", 40) + "i" + std::string(40, ')');
    return twoPoints + "FOR i = 1, " + std::to_string(n) + "\r\n IF " + nest + " < 2\r\n END\r\nEND\r\n" + head;
}

// A load line run `outer` x 100000 times by two nested loops.
std::string loadNest(int outer) {
    return twoPoints + head + "CARGAS_GLOBALES_PUNTOS\r\nFOR i = 1, " + std::to_string(outer) +
           "\r\nFOR j = 1, 100000\r\n 2 1 0 -1\r\nEND\r\nEND\r\n";
}

// A loop of n runs, or a nest of n x n, inside an IF whose condition does not hold.
std::string skippedLoop(int n) {
    return twoPoints + "IF 0 == 1\r\nFOR i = 1, " + std::to_string(n) + "\r\nEND\r\nEND\r\n" + head;
}
std::string skippedNest(int n) {
    const std::string runs = std::to_string(n);
    return twoPoints + "IF 0 == 1\r\nFOR i = 1, " + runs + "\r\nFOR j = 1, " + runs +
           "\r\nEND\r\nEND\r\nEND\r\n" + head;
}

// A loop of n runs over a one-line comment: long but cheap.
std::string commentLoop(int n) {
    return twoPoints + "FOR i = 1, " + std::to_string(n) + "\r\n$\r\nEND\r\n" + head;
}

// The points of an n x n grid made by two nested loops: a large model that loops may rightly make.
std::string gridLoop(int n) {
    const std::string last = std::to_string(n - 1), side = std::to_string(n);
    return "PUNTOS\r\nFOR i = 0, " + last + "\r\nFOR j = 0, " + last + "\r\n " + side +
           "*i+j+1 i j\r\nEND\r\nEND\r\n" + head;
}

// A load line read again for each of the n items of its list of points (1 and 2 by turns), its value the
// sin nest.
std::string loadList(int n) {
    const std::string nest = repeated("sin(", 40) + "1" + std::string(40, ')');
    return twoPoints + head + "CARGAS_GLOBALES_PUNTOS\r\n 1:2.5:" + std::to_string(1.5 / n) + " 1 0 " + nest + "\r\n";
}

// A load line for a list of points too long to be read (n times the most a list may hold).
std::string longList(int n) {
    return twoPoints + head + "CARGAS_GLOBALES_PUNTOS\r\n 1:" + std::to_string(n) + "e7 1 0 -1\r\n";
}

// A message as the program shows it in English: the program's texts are Latin-1, the terminal reads UTF-8.
std::string english(const std::string& message) {
    const int language = kelo::Language::language_;
    kelo::Language::language_ = 1;
    const std::string text = kelo::Language::translate(message, 0, 0);
    kelo::Language::language_ = language;
    return text;
}

template <class Model>
double readSeconds(const std::string& text) {
    const Clock::time_point start = Clock::now();
    Model model;
    model.read(text.c_str(), false, true, 0);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int largest = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const std::string only = argc > 2 ? argv[2] : "";
    kelo::LanguageQor::initialize();
    const struct {
        const char* name;
        std::function<std::string(int)> text;
        double (*read)(const std::string&);
    } kinds[] = {{"points", pointsText, readSeconds<kelo::FemQor>},
                 {"IF/END pairs", ifText, readSeconds<kelo::FemQor>},
                 {"parameters", parametersText, readSeconds<kelo::FemQor>},
                 {"frame points", frameText, readSeconds<kelo::Fem>},
                 {"straight lines", straightText, readSeconds<kelo::Fem>},
                 {"semi-rigid bars", semirigidText, readSeconds<kelo::Fem>}};
    std::printf("%-16s %9s %10s %10s %14s\n", "items", "n", "bytes", "read s", "us per item");
    try {
        for (const auto& kind : kinds) {
            if (std::string(kind.name).find(only) == std::string::npos) continue;
            for (int n = 1000; n <= largest; n *= 10) {
                const std::string text = kind.text(n);
                const double seconds = kind.read(text);
                std::printf("%-16s %9d %10zu %10.3f %14.3f\n", kind.name, n, text.size(), seconds, 1e6 * seconds / n);
                std::fflush(stdout);
            }
        }
    } catch (const kelo::Error& e) {
        std::fprintf(stderr, "error: %s\n", e.message_.c_str());
        return 1;
    }

    const struct {
        const char* name;
        std::string (*text)(int);
        int n;
    } works[] = {{"FOR statements", forStatements, 100000},
                 {"FOR statements", forStatements, 1000000},
                 {"sin loop runs", sinLoop, 30000},
                 {"sin loop runs", sinLoop, 300000},
                 {"load nest outer", loadNest, 98},
                 {"load nest outer", loadNest, 100},
                 {"skipped loop", skippedLoop, 9999999},
                 {"skipped nest", skippedNest, 5000},
                 {"comment loop", commentLoop, 9999999},
                 {"grid loop side", gridLoop, 300},
                 {"grid loop side", gridLoop, 1000},
                 {"grid loop side", gridLoop, 2000},
                 {"load list items", loadList, 1000000},
                 {"long list x 1e7", longList, 100}};
    // The work units a read spent in all and while reading text again, as the budget counts them.
    bool first = true;
    for (const auto& work : works) {
        if (std::string(work.name).find(only) == std::string::npos) continue;
        if (first)
            std::printf("\n%-16s %9s %10s %10s %12s %12s  %s\n", "work", "n", "bytes", "read s", "units",
                        "again", "outcome");
        first = false;
        const std::string text = work.text(work.n);
        const Clock::time_point start = Clock::now();
        std::string outcome = "read";
        auto model = std::make_unique<kelo::FemQor>();
        try {
            model->read(text.c_str(), false, true, 0);
        } catch (const kelo::Error& e) {
            outcome = english(e.message_);
        }
        const long long units = model->readWork_, again = model->workAgain();
        model.reset();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("%-16s %9d %10zu %10.3f %12lld %12lld  %s\n", work.name, work.n, text.size(), seconds,
                    units, again, outcome.c_str());
        std::fflush(stdout);
    }
    return 0;
}

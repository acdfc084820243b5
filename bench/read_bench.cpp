// Reading time of data texts against their size. The truss reader: n points (each with a support or a load),
// n IF/END pairs and n parameters, each defined from the one before. The general model reader: a frame of n
// points on a square grid and its bars between neighbours (about 2n lines), each bar with a material, a
// property and a meshing of its own and the points given by a parameter; n straight lines given by the
// coordinates of their ends, which find or make their points by place; n semi-rigid bars of the library's
// steel and a catalogue section, each with its joints, couplings and springs. Prints the time of each read
// and the time per item; a time per item that stays flat as n grows tenfold means the reading grows as n
// (n log n at worst). Every read is checked and completed, as the window reads a file.
//
// Then whole models for the general reader written three ways: a grid frame of side x side bays made by two
// nested loops (points, bars, supports and loads by loops, elements and meshing by TODAS), the same frame
// written out flat, and a continuous beam of n bars written out flat whose element, meshing, support and load
// sections use TODAS and ranges as a generator writes them. Prints the time per point and per line, the
// units of work spent reading text again, and the peak memory of the process so far.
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
#include <initializer_list>
#include <memory>
#include <string>

#include <sys/resource.h>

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

// A loop of n runs over a comment of 4000 bytes: long and idle.
std::string longCommentLoop(int n) {
    return twoPoints + "FOR i = 1, " + std::to_string(n) + "\r\n$" + std::string(4000, 'c') + "\r\nEND\r\n" + head;
}

// The points of an n x n grid made by two nested loops: a large model that loops may rightly make.
std::string gridLoop(int n) {
    const std::string last = std::to_string(n - 1), side = std::to_string(n);
    return "PUNTOS\r\nFOR i = 0, " + last + "\r\nFOR j = 0, " + last + "\r\n " + side +
           "*i+j+1 i j\r\nEND\r\nEND\r\n" + head;
}

// The grid of gridLoop, then a loop of 8 x 10^6 runs over a comment of 100 bytes: idle work after a model.
std::string idleAfterGrid(int n) {
    return gridLoop(n) + "FOR k = 1, 8000000\r\n$" + std::string(99, '.') + "\r\nEND\r\n";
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

// The general reader's grid frame of side x side bays, 3 m by 3.5 m, as an engineer writes it with loops:
// the points and the bars along the rows and the columns by two nested loops, elements and meshing for
// every line at once, the bottom row fixed, loads along the left side (state 1) and the top (state 2) and
// their combination.
std::string frameLoops(int side) {
    return "T\xCDTULO grid frame by loops\r\nPAR\xC1METROS\r\n n " + std::to_string(side) +
           "\r\n dx 3\r\n dy 3.5\r\nPUNTOS\r\nFOR i = 0, n\r\nFOR j = 0, n\r\n i*(n+1)+j+1  j*dx  i*dy\r\nEND\r\nEND\r\n"
           "L\xCDNEAS\r\nFOR i = 0, n\r\nFOR j = 0, n-1\r\n i*n+j+1 POLINOMIAL i*(n+1)+j+1 i*(n+1)+j+2\r\nEND\r\nEND\r\n"
           "FOR i = 0, n-1\r\nFOR j = 0, n\r\n (n+1)*n+i*(n+1)+j+1 POLINOMIAL i*(n+1)+j+1 (i+1)*(n+1)+j+1\r\n"
           "END\r\nEND\r\nMATERIALES\r\n 1 YOUNG 2.1e11 DENSIDAD 7850\r\nPROPIEDADES\r\n 1 5e-3 8e-5\r\n"
           "ELEMENTOS_L\xCDNEAS\r\n TODAS R\xCDGIDO 1 1\r\nMALLADO_L\xCDNEAS\r\n TODAS 1\r\n"
           "DESPLAZAMIENTOS_GLOBALES_PUNTOS\r\nFOR j = 0, n\r\n j+1 0 0 0 0\r\nEND\r\n"
           "CARGAS_GLOBALES_PUNTOS\r\nFOR i = 1, n\r\n i*(n+1)+1 1 1e4 0 0\r\nEND\r\n"
           "FOR j = 0, n\r\n n*(n+1)+j+1 2 0 -1e4 0\r\nEND\r\nCOMBINACIONES_ESTADOS_CARGAS\r\n 3 1 1.5 2 1.35\r\n";
}

// The same frame written out flat, every point, bar, support and load on a line of its own.
std::string frameFlat(int side) {
    const int n = side;
    auto point = [n](int i, int j) { return std::to_string(i * (n + 1) + j + 1); };
    // One data line of the words given, each after a blank.
    auto line = [](std::string& text, std::initializer_list<std::string> words) {
        for (const std::string& word : words) {
            text += ' ';
            text += word;
        }
        text += "\r\n";
    };
    std::string points = "T\xCDTULO grid frame written out\r\nPUNTOS\r\n", lines = "L\xCDNEAS\r\n";
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) line(points, {point(i, j), std::to_string(3 * j), std::to_string(3.5 * i)});
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j < n; ++j)
            line(lines, {std::to_string(i * n + j + 1), "POLINOMIAL", point(i, j), point(i, j + 1)});
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= n; ++j)
            line(lines, {std::to_string((n + 1) * n + i * (n + 1) + j + 1), "POLINOMIAL", point(i, j), point(i + 1, j)});
    std::string rest = "MATERIALES\r\n 1 YOUNG 2.1e11 DENSIDAD 7850\r\nPROPIEDADES\r\n 1 5e-3 8e-5\r\n"
                       "ELEMENTOS_L\xCDNEAS\r\n TODAS R\xCDGIDO 1 1\r\nMALLADO_L\xCDNEAS\r\n TODAS 1\r\n"
                       "DESPLAZAMIENTOS_GLOBALES_PUNTOS\r\n";
    for (int j = 0; j <= n; ++j) line(rest, {point(0, j), "0 0 0 0"});
    rest += "CARGAS_GLOBALES_PUNTOS\r\n";
    for (int i = 1; i <= n; ++i) line(rest, {point(i, 0), "1 1e4 0 0"});
    for (int j = 0; j <= n; ++j) line(rest, {point(n, j), "2 0 -1e4 0"});
    return points + lines + rest + "COMBINACIONES_ESTADOS_CARGAS\r\n 3 1 1.5 2 1.35\r\n";
}

// A continuous beam of n bars of 1 m on a support every ten bars, written out flat: its points and bars one a
// line, then elements and meshing for every line by TODAS, the supports, the point loads and the loads on the
// lines by ranges and TODAS, and a combination.
std::string beamLists(int n) {
    std::string points = "T\xCDTULO continuous beam\r\nPUNTOS\r\n", lines = "L\xCDNEAS\r\n";
    points.reserve(std::size_t(n) * 24);
    lines.reserve(std::size_t(n) * 32);
    for (int i = 0; i <= n; ++i) points += std::to_string(i + 1) + " " + std::to_string(i) + " 0\r\n";
    for (int i = 1; i <= n; ++i)
        lines += std::to_string(i) + " POLINOMIAL " + std::to_string(i) + " " + std::to_string(i + 1) + "\r\n";
    const std::string last = std::to_string(n + 1);
    return points + lines + "MATERIALES\r\n1 YOUNG 2.1e11 DENSIDAD 7850\r\nPROPIEDADES\r\n1 5e-3 8e-5\r\n" +
           "ELEMENTOS_L\xCDNEAS\r\nTODAS R\xCDGIDO 1 1\r\nMALLADO_L\xCDNEAS\r\nTODAS 1\r\n" +
           "DESPLAZAMIENTOS_GLOBALES_PUNTOS\r\n1:" + last + ":10 0 0 0 LIBRE\r\n" +
           "CARGAS_GLOBALES_PUNTOS\r\n2:" + std::to_string(n) + " 1 0 -1e3 0\r\n" +
           "CARGAS_GLOBALES_L\xCDNEAS\r\nTODAS 2 UNIFORME 0 -5e3\r\n" +
           "COMBINACIONES_ESTADOS_CARGAS\r\n3 1 1.5 2 1.35\r\n";
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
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

    // Whole models, loop-made and flat: n is the side of the grid or the bars of the beam.
    const struct {
        const char* name;
        std::string (*text)(int);
        int n;
    } models[] = {{"frame by loops", frameLoops, 100},  {"frame by loops", frameLoops, 200},
                  {"frame by loops", frameLoops, 400},  {"frame by loops", frameLoops, 700},
                  {"frame by loops", frameLoops, 1000}, {"frame by loops", frameLoops, 1400},
                  {"frame flat", frameFlat, 100},       {"frame flat", frameFlat, 200},
                  {"frame flat", frameFlat, 400},       {"frame flat", frameFlat, 700},
                  {"beam with lists", beamLists, 10000}, {"beam with lists", beamLists, 100000},
                  {"beam with lists", beamLists, 1000000}};
    bool firstModel = true;
    for (const auto& m : models) {
        if (std::string(m.name).find(only) == std::string::npos) continue;
        if (m.text == beamLists ? m.n > largest : 2 * m.n * (m.n + 1) > largest) continue;
        if (firstModel)
            std::printf("\n%-16s %9s %9s %9s %10s %9s %9s %9s %12s %9s  %s\n", "model", "n", "points", "lines",
                        "bytes", "read s", "us/point", "us/line", "again", "peak MB", "outcome");
        firstModel = false;
        const std::string text = m.text(m.n);
        std::string outcome = "read";
        auto model = std::make_unique<kelo::Fem>();
        const Clock::time_point start = Clock::now();
        try {
            model->read(text.c_str(), false, true, 0);
        } catch (const kelo::Error& e) {
            outcome = e.message_;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const int points = model->points_.size(), lines = model->lines_.size();
        const long long again = model->workAgain();
        const double peak = peakMegabytes();
        // A read that ran out of memory leaves the model holding it: the message is put into words after.
        model.reset();
        if (outcome != "read") outcome = english(outcome);
        std::printf("%-16s %9d %9d %9d %10zu %9.3f %9.3f %9.3f %12lld %9.0f  %s\n", m.name, m.n, points, lines,
                    text.size(), seconds, points ? 1e6 * seconds / points : 0.0, lines ? 1e6 * seconds / lines : 0.0,
                    again, peak, outcome.c_str());
        std::fflush(stdout);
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
                 {"long comment loop", longCommentLoop, 9999999},
                 {"grid loop side", gridLoop, 300},
                 {"grid loop side", gridLoop, 1000},
                 {"grid loop side", gridLoop, 2000},
                 {"idle after grid", idleAfterGrid, 300},
                 {"idle after grid", idleAfterGrid, 1000},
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
            outcome = e.message_;
        }
        const long long units = model->readWork_, again = model->workAgain();
        model.reset();
        if (outcome != "read") outcome = english(outcome);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("%-16s %9d %10zu %10.3f %12lld %12lld  %s\n", work.name, work.n, text.size(), seconds,
                    units, again, outcome.c_str());
        std::fflush(stdout);
    }
    return 0;
}

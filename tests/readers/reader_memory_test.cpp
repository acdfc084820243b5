// A failed allocation anywhere in reading a model ends as the kind-4 memory error, never as std::bad_alloc
// ending the program, and leaves no half-made entity: the model is then the one some first lines of the text
// make (the lines of a failing data line of a load section may leave its load state and empty rows of its
// tables, as a data error there does), and its remembered expressions still write where they wrote. This test
// program's operator new can make one chosen allocation fail; every allocation of a read is made to fail in
// turn, and the sanitizer build checks that nothing leaks or dangles on the way out.

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "reader_test_support.h"

namespace {

long long allocations = 0;  // made so far
long long failing = -1;     // the number of the allocation that fails; -1 none

void* allocate(std::size_t size) {
    if (allocations++ == failing) throw std::bad_alloc();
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

using namespace readertest;

// Every kind of section and entry, one entity per data line: parameters and expressions, the four kinds of
// line, library materials and catalogue sections, semi-rigid joints, a spring, a mass, meshing, couplings,
// supports, loads of every kind but the bar loads, combinations and envelopes.
const char* const modelText =
    "PARÁMETROS\n a 2\n b a*3\n"
    "PUNTOS\n 1 0 0\n 2 b 0\n 3 b a\n 4 0 a\n 5 12 0\n 6 12 2\n 7 18 0\n 8 18 0\n"
    "LÍNEAS\n 1 POLINOMIAL 1 2\n 2 ARCO 2 3 1\n 3 RECTA 0 0 6 2\n 4 POLINOMIAL 4 3\n 5 POLINOMIAL 2 5\n"
    " 6 SPLINE 5 6 7\n 7 POLINOMIAL 5 7\n 8 POLINOMIAL 7 8\n"
    "MATERIALES\n 1 YOUNG 2.1e11 DENSIDAD 7850 DILATACIÓN 1e-5\n 2 YOUNG a*1e11 YOUNG 3e11 DENSIDAD a\n"
    "PROPIEDADES\n 1 0.01 8.33e-6\n 2 0.01 8.33e-6 0.5\n 3 0.5\n 4 1000\n 5 b 2*a\n 6 0.01 8.33e-6 0.5 0.7\n"
    "ELEMENTOS_LÍNEAS\n 1 RÍGIDO 1 1\n 3 ARTICULADO ACERO C20\n 4 SEMIRRÍGIDO 1 6\n"
    " 5 SEMIRRÍGIDO_RÍGIDO ACERO IPE200 a/4\n 7 RÍGIDO 2 5\n 8 MUELLE NO 4\n"
    "ELEMENTOS_PUNTOS\n 6 MASA NO 4\n"
    "MALLADO_LÍNEAS\n 1 4 a/2\n 7 2\n"
    "ACOPLAMIENTOS_PUNTOS\n 1 4 DESPLAZAMIENTO_X\n"
    "DESPLAZAMIENTOS_GLOBALES_PUNTOS\n 1 0 0 0 0\n 7 0 0 0 LIBRE\n"
    "DESPLAZAMIENTOS_LOCALES_PUNTOS\n 5 1 0 LIBRE LIBRE 0.2\n"
    "CARGAS_GLOBALES_PUNTOS\n 3 1 0 -10 0\n 3 2 5 0 0\n"
    "CARGAS_LOCALES_PUNTOS\n 4 2 1 0 0 0.5\n"
    "CARGAS_GLOBALES_LÍNEAS\n 1 1 UNIFORME 0 -5\n 1 1 PUNTUAL 0 -10 0 3\n"
    "CARGAS_LOCALES_LÍNEAS\n 7 2 TRAPEZOIDAL 0 0 -5 -3\n"
    "CARGAS_GRAVITATORIAS\n 1 0 -9.81\n"
    "COMBINACIONES_ESTADOS_CARGAS\n 3 1 1.5 2 1.35\n"
    "ENVOLVENTES_ESTADOS_CARGAS\n 4 1 2 3\n";

// The description of a model without what a failing line of a load section may leave: the load-state count
// and flags, rows of per-state tables without values, and the zero angle of a point's new state.
std::string entities(const kelo::Fem& fem) {
    std::istringstream in(describe(fem));
    std::string out, line;
    while (std::getline(in, line)) {
        if (line.rfind("states ", 0) == 0) continue;
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.size() == 2 && w[0] == "gravity") continue;
        for (std::size_t i = 0; i < w.size(); ++i) {
            const bool row = w[i].back() == ':';
            std::size_t end = i + 1;
            bool zeros = true;
            for (; end < w.size() && !std::isalpha(static_cast<unsigned char>(w[end][0])); ++end) zeros = zeros && w[end] == "0";
            if (row && (end == i + 1 || (zeros && w[i].rfind("angles", 0) == 0))) {
                i = end - 1;
                continue;
            }
            out += w[i] + " ";
        }
        out += "\n";
    }
    return out;
}

std::string outcomeOf(kelo::Fem& fem, const std::string& text, bool check) {
    try {
        fem.read(text.c_str(), false, check, 0);
        return std::string();
    } catch (const kelo::Error& e) {
        return std::to_string(e.kind_) + " " + e.message_;
    } catch (const std::exception& e) {
        return std::string("escaped: ") + e.what();
    } catch (...) {
        return "escaped";
    }
}

// What reading the text did when allocation n (counted from the read's start) failed; the failure is
// disarmed before the outcome is put into words.
std::string afterFailure(long long n, kelo::Fem& fem, const std::string& text, bool check) {
    failing = allocations + n;
    const std::string outcome = outcomeOf(fem, text, check);
    failing = -1;
    return outcome;
}

long long allocationsOf(const std::string& text, bool check) {
    kelo::Fem fem;
    const long long before = allocations;
    EXPECT_EQ(outcomeOf(fem, text, check), "");
    return allocations - before;
}

const std::string memoryError = "4 Error en asignación de memoria: ";

class ReaderMemory : public ReaderTest {};

TEST_F(ReaderMemory, EveryFailedAllocationLeavesTheModelOfTheLinesBefore) {
    const std::string text = modelText;
    // The models that the first lines of the text make, for every number of lines.
    std::set<std::string> models;
    for (std::size_t end = 0;; end = text.find('\n', end) + 1) {
        kelo::Fem fem;
        readModel(fem, text.substr(0, end));
        models.insert(entities(fem));
        if (end == text.size()) break;
    }
    const long long count = allocationsOf(text, false);
    ASSERT_GT(count, 500);
    int failures = 0;
    for (long long n = 0; n < count; ++n) {
        kelo::Fem fem;
        const std::string outcome = afterFailure(n, fem, text, false);
        // A failure taken care of on the way (a lookup table that could not grow) may leave nothing to report.
        if (outcome.empty()) continue;
        ++failures;
        ASSERT_EQ(outcome.substr(0, memoryError.size()), memoryError) << n << ": " << outcome;
        const std::string model = entities(fem);
        EXPECT_EQ(models.count(model), 1u) << n << ": " << outcome << "\n" << model;
        // The remembered expressions go in pairs and write into what the model still holds, as before.
        const kelo::Expression<double>& e = fem.expression_;
        ASSERT_EQ(e.rememberedTexts_.size(), e.rememberedTargets_.size()) << n;
        fem.expression_.actualize(nullptr, nullptr);
        EXPECT_EQ(entities(fem), model) << n;
    }
    EXPECT_GT(failures, count / 2);
}

TEST_F(ReaderMemory, CheckedReadsAndFilesEndInTheMemoryError) {
    char folder[] = "/tmp/qorwin-readers-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string name = std::string(folder) + "/model.txt";
    std::ofstream(name, std::ios::binary) << modelText;
    // The model's checks after the text, and a text read from a file.
    for (const bool file : {false, true}) {
        const std::string source = file ? name : std::string(modelText);
        auto read = [&](kelo::Fem& fem) {
            try {
                fem.read(source.c_str(), file, !file, 0);
                return std::string();
            } catch (const kelo::Error& e) {
                return std::to_string(e.kind_) + " " + e.message_;
            } catch (const std::exception& e) {
                return std::string("escaped: ") + e.what();
            }
        };
        kelo::Fem counted;
        const long long before = allocations;
        ASSERT_EQ(read(counted), "");
        const long long count = allocations - before;
        for (long long n = 0; n < count; ++n) {
            kelo::Fem fem;
            failing = allocations + n;
            const std::string outcome = read(fem);
            failing = -1;
            if (!outcome.empty()) {
                EXPECT_EQ(outcome.substr(0, memoryError.size()), memoryError) << n << ": " << outcome;
            }
        }
    }
    std::filesystem::remove_all(folder);
}

// A model made by loops whose reading again passes the budget of work alone reads in proportion to what it
// makes: a failed allocation anywhere in it (every tenth of them here) ends in the memory error, never in the
// refusal of work, and without a failure it reads.
TEST_F(ReaderMemory, AModelMadeByLoopsEndsInTheMemoryErrorOrAModelNeverInTheBudget) {
    const std::string text = frameByLoops(6);
    auto lowered = [](kelo::Fem& fem) { fem.readWorkLimit_ = 2000; };
    kelo::Fem counted, bare;
    lowered(counted);
    const long long before = allocations;
    ASSERT_EQ(outcomeOf(counted, text, true), "");
    const long long count = allocations - before;
    EXPECT_GT(counted.workAgain(), 2000);
    lowered(bare);
    bare.readWorkPerMade_ = 0;
    EXPECT_EQ(outcomeOf(bare, text, true),
              "3 Error en datos: Lectura de datos con más de 2000 operaciones sin generar datos del modelo");
    int failures = 0;
    for (long long n = 0; n < count; n += 10) {
        kelo::Fem fem;
        lowered(fem);
        const std::string outcome = afterFailure(n, fem, text, true);
        if (outcome.empty()) continue;
        ++failures;
        EXPECT_EQ(outcome.substr(0, memoryError.size()), memoryError) << n << ": " << outcome;
    }
    EXPECT_GT(failures, count / 20);
}

}  // namespace

// The general reader: texts and files, successive reads, keyword forms, and the statements around sections.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "reader_test_support.h"

using namespace readertest;

namespace {

// A folder of its own for one test, removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder() {
        char name[] = "/tmp/qorwin-readers-XXXXXX";
        path_ = mkdtemp(name);
    }
    ~TemporaryFolder() { std::filesystem::remove_all(path_); }
    std::string file(const char* name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace

TEST_F(ReaderTest, EmptyTextAndLastLineWithoutEnd) {
    readModel(fem, "");
    EXPECT_EQ(fem.points_.size(), 0);
    EXPECT_FALSE(fem.designModel_);
    readModel(fem, "puntos\n1 0 0\n2 1 0");
    EXPECT_EQ(fem.points_.size(), 2);
    // A second read adds to the model of the first.
    readModel(fem, "POINTS\n3 2 0\n");
    ASSERT_EQ(fem.points_.size(), 3);
    EXPECT_EQ(fem.points_[2]->coordinates_[0], 2.0);
}

TEST_F(ReaderTest, StatementsEncloseSectionsAndLines) {
    readModel(fem,
              "TÍTULO  Pórtico de prueba $ no comment\n"
              "PARÁMETROS\nn 3\n"
              "IF n > 2\nPUNTOS\nFOR i = 1, n\ni i-1 0 $ one point per turn\nEND\nELSE\nFOO\nEND\n"
              "LÍNEAS\nFOR i = 1, n-1\ni POLINOMIAL i i+1\nEND\n# anything after the end marker\nFOO");
    EXPECT_EQ(fem.title_, "Pórtico de prueba $ no comment");
    ASSERT_EQ(fem.points_.size(), 3);
    EXPECT_EQ(fem.points_[2]->coordinates_[0], 2.0);
    ASSERT_EQ(fem.lines_.size(), 2);
    EXPECT_EQ(fem.lines_[1]->points_[1], fem.points_[2]);
}

TEST_F(ReaderTest, ReadsAFileAndReportsOneThatCannotBeOpened) {
    TemporaryFolder folder;
    const std::string name = folder.file("model.txt");
    std::ofstream(name, std::ios::binary) << "PUNTOS\r\n1 0 0\r\n2 1 0\n3 2 0";
    EXPECT_FALSE(fem.read(name.c_str(), true, false, 0));
    EXPECT_EQ(fem.points_.size(), 3);
    EXPECT_TRUE(fem.read(folder.file("missing.txt").c_str(), true, false, 0));
    EXPECT_EQ(fem.points_.size(), 3);
    // A zero byte would end the text where it is handed on: the loads after it would be lost without a word.
    const std::string zero = folder.file("zero.txt");
    std::ofstream(zero, std::ios::binary) << "PUNTOS\r\n4 3 0\r\n" << '\0' << "CARGAS_GLOBALES_PUNTOS\r\n";
    try {
        fem.read(zero.c_str(), true, false, 0);
        ADD_FAILURE();
    } catch (const kelo::Error& e) {
        EXPECT_EQ(e.message_, "Error en datos: Carácter nulo en la línea [3]");
    }
    EXPECT_EQ(fem.points_.size(), 3);
}

TEST_F(ReaderTest, ChecksTheModelWhenAsked) {
    // The model's own checks refuse a combination of states that no section defined.
    try {
        fem.read("COMBINACIONES_ESTADOS_CARGAS\n3 1 1 2 1\n", false, true, 0);
        FAIL();
    } catch (const kelo::Error& e) {
        EXPECT_EQ(e.message_, "Error en datos: Estado de cargas no definido [1]");
    }
}

TEST_F(ReaderTest, ANewPointOrLineNeverTakesANumberBeyondTheLargest) {
    // A straight line given by its ends makes its end points, and lines made by their points take the next
    // number; after the largest int the smallest free number is taken instead of overflowing.
    readModel(fem, "PUNTOS\n1 0 0\n2147483647 1 0\nLÍNEAS\n2147483647 RECTA 5 5 6 6\n");
    ASSERT_EQ(fem.points_.size(), 4);
    EXPECT_EQ(fem.points_[2]->id_, 2);
    EXPECT_EQ(fem.points_[3]->id_, 3);
}

// Some editors write a byte-order mark first in a file they save as UTF-8: the file reads as the same model
// without it, accented keywords and all.
TEST_F(ReaderTest, AFileWithAByteOrderMarkReadsAsWithout) {
    TemporaryFolder folder;
    const std::string text = "TÍTULO Pórtico\r\nPUNTOS\r\n1 0 0\r\n2 1 0\r\nLÍNEAS\r\n1 POLINOMIAL 1 2\r\n";
    std::string utf8;
    for (unsigned char c : text) {
        if (c < 0x80) {
            utf8 += char(c);
        } else {
            utf8 += char(0xC0 | (c >> 6));
            utf8 += char(0x80 | (c & 0x3F));
        }
    }
    const std::string plain = folder.file("plain.txt"), marked = folder.file("marked.txt");
    std::ofstream(plain, std::ios::binary) << text;
    std::ofstream(marked, std::ios::binary) << "\xEF\xBB\xBF" << utf8;
    kelo::Fem withMark;
    ASSERT_FALSE(fem.read(plain.c_str(), true, false, 0));
    ASSERT_FALSE(withMark.read(marked.c_str(), true, false, 0));
    EXPECT_EQ(withMark.title_, "Pórtico");
    EXPECT_EQ(describe(withMark), describe(fem));
}

// A line that a reader reads again for every item of its list after the first counts against the budget of
// reading work, as a loop does: its bytes, its words and its expressions. Lowered here to try both sides; the
// items all go to one point or line, which gains nothing new from the second on.
TEST_F(ReaderTest, ALineReadAgainForEveryListedItemIsBounded) {
    const std::string model =
        "PUNTOS\n1 0 0\n2 10 0\nLÍNEAS\n1 POLINOMIAL 1 2\nMATERIALES\n1 YOUNG 2e11\nPROPIEDADES\n1 0.01 1e-5\n"
        "ELEMENTOS_LÍNEAS\n1 RÍGIDO 1 1\n";
    std::string nest = "1";
    for (int k = 0; k < 40; ++k) nest = "sin(" + nest + ")";
    const std::string costly = "1+0*" + nest;
    const std::string budget =
        "Error en datos: Lectura de datos con más de 1000000 operaciones sin generar datos del modelo";
    // 10 items and 1000 items, all of them point or line 1.
    const std::string few = "1:1.9:0.1", many = "1:1.999:0.001";
    const struct {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"loads, few items", "CARGAS_GLOBALES_PUNTOS\n" + few + " 1 " + costly + " 0 0\n", ""},
        {"loads, many items", "CARGAS_GLOBALES_PUNTOS\n" + many + " 1 " + costly + " 0 0\n", budget},
        {"loads, many items, cheap", "CARGAS_GLOBALES_PUNTOS\n" + many + " 1 1 0 0\n", ""},
        {"meshing, few items", "MALLADO_LÍNEAS\n" + few + " " + costly + "\n", ""},
        {"meshing, many items", "MALLADO_LÍNEAS\n" + many + " " + costly + "\n", budget},
        {"meshing, many items, cheap", "MALLADO_LÍNEAS\n" + many + " 2\n", ""},
        {"elements, few items", "ELEMENTOS_LÍNEAS\n" + few + " RÍGIDO " + costly + " 1\n", ""},
        {"elements, many items", "ELEMENTOS_LÍNEAS\n" + many + " RÍGIDO " + costly + " 1\n", budget},
        {"elements, many items, cheap", "ELEMENTOS_LÍNEAS\n" + many + " RÍGIDO 1 1\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kelo::Fem model1;
        model1.readWorkLimit_ = 1000000;
        EXPECT_EQ(readError(model1, model + c.text), c.expected);
    }
    // Read once, a line is no work done again; after its list it is no longer read again.
    fem.readWorkLimit_ = 1000000;
    readModel(fem, model + "CARGAS_GLOBALES_PUNTOS\n1 1 " + costly + " 0 0\n");
    EXPECT_EQ(fem.workAgain(), 0);
    readModel(fem, "CARGAS_GLOBALES_PUNTOS\n1,1 1 1 0 0\n2 1 " + costly + " 0 0\n");
    EXPECT_GT(fem.workAgain(), 0);
    EXPECT_LT(fem.workAgain(), 1000);
    EXPECT_EQ(fem.points_[0]->globalLoads_[1][0], 3.0);
}

namespace {

// The same frame written out flat.
std::string frameFlat(int n) {
    auto point = [n](int i, int j) { return std::to_string(i * (n + 1) + j + 1); };
    std::string text = "PUNTOS\n";
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            text += point(i, j) + " " + std::to_string(3 * j) + " " + std::to_string(3.5 * i) + "\n";
    text += "LÍNEAS\n";
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j < n; ++j)
            text += std::to_string(i * n + j + 1) + " POLINOMIAL " + point(i, j) + " " + point(i, j + 1) + "\n";
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= n; ++j)
            text += std::to_string((n + 1) * n + i * (n + 1) + j + 1) + " POLINOMIAL " + point(i, j) + " " +
                    point(i + 1, j) + "\n";
    text += "MATERIALES\n 1 YOUNG 2.1e11 DENSIDAD 7850\nPROPIEDADES\n 1 5e-3 8e-5\n"
            "ELEMENTOS_LÍNEAS\n TODAS RÍGIDO 1 1\nMALLADO_LÍNEAS\n TODAS 1\nDESPLAZAMIENTOS_GLOBALES_PUNTOS\n";
    for (int j = 0; j <= n; ++j) text += point(0, j) + " 0 0 0 0\n";
    text += "CARGAS_GLOBALES_PUNTOS\n";
    for (int i = 1; i <= n; ++i) text += point(i, 0) + " 1 1e4 0 0\n";
    for (int j = 0; j <= n; ++j) text += point(n, j) + " 2 0 -1e4 0\n";
    return text + "COMBINACIONES_ESTADOS_CARGAS\n 3 1 1.5 2 1.35\n";
}

// A continuous beam of n bars written out flat, its other sections by TODAS and ranges as a generator writes
// them: a support every ten bars, a load on every inner point and on every line.
std::string beamWithLists(int n) {
    std::string text = "PUNTOS\n";
    for (int i = 0; i <= n; ++i) text += std::to_string(i + 1) + " " + std::to_string(i) + " 0\n";
    text += "LÍNEAS\n";
    for (int i = 1; i <= n; ++i) text += std::to_string(i) + " POLINOMIAL " + std::to_string(i) + " " + std::to_string(i + 1) + "\n";
    return text + "MATERIALES\n1 YOUNG 2.1e11 DENSIDAD 7850\nPROPIEDADES\n1 5e-3 8e-5\n" +
           "ELEMENTOS_LÍNEAS\nTODAS RÍGIDO 1 1\nMALLADO_LÍNEAS\nTODAS 1\n" + "DESPLAZAMIENTOS_GLOBALES_PUNTOS\n1:" +
           std::to_string(n + 1) + ":10 0 0 0 LIBRE\nCARGAS_GLOBALES_PUNTOS\n2:" + std::to_string(n) +
           " 1 0 -1e3 0\nCARGAS_GLOBALES_LÍNEAS\nTODAS 2 UNIFORME 0 -5e3\nCOMBINACIONES_ESTADOS_CARGAS\n3 1 1.5 2 1.35\n";
}

}  // namespace

// Reading again that makes the model (points, lines, elements, meshing, supports and loads, by loops, lists,
// TODAS and ranges) is never refused for its amount: each thing made allows far more than a data line costs.
// Reading again that makes nothing new (loops over comments or branches not taken, costly expressions, a data
// line given again and again to what the model already holds) is refused once it passes the budget, after a
// model as well. The budget is lowered here so that every text below passes it with what it reads again.
TEST_F(ReaderTest, WorkThatMakesTheModelReadsWorkThatMakesNothingIsRefused) {
    const long long limit = 20000;
    const std::string budget =
        "Error en datos: Lectura de datos con más de 20000 operaciones sin generar datos del modelo";
    std::string nest = "i";
    for (int k = 0; k < 40; ++k) nest = "sin(" + nest + ")";
    const std::string beam = beamWithLists(3000);
    const std::string small = frameByLoops(10);
    const struct {
        const char* name;
        std::string text;
        bool reads;
    } cases[] = {
        {"a frame by loops", frameByLoops(24), true},
        {"a beam with lists", beam, true},
        // Elements, meshing and loads given again to every line: in proportion to the model.
        {"a beam with its lists written again",
         beam + "ELEMENTOS_LÍNEAS\nTODAS RÍGIDO 1 1\nTODAS RÍGIDO 1 1\nMALLADO_LÍNEAS\nTODAS 2\nTODAS 1\n"
                "CARGAS_GLOBALES_PUNTOS\n2:3000 1 0 -1e3 0\n", true},
        {"loads in many states by a loop and TODAS",
         beam + "CARGAS_GLOBALES_PUNTOS\nFOR s = 4, 30\n TODAS s 0 -1 0\nEND\n", true},
        {"loads in many states by two loops",
         small + "CARGAS_GLOBALES_PUNTOS\nFOR s = 4, 30\nFOR p = 1, 121\n p s 0 -1 0\nEND\nEND\n", true},
        {"lines whose first run makes nothing",
         "PUNTOS\nFOR i = 1, 3001\n i i 0\nEND\nLÍNEAS\nFOR i = 1, 3001\n IF i > 1\n i POLINOMIAL i-1 i\n END\nEND\n", true},
        // Idle after a model: 100000 runs over a comment, far more than the frame's 600 things allow.
        {"a loop over a comment after a model", small + "FOR i = 1, 100000\n$ idle\nEND\n", false},
        {"a loop over a branch not taken",
         small + "CARGAS_GLOBALES_PUNTOS\nFOR i = 1, 100000\n IF i < 0\n 1 1 0 -1 0\n END\nEND\n", false},
        {"a loop of costly expressions", small + "FOR i = 1, 100000\n IF " + nest + " > 2\n END\nEND\n", false},
        // A data line given again and again to the same point or line.
        {"a loop of loads on one point", small + "CARGAS_GLOBALES_PUNTOS\nFOR i = 1, 100000\n 1 1 0 -1 0\nEND\n",
         false},
        {"a list of loads on one point", small + "CARGAS_GLOBALES_PUNTOS\n1:1.99999:0.00001 1 0 -1 0\n", false},
        {"a loop meshing one line", small + "MALLADO_LÍNEAS\nFOR i = 1, 100000\n 1 2\nEND\n", false},
        {"a list of elements on one line", small + "ELEMENTOS_LÍNEAS\n1:1.99999:0.00001 RÍGIDO 1 1\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kelo::Fem model;
        model.readWorkLimit_ = limit;
        EXPECT_EQ(readError(model, c.text), c.reads ? "" : budget);
        if (c.reads) {
            // The text passes the budget with what it reads again alone.
            EXPECT_GT(model.workAgain(), limit);
            continue;
        }
        // Refused within the data line or the run that passed what the work may come to.
        EXPECT_LE(model.workAgain(), model.workAllowed() + 10000);
    }

    // The loop-made frame is the frame written out; without what the things made allow, it is refused.
    kelo::Fem byLoops, flat, bare;
    byLoops.readWorkLimit_ = limit;
    readModel(byLoops, frameByLoops(24));
    readModel(flat, frameFlat(24));
    EXPECT_EQ(byLoops.points_.size(), 625);
    EXPECT_EQ(byLoops.lines_.size(), 1200);
    EXPECT_EQ(describe(byLoops), describe(flat));
    bare.readWorkLimit_ = limit;
    bare.readWorkPerMade_ = 0;
    EXPECT_EQ(readError(bare, frameByLoops(24)), budget);

    // The beam holds what its lists give.
    kelo::Fem listed;
    listed.readWorkLimit_ = limit;
    readModel(listed, beam);
    ASSERT_EQ(listed.lines_.size(), 3000);
    int supported = 0, loaded = 0, typed = 0, meshed = 0, lineLoads = 0;
    for (int i = 0; i < listed.points_.size(); ++i) {
        const kelo::Point* p = listed.points_[i];
        supported += p->restrained_.rows() > 0 && p->restrained_[0].size() == 3 && p->restrained_[0][1];
        loaded += p->globalLoads_.rows() > 1 && p->globalLoads_[1].size() == 3 && p->globalLoads_[1][1] == -1e3;
    }
    for (int i = 0; i < listed.lines_.size(); ++i) {
        const kelo::Line* l = listed.lines_[i];
        typed += l->elementType_ == 3;
        meshed += l->divisions_ == 1;
        lineLoads += l->distributedGlobal_.rows() > 2 && l->distributedGlobal_[2][0].rows() > 0;
    }
    EXPECT_EQ(supported, 301);
    EXPECT_EQ(loaded, 2999);
    EXPECT_EQ(typed, 3000);
    EXPECT_EQ(meshed, 3000);
    EXPECT_EQ(lineLoads, 3000);
}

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
// reading work, as a loop does: its bytes, its words and its expressions. Lowered here to try both sides.
TEST_F(ReaderTest, ALineReadAgainForEveryListedItemIsBounded) {
    const std::string model =
        "PUNTOS\n1 0 0\n2 10 0\nLÍNEAS\n1 POLINOMIAL 1 2\nMATERIALES\n1 YOUNG 2e11\nPROPIEDADES\n1 0.01 1e-5\n"
        "ELEMENTOS_LÍNEAS\n1 RÍGIDO 1 1\n";
    std::string nest = "1";
    for (int k = 0; k < 40; ++k) nest = "sin(" + nest + ")";
    const std::string costly = "1+0*" + nest;
    const std::string budget = "Error en datos: Lectura de datos con más de 1000000 operaciones";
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

// The model listing file: joints in the order of a bandwidth-reducing renumbering, bars by those numbers.
#include <stdlib.h>

#include <filesystem>

#include "femqor_test_support.h"
#include "kelo/core/FileWrite.h"

using namespace femqor_test;
using kelo::FemQor;

namespace {

// Files go to a folder of the test's own, removed with everything in it.
class FemQorModelFile : public testing::Test {
protected:
    void SetUp() override {
        useTrussVocabulary();
        std::string pattern = testing::TempDir() + "model_file_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string file(const char* name) const { return folder_ + "/" + name; }

    LanguageScope spanish_{0};
    std::string folder_;
};

// Three joints in a row (the long bar through the middle joint is not a candidate): joints 1 (0, 0), pinned,
// 2 (1.5, -2) and 3 (3, -4), loaded; bars 1-2 and 2-3.
void buildRow(FemQor& model) {
    ASSERT_FALSE(readText(model, lines({"PUNTOS", "1 0 0", "2 1.5 -2", "3 3 -4", "MATERIALES",
                                        "1 YOUNG 210000 DENSIDAD 7850 TENSIÓN 260", "PROPIEDADES", "1 0.0001",
                                        "ELEMENTOS_NODOS", "ARTICULADO 1 1", "DESPLAZAMIENTOS_GLOBALES_PUNTOS",
                                        "1 1 0 0", "CARGAS_GLOBALES_PUNTOS", "3 1 0 -1"})));
    model.fem(nullptr, false);
    ASSERT_EQ(model.nodes_.size(), 3);
    ASSERT_EQ(model.elements_.size(), 2);
}

}  // namespace

// The row renumbered from its end: joint 3 first. Each coordinate is a blank and a 16-character real; each
// bar end a blank and a 5-character number from 1.
TEST_F(FemQorModelFile, SmallModelByteForByte) {
    FemQor model;
    buildRow(model);
    for (int i = 0; i < 3; ++i) model.nodes_[i]->number_ = 7 + i;   // whatever numbers the joints had
    const std::string name = file("row.txt");
    model.saveModelFile(name.c_str(), false);
    EXPECT_EQ(fileBytes(name),
              "NODOS\r\n"
              "   3.00000000e+00  -4.00000000e+00\r\n"
              "   1.50000000e+00  -2.00000000e+00\r\n"
              "   0.00000000e+00   0.00000000e+00\r\n"
              "\r\n"
              "ELEMENTOS\r\n"
              "     3     2\r\n"
              "     2     1\r\n");
    // The joints keep the new numbers.
    EXPECT_EQ(model.nodes_[0]->number_, 2);
    EXPECT_EQ(model.nodes_[1]->number_, 1);
    EXPECT_EQ(model.nodes_[2]->number_, 0);
}

TEST_F(FemQorModelFile, EmptyModelWritesTheTwoTitles) {
    FemQor model;
    const std::string name = file("empty.txt");
    model.saveModelFile(name.c_str(), false);
    EXPECT_EQ(fileBytes(name), "NODOS\r\n\r\nELEMENTOS\r\n");
}

// The tabular form: tabs for the column marks and, in Spanish, decimal commas.
TEST_F(FemQorModelFile, TabularForm) {
    FemQor model;
    buildRow(model);
    const std::string name = file("tabular.txt");
    model.saveModelFile(name.c_str(), true);
    const std::string text = fileBytes(name);
    EXPECT_NE(text.find("\t3,00000000e+00\t-4,00000000e+00"), std::string::npos) << text;
    EXPECT_NE(text.find("\t3\t2"), std::string::npos) << text;
    EXPECT_EQ(text.find('\xA0'), std::string::npos);
}

// A listing that cannot be written is an error, and an existing file keeps its bytes.
TEST_F(FemQorModelFile, FileThatCannotBeWrittenIsAnError) {
    FemQor model;
    buildRow(model);
    const std::string missing = file("no-such-folder/model.txt");
    kelo::Error e = errorOf([&] { model.saveModelFile(missing.c_str(), false); });
    EXPECT_EQ(e.kind_, 3);
    EXPECT_EQ(e.message_, "Error al guardar el archivo [" + missing + "]");

    const std::string name = file("kept.txt");
    writeBytes(name, "old listing\r\n");
    {
        kelo::FileWriteLimit full(10);
        e = errorOf([&] { model.saveModelFile(name.c_str(), false); });
    }
    EXPECT_EQ(e.message_, "Error al guardar el archivo [" + name + "]");
    EXPECT_EQ(fileBytes(name), "old listing\r\n");
}

// The results file: written byte for byte, read back into the history in either language, split from its
// data text, stopped by the iteration limit, and refused when its state part is damaged.
#include <cstdio>

#include "femqor_test_support.h"

using namespace femqor_test;
using kelo::FemQor;

namespace {

std::string dataFile(const char* name) { return std::string(QORWIN_TEST_DATA) + "/" + name; }

class FemQorResults : public testing::Test {
protected:
    void SetUp() override { useTrussVocabulary(); }

    // The results are written in Spanish unless a test says otherwise.
    LanguageScope spanish_{0};

    // A model built from the window's text, which is also its data text.
    static void prepare(FemQor& model) {
        ASSERT_FALSE(readText(model, windowText()));
        model.text_ = windowText();
    }

    // The three states of the expected files: state 0, iteration 1 and iteration 3.
    static void fillHistory(FemQor& model, int states) {
        model.iterationsStored_ = states;
        model.historyCounts_[0][0] = 0;
        model.historyCounts_[1][0] = 3;
        model.historyCounts_[2][0] = 3;
        if (states < 2) return;
        setState(model, 1, 1, {1.25, 0.5, 1e-4, 2.5e-3}, {{0, 0.0, 0.0}, {1, 1.5, 0.0}, {2, 0.75, 1.0}},
                 {{0, 2, 1.5e-3, 260.0}, {1, 2, 2.5e-3, -260.0}});
        if (states < 3) return;
        setState(model, 2, 3, {12.5, 0.25, 1.0 / 3.0, 123456.789}, {{0, 0.0, 0.0}, {7, 0.5, -2.0}},
                 {{0, 7, 1.0 / 3.0, 2147483647.0}});
    }

    struct Joint {
        int number;
        double x, y;
    };
    struct Bar {
        int first, second;
        double area, stress;
    };
    static void setState(FemQor& model, int s, int iteration, std::initializer_list<double> values,
                         std::initializer_list<Joint> joints, std::initializer_list<Bar> bars) {
        const int nj = int(joints.size()), nb = int(bars.size());
        model.historyCounts_[0][s] = iteration;
        model.historyCounts_[1][s] = nj;
        model.historyCounts_[2][s] = nb;
        int k = 0;
        for (double v : values) model.historyValues_[k++][s] = v;
        model.historyJointCount_[s] = nj;
        model.historyBarCount_[s] = nb;
        model.historyJoints_[s].resize(nj);
        model.historyCoordinates_[s].resize(nj, 2);
        model.historyBars_[s].resize(nb, 2);
        model.historyAreas_[s].resize(nb);
        model.historyStresses_[s].resize(nb);
        k = 0;
        for (const Joint& j : joints) {
            model.historyJoints_[s][k] = j.number;
            model.historyCoordinates_[s][k][0] = j.x;
            model.historyCoordinates_[s][k][1] = j.y;
            ++k;
        }
        k = 0;
        for (const Bar& b : bars) {
            model.historyBars_[s][k][0] = b.first;
            model.historyBars_[s][k][1] = b.second;
            model.historyAreas_[s][k] = b.area;
            model.historyStresses_[s][k] = b.stress;
            ++k;
        }
    }

    // Every count, number and coordinate of the two histories.
    static void expectSameHistory(const FemQor& a, const FemQor& b) {
        ASSERT_EQ(a.iterationsStored_, b.iterationsStored_);
        for (int s = 0; s < a.iterationsStored_; ++s) {
            for (int k = 0; k < 3; ++k) EXPECT_EQ(a.historyCounts_[k][s], b.historyCounts_[k][s]) << s;
            if (a.historyCounts_[0][s] == 0) continue;
            for (int k = 0; k < 4; ++k) EXPECT_EQ(a.historyValues_[k][s], b.historyValues_[k][s]) << s;
            ASSERT_EQ(a.historyJointCount_[s], b.historyJointCount_[s]);
            ASSERT_EQ(a.historyBarCount_[s], b.historyBarCount_[s]);
            for (int j = 0; j < a.historyJointCount_[s]; ++j) {
                EXPECT_EQ(a.historyJoints_[s][j], b.historyJoints_[s][j]);
                EXPECT_EQ(a.historyCoordinates_[s][j][0], b.historyCoordinates_[s][j][0]);
                EXPECT_EQ(a.historyCoordinates_[s][j][1], b.historyCoordinates_[s][j][1]);
            }
            for (int e = 0; e < a.historyBarCount_[s]; ++e) {
                EXPECT_EQ(a.historyBars_[s][e][0], b.historyBars_[s][e][0]);
                EXPECT_EQ(a.historyBars_[s][e][1], b.historyBars_[s][e][1]);
                EXPECT_EQ(a.historyAreas_[s][e], b.historyAreas_[s][e]);
                EXPECT_EQ(a.historyStresses_[s][e], b.historyStresses_[s][e]);
            }
        }
    }

    // A results file of the window's text and the given state part.
    std::string resultsFile(const std::string& states) {
        const std::string name = temporaryFile("read.rst");
        writeBytes(name, windowText() + "\r\n" + states);
        return name;
    }

    // The error reading the state part into a prepared model gives, and the states it leaves.
    kelo::Error readStatesError(const std::string& states, int& stored) {
        FemQor model;
        prepare(model);
        const std::string name = resultsFile(states);
        kelo::Error e = errorOf([&] { model.read(name.c_str(), true, false, 0); });
        stored = model.iterationsStored_;
        return e;
    }
};

TEST_F(FemQorResults, SavedByteForByte) {
    const struct {
        int states;
        int language;
        const char* expected;
    } cases[] = {
        {1, 0, "results_state0_es.rst"},
        {3, 0, "results_full_es.rst"},
        {3, 1, "results_full_en.rst"},
    };
    for (const auto& c : cases) {
        FemQor model;
        prepare(model);
        fillHistory(model, c.states);
        LanguageScope language(c.language);
        const std::string name = temporaryFile("saved.rst");
        model.saveResultsFile(name.c_str(), false);
        EXPECT_EQ(fileBytes(name), fileBytes(dataFile(c.expected))) << c.expected;
    }
}

TEST_F(FemQorResults, NoStateWritesTheTextAndALineEnd) {
    FemQor model;
    model.text_ = "PUNTOS\r\n1 0 0\r\n";
    const std::string name = temporaryFile("empty.rst");
    model.saveResultsFile(name.c_str(), false);
    EXPECT_EQ(fileBytes(name), "PUNTOS\r\n1 0 0\r\n\r\n");
    FemQor blank;
    blank.saveResultsFile(name.c_str(), false);
    EXPECT_EQ(fileBytes(name), "\r\n");
}

TEST_F(FemQorResults, TimesScaledAndTabularForm) {
    FemQor model;
    prepare(model);
    fillHistory(model, 2);
    model.timeScale_ = 50;
    const std::string name = temporaryFile("scaled.rst");
    model.saveResultsFile(name.c_str(), false);
    EXPECT_NE(fileBytes(name).find("   6.2500000000000000e-01  $ tiempo\r\n"), std::string::npos);
    model.timeScale_ = 100;
    model.saveResultsFile(name.c_str(), true);
    const std::string tabular = fileBytes(name);
    // The head stays as it is; the state part has tabs for its column marks and decimal commas in Spanish.
    EXPECT_EQ(tabular.compare(0, windowText().size(), windowText()), 0);
    EXPECT_NE(tabular.find("\t1,2500000000000000e+00\t$ tiempo"), std::string::npos);
    EXPECT_EQ(tabular.find('\xA0'), std::string::npos);
}

TEST_F(FemQorResults, FileThatCannotBeWrittenIsAnError) {
    FemQor model;
    const std::string name = testing::TempDir() + "no-such-folder/results.rst";
    kelo::Error e = errorOf([&] { model.saveResultsFile(name.c_str(), false); });
    EXPECT_EQ(e.kind_, 3);
    EXPECT_EQ(e.message_, "Error al guardar el archivo [" + name + "]");
    // Reading a file that cannot be opened is reported to the caller by the result.
    EXPECT_TRUE(model.read(name.c_str(), true, false, 0));
}

TEST_F(FemQorResults, ReadBackInEitherLanguage) {
    for (int written : {0, 1})
        for (int reading : {0, 1}) {
            FemQor saved;
            prepare(saved);
            fillHistory(saved, 3);
            const std::string name = temporaryFile("roundtrip.rst");
            {
                LanguageScope language(written);
                saved.saveResultsFile(name.c_str(), false);
            }
            LanguageScope language(reading);
            FemQor model;
            prepare(model);
            ASSERT_FALSE(model.read(name.c_str(), true, false, 0)) << written << reading;
            expectSameHistory(saved, model);
            // The model's own data stays as it was read from its text.
            EXPECT_EQ(model.points_.size(), 3);
            EXPECT_EQ(model.iterationLimit_, 100);
        }
}

// A file may start its history above iteration 0 (the reading does not ask for state 0): what is read
// from it writes back with its values and blocks, and reads again the same.
TEST_F(FemQorResults, HistoryStartingAboveIterationZeroRoundTrips) {
    FemQor saved;
    prepare(saved);
    fillHistory(saved, 3);
    const std::string first = resultsFile(
        "LÍNEA_ESTADO_OPTIMIZACIÓN\r\n 1\r\n 3\r\n 2\r\n 1.25\r\n 0.5\r\n 1e-4\r\n 2.5e-3\r\n"
        "NODOS_ESTADO_OPTIMIZACIÓN\r\n 0 0 0\r\n 1 1.5 0\r\n 2 0.75 1\r\n"
        "ELEMENTOS_ESTADO_OPTIMIZACIÓN\r\n 0 2 1.5e-3 260\r\n 1 2 2.5e-3 -260\r\n");
    FemQor model;
    prepare(model);
    ASSERT_FALSE(model.read(first.c_str(), true, false, 0));
    ASSERT_EQ(model.iterationsStored_, 1);
    EXPECT_EQ(model.historyCounts_[0][0], 1);

    const std::string name = temporaryFile("above_zero.rst");
    model.saveResultsFile(name.c_str(), false);
    FemQor again;
    prepare(again);
    ASSERT_FALSE(again.read(name.c_str(), true, false, 0));
    expectSameHistory(model, again);
}

TEST_F(FemQorResults, ReadTheExpectedFiles) {
    FemQor expected;
    prepare(expected);
    fillHistory(expected, 3);
    for (const char* file : {"results_full_es.rst", "results_full_en.rst"}) {
        FemQor model;
        prepare(model);
        ASSERT_FALSE(model.read(dataFile(file).c_str(), true, false, 0)) << file;
        expectSameHistory(expected, model);
    }
}

TEST_F(FemQorResults, DataPartMustMatch) {
    const std::string states = fileBytes(dataFile("results_full_es.rst")).substr(windowText().size() + 2);
    // One byte of the data part changed.
    std::string changed = windowText();
    changed[changed.find("260")] = '3';
    const std::string name = temporaryFile("changed.rst");
    writeBytes(name, changed + "\r\n" + states);
    FemQor model;
    prepare(model);
    kelo::Error e = errorOf([&] { model.read(name.c_str(), true, false, 0); });
    EXPECT_EQ(e.kind_, 3);
    EXPECT_EQ(e.message_, "Error en recuperación: Archivo con datos no coincidentes");
    EXPECT_EQ(model.iterationsStored_, 0);

    // An empty data part is read into any model.
    writeBytes(name, "\r\n" + states);
    FemQor any;
    ASSERT_FALSE(readText(any, headText()));
    any.text_ = "something else";
    ASSERT_FALSE(any.read(name.c_str(), true, false, 0));
    EXPECT_EQ(any.iterationsStored_, 3);
}

TEST_F(FemQorResults, FileWithoutStatesIsReadAsData) {
    FemQor model;
    ASSERT_FALSE(readText(model, lines({"PUNTOS", "1 0 0"})));
    model.text_ = "anything";
    const std::string name = temporaryFile("data.qor");
    // Lone line feeds become CR LF on the way in.
    writeBytes(name, "PUNTOS\n2 1 0\n3 2 0");
    ASSERT_FALSE(model.read(name.c_str(), true, false, 0));
    EXPECT_EQ(model.points_.size(), 3);
}

TEST_F(FemQorResults, MarkerInsideTheDataText) {
    // A comment of the data text names the state keyword: the head is still the data text.
    FemQor model;
    const std::string text = lines({"PUNTOS", "1 0 0 $ LÍNEA_ESTADO_OPTIMIZACIÓN en un comentario", "2 1 0",
                                    "MATERIALES", "1 YOUNG 1", "PROPIEDADES", "1 1", "ELEMENTOS_NODOS",
                                    "ARTICULADO 1 1", "CARGAS_GLOBALES_PUNTOS", "2 1 0 1"});
    ASSERT_FALSE(readText(model, text));
    model.text_ = text;
    model.iterationsStored_ = 1;
    model.historyCounts_[0][0] = 0;
    model.historyCounts_[1][0] = 2;
    model.historyCounts_[2][0] = 1;
    const std::string name = temporaryFile("comment.rst");
    model.saveResultsFile(name.c_str(), false);
    FemQor again;
    ASSERT_FALSE(readText(again, text));
    again.text_ = text;
    ASSERT_FALSE(again.read(name.c_str(), true, false, 0));
    EXPECT_EQ(again.iterationsStored_, 1);
    EXPECT_EQ(again.historyCounts_[1][0], 2);
}

// A state part of states of iterations 0 to last, each with one joint and one bar.
std::string stateRun(int last, const char* keyword = "LÍNEA_ESTADO_OPTIMIZACIÓN") {
    std::string text = std::string(keyword) + "\r\n0\r\n3\r\n3\r\n";
    for (int i = 1; i <= last; ++i)
        text += std::string(keyword) + " " + std::to_string(i) +
                " 1 1 0.5 2 0.1 0.1\r\nNODOS_ESTADO_OPTIMIZACIÓN\r\n$ nod X Y\r\n4 0.5 1\r\n"
                "ELEMENTOS_ESTADO_OPTIMIZACIÓN\r\n$ nod0 nod1\r\n4 4 0.1\r\n";
    return text;
}

TEST_F(FemQorResults, IterationLimitStopsTheReading) {
    const struct {
        int limit;
        int stored;
    } cases[] = {{5, 6}, {1, 9}, {8, 9}, {20, 9}, {2, 3}};
    for (const auto& c : cases) {
        FemQor model;
        prepare(model);
        model.iterationLimit_ = c.limit;
        // The text after the state that passes the limit is not read: its damage goes unnoticed.
        const std::string name = resultsFile(stateRun(8) + "NADA\r\n");
        if (c.limit == 1 || c.limit >= 8) {
            kelo::Error e = errorOf([&] { model.read(name.c_str(), true, false, 0); });
            EXPECT_EQ(e.message_, "Error en datos: Instrucción no válida [NADA]");
        } else {
            ASSERT_FALSE(model.read(name.c_str(), true, false, 0)) << c.limit;
        }
        EXPECT_EQ(model.iterationsStored_, c.stored) << c.limit;
        EXPECT_EQ(model.historyCounts_[0][c.stored - 1], c.stored - 1);
        // A stress missing from a bar row reads as none given.
        EXPECT_EQ(model.historyStresses_[1][0], 2147483647.0);
    }
}

TEST_F(FemQorResults, StatesInADataText) {
    FemQor model;
    ASSERT_FALSE(readText(model, windowText() + stateRun(2, "LINE_STATE_OPTIMIZATION")));
    EXPECT_EQ(model.iterationsStored_, 3);
    EXPECT_EQ(model.historyJoints_[2][0], 4);
    EXPECT_EQ(model.historyCoordinates_[2][0][1], 1.0);
    EXPECT_EQ(model.historyValues_[1][2], 2.0);
    EXPECT_EQ(model.historyAreas_[2][0], 0.1);
}

TEST_F(FemQorResults, DamagedStatePartsAreRefused) {
    const std::string zero = "LÍNEA_ESTADO_OPTIMIZACIÓN 0 3 3\r\n";
    const std::string one = "LÍNEA_ESTADO_OPTIMIZACIÓN 1 1 1 0 1 1 1\r\n";
    const std::string joints = "NODOS_ESTADO_OPTIMIZACIÓN\r\n4 0.5 1\r\n";
    const std::string bars = "ELEMENTOS_ESTADO_OPTIMIZACIÓN\r\n4 4 0.1 5\r\n";
    const struct {
        std::string states;
        const char* message;
        int stored;
    } cases[] = {
        // Blocks out of place: after state 0, twice.
        {zero + bars, "Error en recuperación: Estado no válido [ELEMENTOS_ESTADO_OPTIMIZACIÓN]", 1},
        {zero + one + joints + joints, "Error en recuperación: Estado no válido [NODOS_ESTADO_OPTIMIZACIÓN]", 1},
        // A state without its blocks, at the end or before the next state.
        {zero + one, "Error en recuperación: Estado no válido [1]", 1},
        {zero + one + joints, "Error en recuperación: Estado no válido [1]", 1},
        {zero + one + joints + one, "Error en recuperación: Estado no válido [1]", 1},
        // Counts that are negative or larger than the text after them could hold.
        {"LÍNEA_ESTADO_OPTIMIZACIÓN 0 -3 3\r\n", "Error en recuperación: Estado con valor negativo [-3]", 0},
        {"LÍNEA_ESTADO_OPTIMIZACIÓN -1 3 3\r\n", "Error en recuperación: Estado con valor negativo [-1]", 0},
        {zero + "LÍNEA_ESTADO_OPTIMIZACIÓN 1 2000000000 1 0 1 1 1\r\n" + joints + bars,
         "Error en recuperación: Estado con valor no válido [2000000000]", 1},
        {zero + "LÍNEA_ESTADO_OPTIMIZACIÓN 1 1 30 0 1 1 1\r\n" + joints + bars,
         "Error en recuperación: Estado con valor no válido [30]", 1},
        // Text where a number must stand, and rows fewer than the count.
        {"LÍNEA_ESTADO_OPTIMIZACIÓN 0 tres 3\r\n", "Error en recuperación: Número incorrecto [tres]", 0},
        {zero + one + "NODOS_ESTADO_OPTIMIZACIÓN\r\n4 0.5 y\r\n" + bars, "Error en recuperación: Número incorrecto [y]", 1},
        {zero + "LÍNEA_ESTADO_OPTIMIZACIÓN 1 2 1 0 1 1 1\r\n" + joints + bars,
         "Error en recuperación: Número incorrecto [ELEMENTOS_ESTADO_OPTIMIZACIÓN]", 1},
        {zero + one + joints + "ELEMENTOS_ESTADO_OPTIMIZACIÓN\r\n4 4\r\n", "Error en recuperación: Número incorrecto []", 1},
    };
    for (const auto& c : cases) {
        int stored = -1;
        kelo::Error e = readStatesError(c.states, stored);
        EXPECT_EQ(e.kind_, 3) << c.states;
        EXPECT_EQ(e.message_, c.message) << c.states;
        // The history keeps whole states only.
        EXPECT_EQ(stored, c.stored) << c.states;
    }
    // A block before any state line, in a data text.
    EXPECT_EQ(readError(headText() + joints), "Error en recuperación: Estado no válido [NODOS_ESTADO_OPTIMIZACIÓN]");
}

TEST_F(FemQorResults, HistoryHoldsAThousandStates) {
    std::string states;
    for (int s = 0; s < 1000; ++s) states += "LÍNEA_ESTADO_OPTIMIZACIÓN 0 3 3\r\n";
    FemQor model;
    prepare(model);
    std::string name = resultsFile(states);
    ASSERT_FALSE(model.read(name.c_str(), true, false, 0));
    EXPECT_EQ(model.iterationsStored_, 1000);
    int stored = 0;
    kelo::Error e = readStatesError(states + "LÍNEA_ESTADO_OPTIMIZACIÓN 0 3 3\r\n", stored);
    EXPECT_EQ(e.message_, "Error en datos: Optimización con número excesivo de estados guardados [1000]");
    EXPECT_EQ(stored, 1000);
    // States need points.
    FemQor empty;
    kelo::Error none = errorOf([&] { readText(empty, "LÍNEA_ESTADO_OPTIMIZACIÓN 0 3 3"); });
    EXPECT_EQ(none.message_, "Error en datos: No hay ningún punto definido");
}

}  // namespace

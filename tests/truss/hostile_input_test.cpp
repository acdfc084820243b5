// Inputs made to break the program: data texts and files, results files cut anywhere, runs that overflow or
// cannot start, a full disk. Each gives its clear message or its correct result in bounded time, and nothing
// stored before is lost.
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "femqor_test_support.h"
#include "kelo/core/FileWrite.h"
#include "optimization_test_support.h"

using namespace femqor_test;
using kelo::FemQor;

namespace {

// The window's text with its load replaced, and with more points added.
std::string windowWith(const std::string& load, const std::string& morePoints = "") {
    std::string text = windowText();
    const std::string old = "-0.03312101910828025";
    text.replace(text.find(old), old.size(), load);
    const std::string third = "   3   0.75   1\r\n";
    text.insert(text.find(third) + third.size(), morePoints);
    return text;
}

// The message of reading a text and starting its run as the window does; empty when both succeed.
std::string runStart(const std::string& text, FemQor& model) {
    useTrussVocabulary();
    try {
        model.read(text.c_str(), false, true, 0);
        model.text_ = text;
        model.fem(nullptr, false);
        model.CalcularLimitesMaximos();
        kelo::OptimizationCompliance optimization(&model);
        model.iterationLimit_ = 2;
        optimization.optimize();
    } catch (const kelo::Error& e) {
        return e.kind_ == 3 ? e.message_ : "kind " + std::to_string(e.kind_) + ": " + e.message_;
    }
    return "";
}

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

class HostileInput : public testing::Test {
protected:
    void SetUp() override { useTrussVocabulary(); }
    LanguageScope spanish_{0};
};

TEST_F(HostileInput, DataTexts) {
    std::string manyPoints = "PUNTOS\r\n", manyParameters = "PARÁMETROS\r\n";
    for (int i = 1; i <= 5000; ++i) {
        manyPoints += std::to_string(i) + " " + std::to_string(i % 150) + " " + std::to_string(i / 150) + "\r\n";
        manyParameters += "p" + std::to_string(i) + " " + std::to_string(i) + "\r\n";
    }
    const struct {
        const char* name;
        std::string text;
        const char* message;   // empty: the text reads
    } cases[] = {
        // 397 bytes would ask for 8.1e13 runs of a body: the runs of all loops count together.
        {"nested loops", "FOR i=1,9000000\r\n FOR j=1,9000000\r\n END\r\nEND\r\n",
         "Error en datos: 'FOR' con más de 10000000 iteraciones"},
        // A few kilobytes asking to read a long comment or a skipped IF body millions of times: the work of
        // reading again is bounded as well.
        {"a loop around a long comment", "FOR i=1,9999999\r\n$" + std::string(8000, 'c') + "\r\nEND\r\n",
         "Error en datos: Lectura de datos con más de 500000000 operaciones sin generar datos del modelo"},
        {"a loop around a skipped body", "FOR i=1,1000000\r\nIF 0 == 1\r\n" + repeated("PUNTOS 1 2 3\r\n", 5000) +
         "END\r\nEND\r\n", "Error en datos: Lectura de datos con más de 500000000 operaciones sin generar datos del modelo"},
        {"a loop over points", headText() + "PUNTOS\r\nFOR i=4,10000\r\n i i 2\r\nEND\r\n", ""},
        {"many IF/END pairs", headText() + repeated("IF 1 == 1\r\nEND\r\n", 10000), ""},
        {"IF/END pairs nested deep", headText() + repeated("IF 1 == 1\r\n", 5000) + repeated("END\r\n", 5000), ""},
        {"many points", manyPoints, ""},
        {"a point repeated far from the first", manyPoints + "7 0.5 0.5\r\n", "Error en datos: Punto repetido [7]"},
        {"a point on another far from it", manyPoints + "5001 1 1e-7\r\n", "Error en datos: Puntos coincidentes [1 y 5001]"},
        {"many parameters", manyParameters, ""},
        {"a parameter repeated far from the first", manyParameters + "p17 0\r\n", "Error en datos: Parámetro repetido [p17]"},
        {"a function name as a parameter", manyParameters + "abs 0\r\n", "Error en datos: Parámetro reservado [abs]"},
        {"a load on a point that is not there", headText() + "CARGAS_GLOBALES_PUNTOS\r\n 9 1 0 -1\r\n",
         "Error en datos: Carga global en punto inexistente [9]"},
        {"a word longer than any keyword", std::string(300, 'A'),
         "Error en datos: Instrucción [AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA...] con tamaño demasiado grande"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FemQor model;
        std::string message;
        try {
            readText(model, c.text);
        } catch (const kelo::Error& e) {
            EXPECT_EQ(e.kind_, 3);
            message = e.message_;
        }
        EXPECT_EQ(message, c.message);
    }
}

// The test of coincident points finds the first earlier point within 1e-6 in every coordinate, wherever the
// points lie: across the cells of the index, at large coordinates, among many.
TEST_F(HostileInput, CoincidentPoints) {
    const struct {
        const char* points;
        const char* message;
    } cases[] = {
        {"1 0 0\r\n2 5e-7 -5e-7", "Error en datos: Puntos coincidentes [1 y 2]"},
        {"1 0 0\r\n2 1e-6 0", ""},
        {"1 1.9999995e-6 0\r\n2 2.0000004e-6 0", "Error en datos: Puntos coincidentes [1 y 2]"},
        {"1 -3.9999999e-6 7\r\n2 -4.0000001e-6 7", "Error en datos: Puntos coincidentes [1 y 2]"},
        {"1 0 0\r\n2 1 0\r\n3 2 0\r\n4 1 0", "Error en datos: Puntos coincidentes [2 y 4]"},
        {"1 1 0\r\n2 1 1\r\n3 1 2e-7\r\n4 1 -2e-7", "Error en datos: Puntos coincidentes [1 y 3]"},
        {"9 3 3\r\n5 3 3.0000009\r\n", "Error en datos: Puntos coincidentes [9 y 5]"},
        {"1 3e13 -3e13\r\n2 3e13 -3e13", "Error en datos: Puntos coincidentes [1 y 2]"},
        {"1 3e13 0\r\n2 3.0000000000004e13 0", ""},
        {"1 1099511627775.9999 0\r\n2 1099511627776 0", ""},
        {"1 1e300 1e300\r\n2 -1e300 1e300\r\n3 1e300 1e300", "Error en datos: Puntos coincidentes [1 y 3]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        FemQor model;
        std::string message;
        try {
            readText(model, std::string("PUNTOS\r\n") + c.points + "\r\n");
        } catch (const kelo::Error& e) {
            message = e.message_;
        }
        EXPECT_EQ(message, c.message);
    }
    // Points of an earlier read of the same model count too.
    FemQor model;
    ASSERT_FALSE(readText(model, "PUNTOS\r\n1 0 0\r\n2 1 0\r\n"));
    kelo::Error e = errorOf([&] { readText(model, "PUNTOS\r\n3 1 4e-7\r\n"); });
    EXPECT_EQ(e.message_, "Error en datos: Puntos coincidentes [2 y 3]");
    kelo::Error missing = errorOf([&] { readText(model, "RESTRICCIONES_OPTIMIZACIÓN\r\n 1:4 BORDE X 0 1\r\n"); });
    EXPECT_EQ(missing.message_, "Error en datos: Restricciones de optimización en punto inexistente [3]");
}

TEST_F(HostileInput, DataFiles) {
    const std::string zero(1, '\0');
    const struct {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        // A text handed on as a C string would end at the zero byte, and the loads after it would be lost.
        {"zero byte", "PUNTOS\r\n1 0 0\r\n" + zero + "CARGAS_GLOBALES_PUNTOS\r\n 1 1 0 -1\r\n",
         "Error en datos: Carácter nulo en la línea [3]"},
        {"zero byte after lone CRs and LFs", "PUNTOS\r1 0 0\n2 1 0\r\r\n 3 " + zero,
         "Error en datos: Carácter nulo en la línea [5]"},
        {"zero byte in a comment", "$ " + zero + "\r\n", "Error en datos: Carácter nulo en la línea [1]"},
        {"no zero byte", "PUNTOS\r\n1 0 0\r\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = temporaryFile("data.qor");
        writeBytes(name, c.bytes);
        FemQor model;
        std::string message;
        try {
            EXPECT_FALSE(model.read(name.c_str(), true, false, 0));
        } catch (const kelo::Error& e) {
            EXPECT_EQ(e.kind_, 3);
            message = e.message_;
        }
        EXPECT_EQ(message, c.message);
        std::remove(name.c_str());
    }
}

// The same data file saved by an editor as UTF-8 and as Windows-1252 gives the same model; a character that
// Windows-1252 cannot hold is refused on its line.
TEST_F(HostileInput, DataFilesInUtf8) {
    const std::string latin = "TÍTULO Puente de año 2026, sección ¼\r\n" + windowText() + "$ ¿fin?\r\n";
    std::string utf8;
    for (unsigned char c : latin) {
        if (c < 0x80) {
            utf8 += char(c);
        } else {
            utf8 += char(0xC0 | (c >> 6));
            utf8 += char(0x80 | (c & 0x3F));
        }
    }
    ASSERT_NE(utf8, latin);
    const std::string name = temporaryFile("encoding.qor");
    const auto model = [&](const std::string& bytes) {
        writeBytes(name, bytes);
        auto read = std::make_unique<FemQor>();
        EXPECT_FALSE(read->read(name.c_str(), true, true, 0));
        std::remove(name.c_str());
        return read;
    };
    const auto fromLatin = model(latin);
    const auto fromUtf8 = model(utf8);
    EXPECT_EQ(fromUtf8->title_, "Puente de año 2026, sección ¼");
    EXPECT_EQ(fromUtf8->title_, fromLatin->title_);
    ASSERT_EQ(fromUtf8->points_.size(), 3);
    ASSERT_EQ(fromLatin->points_.size(), 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_EQ(fromUtf8->points_[i]->coordinates_[j], fromLatin->points_[i]->coordinates_[j]);
    EXPECT_EQ(fromUtf8->iterationLimit_, 100);
    EXPECT_EQ(fromUtf8->iterationLimit_, fromLatin->iterationLimit_);
    // The window keeps the text it read as the model's data text, which it writes back in Windows-1252.
    std::string text, again;
    writeBytes(name, latin);
    ASSERT_FALSE(FemQor::readFile(name.c_str(), text, 1 << 20));
    writeBytes(name, utf8);
    ASSERT_FALSE(FemQor::readFile(name.c_str(), again, 1 << 20));
    EXPECT_EQ(again, text);

    writeBytes(name, "PUNTOS\r\n1 0 0\r\n2 1 0 $ \xE2\x86\x92 \xC3\xA9\r\n");
    FemQor refused;
    std::string message;
    try {
        refused.read(name.c_str(), true, false, 0);
    } catch (const kelo::Error& e) {
        EXPECT_EQ(e.kind_, 3);
        message = e.message_;
    }
    EXPECT_EQ(message, "Error en datos: Carácter no permitido en la línea [3]");
    EXPECT_EQ(refused.points_.size(), 0);
    std::remove(name.c_str());
}

// A results file as the program writes it: the window's text and three states of the first run steps.
std::string writtenResults(FemQor& source) {
    const std::string text = windowText();
    optimization_test::Truss truss(text);
    truss.model.text_ = text;
    truss.model.iterationLimit_ = 3;
    try {
        truss.optimization->optimize();
    } catch (const kelo::Error& e) {
        EXPECT_EQ(e.kind_, 2) << e.message_;
    }
    EXPECT_GE(truss.model.iterationsStored_, 2);
    const std::string name = temporaryFile("written.rst");
    truss.model.saveResultsFile(name.c_str(), false);
    EXPECT_FALSE(readText(source, text));
    source.text_ = text;
    EXPECT_FALSE(source.read(name.c_str(), true, false, 0));
    std::string bytes = fileBytes(name);
    std::remove(name.c_str());
    return bytes;
}

TEST_F(HostileInput, ResultsFiles) {
    FemQor original;
    const std::string whole = writtenResults(original);
    const std::string head = windowText() + "\r\n";
    const std::string zero = "LÍNEA_ESTADO_OPTIMIZACIÓN\r\n 0\r\n 3\r\n 3\r\n";
    const std::string one = "LÍNEA_ESTADO_OPTIMIZACIÓN\r\n 1 2 1 0.5 2 0.1 0.1\r\nNODOS_ESTADO_OPTIMIZACIÓN\r\n 0 0 0\r\n"
                            " 2 0.75 1\r\nELEMENTOS_ESTADO_OPTIMIZACIÓN\r\n";
    const struct {
        const char* name;
        std::string bytes;
        std::string message;   // {file} stands for the file's name; empty: the file reads
        int stored;            // states in the history afterwards
    } cases[] = {
        {"whole", whole, "", original.iterationsStored_},
        {"cut before its first state", whole.substr(0, head.size() - 40), "Error en recuperación: Archivo sin estados [{file}]", 0},
        {"cut in its first state marker", head + "LÍNEA_EST", "Error en recuperación: Archivo sin estados [{file}]", 0},
        {"saved without states", head, "Error en recuperación: Archivo sin estados [{file}]", 0},
        {"empty", "", "Error en recuperación: Archivo sin estados [{file}]", 0},
        {"last line without its end", whole.substr(0, whole.size() - 2), "Error en recuperación: Archivo incompleto [{file}]", 0},
        {"last number cut", whole.substr(0, whole.size() - 9), "Error en recuperación: Archivo incompleto [{file}]", 0},
        {"a number with more after it", head + zero + one + " 0 2 5.44e-3x 1\r\n", "Error en recuperación: Número incorrecto [5.44e-3x]", 1},
        {"a decimal comma", head + zero + one + " 0 2 5,44 1\r\n", "Error en recuperación: Número incorrecto [5,44]", 1},
        {"a count with more after it", head + "LÍNEA_ESTADO_OPTIMIZACIÓN\r\n 0\r\n 3x\r\n 3\r\n", "Error en recuperación: Número incorrecto [3x]", 0},
        {"a value that is not finite", head + zero + one + " 0 2 inf 1\r\n", "Error en recuperación: Número incorrecto [inf]", 1},
        {"a value beyond the reals", head + zero + one + " 0 2 1e999 1\r\n", "Error en recuperación: Número incorrecto [1e999]", 1},
        {"a hexadecimal number", head + zero + one + " 0 2 0x10 1\r\n", "Error en recuperación: Número incorrecto [0x10]", 1},
        {"whole states only", head + zero + one + " 0 2 0.5 1\r\n", "", 2},
        {"a comment after a number", head + zero + one + " 0 2 0.5 1$ end\r\n", "", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = temporaryFile("hostile.rst");
        writeBytes(name, c.bytes);
        FemQor model;
        ASSERT_FALSE(readText(model, windowText()));
        model.text_ = windowText();
        std::string message;
        try {
            EXPECT_FALSE(model.read(name.c_str(), true, false, 0));
        } catch (const kelo::Error& e) {
            EXPECT_EQ(e.kind_, 3);
            message = e.message_;
        }
        std::string expected = c.message;
        if (expected.find("{file}") != std::string::npos) expected.replace(expected.find("{file}"), 6, name);
        EXPECT_EQ(message, expected);
        EXPECT_EQ(model.iterationsStored_, c.stored);
        std::remove(name.c_str());
    }
}

// A results file cut after any byte is refused, or it is the whole file (all that a cut may leave out is a
// line end), or it holds fewer states each as it was: never a value changed, never half a state.
TEST_F(HostileInput, ResultsFileCutAnywhere) {
    FemQor original;
    const std::string whole = writtenResults(original);
    ASSERT_GT(original.iterationsStored_, 1);
    const std::string name = temporaryFile("cut.rst");
    int refused = 0, shorter = 0;
    FemQor model;
    ASSERT_FALSE(readText(model, windowText()));
    model.text_ = windowText();
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        writeBytes(name, whole.substr(0, cut));
        model.iterationsStored_ = 0;
        try {
            ASSERT_FALSE(model.read(name.c_str(), true, false, 0));
        } catch (const kelo::Error& e) {
            ASSERT_EQ(e.kind_, 3) << cut;
            ++refused;
        }
        const int n = model.iterationsStored_;
        ASSERT_LE(n, original.iterationsStored_) << cut;
        if (n < original.iterationsStored_) ++shorter;
        for (int s = 0; s < n; ++s) {
            for (int k = 0; k < 3; ++k) ASSERT_EQ(model.historyCounts_[k][s], original.historyCounts_[k][s]) << cut;
            if (original.historyCounts_[0][s] == 0) continue;
            for (int k = 1; k < 4; ++k) ASSERT_EQ(model.historyValues_[k][s], original.historyValues_[k][s]) << cut;
            ASSERT_EQ(model.historyJointCount_[s], original.historyJointCount_[s]) << cut;
            ASSERT_EQ(model.historyBarCount_[s], original.historyBarCount_[s]) << cut;
            for (int j = 0; j < model.historyJointCount_[s]; ++j) {
                ASSERT_EQ(model.historyJoints_[s][j], original.historyJoints_[s][j]) << cut;
                ASSERT_EQ(model.historyCoordinates_[s][j][0], original.historyCoordinates_[s][j][0]) << cut;
                ASSERT_EQ(model.historyCoordinates_[s][j][1], original.historyCoordinates_[s][j][1]) << cut;
            }
            for (int b = 0; b < model.historyBarCount_[s]; ++b) {
                ASSERT_EQ(model.historyBars_[s][b][0], original.historyBars_[s][b][0]) << cut;
                ASSERT_EQ(model.historyBars_[s][b][1], original.historyBars_[s][b][1]) << cut;
                ASSERT_EQ(model.historyAreas_[s][b], original.historyAreas_[s][b]) << cut;
                ASSERT_EQ(model.historyStresses_[s][b], original.historyStresses_[s][b]) << cut;
            }
        }
    }
    std::remove(name.c_str());
    // Every cut is refused but those that end where a state ends (after its last line end, or after the
    // blank line that follows it) and the one that leaves out only the final LF.
    EXPECT_LE(int(whole.size()) - refused, 2 * original.iterationsStored_ + 1);
    EXPECT_GT(shorter, 0);
}

TEST_F(HostileInput, RunsThatCannotGoOn) {
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"empty text", "", "Error en datos: No hay ningún punto definido"},
        {"comments only", "$ nada\r\n$ más\r\n", "Error en datos: No hay ningún punto definido"},
        // The sizing overflows: the mass would be inf and the results file would not read back.
        {"a load near the largest real", windowWith("-1e308"), "Error en optimización: Masa no válida [inf]"},
        // Near-parallel bars to the close pair count as overlapping: a mechanism the joints of which are named.
        {"two joints 1e-4 apart", windowWith("-0.033", "   4   0.7501   1\r\n"),
         "Error en optimización: La topología es inestable en nudos [3 y 4]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FemQor model;
        EXPECT_EQ(runStart(c.text, model), c.message);
        // Whatever the history holds is finite and reads back from its results file.
        for (int s = 1; s < model.iterationsStored_; ++s) EXPECT_TRUE(std::isfinite(model.historyValues_[1][s]));
        if (model.iterationsStored_ == 0) continue;
        const std::string name = temporaryFile("after.rst");
        model.saveResultsFile(name.c_str(), false);
        FemQor again;
        ASSERT_FALSE(readText(again, c.text));
        again.text_ = c.text;
        EXPECT_FALSE(again.read(name.c_str(), true, false, 0));
        EXPECT_EQ(again.iterationsStored_, model.iterationsStored_);
        std::remove(name.c_str());
    }
}

// Messages in English say the same.
TEST_F(HostileInput, NewMessagesInEnglish) {
    LanguageScope english(1);
    kelo::Language::errorHook_ = [](const char*) { ADD_FAILURE() << "a word without translation"; };
    const struct {
        const char* spanish;
        const char* english;
    } cases[] = {
        {"Error en datos: Carácter nulo en la línea [3]", "Error in data: Null character in the line [3]"},
        {"Error en recuperación: Archivo sin estados [a.rst]", "Error in recuperation: File without states [a.rst]"},
        {"Error en recuperación: Archivo incompleto [a.rst]", "Error in recuperation: Incomplete file [a.rst]"},
        {"Error en optimización: Masa no válida [inf]", "Error in optimization: Invalid mass [inf]"},
        {"Error en optimización: Área no válida [inf]", "Error in optimization: Invalid area [inf]"},
        {"Error en optimización: Tensión no válida [nan]", "Error in optimization: Invalid stress [nan]"},
        {"Error en optimización: Coordenada no válida [inf]", "Error in optimization: Invalid coordinate [inf]"},
        {"Error en optimización: La topología es inestable en nudos [3 y 4]",
         "Error in optimization: The topology is unstable in joints [3 and 4]"},
        {"Error en asignación de memoria: Estructura básica con 5 nodos",
         "Error in allocation of memory: Ground structure with 5 nodes"},
        {"Error en asignación de memoria: Lectura de datos", "Error in allocation of memory: Data read"},
    };
    for (const auto& c : cases) EXPECT_EQ(std::string(kelo::Language::translate(c.spanish, 0, 0)), c.english);
    kelo::Language::errorHook_ = nullptr;
}

// A results file saved over an older one on a full disk: the error is reported, the old file keeps its
// bytes and nothing else is left in its folder. First through the write seam, then on a real tmpfs of 64 KB
// where the machine lets an unprivileged test mount one.
TEST_F(HostileInput, FullDisk) {
    FemQor model;
    ASSERT_FALSE(readText(model, windowText()));
    model.text_ = windowText() + "$" + std::string(200000, '-') + "\r\n";
    const std::string old = "old results\r\n";
    const std::string name = temporaryFile("full.rst");
    writeBytes(name, old);
    {
        kelo::FileWriteLimit full(4096);
        kelo::Error e = errorOf([&] { model.saveResultsFile(name.c_str(), false); });
        EXPECT_EQ(e.kind_, 3);
        EXPECT_EQ(e.message_, "Error al guardar el archivo [" + name + "]");
    }
    EXPECT_EQ(fileBytes(name), old);
    std::remove(name.c_str());

    namespace fs = std::filesystem;
    const fs::path folder = temporaryFile("tmpfs");
    fs::create_directories(folder);
    const std::string target = (folder / "run.rst").string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exit codes: 0 as expected, 2 no mount allowed here, 3 the save succeeded, 4 old bytes changed,
        // 5 something left beside the file.
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) _exit(2);
        auto put = [](const char* file, const std::string& text) {
            std::ofstream out(file);
            out << text;
            return bool(out);
        };
        put("/proc/self/setgroups", "deny");
        if (!put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            _exit(2);
        if (mount("none", folder.c_str(), "tmpfs", 0, "size=64k") != 0) _exit(2);
        writeBytes(target, old);
        try {
            model.saveResultsFile(target.c_str(), false);
            _exit(3);
        } catch (const kelo::Error&) {
        }
        if (fileBytes(target) != old) _exit(4);
        int entries = 0;
        for (const auto& entry : fs::directory_iterator(folder)) entries += entry.path() == target ? 1 : 10;
        _exit(entries == 1 ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    fs::remove_all(folder);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no tmpfs can be mounted here; the write seam stood in for it";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace

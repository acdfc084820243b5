#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>
#include <functional>
#include <sstream>
#include <string>

#include "kelo/core/Error.h"
#include "kelo/core/LanguageSetting.h"
#include "kelo/language/Language.h"
#include "kelo/language/LanguageQor.h"
#include "kelo/model/Material.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"
#include "truss/FemQor.h"

namespace femqor_test {

// The truss vocabulary, as the program merges it at start.
inline void useTrussVocabulary() {
    if (kelo::Language::commands_.rows() == 0) kelo::LanguageQor::initialize();
}

// Selects a language for as long as it lives and restores the former one afterwards.
class LanguageScope {
public:
    explicit LanguageScope(int language) : former_(kelo::LanguageSetting::language_) {
        kelo::LanguageSetting::language_ = language;
    }
    ~LanguageScope() { kelo::LanguageSetting::language_ = former_; }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

private:
    int former_;
};

// Lines joined with CR LF, each one ended, as the window writes a data text.
inline std::string lines(std::initializer_list<const char*> list) {
    std::string text;
    for (const char* line : list) text += std::string(line) + "\r\n";
    return text;
}

// The window's data text for three joints: 1 fixed, 2 on a roller, 3 loaded and movable in y.
inline std::string windowText() {
    return lines({"PUNTOS",
                  "   1   0   0",
                  "   2   1.5   0",
                  "   3   0.75   1",
                  "",
                  "MATERIALES",
                  "   1   YOUNG 210000   DENSIDAD 7850   TENSIÓN 260",
                  "",
                  "PROPIEDADES",
                  "   1   0.0001",
                  "",
                  "ELEMENTOS_NODOS",
                  "   ARTICULADO   1   1",
                  "",
                  "DESPLAZAMIENTOS_GLOBALES_PUNTOS",
                  "   1   1   0   0",
                  "   2   1   LIBRE   0",
                  "",
                  "CARGAS_GLOBALES_PUNTOS",
                  "   3   1   0   -0.03312101910828025",
                  "",
                  "MÉTODO_OPTIMIZACIÓN  COMPLIANCE",
                  "",
                  "RESTRICCIONES_OPTIMIZACIÓN",
                  "   3   BORDE   Y 0 1",
                  "   NUEVOS   BORDE   X 0 1.5   Y 0 1",
                  "",
                  "ITERACIONES_OPTIMIZACIÓN  100"});
}

// The head of a data text that later sections need: two points, the material, the property, the elements.
inline std::string headText() {
    return lines({"PUNTOS", "   1   0   0", "   2   1   0", "   3   0   1", "MATERIALES",
                  "   1   YOUNG 210000   DENSIDAD 7850   TENSIÓN 260", "PROPIEDADES", "   1   0.0001",
                  "ELEMENTOS_NODOS", "   ARTICULADO   1   1"});
}

// The error a call throws; fails the test when it throws none.
inline kelo::Error errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (kelo::Error& e) {
        return e;
    } catch (...) {
        ADD_FAILURE() << "an exception that is not kelo::Error";
        return kelo::Error("", -1);
    }
    ADD_FAILURE() << "no error thrown";
    return kelo::Error("", -1);
}

// Reads a text into the model; false when it was read.
inline bool readText(kelo::FemQor& model, const std::string& text, bool check = true) {
    return model.read(text.c_str(), false, check, 0);
}

// The message of the error that reading the text into a new model throws (kind checked to be 3).
inline std::string readError(const std::string& text) {
    useTrussVocabulary();
    kelo::FemQor model;
    kelo::Error e = errorOf([&] { readText(model, text); });
    EXPECT_EQ(e.kind_, 3) << e.message_;
    return e.message_;
}

inline std::string fileBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeBytes(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A folder of the running test's own, made on first use and removed with everything in it when the test
// program ends (CTest runs each test in a process of its own).
inline const std::string& testFolder() {
    struct Folder {
        std::string test, path;
        ~Folder() {
            if (!path.empty()) std::filesystem::remove_all(path);
        }
    };
    static Folder folder;
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    const std::string test = std::string(info->test_suite_name()) + "_" + info->name();
    if (folder.path.empty() || folder.test != test) {
        if (!folder.path.empty()) std::filesystem::remove_all(folder.path);
        std::string pattern = testing::TempDir() + "femqor_XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("no temporary folder for the test");
        folder.path = name.data();
        folder.test = test;
    }
    return folder.path;
}

// A file name in the test's own temporary folder.
inline std::string temporaryFile(const std::string& name) { return testFolder() + "/" + name; }

}  // namespace femqor_test

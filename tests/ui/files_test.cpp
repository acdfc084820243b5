// The window's file commands, driven with the file chooser answered beforehand; every file goes to a folder
// of the test's own.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kelo/core/FileWrite.h"
#include "kelo/language/Language.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"
#include "kelo/model/Property.h"
#include "kelo/view/GLWidget.h"
#include "tests/ui/window_test_support.h"
#include "truss/FemQor.h"
#include "truss/MaterialQor.h"
#include "truss/Optimization.h"
#include "truss/PointQor.h"
#include "ui/DataLayout.h"
#include "ui/FormMain.h"

namespace {

// Answers the file questions with names given beforehand (an empty one cancels) and keeps the questions.
class PresetChooser : public FileChooser {
public:
    std::vector<QString> answers;
    std::vector<Request> asked;

    QString choose(QWidget*, const Request& request) override {
        asked.push_back(request);
        if (answers.empty()) return QString();
        const QString answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
};

std::string translated(const std::string& text) { return kelo::Language::translate(text, 0, 0); }

class FileTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(folder_.isValid());
        auto chooser = std::make_unique<PresetChooser>();
        chooser_ = chooser.get();
        window_.chooser_ = std::move(chooser);
    }

    void TearDown() override { kelo::Language::language_ = 1; }

    QString path(const char* name) const { return folder_.filePath(QString::fromLatin1(name)); }
    std::string bytesPath(const char* name) const { return QFile::encodeName(path(name)).toStdString(); }

    void write(const char* name, const std::string& bytes) const {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

    std::string read(const char* name) const {
        QFile file(path(name));
        if (!file.open(QIODevice::ReadOnly)) return std::string();
        return file.readAll().toStdString();
    }

    // Runs a command whose file question gets the answer given; the error and question boxes met are
    // answered with `button` and their texts returned.
    std::vector<std::string> choosing(const QString& answer, void (TFormMain::*command)(),
                                      QMessageBox::StandardButton button = QMessageBox::Ok) {
        chooser_->answers = {answer};
        return answering(button, [&] { (window_.*command)(); });
    }

    std::string caption() const { return latin1(window_.windowTitle()); }

    PresetChooser* chooser_ = nullptr;
    QTemporaryDir folder_;
};

// The three-joint example in a domain that starts at (2, 3), as the window writes data that were opened.
const std::string shiftedText = lines(
    {"PUNTOS", "   1   2   3", "   2   3.5   3", "   3   2.75   3.5", "", "MATERIALES",
     "   1   YOUNG 210000   DENSIDAD 7850   TENSIÓN 260", "", "PROPIEDADES", "   1   0.0001", "",
     "ELEMENTOS_NODOS", "   ARTICULADO   1   1", "", "DESPLAZAMIENTOS_GLOBALES_PUNTOS", "   1   1   0   0",
     "   2   1   LIBRE   0", "", "CARGAS_GLOBALES_PUNTOS", "   3   1   0   -0.5", "",
     "MÉTODO_OPTIMIZACIÓN  COMPLIANCE", "", "RESTRICCIONES_OPTIMIZACIÓN", "   3   BORDE   Y 3 4",
     "   NUEVOS   BORDE   X 2 3.5   Y 3 4", "", "ITERACIONES_OPTIMIZACIÓN  100"});

TEST_F(FileTest, TheWorkedExampleSavesAndReopensByteForByte) {
    const struct {
        int language;
        std::size_t size;
    } cases[] = {{0, 487}, {1, 465}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        window_.ChangeLanguage(c.language);
        threeJoints();
        window_.ClearData(true);
        EXPECT_TRUE(window_.MenuSaveAs->isEnabled());
        EXPECT_TRUE(choosing(path("truss.qor"), &TFormMain::MenuSaveAsClick).empty());
        const std::string saved = read("truss.qor");
        EXPECT_EQ(saved.size(), c.size);
        EXPECT_EQ(saved, translated(threeJointText));
        EXPECT_EQ(caption(), " QOR :  truss.qor");
        EXPECT_FALSE(window_.dataModified_);
        EXPECT_TRUE(window_.MenuRecuperateResults->isEnabled());
        const FileChooser::Request& question = chooser_->asked.back();
        EXPECT_EQ(question.mode, FileChooser::save);
        EXPECT_EQ(latin1(question.title), translated("Guardar como"));
        EXPECT_EQ(latin1(question.filter), translated("Archivos de datos (*.qor)|*.qor"));
        EXPECT_EQ(latin1(question.suffix), "qor");

        // New asks nothing for saved data and empties the table; Open brings the same table back.
        EXPECT_TRUE(answering(QMessageBox::No, [&] { window_.MenuNewClick(); }).empty());
        EXPECT_EQ(window_.coordinates_.rows(), 0);
        EXPECT_EQ(caption(), " QOR");
        EXPECT_TRUE(choosing(path("truss.qor"), &TFormMain::MenuOpenClick).empty());
        EXPECT_EQ(chooser_->asked.back().mode, FileChooser::open);
        EXPECT_EQ(caption(), " QOR :  truss.qor");
        EXPECT_FALSE(window_.dataModified_);
        EXPECT_EQ(window_.information_, "Arrastrar un nudo para moverlo");
        const double xy[3][2] = {{0, 0}, {1, 0}, {0.5, 1}};
        const bool fixed[3][2] = {{true, true}, {false, true}, {false, false}};
        ASSERT_EQ(window_.coordinates_.rows(), 3);
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 2; ++k) {
                EXPECT_DOUBLE_EQ(window_.coordinates_[i][k], xy[i][k]) << i << k;
                EXPECT_EQ(window_.supports_[i][k], fixed[i][k]) << i << k;
                EXPECT_EQ(window_.movable_[i][k], i == 2 && k == 1) << i << k;
                EXPECT_DOUBLE_EQ(window_.loads_[i][k], i == 2 && k == 1 ? -260.0 / 7850 : 0.0) << i << k;
            }
        EXPECT_DOUBLE_EQ(window_.loadUnit_, 260.0 / 7850);
        EXPECT_EQ(window_.fem_->text_, saved);
        EXPECT_EQ(window_.DataText(), saved);
        EXPECT_EQ(window_.fem_->points_.size(), 3);
        window_.ResetData();
    }
}

TEST_F(FileTest, ADomainAwayFromTheOriginOpensWhereTheFileHasItAndSavesBackUnchanged) {
    window_.ChangeLanguage(0);
    write("shifted.qor", shiftedText);
    EXPECT_TRUE(choosing(path("shifted.qor"), &TFormMain::MenuOpenClick).empty());
    EXPECT_DOUBLE_EQ(window_.length_, 1.5);
    EXPECT_DOUBLE_EQ(window_.height_, 1);
    ASSERT_EQ(window_.origin_.size(), 2);
    EXPECT_DOUBLE_EQ(window_.origin_[0], 2);
    EXPECT_DOUBLE_EQ(window_.origin_[1], 3);
    ASSERT_EQ(window_.coordinates_.rows(), 3);
    EXPECT_DOUBLE_EQ(window_.coordinates_[2][0], 0.5);
    EXPECT_DOUBLE_EQ(window_.coordinates_[2][1], 0.5);
    EXPECT_DOUBLE_EQ(window_.loadUnit_, 0.5);
    // The model shown has its joints and its domain where the file puts them.
    const kelo::Point* third = window_.fem_->points_[2];
    EXPECT_DOUBLE_EQ(third->coordinates_[0], 2.75);
    EXPECT_DOUBLE_EQ(third->coordinates_[1], 3.5);
    EXPECT_DOUBLE_EQ(window_.fem_->domain_[0][0], 2);
    EXPECT_DOUBLE_EQ(window_.fem_->domain_[0][1], 3);

    // Saved twice without an edit: both files are the file opened.
    EXPECT_TRUE(choosing(path("first.qor"), &TFormMain::MenuSaveAsClick).empty());
    EXPECT_TRUE(choosing(path("second.qor"), &TFormMain::MenuSaveAsClick).empty());
    EXPECT_EQ(read("first.qor"), shiftedText);
    EXPECT_EQ(read("second.qor"), shiftedText);
    // A rebuild of unmodified data keeps the place.
    window_.MenuClearClick();
    EXPECT_DOUBLE_EQ(window_.fem_->points_[2]->coordinates_[0], 2.75);
    // After an edit the joints are written from the origin.
    window_.ClearData(true);
    EXPECT_TRUE(choosing(path("edited.qor"), &TFormMain::MenuSaveAsClick).empty());
    const std::string edited = read("edited.qor");
    EXPECT_NE(edited.find("   3   0.75   0.5\r\n"), std::string::npos) << edited;
    EXPECT_NE(edited.find("   NUEVOS   BORDE   X 0 1.5   Y 0 1\r\n"), std::string::npos) << edited;
}

// A grid written by a script with every digit of its doubles (17 significant digits), in a domain of the size
// and place given: the left column fixed, a load at the lower right, the other joints movable.
std::string scriptedGrid(double x0, double y0, double length, double height) {
    const int n = 7;
    auto number = [](double v) {
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.17g", v);
        return std::string(buffer);
    };
    std::vector<std::string> rows = {"PUNTOS"};
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            rows.push_back("   " + std::to_string(i * n + j + 1) + "   " + number(x0 + length * i / (n - 1)) + "   " +
                           number(y0 + height * j / (n - 1)));
    const std::string box = "   X " + number(x0) + " " + number(x0 + length) + "   Y " + number(y0) + " " +
                            number(y0 + height);
    for (const char* row : {"", "MATERIALES", "   1   YOUNG 210000   DENSIDAD 7850   TENSIÓN 260 130", "",
                            "PROPIEDADES", "   1   0.0001", "", "ELEMENTOS_NODOS", "   ARTICULADO   1   1", "",
                            "DESPLAZAMIENTOS_GLOBALES_PUNTOS"})
        rows.push_back(row);
    for (int j = 0; j < n; ++j) rows.push_back("   " + std::to_string(j + 1) + "   1   0   0");
    rows.push_back("");
    rows.push_back("CARGAS_GLOBALES_PUNTOS");
    rows.push_back("   " + std::to_string((n - 1) * n + 1) + "   1   0   -1");
    rows.push_back("");
    rows.push_back("MÉTODO_OPTIMIZACIÓN  COMPLIANCE");
    rows.push_back("");
    rows.push_back("RESTRICCIONES_OPTIMIZACIÓN");
    for (int k = n; k < n * n; ++k)
        if (k != (n - 1) * n) rows.push_back("   " + std::to_string(k + 1) + "   BORDE" + box);
    rows.push_back("   NUEVOS   BORDE" + box);
    rows.push_back("");
    rows.push_back("ITERACIONES_OPTIMIZACIÓN  7");
    std::string text;
    for (const std::string& row : rows) text += row + "\r\n";
    return text;
}

// Component k of a point's restraint and load in load state 1, as the window's table takes them.
bool fixedIn(const kelo::Point* p, int k) {
    return p->restrained_.rows() > 1 && k < p->restrained_[1].size() && p->restrained_[1][k];
}
double loadIn(const kelo::Point* p, int k) {
    return p->globalLoads_.rows() > 1 && k < p->globalLoads_[1].size() ? p->globalLoads_[1][k] : 0.0;
}

// The run tools build a data file's model the way the window opens it, so that their runs are the window's: the
// window writes 16 significant digits of each joint's fraction of the domain, which moves joints of such a file
// by a rounding, and a run from joints moved by a rounding may take another path.
TEST_F(FileTest, TheRunToolsOpenADataFileIntoTheModelTheWindowBuildsFromIt) {
    const struct {
        double x0, y0, length, height;
    } domains[] = {{0, 0, 2, 1}, {2.3, -1.7, 3.3, 1.1}, {0, 0, 2000, 1000}, {-1e-3, 0, 1.9e-3, 1.3e-3}};
    for (const auto& d : domains) {
        SCOPED_TRACE(d.length);
        const std::string text = scriptedGrid(d.x0, d.y0, d.length, d.height);
        write("grid.qor", text);
        EXPECT_TRUE(choosing(path("grid.qor"), &TFormMain::MenuOpenClick).empty());
        const kelo::FemQor& shown = *window_.fem_;
        kelo::FemQor tool;
        readAsWindow(tool, text);
        kelo::FemQor asWritten;
        asWritten.read(text.c_str(), false, true, 0);

        EXPECT_EQ(tool.text_, shown.text_);
        EXPECT_EQ(tool.iterationLimit_, 7);
        ASSERT_EQ(tool.points_.size(), shown.points_.size());
        int moved = 0;
        for (int i = 0; i < tool.points_.size(); ++i) {
            const auto* mine = dynamic_cast<const kelo::PointQor*>(tool.points_[i]);
            const auto* theirs = dynamic_cast<const kelo::PointQor*>(shown.points_[i]);
            ASSERT_NE(mine, nullptr);
            ASSERT_NE(theirs, nullptr);
            for (int k = 0; k < 2; ++k) {
                EXPECT_EQ(mine->coordinates_[k], theirs->coordinates_[k]) << i << k;
                const bool movable = k < mine->movable_.size() && mine->movable_[k];
                EXPECT_EQ(movable, k < theirs->movable_.size() && theirs->movable_[k]) << i << k;
                EXPECT_EQ(fixedIn(mine, k), fixedIn(theirs, k)) << i << k;
                EXPECT_EQ(loadIn(mine, k), loadIn(theirs, k)) << i << k;
                if (movable) {
                    EXPECT_EQ(mine->lowerLimits_[k], theirs->lowerLimits_[k]) << i << k;
                    EXPECT_EQ(mine->upperLimits_[k], theirs->upperLimits_[k]) << i << k;
                }
                moved += mine->coordinates_[k] != asWritten.points_[i]->coordinates_[k] ? 1 : 0;
            }
        }
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(tool.borderLower_[k], shown.borderLower_[k]) << k;
            EXPECT_EQ(tool.borderUpper_[k], shown.borderUpper_[k]) << k;
        }
        const auto* material = dynamic_cast<const kelo::MaterialQor*>(tool.materials_[0]);
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->stressCompression_, 130);
        // The domains are chosen so that the window's writing moves some joints: the tools follow it.
        EXPECT_GT(moved, 0);
        window_.ResetData();
    }
}

// The data text at s times its size as a script writes it (every digit of each product): the joints and the
// limits times s, the loads and the areas times s^2.
std::string scriptedAtSize(const std::string& text, double s) {
    auto number = [](double v) {
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.17g", v);
        return std::string(buffer);
    };
    std::string out, section;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find("\r\n", from);
        std::string line = text.substr(from, end - from);
        from = end + 2;
        std::vector<std::string> w;
        for (std::size_t i = 0; i < line.size();) {
            const std::size_t a = line.find_first_not_of(' ', i);
            if (a == std::string::npos) break;
            const std::size_t b = std::min(line.find(' ', a), line.size());
            w.push_back(line.substr(a, b - a));
            i = b;
        }
        if (!w.empty() && std::isupper(static_cast<unsigned char>(w[0][0])) && w[0] != "NUEVOS") section = w[0];
        else if (section == "PUNTOS" && w.size() == 3)
            line = "   " + w[0] + "   " + number(std::stod(w[1]) * s) + "   " + number(std::stod(w[2]) * s);
        else if (section == "PROPIEDADES" && w.size() == 2)
            line = "   " + w[0] + "   " + number(std::stod(w[1]) * s * s);
        else if (section == "CARGAS_GLOBALES_PUNTOS" && w.size() == 4)
            line = "   " + w[0] + "   " + w[1] + "   " + number(std::stod(w[2]) * s * s) + "   " +
                   number(std::stod(w[3]) * s * s);
        else if (section.rfind("RESTRICCIONES", 0) == 0 && w.size() >= 2 && w[1] == "BORDE") {
            line = "   " + w[0] + "   BORDE";
            for (std::size_t k = 2; k + 2 < w.size(); k += 3)
                line += "   " + w[k] + " " + number(std::stod(w[k + 1]) * s) + " " + number(std::stod(w[k + 2]) * s);
        }
        out += line + "\r\n";
    }
    return out;
}

// The same grid written by a script in millimetres or in kilometres opens, as the window and the run tools open
// it, into the numbers it opens into at its own size, to the last bit: a run from them takes the same path and
// stores each state s^3 times as heavy. Before, the joints at a ninth of the domain came out an ulp away in
// millimetres (the window writes 16 digits of each joint, and 555.5555555555555 is not 0.5555555555555556
// moved), and a 10 x 10 cantilever ended 0.2 % heavier.
TEST_F(FileTest, TheSameGridAtAnySizeOpensAsTheSameNumbers) {
    const std::string text = scriptedGrid(0, 0, 2, 1.25);
    kelo::FemQor own;
    readAsWindow(own, text);
    EXPECT_EQ(own.dataExponent_, 0);
    for (const double s : {1e-3, 1e3, 1e6}) {
        SCOPED_TRACE(s);
        kelo::FemQor model;
        readAsWindow(model, scriptedAtSize(text, s));
        EXPECT_EQ(model.dataExponent_, static_cast<int>(std::lround(std::log10(s))));
        ASSERT_EQ(model.points_.size(), own.points_.size());
        for (int i = 0; i < own.points_.size(); ++i)
            for (int k = 0; k < 2; ++k) {
                EXPECT_EQ(model.points_[i]->coordinates_[k], own.points_[i]->coordinates_[k]) << i << " " << k;
                EXPECT_EQ(loadIn(model.points_[i], k), loadIn(own.points_[i], k)) << i << " " << k;
            }
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(model.borderLower_[k], own.borderLower_[k]);
            EXPECT_EQ(model.borderUpper_[k], own.borderUpper_[k]);
        }
        EXPECT_EQ(model.properties_[0]->values_[0], own.properties_[0]->values_[0]);
    }
}

// A data file made of the worked example with some lines changed.
std::string exampleWith(const std::string& from, const std::string& to) {
    std::string text = threeJointText;
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST_F(FileTest, OpeningRefusesOrAdjustsWhatTheWindowCannotHold) {
    struct Case {
        const char* name;
        std::string text;                       // the file; none is written for "missing.qor"
        std::string message;                    // the error shown, empty for none
        std::function<void(TFormMain&)> check;  // further checks after an open without error
    };
    const std::string noDomain = "   NUEVOS   BORDE   X 0 1.5   Y 0 1\r\n";
    const std::vector<Case> cases = {
        {"unknown.qor", "PUNTOS\r\n   1   0   0\r\nFOO\r\n", "Error en datos: Instrucción no válida [FOO]", nullptr},
        {"missing.qor", "", "Error al abrir el archivo [" + bytesPath("missing.qor") + "]", nullptr},
        {"large.qor", std::string(1048576, ' '),
         "Error en datos: Archivo [" + bytesPath("large.qor") + "] con tamaño demasiado grande", nullptr},
        {"nodomain.qor", exampleWith(noDomain, ""),
         "Error en datos: Restricciones de optimización sin dominio de optimización", nullptr},
        {"halfdomain.qor", exampleWith(noDomain, "   NUEVOS   BORDE   X 0 1.5\r\n"),
         "Error en datos: Restricciones de optimización sin dominio de optimización", nullptr},
        {"flatdomain.qor", exampleWith(noDomain, "   NUEVOS   BORDE   X 0 1.5   Y 1 1\r\n"),
         "Error en datos: Restricciones de optimización [Y] con límites incompatibles", nullptr},
        // A length/height ratio of 30 is brought to 20; the joints keep their fractions of the domain.
        {"long.qor", exampleWith("X 0 1.5   Y 0 1", "X 0 30   Y 0 1"), "",
         [](TFormMain& w) {
             EXPECT_DOUBLE_EQ(w.length_, 20);
             EXPECT_EQ(latin1(w.EditLength->text()), "20");
             EXPECT_DOUBLE_EQ(w.coordinates_[1][0], 0.05);
             EXPECT_DOUBLE_EQ(w.origin_[0], 0);
         }},
        // Symmetry about the far vertical line: the window cannot show it.
        {"farsymmetry.qor", threeJointText + "\r\nSIMETRÍA_OPTIMIZACIÓN  X1\r\n", "",
         [](TFormMain& w) {
             EXPECT_EQ(w.symmetryKind_, 0);
             EXPECT_EQ(w.ComboBoxSymmetry->currentIndex(), 0);
         }},
        {"symmetry.qor", threeJointText + "\r\nSIMETRÍA_OPTIMIZACIÓN  -X0 Y0\r\n", "",
         [](TFormMain& w) {
             EXPECT_EQ(w.symmetryKind_, 7);
             EXPECT_EQ(w.fem_->symmetryX_, 0x10);
             EXPECT_EQ(w.fem_->symmetryY_, 4);
         }},
        // Supports of the base state and loads of state 2 only: free and unloaded here; the load unit of the
        // defaults stays.
        {"otherstates.qor",
         exampleWith("   1   1   0   0\r\n   2   1   LIBRE   0", "   1   0   0   0\r\n   2   0   LIBRE   0") + "",
         "",
         [](TFormMain& w) {
             EXPECT_FALSE(w.supports_[0][0]);
             EXPECT_FALSE(w.supports_[1][1]);
         }},
        {"unloaded.qor", exampleWith("   3   1   0   -0.03312101910828025", "   3   2   0   -1"), "",
         [](TFormMain& w) {
             EXPECT_DOUBLE_EQ(w.loads_[2][1], 0);
             EXPECT_DOUBLE_EQ(w.loadUnit_, 260.0 / 7850);
         }},
        // Joints numbered 10, 20, 30 become 1, 2, 3 in the file's order.
        {"numbered.qor",
         lines({"PUNTOS", "   30   1.5   0", "   10   0   0", "   20   0.75   1", "", "MÉTODO_OPTIMIZACIÓN  COMPLIANCE",
                "", "RESTRICCIONES_OPTIMIZACIÓN", "   NUEVOS   BORDE   X 0 1.5   Y 0 1"}),
         "",
         [](TFormMain& w) {
             EXPECT_DOUBLE_EQ(w.coordinates_[0][0], 1);
             EXPECT_DOUBLE_EQ(w.coordinates_[1][0], 0);
             EXPECT_DOUBLE_EQ(w.coordinates_[2][1], 1);
             EXPECT_NE(spanishText(w).find("PUNTOS\r\n   1   1.5   0\r\n   2   0   0\r\n   3   0.75   1\r\n"),
                       std::string::npos);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) != "missing.qor") write(c.name, c.text);
        const auto boxes = choosing(path(c.name), &TFormMain::MenuOpenClick);
        if (!c.message.empty()) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], translated(c.message));
            EXPECT_EQ(caption(), " QOR");
            EXPECT_EQ(window_.coordinates_.rows(), 0);
            EXPECT_TRUE(window_.dataModified_);
            EXPECT_TRUE(window_.fem_->dataError_);
        } else {
            EXPECT_TRUE(boxes.empty()) << boxes[0];
            EXPECT_EQ(caption(), " QOR :  " + std::string(c.name));
            EXPECT_FALSE(window_.dataModified_);
            ASSERT_EQ(window_.coordinates_.rows(), 3);
            c.check(window_);
        }
    }
}

// A load between two supports: each iteration of a run finds a lighter truss.
const std::string bridgeText = lines(
    {"PUNTOS", "   1   0   0", "   2   1.5   0", "   3   0.75   0", "", "MATERIALES",
     "   1   YOUNG 210000   DENSIDAD 7850   TENSIÓN 260", "", "PROPIEDADES", "   1   0.0001", "",
     "ELEMENTOS_NODOS", "   ARTICULADO   1   1", "", "DESPLAZAMIENTOS_GLOBALES_PUNTOS", "   1   1   0   0",
     "   2   1   LIBRE   0", "", "CARGAS_GLOBALES_PUNTOS", "   3   1   0   -0.03312101910828025", "",
     "MÉTODO_OPTIMIZACIÓN  COMPLIANCE", "", "RESTRICCIONES_OPTIMIZACIÓN", "   NUEVOS   BORDE   X 0 1.5   Y 0 1", "",
     "ITERACIONES_OPTIMIZACIÓN  3"});

TEST_F(FileTest, ResultsSavedClearedAndRecovered) {
    write("bridge.qor", bridgeText);
    std::string other = bridgeText;
    other.replace(other.find("-0.03312101910828025"), 20, "-1");
    write("other.qor", other);
    ASSERT_TRUE(choosing(path("bridge.qor"), &TFormMain::MenuOpenClick).empty());
    ASSERT_TRUE(answering(QMessageBox::Ok, [&] { window_.MenuOptimizeClick(); }).empty());
    ASSERT_NE(window_.optimization_, nullptr);
    ASSERT_TRUE(window_.fem_->finished_);
    const int stored = window_.fem_->iterationsStored_;
    ASSERT_EQ(stored, 4);
    std::vector<double> masses;
    for (int s = 0; s < stored; ++s) masses.push_back(window_.fem_->historyValues_[1][s]);

    // Unsaved results: Clear and Recover ask first, and No keeps them (Recover asks for no file then).
    for (void (TFormMain::*command)() : {&TFormMain::MenuClearClick, &TFormMain::MenuRecuperateResultsClick}) {
        const auto asked = choosing(path("bridge.rst"), command, QMessageBox::No);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], translated("Los resultados se perderán, ¿desea continuar?"));
        EXPECT_EQ(window_.fem_->iterationsStored_, stored);
    }
    EXPECT_TRUE(chooser_->asked.size() == 1u);   // the open's

    EXPECT_TRUE(window_.MenuSaveResults->isEnabled());
    EXPECT_TRUE(choosing(path("bridge.rst"), &TFormMain::MenuSaveResultsClick).empty());
    const FileChooser::Request& question = chooser_->asked.back();
    EXPECT_TRUE(question.proposed.endsWith(QStringLiteral("/bridge.rst")));
    EXPECT_EQ(latin1(question.title), translated("Guardar resultados"));
    EXPECT_FALSE(window_.resultsUnsaved_);
    EXPECT_EQ(read("bridge.rst").rfind(bridgeText + "\r\n", 0), 0u);
    // Saved results: Clear asks nothing, drops them and keeps the joints.
    EXPECT_TRUE(answering(QMessageBox::No, [&] { window_.MenuClearClick(); }).empty());
    EXPECT_EQ(window_.optimization_, nullptr);
    EXPECT_EQ(window_.coordinates_.rows(), 3);
    EXPECT_FALSE(window_.dataModified_);

    EXPECT_TRUE(window_.MenuRecuperateResults->isEnabled());
    EXPECT_TRUE(choosing(path("bridge.rst"), &TFormMain::MenuRecuperateResultsClick).empty());
    EXPECT_EQ(latin1(chooser_->asked.back().title), translated("Recuperar resultados"));
    ASSERT_NE(window_.optimization_, nullptr);
    ASSERT_EQ(window_.fem_->iterationsStored_, stored);
    for (int s = 0; s < stored; ++s) {
        EXPECT_EQ(window_.fem_->historyCounts_[0][s], s);
        EXPECT_DOUBLE_EQ(window_.fem_->historyValues_[1][s], masses[s]) << s;
    }
    EXPECT_TRUE(window_.fem_->finished_);
    EXPECT_EQ(window_.information_, "Optimización terminada");
    EXPECT_FALSE(window_.resultsUnsaved_);
    EXPECT_EQ(window_.fem_->iterationShown_, stored - 1);
    window_.MenuFirstClick();
    EXPECT_EQ(window_.fem_->iterationShown_, 0);
    window_.MenuLastClick();
    EXPECT_EQ(window_.fem_->iterationShown_, stored - 1);

    // With a higher limit the recovered run is paused, and Optimize continues it.
    window_.EditIterations->setText(QStringLiteral("5"));
    window_.EditIterationsExit();
    EXPECT_TRUE(choosing(path("bridge.rst"), &TFormMain::MenuRecuperateResultsClick).empty());
    EXPECT_FALSE(window_.fem_->finished_);
    EXPECT_EQ(window_.information_, "Optimización pausada");
    ASSERT_TRUE(answering(QMessageBox::Ok, [&] { window_.MenuOptimizeClick(); }).empty());
    EXPECT_EQ(window_.fem_->iterationsStored_, 6);
    EXPECT_DOUBLE_EQ(window_.fem_->historyValues_[1][3], masses[3]);
    EXPECT_TRUE(window_.resultsUnsaved_);

    // Other data refuse the file; a file that is not there is named.
    window_.resultsUnsaved_ = false;
    ASSERT_TRUE(choosing(path("other.qor"), &TFormMain::MenuOpenClick).empty());
    const struct {
        const char* file;
        std::string message;
    } failures[] = {{"bridge.rst", "Error en recuperación: Archivo con datos no coincidentes"},
                    {"gone.rst", "Error en recuperación: No se ha podido abrir el archivo 'gone.rst'"}};
    for (const auto& f : failures) {
        const auto boxes = choosing(path(f.file), &TFormMain::MenuRecuperateResultsClick);
        ASSERT_EQ(boxes.size(), 1u) << f.file;
        EXPECT_EQ(boxes[0], translated(f.message));
        EXPECT_EQ(window_.fem_->iterationsStored_, 0);
        EXPECT_TRUE(window_.EditLength->isEnabled());
        EXPECT_EQ(window_.cursors_.size(), 0);
    }
}

// The joints of the model, as the view draws them.
std::vector<std::vector<double>> jointsOf(const kelo::FemQor& model) {
    std::vector<std::vector<double>> joints;
    for (int i = 0; i < model.nodes_.size(); ++i)
        if (model.nodes_[i]->active_)
            joints.push_back({model.nodes_[i]->coordinates_[0], model.nodes_[i]->coordinates_[1]});
    return joints;
}

// A results file cut short is refused, and what is drawn afterwards is the data, not the part of the file
// read before the fault.
TEST_F(FileTest, ARefusedResultsFileLeavesTheDataDrawn) {
    write("bridge.qor", bridgeText);
    ASSERT_TRUE(choosing(path("bridge.qor"), &TFormMain::MenuOpenClick).empty());
    const auto data = jointsOf(*window_.fem_);
    ASSERT_TRUE(answering(QMessageBox::Ok, [&] { window_.MenuOptimizeClick(); }).empty());
    kelo::Language::language_ = 0;   // the keywords as they are written in Spanish
    ASSERT_TRUE(choosing(path("bridge.rst"), &TFormMain::MenuSaveResultsClick).empty());
    const std::string whole = read("bridge.rst");
    const std::size_t lastState = whole.rfind("NODOS_ESTADO_OPTIMIZACIÓN");
    ASSERT_NE(lastState, std::string::npos);
    const struct {
        const char* where;
        std::size_t size;
    } cuts[] = {{"in the last joint block", lastState + (whole.size() - lastState) / 3},
                {"in the last number", whole.size() - 5}};
    for (const auto& c : cuts) {
        SCOPED_TRACE(c.where);
        write("cut.rst", whole.substr(0, c.size));
        window_.resultsUnsaved_ = false;
        const auto boxes = choosing(path("cut.rst"), &TFormMain::MenuRecuperateResultsClick);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(window_.fem_->iterationsStored_, 0);
        EXPECT_NE(window_.optimization_, nullptr);
        EXPECT_EQ(jointsOf(*window_.fem_), data);
        EXPECT_TRUE(window_.EditLength->isEnabled());
    }
}

// Data opened, saved under another name (here in the other language), a run, its results saved: opening the
// saved file again takes those results back.
TEST_F(FileTest, ResultsOfDataSavedAsAnotherFileAreRecoveredWithThatFile) {
    write("bridge.qor", bridgeText);
    ASSERT_TRUE(choosing(path("bridge.qor"), &TFormMain::MenuOpenClick).empty());
    ASSERT_TRUE(choosing(path("mine.qor"), &TFormMain::MenuSaveAsClick).empty());
    ASSERT_NE(read("mine.qor"), bridgeText);
    ASSERT_TRUE(answering(QMessageBox::Ok, [&] { window_.MenuOptimizeClick(); }).empty());
    const int stored = window_.fem_->iterationsStored_;
    ASSERT_GT(stored, 1);
    ASSERT_TRUE(choosing(path("mine.rst"), &TFormMain::MenuSaveResultsClick).empty());
    EXPECT_TRUE(answering(QMessageBox::No, [&] { window_.MenuNewClick(); }).empty());
    ASSERT_TRUE(choosing(path("mine.qor"), &TFormMain::MenuOpenClick).empty());
    EXPECT_TRUE(choosing(path("mine.rst"), &TFormMain::MenuRecuperateResultsClick).empty());
    EXPECT_EQ(window_.fem_->iterationsStored_, stored);
}

TEST_F(FileTest, AFailedWriteIsReportedAndKeepsTheOldFile) {
    threeJoints();
    window_.ClearData(true);
    ASSERT_TRUE(answering(QMessageBox::Ok, [&] { window_.MenuNextClick(); }).empty());
    ASSERT_NE(window_.optimization_, nullptr);
    const struct {
        const char* file;
        void (TFormMain::*command)();
        std::string message;
    } cases[] = {
        {"data.qor", &TFormMain::MenuSaveAsClick, "Error al guardar el archivo [" + bytesPath("data.qor") + "]"},
        {"data.rst", &TFormMain::MenuSaveResultsClick, "Error al guardar el archivo [" + bytesPath("data.rst") + "]"},
        {"data.bmp", &TFormMain::MenuSaveScreenClick, "Error al guardar el archivo 'data.bmp'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        write(c.file, "old bytes");
        std::vector<std::string> boxes;
        {
            const kelo::FileWriteLimit full(4);
            boxes = choosing(path(c.file), c.command);
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], translated(c.message));
        EXPECT_EQ(read(c.file), "old bytes");
        EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files).size(), static_cast<int>(&c - cases) + 1);
        EXPECT_EQ(caption(), " QOR");
        EXPECT_TRUE(window_.dataModified_);
        EXPECT_TRUE(window_.resultsUnsaved_);
        EXPECT_TRUE(window_.EditLength->isEnabled());
    }
}

// A save whose file replaced the old one but whose folder could not be flushed afterwards: the file is saved, so
// the window marks it saved (closing asks nothing) and tells in the status bar, with no error box, that it may
// not outlast a crash of the system. The other side, a failure before the rename, is the test above.
TEST_F(FileTest, ASaveWhoseFolderIsNotFlushedIsSavedWithAWarning) {
    threeJoints();
    window_.ClearData(true);
    ASSERT_TRUE(answering(QMessageBox::Ok, [&] { window_.MenuNextClick(); }).empty());
    ASSERT_NE(window_.optimization_, nullptr);
    ASSERT_TRUE(window_.dataModified_);
    ASSERT_TRUE(window_.resultsUnsaved_);
    const struct {
        const char* file;
        void (TFormMain::*command)();
        const char* starts;   // the new file's first bytes
    } cases[] = {
        {"data.qor", &TFormMain::MenuSaveAsClick, "PUNTOS"},
        {"data.rst", &TFormMain::MenuSaveResultsClick, "PUNTOS"},
        {"data.bmp", &TFormMain::MenuSaveScreenClick, "BM"},
    };
    window_.ChangeLanguage(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        write(c.file, "old bytes");
        window_.MessageInformation("");
        std::vector<std::string> boxes;
        {
            const kelo::FolderSyncFailure unsynced;
            boxes = choosing(path(c.file), c.command);
        }
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(read(c.file).substr(0, std::string(c.starts).size()), c.starts);
        EXPECT_EQ(window_.information_,
                  "Aviso: Archivo guardado, pero puede no sobrevivir a una caída del sistema [" + bytesPath(c.file) + "]");
        EXPECT_EQ(latin1(window_.StatusPanel[0]->text()), window_.information_);
        EXPECT_TRUE(window_.EditLength->isEnabled());
    }
    EXPECT_EQ(caption(), " QOR :  data.qor");
    EXPECT_FALSE(window_.dataModified_);
    EXPECT_FALSE(window_.resultsUnsaved_);
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files).size(), 3);
    // In English as well, and the window closes without asking to save what is on disk.
    window_.ChangeLanguage(1);
    EXPECT_EQ(latin1(window_.StatusPanel[0]->text()),
              "Warning: File saved, but it may not survive a system crash [" + bytesPath("data.bmp") + "]");
    bool closes = false;
    EXPECT_TRUE(answering(QMessageBox::No, [&] { closes = window_.FormCloseQuery(); }).empty());
    EXPECT_TRUE(closes);
}

TEST_F(FileTest, TheScreenCopyIsAPictureOfThePanel) {
    threeJoints();
    window_.ClearData(true);
    ASSERT_TRUE(choosing(path("viga.qor"), &TFormMain::MenuSaveAsClick).empty());
    EXPECT_TRUE(choosing(path("viga.bmp"), &TFormMain::MenuSaveScreenClick).empty());
    const FileChooser::Request& question = chooser_->asked.back();
    EXPECT_EQ(question.mode, FileChooser::saveWritable);
    EXPECT_TRUE(question.proposed.endsWith(QStringLiteral("/viga.bmp")));
    EXPECT_EQ(latin1(question.filter), translated("Archivos de gráficos (*.bmp *.png)|*.bmp *.png|"
                                                  "Archivos de gráficos (*.bmp)|*.bmp|"
                                                  "Archivos de gráficos (*.png)|*.png"));
    const std::string bytes = read("viga.bmp");
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(static_cast<unsigned char>(bytes[28]), 24);   // bits per pixel
    const QImage picture(path("viga.bmp"));
    ASSERT_FALSE(picture.isNull());
    const kelo::GLWidget* panel = window_.glWidget_;
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(picture.size(), panel->size() * panel->devicePixelRatio());
    // The drawing is in it: the grid and the joints are darker than the background.
    int dark = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) dark += qGray(picture.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(dark, 0);
    // Cancelled: nothing written.
    chooser_->answers.clear();
    window_.MenuSaveScreenClick();
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files).size(), 2);
}

TEST(ProposedNames, TheCaptionedFileWithTheCommandsExtension) {
    const struct {
        const char* caption;
        const char* data;
        const char* results;
        const char* screen;
    } cases[] = {
        {" QOR", "", "", ""},
        {" QOR :  viga.qor", "viga.qor", "viga.rst", "viga.bmp"},
        {" QOR :  truss.old.qor", "truss.old.qor", "truss.old.rst", "truss.old.bmp"},
        {" QOR :  model.txt", "model.qor", "model.rst", "model.bmp"},
        // A name without a '.' gets one before the extension.
        {" QOR :  abc", "abc.qor", "abc.rst", "abc.bmp"},
    };
    for (const auto& c : cases) {
        const QString caption = QString::fromLatin1(c.caption);
        EXPECT_EQ(latin1(TFormMain::ProposedName(caption, "qor")), c.data) << c.caption;
        EXPECT_EQ(latin1(TFormMain::ProposedName(caption, "rst")), c.results) << c.caption;
        EXPECT_EQ(latin1(TFormMain::ProposedName(caption, "bmp")), c.screen) << c.caption;
    }
    EXPECT_EQ(TFormMain::LengthExtension(QStringLiteral(" QOR :  a.b.rst")), 3);
    EXPECT_EQ(TFormMain::LengthExtension(QStringLiteral("abc")), 0);
    // A name that is not Latin-1 stays whole.
    EXPECT_EQ(TFormMain::ProposedName(QString::fromUtf8(" QOR :  \xce\xb4\xce\xbf\xce\xba\xcf\x8c\x73.qor"), "bmp"),
              QString::fromUtf8("\xce\xb4\xce\xbf\xce\xba\xcf\x8c\x73.bmp"));
}

TEST_F(FileTest, NewOpenAndClearAskBeforeWorkIsLost) {
    threeJoints();
    window_.ClearData(true);
    // Unsaved joints: New and Open ask; No keeps everything and Open asks for no file.
    for (void (TFormMain::*command)() : {&TFormMain::MenuNewClick, &TFormMain::MenuOpenClick}) {
        const auto asked = choosing(path("none.qor"), command, QMessageBox::No);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], translated("Los datos se perderán, ¿desea continuar?"));
        EXPECT_EQ(window_.coordinates_.rows(), 3);
    }
    EXPECT_TRUE(chooser_->asked.empty());
    // A cancelled Open changes nothing.
    EXPECT_EQ(choosing(QString(), &TFormMain::MenuOpenClick, QMessageBox::Yes).size(), 1u);
    EXPECT_EQ(window_.coordinates_.rows(), 3);
    // Clear with unsaved results: Yes drops the results, keeps the joints and does not mark the data.
    ASSERT_TRUE(answering(QMessageBox::Ok, [&] { window_.MenuNextClick(); }).empty());
    ASSERT_NE(window_.optimization_, nullptr);
    window_.dataModified_ = false;
    const auto asked = answering(QMessageBox::Yes, [&] { window_.MenuClearClick(); });
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], translated("Los resultados se perderán, ¿desea continuar?"));
    EXPECT_EQ(window_.optimization_, nullptr);
    EXPECT_EQ(window_.coordinates_.rows(), 3);
    EXPECT_FALSE(window_.dataModified_);
    // New with Yes: the defaults.
    window_.dataModified_ = true;
    EXPECT_EQ(answering(QMessageBox::Yes, [&] { window_.MenuNewClick(); }).size(), 1u);
    EXPECT_EQ(window_.coordinates_.rows(), 0);
    EXPECT_EQ(spanishText(window_), lines({"MATERIALES", "   1   YOUNG 210000   DENSIDAD 7850   TENSIÓN 260", "",
                                           "PROPIEDADES", "   1   0.0001", "", "ELEMENTOS_NODOS",
                                           "   ARTICULADO   1   1", "", "MÉTODO_OPTIMIZACIÓN  COMPLIANCE", "",
                                           "RESTRICCIONES_OPTIMIZACIÓN", "   NUEVOS   BORDE   X 0 1.5   Y 0 1", "",
                                           "ITERACIONES_OPTIMIZACIÓN  100"}));
}

TEST_F(FileTest, OpeningTheFileAndProcessMenusCommitsTypedValues) {
    const struct {
        QMenu* menu;
        QLineEdit* edit;
        const char* typed;
        std::function<bool(const TFormMain&)> taken;
    } cases[] = {
        {window_.MenuFile, window_.EditLength, "2", [](const TFormMain& w) { return w.length_ == 2; }},
        {window_.MenuFile, window_.EditStress, "0.5", [](const TFormMain& w) { return w.stressRatio_ == 0.5; }},
        {window_.MenuProcess, window_.EditIterations, "7", [](const TFormMain& w) { return w.iterations_ == 7; }},
        {window_.MenuProcess, window_.EditLength, "3", [](const TFormMain& w) { return w.length_ == 3; }},
    };
    for (const auto& c : cases) {
        c.edit->setText(QString::fromLatin1(c.typed));
        EXPECT_FALSE(c.taken(window_)) << c.typed;
        c.menu->popup(window_.mapToGlobal(QPoint(10, 10)));
        EXPECT_TRUE(c.taken(window_)) << c.typed;
        c.menu->hide();
    }
    // A value that is no number, met by a click on either menu: one box, and the menu stays closed.
    for (QMenu* menu : {window_.MenuFile, window_.MenuProcess}) {
        window_.EditLength->setText(QString());
        window_.EditLength->setFocus();
        QMenuBar* bar = window_.menuBar();
        const QPoint title = bar->actionGeometry(menu->menuAction()).center();
        const auto boxes = answering(QMessageBox::Ok, [&] { QTest::mouseClick(bar, Qt::LeftButton, {}, title); });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], translated("'' no es un valor válido"));
        EXPECT_FALSE(menu->isVisible());
        window_.EditLength->setText(QStringLiteral("1.5"));
        window_.EditLengthExit();
    }
}

// The program as the desktop starts it for a data file: the entry function with the file as its argument.
TEST(CommandLine, TheFileNamedOpensAtStart) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("x.qor"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(threeJointText.data(), static_cast<qint64>(threeJointText.size()));
    }
    const struct {
        QString argument;
        std::string caption;
        int joints;
        std::string message;
    } cases[] = {
        {file, " QOR :  x.qor", 3, ""},
        {folder.filePath(QStringLiteral("y.qor")), " QOR", 0,
         "Error al abrir el archivo [" + QFile::encodeName(folder.filePath(QStringLiteral("y.qor"))).toStdString() +
             "]"},
    };
    for (const auto& c : cases) {
        QByteArray program("qorwin"), argument = QFile::encodeName(c.argument);
        char* argv[] = {program.data(), argument.data(), nullptr};
        std::vector<std::string> boxes;
        std::string caption;
        int joints = -1;
        // Boxes met before the message loop runs are answered; once it runs, the window is read and closed.
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxes.push_back(latin1(box->text()));
                box->button(QMessageBox::Ok)->click();
            } else if (FormMain != nullptr && QThread::currentThread()->loopLevel() == 1) {
                if (joints < 0) {
                    caption = latin1(FormMain->windowTitle());
                    joints = FormMain->coordinates_.rows();
                }
                // The last window closed ends the message loop. A box's own loop is at the same level before the
                // program's loop runs: a window closed there ends nothing, so the program's loop is ended then.
                if (FormMain->isVisible())
                    FormMain->close();
                else
                    QCoreApplication::exit(0);
            }
        });
        timer.start(10);
        EXPECT_EQ(runProgram(2, argv), 0);
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(joints, c.joints);
        if (c.message.empty()) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], translated(c.message));
        }
    }
}

}  // namespace

// The language switch: every text the window shows, walked widget by widget, in English from the start and
// as the Spanish literal after a switch; the two language controls; the status texts and a paused run's
// iteration line; Qt's own texts in the question boxes; the About box and the listing form.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kelo/language/Language.h"
#include "tests/ui/window_test_support.h"
#include "truss/FemQor.h"
#include "truss/Optimization.h"
#include "ui/FormAbout.h"
#include "ui/FormList.h"
#include "ui/FormMain.h"

namespace {

// Callers pass the Spanish source text. The result serves as the expected English, so the tests
// need no second, hand-written English table.
std::string translated(const std::string& text) { return kelo::Language::translate(text, 0, 0); }

// One row pairs a reader for a text on the window with the Spanish literal it must come from. The
// literals have static storage, so rows stay valid after windowTexts() returns.
struct Shown {
    // The window is an argument and is read at call time, so a table built once can be evaluated
    // before and after each language switch.
    std::function<QString(const TFormMain&)> text;
    const char* spanish;
};

// Every caption, hint, dialog text and list item the window owns, with the Spanish text it is made from.
std::vector<Shown> windowTexts() {
    std::vector<Shown> texts;
    // Members are named by pointer, so the table ties each caption to a member of the class and
    // not to one window object.
    const struct {
        QAction* TFormMain::*item;
        const char* spanish;
    } items[] = {
        {&TFormMain::MenuNew, "Nuevo"},
        {&TFormMain::MenuOpen, "Abrir..."},
        {&TFormMain::MenuSaveAs, "Guardar como..."},
        {&TFormMain::MenuSaveScreen, "Guardar pantalla..."},
        {&TFormMain::MenuSaveResults, "Guardar resultados..."},
        {&TFormMain::MenuRecuperateResults, "Recuperar resultados..."},
        {&TFormMain::MenuExit, "Salir"},
        {&TFormMain::MenuClear, "Borrar"},
        {&TFormMain::MenuFirst, "Primero"},
        {&TFormMain::MenuPrevious, "Anterior"},
        {&TFormMain::MenuOptimize, "Optimizar"},
        {&TFormMain::MenuNext, "Siguiente"},
        {&TFormMain::MenuLast, "Último"},
        {&TFormMain::MenuGrid, "Rejilla"},
        {&TFormMain::MenuJoints, "Nudos"},
        {&TFormMain::MenuSupports, "Apoyos"},
        {&TFormMain::MenuLoads, "Cargas"},
        {&TFormMain::MenuZoomIn, "Zoom ampliar"},
        {&TFormMain::MenuZoomOut, "Zoom reducir"},
        {&TFormMain::MenuZoomAll, "Zoom todo"},
        {&TFormMain::MenuSpanish, "Español"},
        {&TFormMain::MenuEnglish, "Inglés"},
        {&TFormMain::MenuAbout, "Acerca de..."},
    };
    // The capture is by value although i is a reference: items is a local array, and a captured
    // reference would dangle once the table is returned.
    for (const auto& i : items) texts.push_back({[i](const TFormMain& w) { return (w.*i.item)->text(); }, i.spanish});
    const struct {
        QMenu* TFormMain::*menu;
        const char* spanish;
    } menus[] = {{&TFormMain::MenuFile, "Archivo"},   {&TFormMain::MenuProcess, "Proceso"},
                 {&TFormMain::MenuView, "Ver"},       {&TFormMain::MenuLanguage, "Idioma"},
                 {&TFormMain::MenuHelp, "Ayuda"}};
    for (const auto& m : menus) texts.push_back({[m](const TFormMain& w) { return (w.*m.menu)->title(); }, m.spanish});
    // Each pair is a title and its filter. The order must match the indices of dialogTitles_ and
    // dialogFilters_, since the loop below pairs them by position: d = 2 checks "Guardar pantalla"
    // against dialogTitles_[2] and its three-part filter against dialogFilters_[2].
    const char* const dialogs[5][2] = {{"Abrir", "Archivos de datos (*.qor)|*.qor"},
                                       {"Guardar como", "Archivos de datos (*.qor)|*.qor"},
                                       {"Guardar pantalla",
                                        "Archivos de gráficos (*.bmp *.png)|*.bmp *.png|Archivos de gráficos "
                                        "(*.bmp)|*.bmp|Archivos de gráficos (*.png)|*.png"},
                                       {"Guardar resultados", "Archivos de resultados (*.rst)|*.rst"},
                                       {"Recuperar resultados", "Archivos de resultados (*.rst)|*.rst"}};
    for (int d = 0; d < 5; ++d) {
        texts.push_back({[d](const TFormMain& w) { return w.dialogTitles_[d]; }, dialogs[d][0]});
        texts.push_back({[d](const TFormMain& w) { return w.dialogFilters_[d]; }, dialogs[d][1]});
    }
    // Hints are literals of their own and can differ from the menu caption for the same command:
    // the button says "Abrir" where the menu says "Abrir...".
    const struct {
        QToolButton* TFormMain::*button;
        const char* spanish;
    } hints[] = {
        {&TFormMain::ToolButtonNew, "Nuevo"},
        {&TFormMain::ToolButtonOpen, "Abrir"},
        {&TFormMain::ToolButtonSaveAs, "Guardar como"},
        {&TFormMain::ToolButtonSaveScreen, "Guardar pantalla"},
        {&TFormMain::ToolButtonJointNone, "Borrar un nudo"},
        {&TFormMain::ToolButtonJointNoFixedLoad, "Añadir un nudo"},
        {&TFormMain::ToolButtonJointXFixed, "Añadir un nudo con el desplazamiento X fijado"},
        {&TFormMain::ToolButtonJointYFixed, "Añadir un nudo con el desplazamiento Y fijado"},
        {&TFormMain::ToolButtonJointAllFixed, "Añadir un nudo con todos los desplazamientos fijados"},
        {&TFormMain::ToolButtonJointLoad, "Añadir un nudo con una carga aplicada"},
        {&TFormMain::ToolButtonJointNoMovement, "Todas las coordenadas fijas"},
        {&TFormMain::ToolButtonJointXMovement, "Coordenada X libre"},
        {&TFormMain::ToolButtonJointYMovement, "Coordenada Y libre"},
        {&TFormMain::ToolButtonJointAllMovement, "Todas las coordenadas libres"},
        {&TFormMain::ToolButtonClear, "Borrar"},
        {&TFormMain::ToolButtonFirst, "Primero"},
        {&TFormMain::ToolButtonPrevious, "Anterior"},
        {&TFormMain::ToolButtonOptimize, "Optimizar"},
        {&TFormMain::ToolButtonNext, "Siguiente"},
        {&TFormMain::ToolButtonLast, "Último"},
        {&TFormMain::ToolButtonZoomIn, "Zoom ampliar"},
        {&TFormMain::ToolButtonZoomOut, "Zoom reducir"},
        {&TFormMain::ToolButtonZoomAll, "Zoom todo"},
        {&TFormMain::ToolButtonSpanish, "Español"},
        {&TFormMain::ToolButtonEnglish, "Inglés"},
    };
    for (const auto& h : hints)
        texts.push_back({[h](const TFormMain& w) { return (w.*h.button)->toolTip(); }, h.spanish});
    // For these labels the hint is checked. Apart from LabelGrid, added separately below, their
    // captions read the same in both languages and are listed in neutral.
    const struct {
        QLabel* TFormMain::*label;
        const char* spanish;
    } labels[] = {{&TFormMain::LabelLength, "Longitud/altura"},   {&TFormMain::LabelStress1, "Compresión/tracción"},
                  {&TFormMain::LabelLoad, "Módulo carga"},        {&TFormMain::LabelAngle, "Ángulo carga"},
                  {&TFormMain::LabelIterations, "Iteraciones"},   {&TFormMain::LabelGrid, "Rejilla horizontal"}};
    for (const auto& l : labels)
        texts.push_back({[l](const TFormMain& w) { return (w.*l.label)->toolTip(); }, l.spanish});
    // The trailing space belongs to the literal, and the comparison is exact.
    texts.push_back({[](const TFormMain& w) { return w.LabelGrid->text(); }, "Rejilla "});
    // Position is the combo box index, so reordering this list or the combo box breaks the match.
    // Index 5, "Simetría X e Y", is the one the paused-run test selects.
    const char* const symmetries[9] = {"Sin simetría",       "Simetría X",       "Antisimetría X",
                                       "Simetría Y",         "Antisimetría Y",   "Simetría X e Y",
                                       "Antisimetría X e Y", "Sim X, Antisim Y", "Antisim X, Sim Y"};
    for (int k = 0; k < 9; ++k)
        texts.push_back({[k](const TFormMain& w) { return w.ComboBoxSymmetry->itemText(k); }, symmetries[k]});
    texts.push_back({[](const TFormMain& w) { return w.ButtonDefault->text(); }, "Defecto"});
    return texts;
}

// Every text a user can see on the window: menus and their items, and the captions, hints and list items of
// the visible widgets (typed values and the clock aside).
std::vector<QString> visibleTexts(const TFormMain& w) {
    std::vector<QString> texts;
    // Empty texts are dropped here because many widgets have no hint or caption, and menu
    // separators usually have no text. Otherwise each would count as an unknown text.
    auto add = [&](const QString& text) {
        if (!text.isEmpty()) texts.push_back(text);
    };
    // The walk goes one level deep: a top-level menu's caption, then its direct items. Texts
    // inside a nested submenu would not be collected.
    for (QAction* top : w.menuBar()->actions()) {
        add(top->text());
        if (top->menu() != nullptr)
            for (QAction* item : top->menu()->actions()) add(item->text());
    }
    for (QWidget* widget : w.findChildren<QWidget*>()) {
        // isVisibleTo() asks whether the widget would show if the window did, so the result does
        // not depend on the window itself being on screen. Widgets hidden explicitly are left out.
        if (!widget->isVisibleTo(&w) || widget == w.StatusPanel[2]) continue;
        add(widget->toolTip());
        // The casts give null for other widget types, so a widget contributes its hint plus
        // whatever caption or items its type has.
        if (auto* label = qobject_cast<QLabel*>(widget)) add(label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) add(button->text());
        // The whole list is read, not just the current item, because the other entries appear as
        // soon as the user opens it.
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            for (int i = 0; i < combo->count(); ++i) add(combo->itemText(i));
    }
    return texts;
}

// Fixture for the tests that change the language. The language lives in static members of
// kelo::Language, so it outlasts the window of a single test and has to be put back.
class LanguageTest : public WindowTest {
protected:
    // Later tests in the same process expect to start in English, whatever language this one ended
    // in and even if an ASSERT left it early.
    void TearDown() override { window_.MenuEnglishClick(); }

    // Language codes are 0 for Spanish and 1 for English. The static value, both menu items and
    // both tool buttons must tell the same story, so with 0 the Spanish pair is checked and the
    // English pair is not.
    void expectAgree(int language) {
        EXPECT_EQ(kelo::Language::language_, language);
        EXPECT_EQ(window_.MenuSpanish->isChecked(), language == 0);
        EXPECT_EQ(window_.MenuEnglish->isChecked(), language == 1);
        EXPECT_EQ(window_.ToolButtonSpanish->isChecked(), language == 0);
        EXPECT_EQ(window_.ToolButtonEnglish->isChecked(), language == 1);
    }
};

// Texts that read the same in both languages.
const std::vector<QString> neutral = {QStringLiteral("L/H "), QStringLiteral("P "), QStringLiteral("Iter "),
                                      QString::fromUtf8("\xcf\x83" "c/\xcf\x83" "t "), QString::fromUtf8("\xce\xb1 ")};

// Checks in two directions: each table row against its widget, then each visible text against the
// table. The second catches a caption that was added to the window but not to windowTexts().
TEST_F(LanguageTest, EveryVisibleTextIsEnglishAtStartAndTheSpanishLiteralAfterASwitch) {
    threeJoints();
    window_.ClearData(true);   // panel 0: "Arrastrar un nudo para moverlo"
    const std::vector<Shown> table = windowTexts();
    std::set<QString> spanish;
    // The literals are Latin-1 bytes, hence fromLatin1(). Decoding them as UTF-8 would spoil the
    // accented letters and the lookups below would fail.
    for (const Shown& s : table) spanish.insert(QString::fromLatin1(s.spanish));
    // The status text comes from the window's current state and not from the fixed table, so it is
    // added by hand. Without it, panel 0 would count as an unknown text after the switch.
    spanish.insert(QString::fromLatin1(window_.information_));

    expectAgree(1);
    for (const Shown& s : table) EXPECT_EQ(latin1(s.text(window_)), translated(s.spanish)) << s.spanish;
    EXPECT_EQ(latin1(window_.StatusPanel[0]->text()), translated(window_.information_));
    for (const QString& text : visibleTexts(window_)) {
        // Matching a Spanish literal is an error only if translation would change it. Words that
        // are the same in both languages pass, and so does a text that is not in the set at all.
        if (spanish.count(text) > 0) {
            EXPECT_EQ(translated(latin1(text)), latin1(text)) << "Spanish at start";
        }
    }

    // The switch goes through the tool button here and back through the menu item below, so both
    // routes are exercised on the same window.
    QTest::mouseClick(window_.ToolButtonSpanish, Qt::LeftButton);
    expectAgree(0);
    for (const Shown& s : table) EXPECT_EQ(latin1(s.text(window_)), s.spanish);
    EXPECT_EQ(latin1(window_.StatusPanel[0]->text()), "Arrastrar un nudo para moverlo");
    EXPECT_EQ(window_.information_, "Arrastrar un nudo para moverlo");
    // This is the strict direction: a visible text must be a known Spanish literal or one of the
    // neutral captions. A new caption therefore needs a row in windowTexts() or an entry in
    // neutral.
    for (const QString& text : visibleTexts(window_))
        EXPECT_TRUE(spanish.count(text) > 0 || std::find(neutral.begin(), neutral.end(), text) != neutral.end())
            << "not a Spanish literal: " << text.toUtf8().toStdString();

    // Going back to English shows that captions are made again from the Spanish source, and that
    // the first switch did not lose it.
    window_.MenuEnglish->trigger();
    expectAgree(1);
    for (const Shown& s : table) EXPECT_EQ(latin1(s.text(window_)), translated(s.spanish)) << s.spanish;
}

// What the translation reports as left untranslated; a report of words that need none (a letter standing for an
// axis) quotes nothing.
std::vector<std::string>& untranslated() {
    // The hook is a plain function pointer and cannot capture, so the words it reports are
    // gathered in this shared list, which the test empties before each text.
    static std::vector<std::string> words;
    return words;
}

// Takes what lies between the first and the last quote. For "a 'bc' d", open is 2 and close is 5,
// giving "bc". With no quote, a single quote or an empty pair, nothing is stored.
void keepUntranslated(const char* report) {
    const std::string text = report;
    const std::size_t open = text.find('\'');
    const std::size_t close = text.rfind('\'');
    if (open != std::string::npos && close > open + 1) untranslated().push_back(text.substr(open + 1, close - open - 1));
}

// Every caption, hint and list item reads in English with nothing left in Spanish: the length/height hint too.
TEST_F(LanguageTest, EveryCaptionReadsWhollyInEnglish) {
    // The hook is static too, so the previous one is saved and put back after the loop. The checks
    // inside the loop are EXPECT and not ASSERT, since an early return would leave this test's
    // hook installed.
    const auto hook = kelo::Language::errorHook_;
    kelo::Language::errorHook_ = &keepUntranslated;
    for (const Shown& s : windowTexts()) {
        // Clearing before each translation ties any report to the text being translated, not to an
        // earlier one.
        untranslated().clear();
        const std::string english = translated(s.spanish);
        EXPECT_TRUE(untranslated().empty()) << s.spanish << " reads " << english;
    }
    kelo::Language::errorHook_ = hook;
    EXPECT_EQ(latin1(window_.LabelLength->toolTip()), "Length/height");
}

// Each step acts on the state the previous one left, so the order matters. Picking the language
// already in force is included, because a second click on a checkable control could otherwise
// uncheck it.
TEST_F(LanguageTest, TheTwoLanguageControlsAlwaysAgree) {
    const struct {
        std::function<void(TFormMain&)> pick;
        int language;
    } steps[] = {
        {[](TFormMain& w) { w.MenuSpanish->trigger(); }, 0},
        {[](TFormMain& w) { w.ClearData(true); }, 0},   // a rebuild restores the saved tool states
        {[](TFormMain& w) { w.MenuSpanish->trigger(); }, 0},   // the checked item stays checked
        {[](TFormMain& w) { QTest::mouseClick(w.ToolButtonEnglish, Qt::LeftButton); }, 1},
        {[](TFormMain& w) { QTest::mouseClick(w.ToolButtonEnglish, Qt::LeftButton); }, 1},
        {[](TFormMain& w) { QTest::mouseClick(w.ToolButtonSpanish, Qt::LeftButton); }, 0},
        {[](TFormMain& w) {
             // Disabling and enabling the controls around a command must not alter which language
             // is checked.
             w.DisableMenusButtons();
             w.EnableMenusButtons();
         },
         0},
        {[](TFormMain& w) { w.MenuEnglish->trigger(); }, 1},
        {[](TFormMain& w) { w.ResetData(); }, 1},
    };
    for (const auto& step : steps) {
        step.pick(window_);
        expectAgree(step.language);
    }
}

TEST_F(LanguageTest, StatusTextsAndAPausedRunsIterationLineFollowTheSwitch) {
    threeJoints();
    // Index 5 is symmetry in both X and Y. The checks at the end rely on it to show that the
    // switch left the choice and the model alone.
    window_.ComboBoxSymmetryChange(5);
    ASSERT_TRUE(answering(QMessageBox::Ok, [&] { window_.MenuNextClick(); }).empty());
    // Both conditions make up a paused run: an optimization exists and the model is not finished.
    // They are ASSERTs because the rest would otherwise check nothing useful or dereference null.
    ASSERT_NE(window_.optimization_, nullptr);
    ASSERT_FALSE(window_.fem_->finished_);
    const std::string trace = window_.trace_;
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with". The
    // stored trace is Spanish even though the window is in English.
    ASSERT_EQ(trace.rfind("Iteración=1, nudos=", 0), 0u) << trace;
    EXPECT_EQ(latin1(window_.StatusPanel[1]->text()), translated(trace));
    EXPECT_EQ(latin1(window_.StatusPanel[1]->text()).rfind("Iteration=1, joints=", 0), 0u);
    // The addresses are kept to compare after the switch. Equal pointers show that the window
    // still holds the same model and optimization.
    const kelo::FemQor* model = window_.fem_;
    const kelo::Optimization* optimization = window_.optimization_;
    window_.MenuSpanishClick();
    // In Spanish the panel shows the stored trace unchanged; in English it shows its translation.
    // The switch therefore only redraws the line and does not need another iteration.
    EXPECT_EQ(latin1(window_.StatusPanel[1]->text()), trace);
    EXPECT_EQ(latin1(window_.StatusPanel[0]->text()), "Optimización pausada");
    // No rebuild, the results and the symmetry kept.
    EXPECT_EQ(window_.fem_, model);
    EXPECT_EQ(window_.optimization_, optimization);
    EXPECT_EQ(window_.ComboBoxSymmetry->currentIndex(), 5);
    EXPECT_EQ(window_.fem_->symmetryX_, 1);
    window_.MenuEnglishClick();
    EXPECT_EQ(latin1(window_.StatusPanel[1]->text()), translated(trace));
    EXPECT_EQ(latin1(window_.StatusPanel[0]->text()), "Optimization paused");
    // information_ keeps the Spanish source while the panel shows English. Storing the translated
    // text instead would leave nothing to return to on the next switch.
    EXPECT_EQ(window_.information_, "Optimización pausada");
}

// The Yes and No buttons of the question box a command asks, as their texts read (without the shortcut mark);
// the box is answered No.
std::pair<QString, QString> questionButtons(TFormMain& window, void (TFormMain::*command)()) {
    // If the command asks nothing, both texts stay empty and the caller's comparison fails.
    std::pair<QString, QString> texts;
    QTimer timer;
    // The command blocks while its modal box is open, so the box has to be read and answered from
    // a timer that fires in the box's own event loop.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The timer repeats, so returning here just means trying again 10 ms later, once the box
        // and both its buttons exist.
        if (box == nullptr || box->button(QMessageBox::Yes) == nullptr || box->button(QMessageBox::No) == nullptr)
            return;
        texts = {box->button(QMessageBox::Yes)->text().remove(QLatin1Char('&')),
                 box->button(QMessageBox::No)->text().remove(QLatin1Char('&'))};
        // Closing the box lets the command return. The texts are copied first, while the buttons
        // still exist.
        box->button(QMessageBox::No)->click();
    });
    timer.start(10);
    (window.*command)();
    return texts;
}

// Qt's own texts follow the window's language too: a question box answers "Sí"/"No" in Spanish, and
// "Yes"/"No" again once English is chosen back.
TEST_F(LanguageTest, QuestionBoxesSpeakTheWindowsLanguage) {
    threeJoints();
    window_.ClearData(true);
    // Unsaved changes make the New command ask. The flag is set once for all the steps, so
    // answering No must also leave it set, or the next step would get no box.
    window_.dataModified_ = true;
    const struct {
        void (TFormMain::*pick)();
        const char* yes;
        const char* no;
    } steps[] = {
        {&TFormMain::MenuSpanishClick, "Sí", "No"},
        {&TFormMain::MenuEnglishClick, "Yes", "No"},
        {&TFormMain::MenuEnglishClick, "Yes", "No"},
        {&TFormMain::MenuSpanishClick, "Sí", "No"},
        {&TFormMain::MenuSpanishClick, "Sí", "No"},
        {&TFormMain::MenuEnglishClick, "Yes", "No"},
    };
    for (const auto& step : steps) {
        (window_.*step.pick)();
        // The box is created anew in each step, after the language was picked, so its buttons show
        // the language then in force.
        const auto buttons = questionButtons(window_, &TFormMain::MenuNewClick);
        EXPECT_EQ(buttons.first, QString::fromLatin1(step.yes)) << step.yes;
        EXPECT_EQ(buttons.second, QString::fromLatin1(step.no)) << step.yes;
        // Answering No must keep the data: the three joints are still there.
        EXPECT_EQ(window_.coordinates_.rows(), 3);
    }
}

// The About box as "Acerca de..." shows it: its texts are read and it is closed with the key given.
std::vector<std::string> aboutShown(TFormMain& window, int key) {
    std::vector<std::string> texts;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // The second condition keeps a later tick from reading the box and sending the key again
        // while it is closing.
        if (QApplication::activeModalWidget() != FormAbout || !texts.empty()) return;
        // The order is a contract with the test below: the first five entries depend on the
        // language, and the five comment lines appended after them do not.
        texts = {latin1(FormAbout->windowTitle()), latin1(FormAbout->LabelVersion->text()),
                 latin1(FormAbout->LabelDate->text()), latin1(FormAbout->LabelComment[3]->text()),
                 latin1(FormAbout->ButtonAccept->text())};
        for (int i : {0, 1, 2, 4, 5}) texts.push_back(latin1(FormAbout->LabelComment[i]->text()));
        QTest::keyClick(FormAbout, static_cast<Qt::Key>(key));
    });
    timer.start(10);
    // trigger() runs the box modally, so the timer does its work inside this call and texts is
    // filled by the time it returns.
    window.MenuAbout->trigger();
    return texts;
}

// Opens the box in English and then in Spanish, closing it with a different key each time, and
// compares the two readings entry by entry.
TEST_F(LanguageTest, TheAboutBoxShowsItsTextsInTheLanguageChosen) {
#ifdef QORWIN_X86
    const std::string version = "Versión 1.0";
#else
    const std::string version = "Versión 1.0 (64 bits)";
#endif
    const std::vector<std::string> spanish = {"Acerca de QOR", version, "17 de diciembre de 2026",
                                              "Programa de uso exclusivamente educacional", "Aceptar"};
    const std::vector<std::string> english = aboutShown(window_, Qt::Key_Escape);
    // The loops below index up to 9, so a box that never appeared, which gives an empty list, must
    // stop the test here.
    ASSERT_EQ(english.size(), 10u);
    for (std::size_t i = 0; i < spanish.size(); ++i) {
        EXPECT_EQ(english[i], translated(spanish[i]));
        // Without this, a text the translation left untouched would pass the line above by being
        // equal to itself.
        EXPECT_NE(english[i], spanish[i]);
    }
    EXPECT_EQ(english[2], "December 17th, 2026");
    EXPECT_FALSE(FormAbout->isVisible());
    // Switched while closed, opened again: the new language; the fixed lines stay; Enter closes it too.
    window_.MenuSpanishClick();
    const std::vector<std::string> shown = aboutShown(window_, Qt::Key_Return);
    ASSERT_EQ(shown.size(), 10u);
    for (std::size_t i = 0; i < spanish.size(); ++i) EXPECT_EQ(shown[i], spanish[i]);
    for (std::size_t i = 5; i < 10; ++i) EXPECT_EQ(shown[i], english[i]);
    EXPECT_FALSE(FormAbout->isVisible());
}

TEST(ListingForm, AReadOnlyFixedPitchListing) {
    TFormList list;
    EXPECT_EQ(list.size(), QSize(214, 212));
    EXPECT_TRUE(list.MemoList->isReadOnly());
    EXPECT_EQ(list.MemoList->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(list.MemoList->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(list.MemoList->lineWrapMode(), QPlainTextEdit::NoWrap);
    list.show();
    // QFontInfo describes the font actually matched on this machine, while the QFont holds only
    // what was asked for.
    EXPECT_TRUE(QFontInfo(list.MemoList->font()).fixedPitch());
}

// Columns of the listing line up whatever fonts the machine has: every printable Latin-1 character advances as
// far as the others, in the font the listing really draws with, at 8 points.
TEST(ListingForm, EveryPrintableCharacterIsEquallyWide) {
    TFormList list;
    list.show();
    const QFont font = list.MemoList->font();
    EXPECT_EQ(QFontInfo(font).pointSize(), 8);
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(QLatin1Char('M'));
    // A zero width would make the comparison below meaningless, as characters without any advance
    // would all agree.
    EXPECT_GT(width, 0);
    // The characters that differ are gathered and reported together, so one failure names them all
    // along with the font family.
    std::string wider;
    // The counter is an int because an 8-bit one could never exceed 0xFF and the loop would not
    // end.
    for (int c = 0x20; c <= 0xFF; ++c) {
        if (c >= 0x7F && c < 0xA0) continue;   // control codes
        // The code is stored as a single Latin-1 byte, which is why the message below decodes the
        // string with fromLatin1() before turning it into UTF-8.
        if (metrics.horizontalAdvance(QChar(c)) != width) wider += static_cast<char>(c);
    }
    EXPECT_EQ(QString::fromLatin1(wider).toStdString(), "") << "font " << QFontInfo(font).family().toStdString();
}

}  // namespace

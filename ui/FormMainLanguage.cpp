// The language switch: every caption, hint, dialog title and filter and list item of the window is written here
// in Spanish and shown through the vocabulary, by the one routine that the start and both language commands use.

#include "ui/FormMain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTranslator>

#include "kelo/language/Language.h"
#include "truss/Optimization.h"
#include "ui/FormAbout.h"
#include "ui/Texts.h"

using ui::shown;

namespace {

const char* const symmetryItems[9] = {"Sin simetría",       "Simetría X",       "Antisimetría X",
                                      "Simetría Y",         "Antisimetría Y",   "Simetría X e Y",
                                      "Antisimetría X e Y", "Sim X, Antisim Y", "Antisim X, Sim Y"};

// Title and filter of each file dialog, in the order of TFormMain::Dialog.
const char* const dialogTexts[5][2] = {
    {"Abrir", "Archivos de datos (*.qor)|*.qor"},
    {"Guardar como", "Archivos de datos (*.qor)|*.qor"},
    // Both types in the entry the dialog shows first, then each alone.
    {"Guardar pantalla", "Archivos de gráficos (*.bmp *.png)|*.bmp *.png|Archivos de gráficos (*.bmp)|*.bmp|"
                         "Archivos de gráficos (*.png)|*.png"},
    {"Guardar resultados", "Archivos de resultados (*.rst)|*.rst"},
    {"Recuperar resultados", "Archivos de resultados (*.rst)|*.rst"},
};

// The texts Qt draws itself (the buttons of a question box, the file dialogs and their overwrite prompt) speak
// the window's language: in Spanish from Qt's own Spanish translation, in English as Qt writes them. Without
// the translation on the machine they stay English.
void useQtLanguage(int language) {
    static QPointer<QTranslator> spanish;  // goes with the application
    static bool installed = false;
    if (spanish == nullptr) installed = false;
    if (language == 0 && !installed) {
        if (spanish == nullptr) {
            auto* translator = new QTranslator(QCoreApplication::instance());
            if (!translator->load(QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral("qtbase"),
                                  QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
                delete translator;
                return;
            }
            spanish = translator;
        }
        QCoreApplication::installTranslator(spanish);
        installed = true;
    } else if (language != 0 && installed) {
        QCoreApplication::removeTranslator(spanish);
        installed = false;
    }
}

}  // namespace

void TFormMain::ChangeLanguage(int language) {
    kelo::Language::language_ = language;
    useQtLanguage(language);

    const struct {
        QAction* item;
        const char* text;
    } items[] = {
        {MenuFile->menuAction(), "Archivo"},
        {MenuNew, "Nuevo"},
        {MenuOpen, "Abrir..."},
        {MenuSaveAs, "Guardar como..."},
        {MenuSaveScreen, "Guardar pantalla..."},
        {MenuSaveResults, "Guardar resultados..."},
        {MenuRecuperateResults, "Recuperar resultados..."},
        {MenuExit, "Salir"},
        {MenuProcess->menuAction(), "Proceso"},
        {MenuClear, "Borrar"},
        {MenuFirst, "Primero"},
        {MenuPrevious, "Anterior"},
        {MenuOptimize, "Optimizar"},
        {MenuNext, "Siguiente"},
        {MenuLast, "Último"},
        {MenuView->menuAction(), "Ver"},
        {MenuGrid, "Rejilla"},
        {MenuJoints, "Nudos"},
        {MenuSupports, "Apoyos"},
        {MenuLoads, "Cargas"},
        {MenuZoomIn, "Zoom ampliar"},
        {MenuZoomOut, "Zoom reducir"},
        {MenuZoomAll, "Zoom todo"},
        {MenuLanguage->menuAction(), "Idioma"},
        {MenuSpanish, "Español"},
        {MenuEnglish, "Inglés"},
        {MenuHelp->menuAction(), "Ayuda"},
        {MenuAbout, "Acerca de..."},
    };
    for (const auto& i : items) i.item->setText(shown(i.text));

    for (int d = 0; d < 5; ++d) {
        dialogFilters_[d] = shown(dialogTexts[d][1]);
        dialogTitles_[d] = shown(dialogTexts[d][0]);
    }

    const struct {
        QToolButton* button;
        const char* hint;
    } hints[] = {
        {ToolButtonNew, "Nuevo"},
        {ToolButtonOpen, "Abrir"},
        {ToolButtonSaveAs, "Guardar como"},
        {ToolButtonSaveScreen, "Guardar pantalla"},
        {ToolButtonJointNone, "Borrar un nudo"},
        {ToolButtonJointNoFixedLoad, "Añadir un nudo"},
        {ToolButtonJointXFixed, "Añadir un nudo con el desplazamiento X fijado"},
        {ToolButtonJointYFixed, "Añadir un nudo con el desplazamiento Y fijado"},
        {ToolButtonJointAllFixed, "Añadir un nudo con todos los desplazamientos fijados"},
        {ToolButtonJointLoad, "Añadir un nudo con una carga aplicada"},
        {ToolButtonJointNoMovement, "Todas las coordenadas fijas"},
        {ToolButtonJointXMovement, "Coordenada X libre"},
        {ToolButtonJointYMovement, "Coordenada Y libre"},
        {ToolButtonJointAllMovement, "Todas las coordenadas libres"},
        {ToolButtonClear, "Borrar"},
        {ToolButtonFirst, "Primero"},
        {ToolButtonPrevious, "Anterior"},
        {ToolButtonOptimize, optimizeRunning_ ? "Pausa" : "Optimizar"},
        {ToolButtonNext, "Siguiente"},
        {ToolButtonLast, "Último"},
        {ToolButtonZoomIn, "Zoom ampliar"},
        {ToolButtonZoomOut, "Zoom reducir"},
        {ToolButtonZoomAll, "Zoom todo"},
        {ToolButtonSpanish, "Español"},
        {ToolButtonEnglish, "Inglés"},
    };
    // A button's text is its hint too: it names the button where no picture is shown.
    for (const auto& h : hints) {
        h.button->setToolTip(shown(h.hint));
        h.button->setText(shown(h.hint));
    }

    LabelLength->setToolTip(shown("Longitud/altura"));
    LabelStress1->setToolTip(shown("Compresión/tracción"));
    LabelLoad->setToolTip(shown("Módulo carga"));
    LabelAngle->setToolTip(shown("Ángulo carga"));
    LabelIterations->setToolTip(shown("Iteraciones"));
    LabelGrid->setText(shown("Rejilla "));
    LabelGrid->setToolTip(shown("Rejilla horizontal"));

    {
        // Filling the list again is no pick of the user's: no rebuild, results kept.
        const QSignalBlocker blocker(ComboBoxSymmetry);
        ComboBoxSymmetry->clear();
        for (const char* text : symmetryItems) ComboBoxSymmetry->addItem(shown(text));
        ComboBoxSymmetry->setCurrentIndex(symmetryKind_);
    }
    ButtonDefault->setText(shown("Defecto"));

    // The status texts are kept in Spanish: shown again in the new language, the iteration line written anew.
    MessageInformation(information_);
    MessageTrace(trace_);
    if (optimization_ != nullptr && !trace_.empty()) optimization_->writeOptimization();
}

void TFormMain::MenuSpanishClick() {
    MenuSpanish->setChecked(true);
    MenuEnglish->setChecked(false);
    ToolButtonSpanish->setChecked(true);
    ChangeLanguage(0);
    if (FormAbout != nullptr) FormAbout->ChangeLanguage(0);
}

void TFormMain::MenuEnglishClick() {
    MenuSpanish->setChecked(false);
    MenuEnglish->setChecked(true);
    ToolButtonEnglish->setChecked(true);
    ChangeLanguage(1);
    if (FormAbout != nullptr) FormAbout->ChangeLanguage(1);
}

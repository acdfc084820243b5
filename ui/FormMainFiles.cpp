// The window's file commands: new data, opening a data file (from the File menu or named on the command line),
// saving the data text, the results of a run and a copy of the drawing, and taking saved results up again.

#include "ui/FormMain.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <new>
#include <string_view>

#include "kelo/core/Error.h"
#include "kelo/core/FileWrite.h"
#include "kelo/model/Property.h"
#include "kelo/view/GLWidget.h"
#include "truss/FemQor.h"
#include "truss/MaterialQor.h"
#include "truss/Optimization.h"
#include "truss/PointQor.h"
#include "ui/DataLayout.h"
#include "ui/Texts.h"

using ui::latin1;
using ui::shown;

namespace {

QString decoded(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// A path as the program's texts show it: decoded from the system's bytes, in Latin-1 as far as it goes.
std::string pathText(const std::string& path) { return latin1(decoded(path)); }

// The name of a file without its folder, as the program's texts show it.
std::string fileNameText(const std::string& path) { return latin1(QFileInfo(decoded(path)).fileName()); }

// A message of the library that quotes a path in the system's bytes, with the path as the window shows it.
std::string withPath(std::string message, const std::string& path) {
    const std::string text = pathText(path);
    if (path.empty() || text == path) return message;
    for (std::size_t at = message.find(path); at != std::string::npos; at = message.find(path, at + text.size()))
        message.replace(at, path.size(), text);
    return message;
}

// Whether what a save caught is the writer's warning that the file is in place though its folder could not be
// flushed (the only warning a write gives): the file is saved, and the warning is what the user is told.
bool savedWithWarning(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const kelo::Error& error) {
        return error.kind_ == 2;
    } catch (...) {
        return false;
    }
}

// The format a picture of the drawing is written in, from its file name: PNG or BMP as the suffix says, in any
// case; a name without a suffix is given the dialog's default type, BMP. Null for any other suffix: such a name is
// refused, never written under a suffix the user did not choose.
const char* pictureFormat(const QString& path) {
    const QFileInfo info(path);
    if (!info.fileName().contains(QLatin1Char('.'))) return "BMP";
    const QString suffix = info.suffix().toLower();
    if (suffix == QStringLiteral("png")) return "PNG";
    if (suffix == QStringLiteral("bmp")) return "BMP";
    return nullptr;
}

// The refusal of a picture's name whose suffix is neither type offered.
std::string refusedPicture(const std::string& path) {
    return "Error al guardar el archivo '" + fileNameText(path) + "': Sólo se admiten archivos png y bmp";
}

}  // namespace

// ---- Choosing a file ---------------------------------------------------------------------------------------

QString FileChooser::choose(QWidget* parent, const Request& request) {
    QStringList filters;
    QStringList patterns;
    const QStringList parts = request.filter.split(QLatin1Char('|'));
    for (int i = 0; i < parts.size(); i += 2) {
        filters << parts[i];
        patterns << parts.value(i + 1);
    }
    QString start = request.proposed;
    for (;;) {
        QFileDialog dialog(parent, request.title);
        dialog.setNameFilters(filters);
        dialog.setDefaultSuffix(request.suffix);
        // A name typed without a suffix takes the type the user picked in the list; a list entry of more than
        // one type leaves the command's own suffix.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
            const QStringList types =
                patterns.value(filters.indexOf(filter)).split(QRegularExpression(QStringLiteral("[ ;]")),
                                                              Qt::SkipEmptyParts);
            const bool single = types.size() == 1 && types[0].startsWith(QStringLiteral("*."));
            dialog.setDefaultSuffix(single ? types[0].mid(2) : request.suffix);
        });
        dialog.setAcceptMode(request.mode == open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        dialog.setFileMode(request.mode == open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        const QFileInfo proposal(start);
        if (proposal.isDir()) {
            dialog.setDirectory(start);
        } else if (!start.isEmpty()) {
            dialog.setDirectory(proposal.absolutePath());
            dialog.selectFile(proposal.fileName());
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        const QString chosen = dialog.selectedFiles().constFirst();
        const QFileInfo info(chosen);
        if (request.mode != saveWritable || !info.exists() || info.isWritable()) return chosen;
        // A read-only file is refused, and the user chooses again.
        QMessageBox::critical(parent, QString(),
                              shown("Error al guardar el archivo [" + latin1(info.fileName()) + "]"));
        start = chosen;
    }
}

int TFormMain::LengthExtension(const QString& text) {
    const int dot = text.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? 0 : static_cast<int>(text.size()) - dot - 1;
}

QString TFormMain::ProposedName(const QString& caption, const char* extension) {
    const QString prefix = QStringLiteral(" QOR :  ");
    if (!caption.startsWith(prefix) || caption.size() == prefix.size()) return QString();
    QString name = caption.mid(prefix.size());
    name.chop(LengthExtension(name));
    // A name without an extension gets one after a '.', never run into the name.
    if (!name.contains(QLatin1Char('.'))) name += QLatin1Char('.');
    return QFileInfo(name + QString::fromLatin1(extension)).fileName();
}

QString TFormMain::FileCaption(const std::string& name) {
    return QStringLiteral(" QOR :  ") + QFileInfo(decoded(name)).fileName();
}

std::string TFormMain::ChooseFile(Dialog dialog, FileChooser::Mode mode, const char* extension, bool propose) {
    if (propose) {
        // Without a file in the caption the dialog keeps the name it had.
        const QString proposal = ProposedName(windowTitle(), extension);
        if (!proposal.isEmpty()) dialogNames_[dialog] = proposal;
    }
    const QString folder = lastFolder_.isEmpty() ? QDir::currentPath() : lastFolder_;
    const FileChooser::Request request{
        mode, dialogTitles_[dialog], dialogFilters_[dialog], QString::fromLatin1(extension),
        dialogNames_[dialog].isEmpty() ? folder : QDir(folder).filePath(dialogNames_[dialog])};
    const QString path = chooser_->choose(this, request);
    if (path.isEmpty()) return std::string();
    const QFileInfo info(path);
    dialogNames_[dialog] = info.fileName();
    lastFolder_ = info.absolutePath();
    return QFile::encodeName(path).toStdString();
}

void TFormMain::ReportFailure(std::exception_ptr failure, const char* other, const std::string& path) {
    try {
        std::rethrow_exception(failure);
    } catch (const kelo::Error& error) {
        MessageError(withPath(error.message_, path), error.kind_);
    } catch (...) {
        MessageError(other, 4);
    }
}

// ---- New and open ------------------------------------------------------------------------------------------

void TFormMain::MenuNewClick() {
    if (running_ > 0 || !ConfirmClearDataResults(true)) return;
    try {
        ResetData();
    } catch (...) {
        ReportFailure(std::current_exception(), "Error indeterminado en datos");
    }
}

void TFormMain::MenuOpenClick() {
    if (running_ > 0 || !ConfirmClearDataResults(true)) return;
    const std::string name =
        ChooseFile(OpenDialog, FileChooser::open, "qor", false);
    if (name.empty()) {
        InvalidateOpenGL();
        return;
    }
    OpenFile(name);
}

void TFormMain::OpenFile(const std::string& name) {
    try {
        ResetData();
        GenerateMatrix(name);
        if (fem_ == nullptr || fem_->dataError_) return;
        setWindowTitle(FileCaption(name));
        dataModified_ = false;
        MessageInformation(coordinates_.rows() > 0 ? "Arrastrar un nudo para moverlo" : "");
        MessageTrace("");
        EnableMenusButtons();
        lastFolder_ = QFileInfo(decoded(name)).absolutePath();
    } catch (...) {
        ReportFailure(std::current_exception(), "Error indeterminado en datos", name);
    }
}

void TFormMain::GenerateMatrix(const std::string& name) {
    try {
        std::string text;
        if (kelo::Fem::readFile(name.c_str(), text, 1048576))
            throw kelo::Error("Error al abrir el archivo [" + pathText(name) + "]", 3);
        NewFem();
        kelo::FemQor& model = *fem_;
        model.read(text.c_str(), false, true, 0);
        model.text_ = text;

        DataLayout read = layout();
        const double largest = read.take(model);
        setLayout(read);
        // A load placed with the mouse gets the size of the file's largest load; without loads the unit of the
        // defaults stays, so that a placed load is never zero.
        if (largest > 0) loadUnit_ = largest;

        EditLength->setText(QString::fromLatin1(shortest(length_ / height_)));
        EditStress->setText(QString::fromLatin1(shortest(stressRatio_)));
        EditIterations->setText(QString::number(iterations_));
        ComboBoxSymmetry->setCurrentIndex(symmetryKind_);
        // The data are as the file has them: the model is built where the file puts its joints, so that the
        // joints and the domain shown match the origin kept. A value the edits must bring into range
        // rebuilds with the data marked modified, and the origin goes back to zero.
        dataModified_ = false;
        EditLengthExit();
        EditStressExit();
        EditIterationsExit();
        GenerateFile("");
        Actualized();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        try {
            ResetData();
        } catch (...) {
            // The defaults failed too; what failed first is what the user is told.
        }
        if (fem_ != nullptr) fem_->dataError_ = true;
        ReportFailure(failure, "Error indeterminado en datos", name);
        InvalidateOpenGL();
    }
}

// ---- Saving ------------------------------------------------------------------------------------------------

void TFormMain::MenuSaveAsClick() {
    // The file holds the values the edits show.
    if (running_ > 0 || !TakeTypedValues()) return;
    const std::string name =
        ChooseFile(SaveAsDialog, FileChooser::save, "qor");
    if (name.empty()) {
        InvalidateOpenGL();
        return;
    }
    std::exception_ptr caught;
    try {
        GenerateFile(name);
    } catch (...) {
        caught = std::current_exception();
        if (!savedWithWarning(caught)) {
            // Nothing was saved: the caption and the modified mark stay as they were.
            ReportFailure(caught, "Error indeterminado en datos", name);
            InvalidateOpenGL();
            return;
        }
    }
    // The file written is now the data of the results: results saved from here on are headed by its text, so
    // that they can be taken up again once the file is opened.
    if (fem_ != nullptr) fem_->text_ = DataText();
    setWindowTitle(FileCaption(name));
    dataModified_ = false;
    // The origin stays: the file just written carries it, and so must the next one written from these data.
    if (origin_.size() < 2) origin_.resize(2, 0.0);
    EnableMenusButtons();
    // Saved, but the writer's warning says the file may not outlast a crash of the system: the user is told.
    if (caught) ReportFailure(caught, "Error indeterminado en datos", name);
    InvalidateOpenGL();
}

void TFormMain::MenuSaveScreenClick() {
    // A name of a type the dialog does not offer is refused, and the dialog asked again on that name, for the user
    // to mend its suffix.
    for (bool propose = true;; propose = false) {
        const std::string name = ChooseFile(SaveScreenAsDialog, FileChooser::saveWritable, "bmp", propose);
        if (name.empty()) return;
        if (pictureFormat(decoded(name)) != nullptr) {
            SaveGraphs(name);
            return;
        }
        MessageError(refusedPicture(name), 3);
    }
}

void TFormMain::SaveGraphs(const std::string& name) {
    // The picture is written in the format its name's suffix names, so that no file holds a format other than
    // the one its name says (nor a data file a picture); a name without a suffix is a BMP file and gets ".bmp".
    const char* format = pictureFormat(decoded(name));
    if (format == nullptr) {
        MessageError(refusedPicture(name), 3);
        return;
    }
    const std::string path = QFileInfo(decoded(name)).fileName().contains(QLatin1Char('.')) ? name : name + ".bmp";
    try {
        InvalidateOpenGL();
        // What the view draws, at the panel's size in device pixels.
        QImage picture = glWidget_ != nullptr && !glWidget_->createFailed() ? glWidget_->grabFramebuffer()
                                                                           : PanelGraph->grab().toImage();
        QBuffer bytes;
        bytes.open(QIODevice::WriteOnly);
        if (picture.isNull() || !picture.convertToFormat(QImage::Format_RGB888).save(&bytes, format))
            throw kelo::Error(3);
        kelo::FileWrite::write(path, std::string_view(bytes.data().constData(), bytes.data().size()));
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (savedWithWarning(failure))
            ReportFailure(failure, "Error indeterminado en datos", path);
        else
            MessageError("Error al guardar el archivo '" + fileNameText(path) + "'", 3);
    }
}

void TFormMain::MenuSaveResultsClick() {
    // A value typed and not yet taken is taken first: the results saved are those of the data shown.
    if (running_ > 0 || !TakeTypedValues()) return;
    if (fem_ == nullptr || optimization_ == nullptr) return;
    const std::string name = ChooseFile(SaveResultsAsDialog, FileChooser::save, "rst");
    if (name.empty()) return;
    SaveCursor(QCursor(Qt::BusyCursor));
    DisableMenusButtons();
    try {
        InvalidateOpenGL();
        fem_->saveResultsFile(name.c_str(), false);
        resultsUnsaved_ = false;
        EnableMenusButtons();
        ResumeCursor();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        // The writer's warning comes with the file in place: the results are saved, and the warning shown.
        if (savedWithWarning(failure)) resultsUnsaved_ = false;
        EnableMenusButtons();
        ResumeCursor();
        ReportFailure(failure, "Error indeterminado al guardar resultados", name);
        InvalidateOpenGL();
    }
}

// ---- Recovering results --------------------------------------------------------------------------------------

void TFormMain::MenuRecuperateResultsClick() {
    if (running_ > 0 || !TakeTypedValues()) return;
    if (fem_ == nullptr) return;
    // The results in the window are dropped by the recovery: unsaved ones are asked for first.
    if (!ConfirmClearDataResults(false)) return;
    const std::string name = ChooseFile(RecuperateResultsDialog, FileChooser::open, "rst");
    if (name.empty()) return;
    try {
        ClearData(false);
        if (optimization_ == nullptr && fem_->method_ == 1) NewOptimization();
    } catch (...) {
        ReportFailure(std::current_exception(), "Error indeterminado en recuperación", name);
        InvalidateOpenGL();
        return;
    }
    if (fem_->dataError_ || optimization_ == nullptr) return;
    SaveCursor(QCursor(Qt::BusyCursor));
    DisableMenusButtons();
    try {
        optimization_->initialize();
        if (fem_->read(name.c_str(), true, false, 0))
            throw kelo::Error("Error en recuperación: No se ha podido abrir el archivo '" + fileNameText(name) + "'",
                              3);
        const int stored = fem_->iterationsStored_;
        fem_->finished_ = stored > 0 && fem_->historyCounts_[0][stored - 1] >= fem_->iterationLimit_;
        resultsUnsaved_ = false;
        // The stored iterations are replayed; a run that had not reached its limit counts as paused, and the
        // next Optimize continues it.
        if (fem_->finished_) {
            MessageInformation("Optimización terminada");
            MenuOptimizeClick();
        } else {
            MessageInformation("Optimización pausada");
            fem_->finished_ = true;
            MenuOptimizeClick();
            if (fem_ != nullptr) fem_->finished_ = false;
        }
        EnableMenusButtons();
        ResumeCursor();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        // What the reader took from the file before its fault (joints of a state among them) is no part of the
        // data: the model is built from the data again, with an optimization of its own as after any recovery.
        try {
            ClearData(false);
            if (optimization_ == nullptr && fem_ != nullptr && fem_->method_ == 1) NewOptimization();
        } catch (...) {
            // The rebuild's own trouble comes after the one the user is told of.
        }
        EnableMenusButtons();
        ResumeCursor();
        ReportFailure(failure, "Error indeterminado en recuperación", name);
        InvalidateOpenGL();
    }
}

// "Guardar pantalla...": the picture of the drawing is written in the format its file name says; a name of
// another type is refused and asked for again.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "kelo/language/Language.h"
#include "kelo/view/GLWidget.h"
#include "tests/ui/window_test_support.h"
#include "ui/FormMain.h"

namespace {

// Answers the file questions with the names given, one each (none left: cancelled), and keeps the questions.
class NamedChooser : public FileChooser {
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

class ScreenCopyTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(folder_.isValid());
        auto chooser = std::make_unique<NamedChooser>();
        chooser_ = chooser.get();
        window_.chooser_ = std::move(chooser);
    }

    void TearDown() override { window_.MenuEnglishClick(); }

    QString path(const char* name) const { return folder_.filePath(QString::fromLatin1(name)); }

    // The format of a file as its bytes say ("png", "bmp"), empty when it is not there or no picture.
    static std::string formatOf(const QString& file) {
        QImageReader reader(file);
        reader.setDecideFormatFromContent(true);
        return reader.format().toStdString();
    }

    std::vector<std::string> saveScreen(std::vector<QString> answers) {
        chooser_->answers = std::move(answers);
        chooser_->asked.clear();
        return answering(QMessageBox::Ok, [&] { window_.MenuSaveScreenClick(); });
    }

    QStringList files() const { return QDir(folder_.path()).entryList(QDir::Files); }

    QTemporaryDir folder_;
    NamedChooser* chooser_ = nullptr;
};

// PNG and BMP as the suffix names them, in any case; a name without a suffix is a BMP file and gets ".bmp".
TEST_F(ScreenCopyTest, ThePictureIsWrittenInTheFormatItsNameSays) {
    threeJoints();
    window_.ClearData(true);
    const struct {
        const char* chosen;
        const char* written;
        const char* format;
    } cases[] = {
        {"shot.png", "shot.png", "png"}, {"upper.PNG", "upper.PNG", "png"}, {"shot.bmp", "shot.bmp", "bmp"},
        {"mixed.Bmp", "mixed.Bmp", "bmp"}, {"bare", "bare.bmp", "bmp"},
    };
    const kelo::GLWidget* panel = window_.glWidget_;
    ASSERT_NE(panel, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        EXPECT_TRUE(saveScreen({path(c.chosen)}).empty());
        EXPECT_EQ(chooser_->asked.size(), 1u);
        EXPECT_EQ(formatOf(path(c.written)), c.format);
        const QImage picture(path(c.written));
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), panel->size() * panel->devicePixelRatio());
    }
    EXPECT_EQ(files().size(), 5);
}

// Any other suffix is refused with a box that names the types offered, and the dialog comes back on the name
// refused, for the user to mend it; nothing is written under that name or any other made from it, and a data
// file chosen by mistake is left alone.
TEST_F(ScreenCopyTest, ANameOfAnotherTypeIsRefusedAndAskedForAgain) {
    threeJoints();
    window_.ClearData(true);
    QFile data(path("viga.qor"));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.write("PUNTOS\r\n");
    data.close();
    window_.MenuSpanishClick();
    for (const char* refused : {"pic.jpg", "viga.qor", "pic.", "shot.png.txt", "pic.jpeg"}) {
        SCOPED_TRACE(refused);
        QFile::remove(path("mended.png"));
        const auto boxes = saveScreen({path(refused), path("mended.png")});
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Error al guardar el archivo '" + std::string(refused) +
                                "': Sólo se admiten archivos png y bmp");
        ASSERT_EQ(chooser_->asked.size(), 2u);
        EXPECT_TRUE(chooser_->asked[1].proposed.endsWith(QStringLiteral("/") + QString::fromLatin1(refused)));
        EXPECT_EQ(formatOf(path("mended.png")), "png");
        EXPECT_EQ(files(), QStringList({QStringLiteral("mended.png"), QStringLiteral("viga.qor")}));
    }
    QFile kept(path("viga.qor"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("PUNTOS\r\n"));
    // In English; cancelled after the refusal, nothing is written.
    window_.MenuEnglishClick();
    QFile::remove(path("mended.png"));
    const auto boxes = saveScreen({path("pic.jpg")});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Error saving file 'pic.jpg': Only png and bmp files are accepted");
    EXPECT_EQ(chooser_->asked.size(), 2u);
    EXPECT_EQ(files(), QStringList(QStringLiteral("viga.qor")));
}

// The dialog offers both types, in either language: first together (the entry the dialog shows), then each alone.
TEST_F(ScreenCopyTest, TheDialogOffersBothFormats) {
    for (void (TFormMain::*pick)() : {&TFormMain::MenuSpanishClick, &TFormMain::MenuEnglishClick}) {
        (window_.*pick)();
        saveScreen({});
        ASSERT_EQ(chooser_->asked.size(), 1u);
        const QStringList filter = chooser_->asked[0].filter.split(QLatin1Char('|'));
        ASSERT_EQ(filter.size(), 6);
        const std::string files = pick == &TFormMain::MenuSpanishClick ? "Archivos de gráficos" : "Graph files";
        EXPECT_EQ(latin1(filter[0]), files + " (*.bmp *.png)");
        EXPECT_EQ(filter[1], QStringLiteral("*.bmp *.png"));
        EXPECT_EQ(latin1(filter[2]), files + " (*.bmp)");
        EXPECT_EQ(filter[3], QStringLiteral("*.bmp"));
        EXPECT_EQ(latin1(filter[4]), files + " (*.png)");
        EXPECT_EQ(filter[5], QStringLiteral("*.png"));
        EXPECT_EQ(chooser_->asked[0].suffix, QStringLiteral("bmp"));
    }
    EXPECT_TRUE(files().isEmpty());
}

// In the program's own file dialog a name typed without a suffix takes the type picked in the list; the entry of
// both types gives the command's own. A name with a suffix comes back as typed.
TEST_F(ScreenCopyTest, ANameWithoutASuffixTakesTheTypePicked) {
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    window_.MenuEnglishClick();
    const QString filter = window_.dialogFilters_[TFormMain::SaveScreenAsDialog];
    const struct {
        int entry;   // in the type list
        const char* typed;
        const char* chosen;
    } cases[] = {
        {0, "pic", "pic.bmp"}, {1, "pic", "pic.bmp"}, {2, "pic", "pic.png"}, {2, "pic.jpg", "pic.jpg"},
        {1, "pic.png", "pic.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.entry) + " " + c.typed);
        bool answered = false;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || answered) return;
            answered = true;
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (types == nullptr || name == nullptr) {
                ADD_FAILURE() << "not the program's own dialog";
                dialog->reject();
                return;
            }
            EXPECT_EQ(types->count(), 3);
            // As the user picks an entry: with the keys, one down at a time.
            types->setFocus();
            for (int i = 0; i < c.entry; ++i) QTest::keyClick(types, Qt::Key_Down);
            EXPECT_EQ(types->currentIndex(), c.entry);
            name->setText(QString::fromLatin1(c.typed));
            static_cast<QDialog*>(dialog)->accept();   // as the Save button does
        });
        timer.start(10);
        FileChooser chooser;
        const QString chosen =
            chooser.choose(&window_, {FileChooser::saveWritable, QStringLiteral("Save screen"), filter,
                                      QStringLiteral("bmp"), folder_.path()});
        EXPECT_TRUE(answered);
        EXPECT_EQ(chosen.toStdString(), path(c.chosen).toStdString());
    }
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false);
    EXPECT_TRUE(files().isEmpty());
}

}  // namespace

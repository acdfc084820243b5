// "Guardar pantalla...": the picture of the drawing is written in the format its file name says.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include "kelo/language/Language.h"
#include "kelo/view/GLWidget.h"
#include "tests/ui/window_test_support.h"
#include "ui/FormMain.h"

namespace {

// Answers the file question with the name given and keeps the question.
class NamedChooser : public FileChooser {
public:
    QString answer;
    Request asked{};

    QString choose(QWidget*, const Request& request) override {
        asked = request;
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

    QTemporaryDir folder_;
    NamedChooser* chooser_ = nullptr;
};

// PNG and BMP as the suffix names them, in either case; any other name gets ".bmp" and a BMP, so that no file
// holds a picture in a format its name does not say, and a data file chosen by mistake is left alone.
TEST_F(ScreenCopyTest, ThePictureIsWrittenInTheFormatItsNameSays) {
    threeJoints();
    window_.ClearData(true);
    const struct {
        const char* chosen;
        const char* written;
        const char* format;
    } cases[] = {
        {"shot.png", "shot.png", "png"},     {"upper.PNG", "upper.PNG", "png"},  {"shot.bmp", "shot.bmp", "bmp"},
        {"bare", "bare.bmp", "bmp"},         {"photo.jpg", "photo.jpg.bmp", "bmp"},
        {"viga.qor", "viga.qor.bmp", "bmp"},
    };
    QFile data(path("viga.qor"));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.write("PUNTOS\r\n");
    data.close();
    const kelo::GLWidget* panel = window_.glWidget_;
    ASSERT_NE(panel, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        chooser_->answer = path(c.chosen);
        EXPECT_TRUE(answering(QMessageBox::Ok, [&] { window_.MenuSaveScreenClick(); }).empty());
        QImageReader reader(path(c.written));
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.format().toStdString(), c.format);
        const QImage picture = reader.read();
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), panel->size() * panel->devicePixelRatio());
        if (std::string(c.chosen) != c.written && std::string(c.chosen) != "viga.qor") {
            EXPECT_FALSE(QFile::exists(path(c.chosen)));
        }
    }
    QFile kept(path("viga.qor"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("PUNTOS\r\n"));
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files).size(), 7);
}

// The dialog offers both formats, in either language.
TEST_F(ScreenCopyTest, TheDialogOffersBothFormats) {
    chooser_->answer.clear();
    for (void (TFormMain::*pick)() : {&TFormMain::MenuSpanishClick, &TFormMain::MenuEnglishClick}) {
        (window_.*pick)();
        window_.MenuSaveScreenClick();
        const QStringList filter = chooser_->asked.filter.split(QLatin1Char('|'));
        ASSERT_EQ(filter.size(), 4);
        EXPECT_TRUE(filter[0].endsWith(QStringLiteral("(*.bmp)")));
        EXPECT_EQ(filter[1], QStringLiteral("*.bmp"));
        EXPECT_TRUE(filter[2].endsWith(QStringLiteral("(*.png)")));
        EXPECT_EQ(filter[3], QStringLiteral("*.png"));
        EXPECT_EQ(chooser_->asked.suffix, QStringLiteral("bmp"));
    }
    EXPECT_TRUE(QDir(folder_.path()).entryList(QDir::Files).isEmpty());
}

}  // namespace

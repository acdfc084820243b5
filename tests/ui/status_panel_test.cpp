// The status panels of a narrow window: a text longer than its panel ends in an ellipsis at the panel's edge.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QTest>

#include <string>

#include "kelo/language/Language.h"
#include "tests/ui/window_test_support.h"
#include "ui/ElidedLabel.h"
#include "ui/FormMain.h"

namespace {

std::string translated(const std::string& text) { return kelo::Language::translate(text, 0, 0); }

// In a window 900 pixels wide, during a run, the iteration line of a large model and a long notice do not fit
// their panels: each is drawn up to an ellipsis, as much of it as fits, and the panel keeps the whole text
// (shown whole again once it fits). The stored texts stay the Spanish ones.
TEST_F(WindowTest, ALongStatusTextEndsInAnEllipsisAtItsPanelsEdge) {
    window_.resize(900, window_.height());
    QTest::qWait(50);
    threeJoints();
    window_.ClearData(true);
    ASSERT_TRUE(answering(QMessageBox::Ok, [&] { window_.MenuNextClick(); }).empty());   // paused after one step
    ASSERT_NE(window_.optimization_, nullptr);
    const struct {
        int panel;
        void (TFormMain::*message)(const std::string&);
        std::string text;
        std::string TFormMain::*stored;
    } cases[] = {
        {1, &TFormMain::MessageTrace, "Iteración=999, nudos=9999, barras=99999, masa=12345.6789, tiempo=99999.99",
         &TFormMain::trace_},
        {0, &TFormMain::MessageInformation,
         "Optimizando geometría (ite/var=12345/678, masa=12345.6789) Optimizando geometría (ite/var=12345/678, "
         "masa=12345.6789)",
         &TFormMain::information_},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panel);
        (window_.*c.message)(c.text);
        QTest::qWait(20);
        auto* panel = dynamic_cast<ElidedLabel*>(window_.StatusPanel[c.panel]);
        ASSERT_NE(panel, nullptr);
        const QString whole = panel->text();
        EXPECT_EQ(latin1(whole), translated(c.text));
        EXPECT_EQ(window_.*c.stored, c.text);
        const QFontMetrics metrics = panel->fontMetrics();
        ASSERT_GT(metrics.horizontalAdvance(whole), panel->contentsRect().width());
        const QString shown = panel->shownText();
        const QString ellipsis = shown.endsWith(QChar(0x2026)) ? QString(QChar(0x2026)) : QStringLiteral("...");
        ASSERT_TRUE(shown.endsWith(ellipsis)) << shown.toStdString();
        const QString head = shown.chopped(ellipsis.size());
        EXPECT_GT(head.size(), 10);
        EXPECT_TRUE(whole.startsWith(head)) << shown.toStdString();
        EXPECT_LE(metrics.horizontalAdvance(shown), panel->contentsRect().width());
        // One more character would not have fitted.
        EXPECT_GT(metrics.horizontalAdvance(whole.left(head.size() + 1) + ellipsis), panel->contentsRect().width());

        (window_.*c.message)("Optimización pausada");
        EXPECT_EQ(panel->shownText(), panel->text());
        EXPECT_EQ(latin1(panel->text()), translated("Optimización pausada"));
    }
}

}  // namespace

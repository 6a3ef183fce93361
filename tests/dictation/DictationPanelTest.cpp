// The dictation panel's window shows its text whole: it takes the width the text needs.
#include "dictation/view/DictationPanel.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

namespace tovrika::test {
namespace {

TEST(DictationPanelWindowTest, TakesTheWidthItsTextNeeds) {
    DictationPanelWindow panel;
    const QRectF usable(0, 0, 1920, 1040);
    for (const QString& text : {QString("🎙 Speak…"), QString("🎙 No microphone is connected"),
                                QString("🎙 Recording could not start")}) {
        SCOPED_TRACE(text.toStdString());
        const QRectF frame = DictationHUD::frameIn(usable, panel.widthFor(text));
        panel.show(text, frame);
        QWidget* window = panel.window();
        ASSERT_TRUE(window);
        EXPECT_EQ(window->geometry(), frame.toRect());
        EXPECT_LE(window->geometry().right(), int(usable.right()) - 24);
        auto* label = window->findChild<QLabel*>();
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), text);
        EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(text))
            << "the text fits inside its padding";
    }
    panel.hide();
}

} // namespace
} // namespace tovrika::test

// The stand-alone calculator's menus show their titles as written, in English and under the
// Russian table (a translation may bring an "&" of its own).
#include "calculator/window/CalculatorAppDelegate.h"
#include "calculator/window/CalculatorFixture.h"
#include "support/MenuTitles.h"
#include "support/TestPaths.h"
#include "ui/MainMenu.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTranslator>

namespace tovrika::test {
namespace {

class CalculatorMenuTitlesTest : public CalculatorFixture {};

TEST_F(CalculatorMenuTitlesTest, NoTitleCarriesAMnemonicMark) {
    QTranslator russian;
    ASSERT_TRUE(russian.load("tovrika_ru", bundlesDir() + "/../translations"));
    for (bool translated : {false, true}) {
        SCOPED_TRACE(translated ? "Russian" : "English");
        if (translated) QCoreApplication::installTranslator(&russian);
        QMainWindow window;
        CalculatorAppDelegate::buildMenu(calculatorWindows());
        mainMenu.attach(&window);
        ASSERT_FALSE(window.menuBar()->actions().isEmpty());
        EXPECT_EQ(titlesWithMnemonics(window.menuBar()->actions()), QStringList());
    }
    QCoreApplication::removeTranslator(&russian);
}

} // namespace
} // namespace tovrika::test

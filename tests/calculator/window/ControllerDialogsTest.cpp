// The controller's dialogs belong to the windows' owner: a window answers through the panels of
// the list that made it, and a test that replaces them touches no other list.
#include "calculator/window/CalculatorFixture.h"

namespace tovrika {
namespace {

class ControllerDialogsTest : public test::CalculatorFixture {};

TEST_F(ControllerDialogsTest, ReplacedDialogsStayWithTheirWindowList) {
    int beeps = 0;
    dialogs().beep = [&] { ++beeps; };
    CalculatorWindowController* window = calculatorWindows().openNew();
    window->dialogs().beep();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(&window->dialogs(), &dialogs());

    CalculatorWindows other(test::calculatorServices(mainMenu), settings, modes);
    CalculatorWindowController* elsewhere = other.openNew();
    EXPECT_EQ(&elsewhere->dialogs(), &other.dialogs());
    ASSERT_TRUE(other.dialogs().beep);
    other.dialogs().beep(); // the system's own
    EXPECT_EQ(beeps, 1);
}

} // namespace
} // namespace tovrika

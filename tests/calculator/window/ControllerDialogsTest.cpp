// The controller's dialogs are a process-wide table that tests replace; a new world brings the
// real ones back, so a test that forgets to restore them cannot leak into the next.
#include "calculator/window/CalculatorWindowController.h"
#include "support/SimFixture.h"

namespace tovrika {
namespace {

class ControllerDialogsTest : public test::SimFixture {};

TEST_F(ControllerDialogsTest, ReplacedDialogsGoWithTheWorld) {
    int beeps = 0;
    CalculatorWindowController::dialogs().beep = [&] { ++beeps; };
    CalculatorWindowController::dialogs().beep();
    EXPECT_EQ(beeps, 1);
    platform::sim::SimWorld next;
    next.install();
    CalculatorWindowController::dialogs().beep(); // the real one now
    EXPECT_EQ(beeps, 1);
}

} // namespace
} // namespace tovrika

// Each subsystem logs in its own category, so one logging rule turns one subsystem's lines off or
// on and leaves the others as they were.
#include "SwitcherFixture.h"
#include "app/LoginItemManager.h"
#include "platform/Services.h"
#include "platform/sim/SimLoginItems.h"

#include <QLoggingCategory>

using namespace tovrika;

namespace {

const QString kKeyboardLine = "Tovrika autoswitch: forceConvert — buffer is empty, nothing to convert";
const QString kAppLine = "Tovrika: failed to update login item: denied";

class LogCategoriesTest : public test::SwitcherFixture {
protected:
    void SetUp() override {
        SwitcherFixture::SetUp();
        loginItems->failWith = "denied";
        platform::install<platform::LoginItems>(loginItems);
    }
    void TearDown() override {
        QLoggingCategory::setFilterRules({});
        SwitcherFixture::TearDown();
    }
    // One line of the keyboard (a convert with nothing typed) and one of the app core (a refused
    // login item).
    void logBoth() {
        ASSERT_FALSE(convert());
        LoginItemManager::setEnabled(*loginItems, true);
    }

    std::shared_ptr<platform::sim::SimLoginItems> loginItems =
        std::make_shared<platform::sim::SimLoginItems>();
};

TEST_F(LogCategoriesTest, ARuleSilencesOneSubsystemAndLeavesTheOthers) {
    const struct {
        const char* rules;
        bool keyboard;
        bool app;
    } cases[] = {
        {"", true, true},
        {"tovrika.keyboard.debug=false", false, true},
        {"tovrika.app.debug=false", true, false},
        {"tovrika.*.debug=false\ntovrika.keyboard.debug=true", true, false},
        {"tovrika.*.debug=false", false, false},
        {"tovrika.taskbar.debug=false", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rules);
        log().clear();
        QLoggingCategory::setFilterRules(QString::fromUtf8(c.rules));
        logBoth();
        EXPECT_EQ(log().contains(kKeyboardLine), c.keyboard);
        EXPECT_EQ(log().contains(kAppLine), c.app);
        EXPECT_EQ(log().lines().size(), int(c.keyboard) + int(c.app));
    }
}

} // namespace

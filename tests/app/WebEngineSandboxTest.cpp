// The web engine's sandbox is switched off for the superuser only, through its environment switch.
#include "app/WebEngineSandbox.h"

#include <QByteArray>
#include <QtGlobal>
#include <gtest/gtest.h>
#include <optional>

namespace {

constexpr const char* sandboxSwitch = "QTWEBENGINE_DISABLE_SANDBOX";

class WebEngineSandboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsSet(sandboxSwitch)) saved = qgetenv(sandboxSwitch);
        qunsetenv(sandboxSwitch);
    }
    void TearDown() override {
        if (saved)
            qputenv(sandboxSwitch, *saved);
        else
            qunsetenv(sandboxSwitch);
    }
    std::optional<QByteArray> saved;
};

} // namespace

TEST_F(WebEngineSandboxTest, OffForTheSuperuserOnly) {
    EXPECT_FALSE(tovrika::prepareWebEngineSandbox(false));
    EXPECT_FALSE(qEnvironmentVariableIsSet(sandboxSwitch));

    EXPECT_TRUE(tovrika::prepareWebEngineSandbox(true));
    EXPECT_EQ(qgetenv(sandboxSwitch), "1");
}

// The clipboard provider reaches the history.
#include "clipboard/ClipboardProvider.h"
#include "clipboard/ClipboardHistory.h"
#include <gtest/gtest.h>

namespace tovrika::test {
namespace {

TEST(ClipboardProviderTest, EntriesReachTheHistory) {
    ClipboardProvider provider;
    provider.startClipboardHistory();
    EXPECT_TRUE(ClipboardHistory::shared().isRunning());
    const int shown = ClipboardHistory::shared().popupsShown();
    provider.showClipboardPopup(700);
    provider.showClipboardPopup(std::nullopt);
    EXPECT_EQ(ClipboardHistory::shared().popupsShown(), shown + 2);
}

} // namespace
} // namespace tovrika::test

#include "app/Settings.h"
#include "desktop/PasteToFile.h"
#include "desktop/TrackpadScrollDirection.h"
#include "platform/sim/SimPasteboard.h"
#include "support/SimFixture.h"

namespace tovrika::test {
namespace {

class DesktopServicesTest : public SimFixture {
protected:
    void front(const QString& name, const QString& bundlePath = {}) {
        platform::RunningApplication app;
        app.pid = 77;
        app.name = name;
        app.bundlePath = bundlePath;
        app.active = true;
        world.workspace->launch(app);
    }
};

TEST_F(DesktopServicesTest, NaturalScrollingWritesEveryTimeAndPostsEveryTime) {
    struct Step {
        bool inverted;
        bool stored;
    };
    // The same value again is written and announced again (the user may have changed it between).
    const Step steps[] = {{false, true}, {false, true}, {true, false}, {false, true}};
    int posted = 0;
    for (const Step& s : steps) {
        EXPECT_TRUE(TrackpadScrollDirection::setInverted(s.inverted));
        EXPECT_EQ(world.defaults->value("NSGlobalDomain", "com.apple.swipescrolldirection"),
                  QVariant(s.stored));
        ASSERT_EQ(world.distributed->posted.size(), ++posted);
        EXPECT_EQ(world.distributed->posted.last().name, "SwipeScrollDirectionDidChangeNotification");
    }
}

TEST_F(DesktopServicesTest, FileManagerInFront) {
    EXPECT_FALSE(PasteToFile::isFrontmostFileManager());
    front("Finder");
    EXPECT_TRUE(PasteToFile::isFrontmostFileManager());
    world.workspace->terminate(77);
    front("Text Editor", "/Applications/Text Editor.app");
    EXPECT_FALSE(PasteToFile::isFrontmostFileManager());
    world.workspace->terminate(77);
    front("Dateien", "/usr/share/Nautilus.app");
    EXPECT_TRUE(PasteToFile::isFrontmostFileManager());
}

TEST_F(DesktopServicesTest, FileableClipboardContent) {
    auto pasteboard = std::make_shared<platform::sim::SimPasteboard>();
    platform::install<platform::Pasteboard>(pasteboard);
    EXPECT_FALSE(PasteToFile::clipboardHasFileableContent());
    pasteboard->setString("");
    EXPECT_FALSE(PasteToFile::clipboardHasFileableContent());
    pasteboard->setString("notes");
    EXPECT_TRUE(PasteToFile::clipboardHasFileableContent());
    pasteboard->writeItems({{{"image/png", QByteArray("\x89PNG")}}});
    EXPECT_TRUE(PasteToFile::clipboardHasFileableContent());
    pasteboard->writeItems(
        {{{"text/uri-list", QByteArray("file:///home/u/a.png\r\n")}, {"image/png", QByteArray("x")}}});
    EXPECT_FALSE(PasteToFile::clipboardHasFileableContent());
}

} // namespace
} // namespace tovrika::test

#include "platform/linux/XdgLoginItems.h"
#include "platform/linux/XdgUrlSchemes.h"
#include "support/SimFixture.h"

#include <QFile>

namespace tovrika::test {
namespace {

using namespace platform::linux_backend;

TEST(DesktopEntryExec, EveryPathIsOneQuotedArgument) {
    struct Case {
        const char* path;
        const char* exec;
    };
    const Case cases[] = {
        {"/opt/Tovrika.app/Contents/MacOS/Tovrika", R"("/opt/Tovrika.app/Contents/MacOS/Tovrika")"},
        {"/home/a b/T", R"("/home/a b/T")"},
        {R"(/x/"q"/T)", R"("/x/\\"q\\"/T")"},
        {"/x/$(rm -rf ~)/`id`/T", R"("/x/\\$(rm -rf ~)/\\`id\\`/T")"},
        {R"(/x/back\slash/T)", R"("/x/back\\\\slash/T")"},
        {"/x/100%u/T", R"("/x/100%%u/T")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(desktopEntryExecArgument(c.path), QString(c.exec)) << c.path;
}

TEST(XdgLoginItemsTest, RegistersAnAutostartEntryAndRemovesIt) {
    XdgLoginItems items("com.kolbar.tovrika", "Tovrika", "/opt/my apps/Tovrika.app/Contents/MacOS/Tovrika");
    QFile::remove(items.entryPath());
    EXPECT_EQ(items.status(), platform::LoginItems::Status::notRegistered);
    EXPECT_TRUE(items.registerMainApp().isEmpty());
    EXPECT_EQ(items.status(), platform::LoginItems::Status::enabled);
    QFile f(items.entryPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("Exec=\"/opt/my apps/Tovrika.app/Contents/MacOS/Tovrika\"\n"));
    EXPECT_TRUE(items.unregisterMainApp().isEmpty());
    EXPECT_EQ(items.status(), platform::LoginItems::Status::notRegistered);
    EXPECT_TRUE(items.unregisterMainApp().isEmpty());
}

class UrlSchemeRegistrationTest : public SimFixture {};

TEST_F(UrlSchemeRegistrationTest, TheBundlesSchemesGetADesktopEntryOnce) {
    QVariantMap info{
        {"CFBundleIdentifier", "com.kolbar.tovrika.schemetest"},
        {"CFBundleName", "Tovrika"},
        {"CFBundleURLTypes", QVariantList{QVariantMap{
                                 {"CFBundleURLSchemes", QVariantList{"tovrika", "brasmel", "bad scheme"}}}}}};
    world.bundle->set("/opt/Tovrika.app", info);
    const QString path =
        registerUrlSchemes(*world.bundle, "/opt/Tovrika.app/Contents/MacOS/Tovrika", *world.processes);
    ASSERT_FALSE(path.isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("Exec=\"/opt/Tovrika.app/Contents/MacOS/Tovrika\" %u\n"));
    EXPECT_TRUE(text.contains("MimeType=x-scheme-handler/tovrika;x-scheme-handler/brasmel;\n"));
    EXPECT_EQ(world.processes->commandLines(),
              QStringList({"xdg-mime default com.kolbar.tovrika.schemetest.desktop x-scheme-handler/tovrika "
                           "x-scheme-handler/brasmel"}));
    // Unchanged: nothing is written or run again.
    registerUrlSchemes(*world.bundle, "/opt/Tovrika.app/Contents/MacOS/Tovrika", *world.processes);
    EXPECT_EQ(world.processes->commands().size(), 1);
    // A bundle without schemes registers nothing.
    world.bundle->set("/opt/Quorrin.app", QVariantMap{{"CFBundleIdentifier", "com.kolbar.quorrin"}});
    EXPECT_TRUE(registerUrlSchemes(*world.bundle, "/x", *world.processes).isEmpty());
}

} // namespace
} // namespace tovrika::test

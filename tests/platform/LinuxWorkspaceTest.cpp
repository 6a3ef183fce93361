// The Linux workspace on a simulated process table: what it starts for an address.
#include "platform/linux/LinuxWorkspace.h"
#include "support/SimFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tovrika::test {
namespace {

const QUrl accessibilityPane("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");

// A PATH of one folder holding the named programs, and the desktop named in XDG_CURRENT_DESKTOP,
// for the life of the test.
class LinuxWorkspaceTest : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        ASSERT_TRUE(bin.isValid());
        savedPath = qgetenv("PATH");
        savedDesktop = qgetenv("XDG_CURRENT_DESKTOP");
        qputenv("PATH", bin.path().toLocal8Bit());
    }
    void TearDown() override {
        qputenv("PATH", savedPath);
        if (savedDesktop.isNull())
            qunsetenv("XDG_CURRENT_DESKTOP");
        else
            qputenv("XDG_CURRENT_DESKTOP", savedDesktop);
        SimFixture::TearDown();
    }
    void install(const QString& program) {
        QFile f(bin.filePath(program));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QStringList started() const {
        QStringList out;
        for (const auto& c : world.processes->commands())
            out << (c.program + " " + c.arguments.join(' ')).trimmed();
        return out;
    }

    QTemporaryDir bin;
    QByteArray savedPath, savedDesktop;
    platform::linux_backend::LinuxWorkspace workspace{*world.processes, world.bundle.get(),
                                                      world.application.get()};
};

// This program is listed with the activation policy it runs under; another bundle that merely runs
// somewhere on the machine (another session's, say) is not this session's application.
TEST_F(LinuxWorkspaceTest, OwnProcessCarriesItsActivationPolicyAndStrangersAreNotListed) {
    world.bundle->set("/opt/Tovrika.app", QVariantMap{{"CFBundleIdentifier", "com.kolbar.tovrika"}});
    world.processes->addProcess(
        {world.processes->pid, 1, world.processes->uid, "/opt/Tovrika.app/Contents/MacOS/Tovrika", ""});
    world.processes->addProcess({777, 1, world.processes->uid, "/opt/Other.app/Contents/MacOS/Other", ""});
    for (auto policy : {platform::ActivationPolicy::Accessory, platform::ActivationPolicy::Regular}) {
        world.application->policy = policy;
        QHash<qint64, platform::ActivationPolicy> seen;
        for (const auto& app : workspace.runningApplications())
            seen.insert(app.pid, app.activationPolicy);
        EXPECT_EQ(seen.value(world.processes->pid), policy);
        EXPECT_FALSE(seen.contains(777));
    }
}

TEST_F(LinuxWorkspaceTest, AccessibilityPaneOpensThisDesktopsAccessibilitySettings) {
    struct Case {
        const char* name;
        QStringList installed;
        const char* desktop; // nullptr: unset
        QString expected;    // program file name and arguments; empty: nothing starts
    };
    const Case cases[] = {
        {"GNOME", {"gnome-control-center"}, "GNOME", "gnome-control-center universal-access"},
        {"GNOME in a desktop list",
         {"systemsettings", "gnome-control-center"},
         "ubuntu:GNOME",
         "gnome-control-center universal-access"},
        {"KDE with both installed",
         {"gnome-control-center", "systemsettings"},
         "KDE",
         "systemsettings kcm_access"},
        {"KDE's older name", {"systemsettings5"}, "KDE", "systemsettings5 kcm_access"},
        {"XFCE",
         {"gnome-control-center", "xfce4-accessibility-settings"},
         "XFCE",
         "xfce4-accessibility-settings"},
        {"unknown desktop, one installed", {"systemsettings"}, "Openbox", "systemsettings kcm_access"},
        {"no desktop named, one installed",
         {"gnome-control-center"},
         nullptr,
         "gnome-control-center universal-access"},
        {"running desktop's own not installed",
         {"gnome-control-center"},
         "KDE",
         "gnome-control-center universal-access"},
        {"none installed", {}, "GNOME", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world = platform::sim::SimWorld();
        world.install();
        // Over the fresh world's processes.
        platform::linux_backend::LinuxWorkspace workspace{*world.processes, world.bundle.get(),
                                                          world.application.get()};
        for (const QString& f : QDir(bin.path()).entryList(QDir::Files))
            QFile::remove(bin.filePath(f));
        for (const QString& program : c.installed)
            install(program);
        if (c.desktop)
            qputenv("XDG_CURRENT_DESKTOP", c.desktop);
        else
            qunsetenv("XDG_CURRENT_DESKTOP");

        EXPECT_EQ(workspace.openUrl(accessibilityPane), !c.expected.isEmpty());
        if (c.expected.isEmpty()) {
            EXPECT_EQ(started(), QStringList());
            EXPECT_EQ(log().lines(),
                      QStringList({"Tovrika: no accessibility settings known on this desktop"}));
        } else {
            ASSERT_EQ(world.processes->commands().size(), 1);
            EXPECT_TRUE(world.processes->commands()[0].detached);
            EXPECT_EQ(started(), QStringList({bin.filePath(c.expected)}));
            EXPECT_TRUE(log().lines().isEmpty());
        }
    }
}

// The clock's "Date & Time settings…" opens the desktop's own date and time pane.
TEST_F(LinuxWorkspaceTest, TheDateAndTimePaneOpensTheDesktopsSettings) {
    const QUrl pane("x-apple.systempreferences:com.apple.Date-Time-Settings.extension");
    EXPECT_FALSE(workspace.openUrl(pane));
    EXPECT_TRUE(log().contains("Tovrika: no date and time settings known on this desktop"));
    install("systemsettings");
    install("gnome-control-center");
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    EXPECT_TRUE(workspace.openUrl(pane));
    EXPECT_EQ(started(), QStringList({bin.filePath("systemsettings kcm_clock")}));
}

TEST_F(LinuxWorkspaceTest, OtherSettingsPanesNeverReachTheDesktopOpener) {
    install("gnome-control-center");
    EXPECT_FALSE(workspace.openUrl(
        QUrl("x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture")));
    EXPECT_EQ(started(), QStringList());
    EXPECT_TRUE(
        log().contains("Tovrika: no settings pane on this desktop for "
                       "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture"));
    // Ordinary addresses still go to the desktop's opener.
    EXPECT_TRUE(workspace.openUrl(QUrl("https://example.org/")));
    EXPECT_EQ(started(), QStringList({"xdg-open https://example.org/"}));
}

} // namespace
} // namespace tovrika::test

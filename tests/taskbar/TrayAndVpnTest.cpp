// The tray's items and order, the VPN client's bridge (who it believes, whom it tells) and its
// drawn icons.
#include "TaskbarFixture.h"
#include "app/Settings.h"
#include "support/RunningApp.h"
#include "taskbar/TaskbarModel.h"
#include "taskbar/VpnTrayBridge.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

namespace tovrika::test {
namespace {

using Tray = VpnTrayBridge;
const QString kClientBus = ":1.42";

class TrayTest : public TaskbarFixture {
protected:
    QStringList trayKeys() const {
        QStringList keys;
        for (const auto& t : components().trayArea.items())
            keys << t.key;
        return keys;
    }
    void saveOrder(const QStringList& keys) {
        QVariantList l;
        for (const auto& k : keys)
            l << k;
        world.defaults->set("trayIconOrder", l);
    }
    // Installs the client's desktop entry so the tray shows its items.
    void installClient() {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
        QDir().mkpath(dir);
        QFile f(dir + "/dud.avodirizuzezara.vov.desktop");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Desktop Entry]\nType=Application\nName=Ostrevan Connect\nExec=true\n");
    }
    void runClient() {
        world.workspace->launch(runningApp(777, Tray::bundleIdentifier));
        world.distributed->owners[Tray::bundleIdentifier] = kClientBus;
    }
    QVariantMap state(const QVariantList& slots, const QString& vpn = "connected", qint64 accounts = 1) {
        return {{"enabled", true}, {"accounts", accounts}, {"vpnStatus", vpn}, {"slots", slots}};
    }
    void TearDown() override {
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) +
                      "/dud.avodirizuzezara.vov.desktop");
        TaskbarFixture::TearDown();
    }
};

const QStringList kFixed = {
    "shortcut:downloads", "shortcut:calculator", "shortcut:clipboard", "shortcut:screenshot",
    "shortcut:dictation", "shortcut:settings",   "shortcut:trash",     "chevron"};
const QStringList kToggles = {"toggle:isolated", "toggle:composer", "toggle:autoswitch",
                              "toggle:sleepblocker"};

TEST_F(TrayTest, SavedOrderRules) {
    struct Case {
        QStringList saved;
        QStringList expected; // the first keys of the tray
    };
    const QList<Case> cases = {
        {{}, kFixed + kToggles},
        {{"shortcut:settings", "shortcut:downloads", "shortcut:trash"},
         {"shortcut:settings", "shortcut:downloads", "shortcut:calculator", "shortcut:clipboard",
          "shortcut:screenshot", "shortcut:trash", "shortcut:dictation", "chevron"}},
        {{"shortcut:trash", "shortcut:settings"},
         {"shortcut:downloads", "shortcut:calculator", "shortcut:clipboard", "shortcut:screenshot",
          "shortcut:trash", "shortcut:settings", "shortcut:dictation"}},
        {{"toggle:composer", "shortcut:calculator", "shortcut:downloads"},
         {"toggle:composer", "shortcut:downloads", "shortcut:calculator", "shortcut:clipboard",
          "shortcut:screenshot"}},
        {{"chevron", "chevron", "gone:key"},
         {"shortcut:downloads", "shortcut:calculator", "shortcut:clipboard", "shortcut:screenshot", "chevron",
          "shortcut:dictation", "shortcut:settings", "shortcut:trash"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved.join(",").toStdString());
        replaceWorld();
        saveOrder(c.saved);
        bar().start();
        EXPECT_EQ(trayKeys().mid(0, c.expected.size()), c.expected);
        EXPECT_EQ(trayKeys().size(), kFixed.size() + kToggles.size());
        bar().teardown(false);
    }
}

TEST_F(TrayTest, ApplicationIconsHiddenExtrasAndTwoInstances) {
    auto accessory = [](qint64 pid, const QString& name, const QString& path) {
        platform::RunningApplication a;
        a.pid = pid;
        a.name = name;
        a.bundlePath = path;
        a.iconName = "icon-" + name;
        a.activationPolicy = platform::ActivationPolicy::Accessory;
        return a;
    };
    world.workspace->launch(accessory(10, "zeta", "/opt/Zeta.app"));
    world.workspace->launch(accessory(11, "Alpha", "/opt/Alpha.app"));
    world.workspace->launch(accessory(12, "Alpha", "/opt/Alpha.app"));
    world.workspace->launch(accessory(13, "System", "/usr/lib/Sys.app"));
    auto regular = accessory(14, "Extra", "/opt/Extra.app");
    regular.activationPolicy = platform::ActivationPolicy::Regular;
    world.workspace->launch(regular);
    world.defaults->set("taskbarTrayExtraApps", QVariantList{"/opt/Extra.app"});
    world.defaults->set("taskbarHiddenTrayApps", QVariantList{"/opt/Zeta.app"});
    bar().start();
    const QStringList apps = trayKeys().filter(QRegularExpression("^app:"));
    EXPECT_EQ(apps, (QStringList{"app:/opt/Alpha.app", "app:/opt/Alpha.app", "app:/opt/Extra.app"}));
    // Hidden and extra at once: not shown.
    world.defaults->set("taskbarHiddenTrayApps", QVariantList{"/opt/Extra.app"});
    components().trayArea.rebuild();
    EXPECT_EQ(trayKeys().filter(QRegularExpression("^app:")),
              (QStringList{"app:/opt/Alpha.app", "app:/opt/Alpha.app", "app:/opt/Zeta.app"}));
}

TEST_F(TrayTest, TogglesFollowTheirSettingsAndTheAppearance) {
    bar().start();
    auto item = [&](const QString& key) {
        for (const auto& t : components().trayArea.items())
            if (t.key == key) return t;
        return TrayItem{};
    };
    const QColor offLight = QColor::fromRgbF(0.0f, 0.3f, 0.72f);
    EXPECT_EQ(item("toggle:isolated").tint, offLight);
    EXPECT_EQ(item("toggle:isolated").tooltip, "Isolated apps mode — off");
    EXPECT_EQ(item("toggle:composer").tint, Tray::onGreen());
    EXPECT_EQ(item("toggle:composer").tooltip, "Composer panel — on");
    // The settings change rebuilds the tray.
    settings.set(true, Settings::Key::isolatedAppsModeEnabled);
    EXPECT_EQ(item("toggle:isolated").tint, Tray::onGreen());
    EXPECT_EQ(item("toggle:isolated").tooltip, "Isolated apps mode — on");
    // The keep-awake feature stores its flag when it switched; the tray follows.
    settings.set(true, Settings::Key::sleepBlockerEnabled);
    EXPECT_EQ(item("toggle:sleepblocker").tooltip, "Keep awake on lid close (Ctrl+Super+S) — on");
    // Dark: white shortcuts, the bright green.
    world.defaults->setValue(platform::Defaults::globalDomain, "AppleInterfaceStyle", "Dark");
    world.distributed->post("AppleInterfaceThemeChangedNotification", {}, {});
    scheduler().runPending();
    EXPECT_EQ(item("shortcut:downloads").tint, QColor(Qt::white));
    EXPECT_EQ(item("toggle:isolated").tint, QColor::fromRgbF(0.2f, 0.85f, 0.36f));
    EXPECT_EQ(item("toggle:composer").tint, item("toggle:isolated").tint);
    EXPECT_EQ(item("toggle:sleepblocker").tint, item("toggle:isolated").tint);
    // Rectangles of visible items only, none while stopped.
    EXPECT_TRUE(bar().trayButtonScreenRect("shortcut:calculator"));
    EXPECT_FALSE(bar().trayButtonScreenRect("shortcut:nothing"));
    bar().teardown(false);
    EXPECT_FALSE(bar().trayButtonScreenRect("shortcut:calculator"));
}

TEST_F(TrayTest, VpnItemsFollowTheClientState) {
    installClient();
    bar().start();
    EXPECT_TRUE(trayKeys().contains("nc:launch")) << "installed, not running";
    runClient();
    components().trayArea.rebuild();
    EXPECT_TRUE(trayKeys().filter("nc:").isEmpty()) << "running, no state yet";
    const QVariantList slots{QVariantMap{{"clientId", "a1"}, {"n", 1}, {"vpnOwner", true}},
                             QVariantMap{{"clientId", ""}, {"n", 2}}, QVariantMap{{"n", 3}},
                             QVariantMap{{"clientId", "b2"}, {"n", 4}, {"fsRunning", true}}};
    world.distributed->postAs(kClientBus, Tray::stateName, state(slots, "connected", 3));
    EXPECT_EQ(trayKeys().filter("nc:"),
              (QStringList{"nc:vpn:a1", "nc:cloud:a1", "nc:vpn:b2", "nc:cloud:b2"}));
    EXPECT_EQ(components().trayArea.items()[trayKeys().indexOf("nc:vpn:a1")].tooltip,
              "Account 1 — VPN connected");
    EXPECT_EQ(components().trayArea.items()[trayKeys().indexOf("nc:cloud:b2")].tooltip,
              "Account 4 — My folder: shared on the local network");
    // The client goes away: the launch item returns.
    world.workspace->terminate(777);
    EXPECT_EQ(trayKeys().filter("nc:"), QStringList{"nc:launch"});
    // The setting off: nothing of the client.
    settings.set(false, Settings::Key::dirazireZadidurTrayEnabled);
    EXPECT_TRUE(trayKeys().filter("nc:").isEmpty());
}

TEST_F(TrayTest, StateIsTakenOnlyFromTheClientAndCommandsGoOnlyToIt) {
    auto& tray = vpn();
    tray.start();
    runClient();
    const QVariantList slots{QVariantMap{{"clientId", "acct-1"}, {"vpnOwner", true}}};
    int changes = 0;
    world.notifications->addObserver(Tray::changed, [&](const QVariantMap&) { ++changes; });
    // An impostor claims a connected VPN: ignored.
    world.distributed->postAs(":1.66", Tray::stateName, state(slots));
    EXPECT_FALSE(tray.hasState);
    EXPECT_EQ(changes, 0);
    // Nobody owns the client's name: nobody is believed.
    world.distributed->owners.clear();
    world.distributed->postAs(kClientBus, Tray::stateName, state(slots));
    EXPECT_FALSE(tray.hasState);
    world.distributed->owners[Tray::bundleIdentifier] = kClientBus;
    world.distributed->postAs(kClientBus, Tray::stateName, state(slots));
    EXPECT_TRUE(tray.hasState);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(tray.vpnStatus, "connected");
    // An impostor's "gone" does not clear the real state.
    world.distributed->postAs(":1.66", Tray::stateName, {{"gone", true}});
    EXPECT_TRUE(tray.hasState);

    world.distributed->posted.clear();
    tray.send("toggleVpn", "acct-1", "");
    ASSERT_EQ(world.distributed->posted.size(), 1);
    const auto& cmd = world.distributed->posted[0];
    EXPECT_EQ(cmd.peer, kClientBus) << "to the client alone, never broadcast";
    EXPECT_EQ(cmd.name, Tray::commandName);
    EXPECT_EQ(cmd.userInfo, (QVariantMap{{"action", "toggleVpn"}, {"clientId", "acct-1"}, {"target", ""}}));
    // Running but not on the bus: the command is dropped rather than broadcast.
    world.distributed->owners.clear();
    tray.send("repair", "acct-1", "");
    EXPECT_EQ(world.distributed->posted.size(), 1);
}

TEST_F(TrayTest, StateMessagesResetsAndRetries) {
    auto& tray = vpn();
    runClient();
    tray.start();
    world.distributed->posted.clear();
    // Silent client: a query every 3 s, 19 in all.
    scheduler().advance(3 * 25);
    EXPECT_EQ(world.distributed->posted.size(), 19);
    int changes = 0;
    world.notifications->addObserver(Tray::changed, [&](const QVariantMap&) { ++changes; });
    QVariantMap s = state({QVariantMap{{"clientId", "a"}, {"n", 2}, {"label", 5}}}, "connecting");
    s["accounts"] = "2";
    world.distributed->postAs(kClientBus, Tray::stateName, s);
    EXPECT_EQ(tray.accounts, 1) << "a text count reads as the default";
    ASSERT_EQ(tray.slots.size(), 1);
    EXPECT_EQ(tray.slots[0].label, "") << "a label of another type reads as empty";
    EXPECT_EQ(tray.slots[0].n, 2);
    tray.accounts = 3;
    world.distributed->postAs(kClientBus, Tray::stateName, {{"gone", true}});
    EXPECT_FALSE(tray.hasState);
    EXPECT_TRUE(tray.slots.isEmpty());
    EXPECT_FALSE(tray.enabled);
    EXPECT_EQ(tray.vpnStatus, "disconnected");
    EXPECT_EQ(tray.accounts, 3) << "kept";
    world.distributed->postAs(kClientBus, Tray::stateName, {{"gone", true}});
    EXPECT_EQ(changes, 2) << "the state, then one reset; a second gone posts nothing";
    // A relaunch of the client: queries at 0.5, 2 and 5 s and a fresh retry run.
    world.distributed->posted.clear();
    world.workspace->launch(runningApp(778, Tray::bundleIdentifier));
    scheduler().advance(0.5);
    EXPECT_EQ(world.distributed->posted.size(), 1);
    scheduler().advance(1.5);
    EXPECT_EQ(world.distributed->posted.size(), 2);
    scheduler().advance(1.0); // the retry at 3 s
    EXPECT_EQ(world.distributed->posted.size(), 3);
    scheduler().advance(2.0);
    EXPECT_EQ(world.distributed->posted.size(), 4);
}

// The retries run only while asking can help: the client runs and has not answered.
TEST_F(TrayTest, RetriesOnlyWhileTheRunningClientIsSilent) {
    auto& tray = vpn();
    installClient();
    tray.start();
    EXPECT_FALSE(tray.retrying()) << "no client running: nobody to ask";
    world.distributed->posted.clear();
    scheduler().advance(30);
    EXPECT_TRUE(world.distributed->posted.isEmpty());
    // It starts: asked at 0.5, 2 and 5 s and every 3 s; its answer ends the asking.
    world.distributed->owners[Tray::bundleIdentifier] = kClientBus;
    world.workspace->launch(runningApp(778, Tray::bundleIdentifier));
    EXPECT_TRUE(tray.retrying());
    scheduler().advance(3.5);
    const auto asked = world.distributed->posted.size();
    EXPECT_EQ(asked, 3);
    world.distributed->postAs(kClientBus, Tray::stateName, state({}, "connected"));
    EXPECT_FALSE(tray.retrying());
    scheduler().advance(60);
    EXPECT_EQ(world.distributed->posted.size(), asked + 1) << "only the launch's 5 s query";
    // It quits: nothing keeps running.
    world.workspace->terminate(778);
    EXPECT_FALSE(tray.retrying());
}

TEST_F(TrayTest, SendWithoutTheClientLaunchesItInstead) {
    installClient();
    world.distributed->owners[Tray::bundleIdentifier] = kClientBus;
    vpn().send("openApp", "x", "folder");
    ASSERT_EQ(world.workspace->openedApplications.size(), 1);
    EXPECT_TRUE(
        world.workspace->openedApplications[0].bundlePath.endsWith("dud.avodirizuzezara.vov.desktop"));
    EXPECT_TRUE(std::none_of(world.distributed->posted.begin(), world.distributed->posted.end(),
                             [](const auto& p) { return p.name == Tray::commandName; }));
}

// Colour at a point given in the icon's points, y up.
QColor at(const QImage& image, double x, double y) {
    const double s = image.devicePixelRatio();
    return image.pixelColor(int(x * s), int((22 - y) * s));
}

TEST_F(TrayTest, IconsAreColouredByStateAndBadgedWithTheAccountNumber) {
    auto& tray = vpn();
    struct Case {
        QString status;
        bool owner;
        QColor disc;
        QString tooltipEnd;
    };
    const QList<Case> cases = {
        {"connected", true, Tray::onGreen(), "VPN connected"},
        {"connecting", true, QColor(255, 149, 0), "VPN connecting…"},
        {"error", true, QColor(255, 59, 48), "VPN error"},
        {"disconnected", true, Tray::fsOffColor(), "VPN off"},
        {"whatever", true, Tray::fsOffColor(), "VPN off"},
        {"connected", false, QColor(142, 142, 147), "VPN is on under another account"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        tray.vpnStatus = c.status;
        tray.accounts = 1;
        Tray::Slot slot;
        slot.clientId = "a";
        slot.vpnOwner = c.owner;
        const QImage icon = tray.shieldIcon(slot);
        EXPECT_EQ(icon.size(), QSize(44, 44));
        EXPECT_EQ(at(icon, 3, 11).rgb(), c.disc.rgb()) << "the disc, left of the shield";
        EXPECT_EQ(at(icon, 11, 11), QColor(Qt::white)) << "the shield's middle";
        EXPECT_EQ(at(icon, 7, 15.8).rgb(), c.disc.rgb()) << "above the shield's sloping top: disc";
        EXPECT_EQ(at(icon, 0.3, 0.3).alpha(), 0) << "outside the disc";
        EXPECT_TRUE(tray.vpnTooltip(slot).endsWith(" — " + c.tooltipEnd));
        EXPECT_EQ(tray.vpnTooltip(slot), "Ostrevan Connect — " + c.tooltipEnd);
    }
    // The cloud's flat bottom and round top; colours by sharing.
    Tray::Slot slot;
    slot.clientId = "a";
    slot.fsRunning = true;
    const QImage cloud = tray.cloudIcon(slot);
    EXPECT_EQ(at(cloud, 11, 9), QColor(Qt::white));
    EXPECT_EQ(at(cloud, 11, 5.6).rgb(), Tray::fsOnColor().rgb()) << "below the cloud's base";
    slot.fsRunning = false;
    EXPECT_EQ(at(tray.cloudIcon(slot), 11, 5.6).rgb(), Tray::fsOffColor().rgb());

    // Two or more accounts: a dark badge oval at the bottom right, its right edge at the disc's.
    slot.n = 2;
    slot.vpnOwner = true;
    tray.vpnStatus = "connected";
    tray.accounts = 3;
    const QImage badged = tray.shieldIcon(slot);
    const QColor bottomRight = at(badged, 16.5, 2.5); // below the disc's edge, inside the oval
    EXPECT_GT(bottomRight.alpha(), 150) << "the badge oval";
    EXPECT_LT(bottomRight.red() + bottomRight.green() + bottomRight.blue(), 3 * 60);
    EXPECT_EQ(at(badged, 21.6, 3).alpha(), 0) << "the oval ends at the disc's right edge";
    EXPECT_EQ(tray.title(slot), "Account 2");
    EXPECT_GT(at(badged, 10, 4).green(), 100) << "a one-digit oval stays right: the green disc";
    slot.n = 12;
    const QImage wide = tray.shieldIcon(slot);
    EXPECT_LT(at(wide, 10, 4).green(), 60) << "a two-digit number widens the oval to the left";
    EXPECT_EQ(at(wide, 21.6, 3).alpha(), 0);
    tray.accounts = 1;
    EXPECT_EQ(at(tray.shieldIcon(slot), 16.5, 2.5).alpha(), 0) << "one account: no badge";
    // Offline: grey disc, white shield, no badge.
    const QImage offline = Tray::offlineIcon();
    EXPECT_EQ(at(offline, 11, 11), QColor(Qt::white));
    EXPECT_GT(at(offline, 3, 11).alpha(), 0);
    EXPECT_LT(at(offline, 3, 11).alpha(), 255);
}

TEST_F(TrayTest, CloudTooltips) {
    auto& tray = vpn();
    tray.accounts = 1;
    Tray::Slot s;
    s.label = "Work";
    struct Case {
        bool running, remote;
        QString text;
    };
    for (const Case& c : {Case{true, true, "Work — My folder: shared over the internet"},
                          Case{true, false, "Work — My folder: shared on the local network"},
                          Case{false, true, "Work — My folder: sharing off"}}) {
        s.fsRunning = c.running;
        s.fsRemote = c.remote;
        EXPECT_EQ(tray.cloudTooltip(s), c.text);
    }
}

} // namespace
} // namespace tovrika::test

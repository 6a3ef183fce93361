#include "app/Settings.h"
#include "updates/UpdateNetwork.h"
#include "updates/UpdatesFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace tovrika;
using Choice = UpdatePrompts::Choice;

namespace {
const QString kDamaged = "The downloaded file is damaged or incomplete. Please try again.";
const QString kDownloadFailed = "Download failed. Check your internet connection and try again.";

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class UpdateManagerTest : public test::UpdatesFixture {
protected:
    UpdateManager& manager() { return *updates; }
    // Starts the manager and lets the 15-s check run to its end.
    void runBackgroundCheck() {
        manager().start();
        scheduler().advance(15);
    }
    bool waitIdle() {
        return pumpUntil([&] { return !manager().isBusy(); });
    }
};

// --- Checks and offers -------------------------------------------------------------------------

TEST_F(UpdateManagerTest, UserCheckTellsEveryResult) {
    world.defaults->set(UpdateFeed::serverAddressKey, QString("https://127.0.0.1:1")); // nothing listens
    manager().checkNow();
    ASSERT_TRUE(pumpUntil([&] { return !prompts->alerts.isEmpty(); }));
    EXPECT_EQ(prompts->alerts[0].title, "Update check failed");
    EXPECT_EQ(prompts->alerts[0].text,
              "Could not reach the update server at https://127.0.0.1:1. Please try again later.");

    world.defaults->set(UpdateFeed::serverAddressKey, server->base());
    serveFeed({{"versionName", "1.4.0"}, {"url", server->url("/pkg").toString()}});
    manager().checkNow();
    ASSERT_TRUE(pumpUntil([&] { return prompts->alerts.size() == 2; }));
    EXPECT_EQ(prompts->alerts[1].title, "You’re up to date");
    EXPECT_EQ(prompts->alerts[1].text, "Ostrevan Tovrika 1.4 is the latest version.");
    EXPECT_TRUE(prompts->offers.isEmpty());
    EXPECT_GE(world.application->activations, 2);
    // The feed is always asked afresh.
    for (const auto& r : server->requests)
        EXPECT_EQ(r.path, "/version-macos.json");
}

TEST_F(UpdateManagerTest, AFailedBackgroundCheckOnlyLogsTheAddress) {
    world.defaults->set(UpdateFeed::serverAddressKey, QString("https://127.0.0.1:1")); // nothing listens
    runBackgroundCheck();
    ASSERT_TRUE(pumpUntil([&] { return log().lines().join('\n').contains("background check"); }));
    EXPECT_TRUE(
        log().lines().contains("Tovrika update: the background check could not reach https://127.0.0.1:1"))
        << log().lines().join('\n').toStdString();
    EXPECT_TRUE(prompts->alerts.isEmpty());
    EXPECT_TRUE(prompts->offers.isEmpty());
}

TEST_F(UpdateManagerTest, OfferTextsAndButtons) {
    struct Case {
        QJsonObject extra;
        QString text;
    } cases[] = {
        {{{"size", 5000000}},
         "You have version 1.4. Download and install the update?\n\nDownload size: 5 MB"},
        {{{"size", 0}}, "You have version 1.4. Download and install the update?"},
        {{{"size", "5000000"}}, "You have version 1.4. Download and install the update?"},
        {{{"notes", "Faster."}, {"size", 1572864}},
         "You have version 1.4. Download and install the update?\n\nFaster.\n\nDownload size: 2 MB"},
        {{{"notes", ""}}, "You have version 1.4. Download and install the update?"},
    };
    for (const Case& c : cases) {
        QJsonObject o{{"versionName", "1.4.0.1"}, {"url", server->url("/pkg").toString()}};
        for (auto it = c.extra.begin(); it != c.extra.end(); ++it)
            o.insert(it.key(), it.value());
        serveFeed(o);
        prompts->offers.clear();
        manager().checkNow();
        ASSERT_TRUE(pumpUntil([&] { return !prompts->offers.isEmpty(); }));
        EXPECT_EQ(prompts->offers[0].title, "Ostrevan Tovrika 1.4.0.1 is available");
        EXPECT_EQ(prompts->offers[0].text, c.text);
        EXPECT_FALSE(prompts->offers[0].allowSkip) << "no skip button on the user's own check";
    }
}

TEST_F(UpdateManagerTest, StartArmsOneEarlyCheckAndADailyOne) {
    serveFeed({{"versionName", "1.0"}, {"url", server->url("/pkg").toString()}});
    manager().start();
    manager().start();
    EXPECT_TRUE(manager().isStarted());
    scheduler().advance(14.9);
    settle(100);
    EXPECT_EQ(server->requestsFor("/version-macos.json"), 0);
    scheduler().advance(0.1);
    ASSERT_TRUE(pumpUntil([&] { return server->requestsFor("/version-macos.json") == 1; }));
    scheduler().advance(86400 - 15);
    ASSERT_TRUE(pumpUntil([&] { return server->requestsFor("/version-macos.json") == 2; }));
    settle(100);
    EXPECT_EQ(server->requestsFor("/version-macos.json"), 2);
    EXPECT_TRUE(prompts->alerts.isEmpty()) << "background checks stay quiet";
}

TEST_F(UpdateManagerTest, AutoUpdateOffStopsOnlyTheBackgroundChecks) {
    serveFeed({{"versionName", "1.0"}, {"url", server->url("/pkg").toString()}});
    settings.set(false, Settings::Key::autoUpdateEnabled);
    manager().start();
    scheduler().advance(86400 * 2);
    settle(200);
    EXPECT_EQ(server->requestsFor("/version-macos.json"), 0);
    manager().checkNow();
    ASSERT_TRUE(pumpUntil([&] { return prompts->alerts.size() == 1; }));
    EXPECT_EQ(server->requestsFor("/version-macos.json"), 1);
}

TEST_F(UpdateManagerTest, SlowFeedTimesOutAfterFifteenSeconds) {
    server->route("/version-macos.json", {200, "application/json", "{}", true, true});
    manager().checkNow();
    ASSERT_TRUE(pumpUntil([&] { return server->requestsFor("/version-macos.json") == 1; }));
    scheduler().advance(14);
    settle(100);
    EXPECT_TRUE(prompts->alerts.isEmpty());
    scheduler().advance(1);
    ASSERT_TRUE(pumpUntil([&] { return !prompts->alerts.isEmpty(); }));
    EXPECT_EQ(prompts->alerts[0].title, "Update check failed");
}

TEST_F(UpdateManagerTest, SkippedVersionIsQuietInTheBackgroundButOfferedOnRequest) {
    const QByteArray pkg = package();
    serveFeed(feed("2.0", pkg));
    servePackage(pkg);
    settings.setSkippedUpdateVersion("2.0");
    runBackgroundCheck();
    ASSERT_TRUE(pumpUntil([&] { return server->requestsFor("/version-macos.json") == 1; }));
    settle(200);
    EXPECT_EQ(server->requestsFor("/pkg"), 0);
    EXPECT_TRUE(prompts->installOffers.isEmpty());

    manager().checkNow();
    ASSERT_TRUE(pumpUntil([&] { return !prompts->offers.isEmpty(); }));
    EXPECT_FALSE(prompts->offers[0].allowSkip);
}

// --- Silent downloads and the install offer ----------------------------------------------------

TEST_F(UpdateManagerTest, SilentDownloadIsVerifiedThenOffered) {
    const QByteArray pkg = package();
    serveFeed(feed("2.0", pkg));
    servePackage(pkg);
    prompts->installAnswers = {Choice::accept};
    runBackgroundCheck();
    ASSERT_TRUE(pumpUntil([&] { return !installerLaunches().isEmpty(); }));
    EXPECT_TRUE(prompts->progressVersions.isEmpty()) << "no window for a silent download";
    ASSERT_EQ(prompts->installOffers.size(), 1);
    EXPECT_EQ(prompts->installOffers[0].title, "Ostrevan Tovrika 2.0 is downloaded");
    EXPECT_EQ(prompts->installOffers[0].text,
              "The update is ready to install. The app will close and the installer will open.");
    const QString path = UpdateManager::packagePath();
    EXPECT_EQ(installerLaunches(), QStringList{path});
    EXPECT_EQ(readAll(path), pkg);
    // The package waits in a folder of the user's own, not in the shared temporary folder.
    EXPECT_TRUE(path.startsWith(QDir::homePath()));
    EXPECT_FALSE(path.startsWith(QDir::tempPath()));
    EXPECT_EQ(QFileInfo(UpdateManager::packageFolder()).permissions() & 0x0FFF & ~0x0700, 0)
        << "no access for group or others";
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
    // No origin mark is stripped: nothing else is run.
    EXPECT_EQ(world.processes->commands().size(), 1);
    EXPECT_FALSE(world.application->terminated);
    scheduler().advance(2.0);
    EXPECT_TRUE(world.application->terminated);
}

TEST_F(UpdateManagerTest, LaterKeepsThePackageAndSkipRemembersTheVersion) {
    const QByteArray pkg = package();
    serveFeed(feed("2.0", pkg));
    servePackage(pkg);
    prompts->installAnswers = {Choice::later};
    runBackgroundCheck();
    ASSERT_TRUE(pumpUntil([&] { return prompts->installOffers.size() == 1; }));
    EXPECT_EQ(readAll(UpdateManager::packagePath()), pkg);
    EXPECT_FALSE(manager().isBusy());

    // The next daily check downloads it again, replacing the file, and this time it is skipped.
    prompts->installAnswers = {Choice::skip};
    scheduler().advance(86400 - 15);
    ASSERT_TRUE(pumpUntil([&] { return prompts->installOffers.size() == 2; }));
    EXPECT_EQ(server->requestsFor("/pkg"), 2);
    EXPECT_EQ(settings.skippedUpdateVersion(), "2.0");
    EXPECT_FALSE(QFile::exists(UpdateManager::packagePath()));
    EXPECT_TRUE(installerLaunches().isEmpty());
}

TEST_F(UpdateManagerTest, SilentFailuresOnlyLog) {
    serveFeed(feed("2.0", package()));
    server->route("/pkg", {200, "application/octet-stream", "", true, false, true});
    runBackgroundCheck();
    ASSERT_TRUE(pumpUntil([&] { return log().contains("Tovrika update (silent): "); }));
    EXPECT_TRUE(log().contains("Tovrika update (silent): " + kDownloadFailed));
    EXPECT_TRUE(prompts->alerts.isEmpty());
    EXPECT_FALSE(manager().isBusy());
    // The next daily check can try again.
    const QByteArray pkg = package();
    serveFeed(feed("2.0", pkg));
    servePackage(pkg);
    scheduler().advance(86400 - 15);
    ASSERT_TRUE(pumpUntil([&] { return prompts->installOffers.size() == 1; }));
}

// --- User downloads ----------------------------------------------------------------------------

TEST_F(UpdateManagerTest, UserDownloadShowsProgressAndHandsOverAtOnce) {
    const QByteArray pkg = package(QByteArray(600000, 'q'));
    serveFeed(feed("2.0", pkg));
    servePackage(pkg);
    prompts->downloadAnswers = {Choice::accept};
    manager().checkNow();
    ASSERT_TRUE(pumpUntil([&] { return !installerLaunches().isEmpty(); }));
    EXPECT_EQ(prompts->progressVersions, QStringList{"2.0"});
    ASSERT_FALSE(prompts->fractions.isEmpty());
    EXPECT_DOUBLE_EQ(prompts->fractions.last(), 1.0);
    for (double f : prompts->fractions)
        EXPECT_TRUE(f >= 0 && f <= 1);
    EXPECT_TRUE(prompts->installOffers.isEmpty()) << "the user already agreed";
    EXPECT_EQ(prompts->installingCalls, 1);
    EXPECT_TRUE(prompts->alerts.isEmpty());
    ASSERT_NE(prompts->open, nullptr) << "the window shows the installer opening until the app quits";
    scheduler().advance(2.0);
    EXPECT_TRUE(world.application->terminated);
    EXPECT_EQ(prompts->open, nullptr);
}

TEST_F(UpdateManagerTest, WithoutContentLengthTheBarStaysAtZero) {
    const QByteArray pkg = package(QByteArray(300000, 'n'));
    serveFeed(feed("2.0", pkg));
    servePackage(pkg, false);
    prompts->downloadAnswers = {Choice::accept};
    manager().checkNow();
    ASSERT_TRUE(pumpUntil([&] { return !installerLaunches().isEmpty(); }));
    EXPECT_TRUE(prompts->fractions.isEmpty());
    EXPECT_EQ(readAll(UpdateManager::packagePath()), pkg);
}

TEST_F(UpdateManagerTest, PackageChecksRefuseWhatIsNotTheUpdate) {
    const QByteArray pkg = package();
    struct Case {
        const char* name;
        QByteArray served;
        std::optional<QString> digest;
        QString alert; // empty: installed
    } cases[] = {
        {"upper-case digest", pkg, sha(pkg).toUpper(), {}},
        {"wrong digest", pkg, sha("something else"), kDamaged},
        {"digest with blanks", pkg, " " + sha(pkg) + " ", kDamaged},
        {"magic missing", "XAR!" + pkg.mid(4), sha("XAR!" + pkg.mid(4)), kDamaged},
        {"only the magic", "xar!", sha("xar!"), kDamaged},
        {"HTML page sent as the package", "<html>502</html>", sha(pkg), kDamaged},
    };
    for (const Case& c : cases) {
        world.processes = std::make_shared<platform::sim::SimProcesses>();
        platform::install<platform::Processes>(world.processes);
        makeUpdates();
        prompts->alerts.clear();
        QJsonObject o = feed("2.0", pkg);
        o["sha256"] = *c.digest;
        serveFeed(o);
        server->route("/pkg", {200, "application/octet-stream", c.served});
        prompts->downloadAnswers = {Choice::accept};
        manager().checkNow();
        ASSERT_TRUE(pumpUntil([&] { return !installerLaunches().isEmpty() || !prompts->alerts.isEmpty(); }))
            << c.name;
        if (c.alert.isEmpty()) {
            EXPECT_TRUE(prompts->alerts.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(prompts->alerts.size(), 1) << c.name;
        EXPECT_EQ(prompts->alerts[0].title, "Update failed") << c.name;
        EXPECT_EQ(prompts->alerts[0].text, c.alert) << c.name;
        EXPECT_TRUE(installerLaunches().isEmpty()) << c.name;
        EXPECT_FALSE(QFile::exists(UpdateManager::packagePath())) << c.name;
        EXPECT_EQ(prompts->open, nullptr) << c.name;
        EXPECT_FALSE(manager().isBusy()) << c.name;
    }
}

TEST_F(UpdateManagerTest, MissingDigestOrPlainHttpAddressIsNeverDownloaded) {
    const QByteArray pkg = package();
    test::LoopbackServer plain(false);
    plain.route("/pkg", {200, "application/octet-stream", pkg});
    servePackage(pkg);
    QJsonObject noDigest{{"versionName", "2.0"}, {"url", server->url("/pkg").toString()}};
    QJsonObject emptyDigest = feed("2.0", pkg);
    emptyDigest["sha256"] = "";
    QJsonObject overHttp = feed("2.0", pkg);
    overHttp["url"] = plain.url("/pkg").toString();
    const QString unchecked =
        "The update cannot be checked, so it was not downloaded. Please try again later.";
    const QString insecure = "The update is not offered over a secure connection, so it was not downloaded.";
    struct Case {
        const char* name;
        QJsonObject feed;
        QString alert;
    } cases[] = {{"no digest", noDigest, unchecked},
                 {"empty digest", emptyDigest, unchecked},
                 {"http address", overHttp, insecure}};
    for (const Case& c : cases) {
        prompts->alerts.clear();
        serveFeed(c.feed);
        prompts->downloadAnswers = {Choice::accept};
        manager().checkNow();
        ASSERT_TRUE(pumpUntil([&] { return !prompts->alerts.isEmpty(); })) << c.name;
        EXPECT_EQ(prompts->alerts[0].title, "Update failed") << c.name;
        EXPECT_EQ(prompts->alerts[0].text, c.alert) << c.name;
        EXPECT_TRUE(prompts->progressVersions.isEmpty()) << c.name;
        EXPECT_FALSE(manager().isBusy()) << c.name;
    }
    // And in the background the refusal is only logged.
    serveFeed(noDigest);
    runBackgroundCheck();
    ASSERT_TRUE(pumpUntil([&] { return log().contains("Tovrika update (silent): " + unchecked); }));
    settle(100);
    EXPECT_EQ(server->requestsFor("/pkg"), 0);
    EXPECT_EQ(plain.requestsFor("/pkg"), 0);
    EXPECT_TRUE(installerLaunches().isEmpty());
}

TEST_F(UpdateManagerTest, PackageChangedAfterItsCheckIsRefusedAtInstallTime) {
    const QByteArray pkg = package();
    serveFeed(feed("2.0", pkg));
    servePackage(pkg);
    // While the offer waits for the user, someone rewrites the verified file.
    prompts->beforeInstallAnswer = [] {
        QFile f(UpdateManager::packagePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
        f.write("#!/bin/sh\n");
    };
    prompts->installAnswers = {Choice::accept};
    runBackgroundCheck();
    ASSERT_TRUE(pumpUntil([&] { return !prompts->alerts.isEmpty(); }));
    EXPECT_EQ(prompts->alerts[0].title, "Update failed");
    EXPECT_EQ(prompts->alerts[0].text, kDamaged);
    EXPECT_TRUE(installerLaunches().isEmpty());
    EXPECT_FALSE(QFile::exists(UpdateManager::packagePath()));
    scheduler().advance(5);
    EXPECT_FALSE(world.application->terminated);
}

TEST_F(UpdateManagerTest, DownloadFailuresAreShownToTheUser) {
    const QByteArray pkg = package(QByteArray(20000, 'f'));
    const auto notDownloaded = [&](int status) {
        return QString("The update could not be downloaded from %1: the server answered %2. Please try again "
                       "later.")
            .arg(server->url("/pkg").toString())
            .arg(status);
    };
    struct Case {
        const char* name;
        test::ServedResponse response;
        double advance;
        QString alert;
    } cases[] = {
        {"connection closed", {200, "", "", true, false, true}, 0, kDownloadFailed},
        {"cut short", {200, "application/octet-stream", pkg, true, false, false, 100}, 60, kDownloadFailed},
        {"never answers", {200, "", "", true, true}, 60, kDownloadFailed},
        // An error page is no damaged package: the user learns the address and the answer.
        {"not found page", {404, "text/html", "<html>Not found</html>"}, 0, notDownloaded(404)},
        {"server failure", {503, "text/plain", "busy"}, 0, notDownloaded(503)},
        {"gateway error page", {502, "text/html", "<html>502</html>"}, 0, notDownloaded(502)},
    };
    for (const Case& c : cases) {
        prompts->alerts.clear();
        server->requests.clear();
        const qsizetype windows = prompts->progressVersions.size();
        serveFeed(feed("2.0", pkg));
        server->route("/pkg", c.response);
        prompts->downloadAnswers = {Choice::accept};
        manager().checkNow();
        // The download of this case has started and reached the server.
        ASSERT_TRUE(pumpUntil([&] {
            return prompts->progressVersions.size() > windows && server->requestsFor("/pkg") > 0;
        })) << c.name;
        settle(100);
        if (c.advance > 0) {
            EXPECT_TRUE(prompts->alerts.isEmpty()) << c.name;
            scheduler().advance(c.advance);
        }
        ASSERT_TRUE(pumpUntil([&] { return !prompts->alerts.isEmpty(); })) << c.name;
        EXPECT_EQ(prompts->alerts[0].text, c.alert) << c.name;
        EXPECT_EQ(prompts->open, nullptr) << c.name;
        EXPECT_FALSE(manager().isBusy()) << c.name;
        EXPECT_FALSE(QFile::exists(UpdateManager::packagePath() + ".part")) << c.name;
    }
    EXPECT_TRUE(installerLaunches().isEmpty());
}

// --- Cancel --------------------------------------------------------------------------------------

TEST_F(UpdateManagerTest, CancelClosesTheWindowQuietly) {
    const QByteArray pkg = package(QByteArray(20000, 'c'));
    serveFeed(feed("2.0", pkg));
    server->route("/pkg", {200, "application/octet-stream", pkg, true, false, false, 5000});
    prompts->downloadAnswers = {Choice::accept};
    manager().checkNow();
    ASSERT_TRUE(pumpUntil([&] { return !prompts->fractions.isEmpty(); }));
    EXPECT_GT(prompts->fractions.last(), 0.2);
    EXPECT_LT(prompts->fractions.last(), 0.3);
    prompts->cancel();
    EXPECT_EQ(prompts->open, nullptr) << "closed at once";
    EXPECT_FALSE(manager().isBusy());
    scheduler().advance(120);
    settle(200);
    EXPECT_TRUE(prompts->alerts.isEmpty());
    EXPECT_FALSE(QFile::exists(UpdateManager::packagePath() + ".part"));
    EXPECT_TRUE(installerLaunches().isEmpty());
}

TEST_F(UpdateManagerTest, CancelAfterTheCheckPassedNeverLaunchesTheInstaller) {
    const QByteArray pkg = package();
    serveFeed(feed("2.0", pkg));
    servePackage(pkg);
    prompts->downloadAnswers = {Choice::accept};
    manager().checkNow();
    ASSERT_TRUE(pumpUntil([&] { return prompts->open != nullptr; }));
    // Let the download finish and pass its check without running the main-queue hop after it.
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(UpdateManager::packagePath()) && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(QFile::exists(UpdateManager::packagePath()));
    prompts->cancel();
    scheduler().runPending();
    scheduler().advance(5);
    settle(100);
    EXPECT_TRUE(installerLaunches().isEmpty());
    EXPECT_FALSE(world.application->terminated);
    EXPECT_TRUE(prompts->alerts.isEmpty());
    EXPECT_FALSE(QFile::exists(UpdateManager::packagePath()));
}

// --- A background check meeting a running download ---------------------------------------------

TEST_F(UpdateManagerTest, BackgroundCheckLeavesTheUsersDownloadVisible) {
    const QByteArray pkg = package(QByteArray(20000, 'u'));
    serveFeed(feed("2.0", pkg));
    server->route("/pkg", {200, "application/octet-stream", pkg, true, false, false, 1000});
    prompts->downloadAnswers = {Choice::accept};
    manager().checkNow();
    ASSERT_TRUE(pumpUntil([&] { return !prompts->fractions.isEmpty(); }));
    // The daily check finds a still newer version meanwhile.
    serveFeed(feed("2.1", package("other")));
    runBackgroundCheck();
    ASSERT_TRUE(pumpUntil([&] { return server->requestsFor("/version-macos.json") == 2; }));
    settle(100);
    EXPECT_EQ(server->requestsFor("/pkg"), 1);
    // The download still fails loudly, and its window closes.
    scheduler().advance(60);
    ASSERT_TRUE(pumpUntil([&] { return !prompts->alerts.isEmpty(); }));
    EXPECT_EQ(prompts->alerts[0].text, kDownloadFailed);
    EXPECT_EQ(prompts->open, nullptr);
    EXPECT_FALSE(log().contains("(silent)"));
}

TEST_F(UpdateManagerTest, BackgroundCheckDuringAUserDownloadStillInstallsTheUsersVersion) {
    const QByteArray pkg = package(QByteArray(20000, 'v'));
    serveFeed(feed("2.0", pkg));
    server->route("/pkg", {200, "application/octet-stream", pkg, true, true});
    prompts->downloadAnswers = {Choice::accept};
    manager().checkNow();
    ASSERT_TRUE(pumpUntil([&] { return server->requestsFor("/pkg") == 1; }));
    serveFeed(feed("2.1", package("other"), "/pkg21"));
    runBackgroundCheck();
    ASSERT_TRUE(pumpUntil([&] { return server->requestsFor("/version-macos.json") == 2; }));
    settle(100);
    EXPECT_EQ(server->requestsFor("/pkg21"), 0);
    servePackage(pkg);
    server->release();
    ASSERT_TRUE(pumpUntil([&] { return !installerLaunches().isEmpty(); }));
    EXPECT_TRUE(prompts->installOffers.isEmpty()) << "installed at once, as the user asked";
    EXPECT_EQ(prompts->installingCalls, 1);
    EXPECT_EQ(readAll(UpdateManager::packagePath()), pkg);
}

TEST_F(UpdateManagerTest, ChoosingUpdateDuringASilentDownloadShowsItAndInstalls) {
    const QByteArray pkg = package(QByteArray(20000, 's'));
    serveFeed(feed("2.0", pkg));
    server->route("/pkg", {200, "application/octet-stream", pkg, true, false, false, 4000});
    runBackgroundCheck();
    ASSERT_TRUE(pumpUntil([&] { return server->requestsFor("/pkg") == 1; }));
    settle(100);
    EXPECT_TRUE(prompts->progressVersions.isEmpty());

    prompts->downloadAnswers = {Choice::accept};
    manager().checkNow();
    ASSERT_TRUE(pumpUntil([&] { return !prompts->progressVersions.isEmpty(); }));
    EXPECT_EQ(prompts->progressVersions, QStringList{"2.0"});
    ASSERT_FALSE(prompts->fractions.isEmpty());
    EXPECT_NEAR(prompts->fractions.first(), 4000.0 / pkg.size(), 0.01)
        << "the window starts where the download is";
    EXPECT_EQ(server->requestsFor("/pkg"), 1) << "no second download";

    // Once the user watches it, a failure is shown to them.
    scheduler().advance(60);
    ASSERT_TRUE(pumpUntil([&] { return !prompts->alerts.isEmpty(); }));
    EXPECT_EQ(prompts->alerts[0].text, kDownloadFailed);
    EXPECT_EQ(prompts->open, nullptr);
}

TEST_F(UpdateManagerTest, PromotedSilentDownloadInstallsWithoutAskingAgain) {
    const QByteArray pkg = package(QByteArray(20000, 'p'));
    serveFeed(feed("2.0", pkg));
    server->route("/pkg", {200, "application/octet-stream", pkg, true, true});
    runBackgroundCheck();
    ASSERT_TRUE(pumpUntil([&] { return server->requestsFor("/pkg") == 1; }));
    prompts->downloadAnswers = {Choice::accept};
    manager().checkNow();
    ASSERT_TRUE(pumpUntil([&] { return !prompts->progressVersions.isEmpty(); }));
    // A second "Update" brings the same window to the front and starts nothing.
    const int front = prompts->frontings;
    prompts->downloadAnswers = {Choice::accept};
    manager().checkNow();
    ASSERT_TRUE(pumpUntil([&] { return prompts->offers.size() == 2; }));
    EXPECT_GT(prompts->frontings, front);
    EXPECT_EQ(prompts->progressVersions.size(), 1);

    servePackage(pkg);
    server->release();
    ASSERT_TRUE(pumpUntil([&] { return !installerLaunches().isEmpty(); }));
    EXPECT_TRUE(prompts->installOffers.isEmpty());
    EXPECT_EQ(prompts->installingCalls, 1);
    EXPECT_EQ(server->requestsFor("/pkg"), 1);
}

TEST_F(UpdateManagerTest, SwitcherEditionUsesItsOwnFeedAndPackageName) {
    AppMode::overrideForTesting(true);
    const QByteArray pkg = package();
    QJsonObject o = feed("2.0", pkg);
    server->route("/version-quorrin.json", json(o));
    servePackage(pkg);
    prompts->installAnswers = {Choice::later};
    runBackgroundCheck();
    ASSERT_TRUE(pumpUntil([&] { return prompts->installOffers.size() == 1; }));
    EXPECT_EQ(prompts->installOffers[0].title, "Quorrin 2.0 is downloaded");
    EXPECT_TRUE(UpdateManager::packagePath().endsWith("/Quorrin-update.pkg"));
    EXPECT_EQ(readAll(UpdateManager::packagePath()), pkg);
}

// Where no installer exists (as on Linux), the checked package stays and the app keeps running.
TEST_F(UpdateManagerTest, WithoutAnInstallerTheAppStaysAndSaysWhereThePackageIs) {
    struct NoInstaller : platform::sim::SimProcesses {
        std::optional<qint64> startDetached(const QString& program, const QStringList& arguments) override {
            SimProcesses::startDetached(program, arguments);
            return std::nullopt;
        }
    };
    auto processes = std::make_shared<NoInstaller>();
    platform::install<platform::Processes>(processes);
    makeUpdates();
    const QByteArray pkg = package();
    serveFeed(feed("2.0", pkg));
    servePackage(pkg);
    prompts->downloadAnswers = {Choice::accept};
    manager().checkNow();
    ASSERT_TRUE(pumpUntil([&] { return !prompts->alerts.isEmpty(); }));
    EXPECT_EQ(processes->commands().size(), 1);
    EXPECT_EQ(prompts->alerts[0].title, "Update failed");
    EXPECT_EQ(prompts->alerts[0].text,
              "Could not open the installer. The update is saved in " + UpdateManager::packagePath() + ".");
    EXPECT_EQ(readAll(UpdateManager::packagePath()), pkg);
    EXPECT_EQ(prompts->open, nullptr);
    scheduler().advance(5);
    EXPECT_FALSE(world.application->terminated);
    EXPECT_FALSE(manager().isBusy());
}

// --- Transport and size limits -----------------------------------------------------------------

TEST_F(UpdateManagerTest, PlainHttpUpdateServerIsNeverAsked) {
    test::LoopbackServer plain(false);
    const QByteArray pkg = package();
    plain.route("/version-macos.json", json(feed("2.0", pkg)));
    world.defaults->set(UpdateFeed::serverAddressKey, plain.base());
    manager().checkNow();
    ASSERT_TRUE(pumpUntil([&] { return !prompts->alerts.isEmpty(); }));
    EXPECT_EQ(prompts->alerts[0].title, "Update check failed");
    EXPECT_TRUE(log().contains("Tovrika update: refused an update server without https: " + plain.base()));
    settle(100);
    EXPECT_EQ(plain.requestsFor("/version-macos.json"), 0);
    EXPECT_TRUE(prompts->offers.isEmpty());
}

TEST_F(UpdateManagerTest, PackagesOverTheLimitOrTheFeedsSizeAreStoppedAndNotKept) {
    const QByteArray pkg = package(QByteArray(3000, 'p')); // 3004 bytes
    const QString oversized = "The update is larger than allowed, so it was not downloaded.";
    struct Case {
        const char* name;
        qint64 limit;
        qint64 feedSize;
        QByteArray served;
        bool withLength;
        QString alert;
        bool requested;
    } cases[] = {
        {"feed announces more than the limit", 2000, 3004, pkg, true, oversized, false},
        {"server announces more than the limit", 2000, 0, pkg, true, oversized, true},
        {"no length, the body runs past the limit", 2000, 0, pkg, false, oversized, true},
        {"server sends more than the feed's size", 1 << 20, 1000, pkg, false, oversized, true},
        {"server sends less than the feed's size", 1 << 20, 3004, pkg.left(2000), true, kDamaged, true},
        {"within the limit and the feed's size", 3004, 3004, pkg, true, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A package an earlier download saved is not this case's.
        QFile::remove(UpdateManager::packagePath());
        world.processes = std::make_shared<platform::sim::SimProcesses>();
        platform::install<platform::Processes>(world.processes);
        makeUpdates();
        prompts->alerts.clear();
        manager().setPackageSizeLimit(c.limit);
        server->route("/pkg", {200, "application/octet-stream", c.served, c.withLength});
        const int before = server->requestsFor("/pkg");
        QJsonObject o = feed("2.0", pkg);
        o["size"] = c.feedSize;
        serveFeed(o);
        prompts->downloadAnswers = {Choice::accept};
        manager().checkNow();
        ASSERT_TRUE(pumpUntil([&] { return !installerLaunches().isEmpty() || !prompts->alerts.isEmpty(); }));
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(server->requestsFor("/pkg") > before, c.requested);
        if (c.alert.isEmpty()) {
            EXPECT_TRUE(prompts->alerts.isEmpty());
            EXPECT_EQ(installerLaunches().size(), 1);
            continue;
        }
        ASSERT_EQ(prompts->alerts.size(), 1);
        EXPECT_EQ(prompts->alerts[0].title, "Update failed");
        EXPECT_EQ(prompts->alerts[0].text, c.alert);
        EXPECT_TRUE(installerLaunches().isEmpty());
        EXPECT_FALSE(QFile::exists(UpdateManager::packagePath()));
        EXPECT_FALSE(QFile::exists(UpdateManager::packagePath() + ".part"));
    }
    manager().setPackageSizeLimit(UpdateManager::maxPackageBytes);
}

TEST_F(UpdateManagerTest, AnOverlongFeedCountsAsNone) {
    QByteArray body = QJsonDocument(feed("2.0", package())).toJson();
    body.insert(body.lastIndexOf('}'),
                ",\"notes\":\"" + QByteArray(UpdateNetwork::maxReplyBytes, 'n') + "\"");
    server->route("/version-macos.json", {200, "application/json", body});
    manager().checkNow();
    ASSERT_TRUE(pumpUntil([&] { return !prompts->alerts.isEmpty(); }));
    EXPECT_EQ(prompts->alerts[0].title, "Update check failed");
    EXPECT_TRUE(prompts->offers.isEmpty());
}

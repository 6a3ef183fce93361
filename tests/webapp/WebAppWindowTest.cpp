// The web-app role in this process: the site in its window, zoom, content blocking, new windows,
// and the creator building a bundle from the real executable. The engine runs offscreen here.
#include "app/Application.h"
#include "app/LoopbackServer.h"
#include "platform/PropertyList.h"
#include "platform/Services.h"
#include "platform/linux/DesktopEntry.h"
#include "platform/sim/SimWorld.h"
#include "support/TestPaths.h"
#include "webapp/WebAppCreator.h"
#include "webapp/WebAppDelegate.h"
#include "webapp/WebAppNames.h"
#include "webapp/WebAppSupport.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <gtest/gtest.h>

namespace tovrika {
namespace {

const bool engineReady = [] {
    test::prepareWebEngine();
    return true;
}();

QByteArray pageWithAd(quint16 port) {
    return "<html><head><title>Loopback Mail</title></head><body><h1>Inbox</h1>"
           "<img src=\"http://ad.doubleclick.net:" +
           QByteArray::number(port) +
           "/banner.png\"><img src=\"/ok.png\">"
           "<div class=\"adsbygoogle\" id=\"ad\">advert</div>"
           "<a id=\"open\" href=\"/second.html\" target=\"_blank\">open</a></body></html>";
}

QByteArray pngBytes(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x * 7 % 256, y * 13 % 256, (x ^ y) % 256, 255));
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

class WebAppWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engineReady);
        world.install();
        server.route("/", {200, "text/html", pageWithAd(server.serverPort())});
        server.route("/ok.png", {200, "image/png", pngBytes(4, 4)});
        server.route("/banner.png", {200, "image/png", pngBytes(4, 4)});
        server.route("/second.html",
                     {200, "text/html", "<html><head><title>Second</title></head><body>2</body></html>"});
        server.route("/untitled", {200, "text/html", "<html><body>no title</body></html>"});
        setSite(server.url("/"));
    }
    void TearDown() override {
        delegate.reset();
        platform::services().clear();
    }
    void setSite(const QUrl& url) {
        world.bundle->set({}, QVariantMap{{"CFBundleName", "Mail"},
                                          {"CFBundleIdentifier", "com.tovrika.webapp.mail.test"},
                                          {"TovrikaWebAppURL", url.toString()}});
    }
    // Starts the role and waits for the first page.
    void start() {
        delegate = std::make_unique<WebAppDelegate>(application, *world.bundle, *world.defaults,
                                                    world.application.get());
        loaded = 0;
        delegate->applicationDidFinishLaunching();
        ASSERT_NE(delegate->webView(), nullptr);
        QObject::connect(delegate->webView()->page(), &QWebEnginePage::loadFinished,
                         [this](bool) { ++loaded; });
        ASSERT_TRUE(test::waitFor([this] { return loaded > 0; }));
    }
    void reloadAndWait() {
        const int before = loaded;
        ASSERT_TRUE(test::waitFor([&] { return loaded > before; }));
    }
    QString js(const QString& script) {
        QString result;
        bool done = false;
        delegate->webView()->page()->runJavaScript(script, [&](const QVariant& v) {
            result = v.toString();
            done = true;
        });
        EXPECT_TRUE(test::waitFor([&] { return done; }));
        return result;
    }

    platform::sim::SimWorld world;
    test::LoopbackServer server{false};
    Application application;
    std::unique_ptr<WebAppDelegate> delegate;
    int loaded = 0;
};

TEST_F(WebAppWindow, ShowsTheSiteAndBlocksAdsUntilSwitchedOff) {
    start();
    EXPECT_TRUE(test::waitFor([this] { return delegate->window()->windowTitle() == "Loopback Mail"; }));
    EXPECT_EQ(delegate->webView()->page()->profile()->httpUserAgent(),
              QString::fromLatin1(WebAppDelegate::userAgent()));
    EXPECT_FALSE(delegate->webView()->page()->profile()->isOffTheRecord());
    EXPECT_EQ(server.requestsFor("/ok.png"), 1);
    EXPECT_EQ(server.requestsFor("/banner.png"), 0) << "the ad request never reached the server";
    ASSERT_TRUE(delegate->adBlockMenuItem()->isChecked());
    EXPECT_TRUE(test::waitFor(
        [this] { return js("getComputedStyle(document.getElementById('ad')).display") == "none"; }));

    // Off: the same page asks the ad host, which reaches the loopback server.
    delegate->toggleAdBlock();
    reloadAndWait();
    EXPECT_FALSE(delegate->adBlockMenuItem()->isChecked());
    EXPECT_EQ(world.defaults->object("TovrikaWebAppBlockAds"), QVariant(false));
    EXPECT_TRUE(test::waitFor([this] { return server.requestsFor("/banner.png") == 1; }));
    EXPECT_EQ(js("getComputedStyle(document.getElementById('ad')).display"), "block");

    delegate->toggleAdBlock();
    reloadAndWait();
    EXPECT_TRUE(delegate->adBlockMenuItem()->isChecked());
    EXPECT_EQ(server.requestsFor("/ok.png"), 3);
    EXPECT_EQ(server.requestsFor("/banner.png"), 1);
}

TEST_F(WebAppWindow, ZoomIsClampedStoredAndKeptAcrossARestart) {
    world.defaults->set("TovrikaWebAppPageZoom", 5.0);
    start();
    EXPECT_DOUBLE_EQ(delegate->webView()->page()->zoomFactor(), 3.0);
    delegate->zoomIn();
    EXPECT_DOUBLE_EQ(delegate->webView()->page()->zoomFactor(), 3.0);
    EXPECT_DOUBLE_EQ(world.defaults->object("TovrikaWebAppPageZoom").toDouble(), 3.0);
    delegate->zoomActual();
    delegate->zoomIn();
    delegate->zoomIn();
    EXPECT_DOUBLE_EQ(delegate->webView()->page()->zoomFactor(), 1.2);

    delegate.reset();
    start();
    EXPECT_DOUBLE_EQ(delegate->webView()->page()->zoomFactor(), 1.2);
    delegate->zoomOut();
    EXPECT_DOUBLE_EQ(world.defaults->object("TovrikaWebAppPageZoom").toDouble(), 1.1);
}

TEST_F(WebAppWindow, PageWithoutTitleKeepsTheAppName) {
    setSite(server.url("/untitled"));
    start();
    QCoreApplication::processEvents();
    EXPECT_EQ(delegate->window()->windowTitle(), "Mail");
}

TEST_F(WebAppWindow, TargetBlankLinkOpensAWindow) {
    start();
    EXPECT_TRUE(delegate->popupWindows().isEmpty());
    js("document.getElementById('open').click(); 'clicked'");
    ASSERT_TRUE(test::waitFor([this] { return delegate->popupWindows().size() == 1; }));
    QMainWindow* popup = delegate->popupWindows().first();
    EXPECT_TRUE(test::waitFor([popup] { return popup->windowTitle() == "Second"; }));
    EXPECT_EQ(server.requestsFor("/second.html"), 1);
    popup->close();
    EXPECT_TRUE(test::waitFor([this] { return delegate->popupWindows().isEmpty(); }));
}

TEST_F(WebAppWindow, ClearingHistoryKeepsCookiesAndClearingSiteDataDropsThem) {
    start();
    js("document.cookie = 'login=yes; max-age=3600'; localStorage.setItem('k', 'v'); 'set'");
    ASSERT_EQ(js("document.cookie"), "login=yes");

    delegate->clearData(false);
    reloadAndWait();
    EXPECT_EQ(js("document.cookie"), "login=yes");
    EXPECT_EQ(js("String(localStorage.getItem('k'))"), "v");
    EXPECT_EQ(world.defaults->object("TovrikaWebAppClearCacheOnStart"), QVariant(true));

    delegate->clearData(true);
    reloadAndWait();
    EXPECT_EQ(js("document.cookie"), "");
    EXPECT_EQ(js("String(localStorage.getItem('k'))"), "null");
    // The storage folders of every origin go at the next start, before the profile opens them.
    EXPECT_EQ(world.defaults->object("TovrikaWebAppClearSiteDataOnStart"), QVariant(true));
    delegate.reset();
    start();
    EXPECT_FALSE(world.defaults->object("TovrikaWebAppClearSiteDataOnStart").isValid());
    EXPECT_FALSE(world.defaults->object("TovrikaWebAppClearCacheOnStart").isValid());
}

TEST_F(WebAppWindow, PermissionsFollowTheRequestingOrigin) {
    start();
    const QString ask =
        "Notification.requestPermission().then(function(p) { document.title = 'perm:' + p; }); 'asked'";
    js(ask);
    EXPECT_TRUE(test::waitFor([this] { return delegate->window()->windowTitle() == "perm:granted"; }));

    // The same server under another name is another origin: not the web app's site.
    QUrl other = server.url("/");
    other.setHost("localhost");
    delegate->webView()->load(other);
    reloadAndWait();
    js(ask);
    EXPECT_TRUE(test::waitFor([this] { return delegate->window()->windowTitle() == "perm:denied"; }));
}

TEST_F(WebAppWindow, WithoutAnAddressTheRoleEnds) {
    for (const QVariantMap& info :
         {QVariantMap{{"CFBundleName", "Mail"}}, QVariantMap{{"TovrikaWebAppURL", 12}},
          QVariantMap{{"TovrikaWebAppURL", "not an address"}}}) {
        world.bundle->set({}, info);
        world.log->clear();
        delegate = std::make_unique<WebAppDelegate>(application, *world.bundle, *world.defaults,
                                                    world.application.get());
        delegate->applicationDidFinishLaunching();
        EXPECT_EQ(delegate->window(), nullptr);
        EXPECT_TRUE(world.log->contains("Tovrika web-app: no TovrikaWebAppURL in Info.plist"));
    }
}

// The creator's prompt and alerts, answered by the test.
class ScriptedUi : public WebAppCreatorUi {
public:
    std::optional<Fields> askAddressAndName() override {
        ++asked;
        if (onAsk) onAsk();
        return answer;
    }
    void showError(const QString& message) override { errors << message; }
    std::optional<Fields> answer;
    std::function<void()> onAsk;
    int asked = 0;
    QStringList errors;
};

class WebAppCreatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        world.install();
        ui = std::make_shared<ScriptedUi>();
        WebAppCreator::setUi(ui);
        WebAppCreator::Environment env;
        env.executablePath = test::executablePath();
        env.resourcesPath = test::bundlesDir() + "/Tovrika.app/Contents/Resources";
        env.localizations = {"en", "ru"};
        env.applicationsFolder = tmp.path() + "/Applications";
        env.desktopEntriesFolder = tmp.path() + "/applications";
        env.temporaryFolder = tmp.path();
        WebAppCreator::setEnvironment(env);
        server.route("/favicon.png", {200, "image/png", pngBytes(64, 64)});
    }
    void TearDown() override {
        test::waitFor([] { return !WebAppCreator::isCreating(); });
        WebAppCreator::setUi(nullptr);
        WebAppCreator::setEnvironment(std::nullopt);
        platform::services().clear();
    }
    WebAppCreator::Services services() {
        return {world.application.get(), world.workspace.get(), world.bundle.get(), world.defaults.get()};
    }

    QTemporaryDir tmp;
    platform::sim::SimWorld world;
    std::shared_ptr<ScriptedUi> ui;
    test::LoopbackServer server{false};
};

TEST_F(WebAppCreatorTest, BuildsInstallsAndOpensTheWebApp) {
    const QString address = server.url("/inbox").toString();
    ui->answer = WebAppCreatorUi::Fields{"  " + address + " ", "Loopback Mail"};
    WebAppCreator::promptAndCreate(services());
    EXPECT_TRUE(WebAppCreator::isCreating());
    // A second request while the first builds is refused and leaves it alone.
    WebAppCreator::promptAndCreate(services());
    EXPECT_EQ(ui->errors, QStringList{"A web app is already being created. Please wait until it finishes."});
    EXPECT_EQ(ui->asked, 1);
    ASSERT_TRUE(test::waitFor([] { return !WebAppCreator::isCreating(); }, 60000));
    ASSERT_EQ(ui->errors.size(), 1) << ui->errors.join("; ").toStdString();
    SCOPED_TRACE(world.log->lines().join("\n").toStdString());

    const QString app = tmp.path() + "/Applications/Loopback Mail.app";
    const auto info = platform::PropertyList::readFile(app + "/Contents/Info.plist");
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->toMap().value("TovrikaWebAppURL").toString(), address);
    EXPECT_EQ(info->toMap().value("CFBundleIconFile").toString(), "AppIcon");
    EXPECT_EQ(QFileInfo(app + "/Contents/MacOS/Loopback_Mail").size(),
              QFileInfo(test::executablePath()).size());
    EXPECT_FALSE(QImageReader(app + "/Contents/Resources/AppIcon.icns").read().isNull());
    EXPECT_EQ(server.requestsFor("/favicon.png"), 1);
    const QString entry = tmp.path() + "/applications/" +
                          WebAppNames::bundleIdentifier("Loopback Mail", QUrl(address)) + ".desktop";
    const auto desktop = platform::linux_backend::DesktopEntry::read(entry);
    ASSERT_TRUE(desktop.has_value());
    EXPECT_EQ(desktop->arguments(), QStringList{app + "/Contents/MacOS/Loopback_Mail"});
    EXPECT_EQ(desktop->icon, app + "/Contents/Resources/AppIcon.png");
    EXPECT_FALSE(QImage(desktop->icon).isNull());
    EXPECT_EQ(world.workspace->revealed, QStringList{app});
    ASSERT_EQ(world.workspace->openedApplications.size(), 1);
    EXPECT_EQ(world.workspace->openedApplications.first().bundlePath, app);
    EXPECT_TRUE(world.log->contains("Tovrika webapp: created " + app));
}

TEST_F(WebAppCreatorTest, CopiesTheRunningBundlesExecutableAndLanguages) {
    WebAppCreator::setEnvironment(std::nullopt);
    const QString suite = tmp.path() + "/Suite.app";
    QDir().mkpath(suite + "/Contents/Resources");
    for (const char* table : {"tovrika_ru.qm", "tovrika_de.qm", "other.qm"}) {
        QFile f(suite + "/Contents/Resources/" + table);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    world.bundle->set(suite, QVariantMap{{"CFBundleExecutable", "Tovrika"}});
    const auto env = WebAppCreator::environment(world.bundle.get());
    EXPECT_EQ(env.executablePath, suite + "/Contents/MacOS/Tovrika");
    EXPECT_EQ(env.localizations, (QStringList{"en", "de", "ru"}));
    world.bundle->set(
        suite, QVariantMap{{"CFBundleExecutable", "Tovrika"}, {"CFBundleLocalizations", QVariantList{"ru"}}});
    EXPECT_EQ(WebAppCreator::environment(world.bundle.get()).localizations, QStringList{"ru"});
}

TEST_F(WebAppCreatorTest, RefusalsMakeNothing) {
    struct Case {
        std::optional<WebAppCreatorUi::Fields> answer;
        bool error;
    };
    const Case cases[] = {
        {std::nullopt, false}, // cancelled
        // No address, or none that parses: nothing is made, and the user is told why.
        {WebAppCreatorUi::Fields{"https://", "X"}, true},
        {WebAppCreatorUi::Fields{" ", "X"}, true},
        {WebAppCreatorUi::Fields{"https://exa mple.org", "X"}, true},
        {WebAppCreatorUi::Fields{"example.org", "../../escape"}, true},
        {WebAppCreatorUi::Fields{"example.org", ".hidden"}, true},
    };
    for (const Case& c : cases) {
        ui->answer = c.answer;
        ui->errors.clear();
        WebAppCreator::promptAndCreate(services());
        EXPECT_FALSE(WebAppCreator::isCreating());
        EXPECT_EQ(ui->errors.size(), c.error ? 1 : 0);
        if (c.answer && !WebAppNames::normalizeAddress(c.answer->address)) {
            ASSERT_EQ(ui->errors.size(), 1);
            EXPECT_EQ(ui->errors.first(), WebAppNames::addressProblem(c.answer->address));
            EXPECT_FALSE(ui->errors.first().isEmpty());
            EXPECT_TRUE(world.log->contains("Tovrika webapp: nothing created — " + ui->errors.first()));
        }
    }
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/Applications"));
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

} // namespace
} // namespace tovrika

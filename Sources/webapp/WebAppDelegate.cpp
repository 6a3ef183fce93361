#include "webapp/WebAppDelegate.h"
#include "app/Application.h"
#include "platform/ApplicationHost.h"
#include "platform/Bundle.h"
#include "platform/Defaults.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "webapp/WebAppBundle.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWebEngineCookieStore>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace tovrika {
namespace {

QString text(const char* source) {
    return QCoreApplication::translate("tovrika::WebAppDelegate", source);
}

constexpr const char* adBlockScriptName = "TovrikaAdBlockStyle";
// Set by "Clear cookies and site data…": the storage folders go before the next start opens them.
constexpr const char* clearSiteDataKey = "TovrikaWebAppClearSiteDataOnStart";
// Set by "Clear browsing history…": the disk cache goes before the next start opens it.
constexpr const char* clearCacheKey = "TovrikaWebAppClearCacheOnStart";

// The style rules of the list as a script that adds them to every page whose address they match.
QString styleScript(const CompiledContentRules& rules) {
    QJsonArray pairs;
    for (const auto& [pattern, selector] : rules.hide)
        pairs.append(QJsonArray{pattern.pattern(), selector + " { display: none !important; }"});
    return "(function() { var rules = " +
           QString::fromUtf8(QJsonDocument(pairs).toJson(QJsonDocument::Compact)) +
           "; var css = []; for (var i = 0; i < rules.length; i++) {"
           " try { if (new RegExp(rules[i][0], 'i').test(location.href)) css.push(rules[i][1]); } catch (e) "
           "{} }"
           " if (!css.length) return; var style = document.createElement('style');"
           " style.setAttribute('data-tovrika-adblock', ''); style.textContent = css.join('\\n');"
           " (document.head || document.documentElement).appendChild(style); })();";
}

bool isAddressTitle(const QString& title, const QUrl& url) {
    if (title.isEmpty() || title == "about:blank") return true;
    QString bare = url.toString(QUrl::RemoveScheme);
    if (bare.startsWith("//")) bare = bare.mid(2);
    return title == url.toString() || title == bare;
}

class WebAppPage : public QWebEnginePage {
public:
    WebAppPage(QWebEngineProfile* profile, QObject* parent, std::function<QWebEnginePage*()> openWindow)
        : QWebEnginePage(profile, parent), openWindow_(std::move(openWindow)) {}

protected:
    QWebEnginePage* createWindow(WebWindowType) override { return openWindow_ ? openWindow_() : nullptr; }

private:
    std::function<QWebEnginePage*()> openWindow_;
};

} // namespace

// Refuses requests that the rule list blocks while blocking is on. Runs on the UI thread.
class WebAppInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (enabled && rules && rules->blocks(info.requestUrl())) info.block(true);
    }
    bool enabled = false;
    const CompiledContentRules* rules = nullptr;
};

WebAppDelegate::WebAppDelegate(Application& app, platform::Bundle& bundle, platform::Defaults& defaults,
                               platform::ApplicationHost* application)
    : app_(app), bundle_(bundle), defaults_(defaults), application_(application) {}

WebAppDelegate::~WebAppDelegate() {
    // Pages go before their profile.
    for (auto& popup : popups_)
        delete popup.data();
    delete window_.data();
    delete profile_;
}

const char* WebAppDelegate::userAgent() {
    return "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
           "Version/17.5 Safari/605.1.15";
}

void WebAppDelegate::applicationDidFinishLaunching() {
    const auto info = bundle_.infoDictionary().value_or(QVariantMap{});
    const QVariant address = info.value(WebAppBundle::urlKey);
    site_ = address.typeId() == QMetaType::QString ? QUrl(address.toString(), QUrl::StrictMode) : QUrl();
    if (!site_.isValid() || site_.scheme().isEmpty()) {
        platform::log(QString::fromUtf8("Tovrika web-app: no TovrikaWebAppURL in Info.plist — exiting"));
        app_.terminate();
        return;
    }
    for (const char* key : {"CFBundleDisplayName", "CFBundleName"}) {
        const QVariant v = info.value(key);
        if (v.typeId() == QMetaType::QString && !v.toString().isEmpty()) {
            name_ = v.toString();
            break;
        }
    }
    if (name_.isEmpty()) name_ = site_.host().isEmpty() ? QStringLiteral("Web App") : site_.host();
    identifier_ = info.value("CFBundleIdentifier").toString();
    if (identifier_.isEmpty()) identifier_ = "com.tovrika.webapp.unnamed";
    QGuiApplication::setApplicationDisplayName(name_);

    clearPendingSiteData();
    // One named profile per web app: its cookies and storage survive restarts and stay apart
    // from every other web app's.
    profile_ = new QWebEngineProfile(identifier_);
    profile_->setPersistentStoragePath(platform::Paths::applicationSupport() + "/WebApps/" + identifier_);
    profile_->setCachePath(platform::Paths::caches() + "/WebApps/" + identifier_);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    profile_->setHttpUserAgent(QString::fromLatin1(userAgent()));
    interceptor_ = std::make_unique<WebAppInterceptor>();
    profile_->setUrlRequestInterceptor(interceptor_.get());

    window_ = new QMainWindow;
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    window_->setWindowTitle(name_);
    window_->resize(1200, 800);
    webView_ = makeView(window_);
    window_->setCentralWidget(webView_);
    buildMenus();

    const QVariant stored = defaults_.object(WebAppPolicy::zoomDefaultsKey);
    const double zoom = WebAppPolicy::startZoom(stored.canConvert<double>() ? stored.toDouble() : 0.0);
    webView_->page()->setZoomFactor(zoom);

    // The rule list is ready before the first request goes out.
    adBlockRuleList_ = ContentRuleStore(platform::Paths::applicationSupport() + "/ContentRules")
                           .load(ContentRules::builtInJson());
    applyContentBlocking();

    QPointer<QMainWindow> weakWindow = window_;
    QObject::connect(webView_->page(), &QWebEnginePage::titleChanged, window_,
                     [this, weakWindow](const QString& title) {
                         if (!weakWindow || !webView_) return;
                         if (!isAddressTitle(title, webView_->page()->url()))
                             weakWindow->setWindowTitle(title);
                     });
    webView_->load(site_);

    // Placed by its content rectangle, so the frame the window manager adds stays on screen.
    if (const QScreen* screen = window_->screen())
        window_->setGeometry(WebAppPolicy::startGeometry(screen->availableGeometry()));
    window_->show();
    window_->raise();
    window_->activateWindow();
    if (application_) application_->activate();

    // Nothing on this desktop can bring a hidden window back (no dock), so closing the last
    // window ends the web app; the platform asks the delegate, Qt only reports the event.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(app, &QGuiApplication::lastWindowClosed, window_, [this] {
            if (applicationShouldTerminateAfterLastWindowClosed()) app_.terminate();
        });
}

bool WebAppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows) {
    if (!hasVisibleWindows && window_) {
        window_->show();
        window_->raise();
        window_->activateWindow();
    }
    return true;
}

QWebEngineView* WebAppDelegate::makeView(QWidget* parent) {
    auto* view = new QWebEngineView(parent);
    auto* page =
        new WebAppPage(profile_, view, [this] { return openPopup()->findChild<QWebEngineView*>()->page(); });
    view->setPage(page);
    auto* settings = page->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    QObject::connect(page, &QWebEnginePage::fullScreenRequested,
                     [](QWebEngineFullScreenRequest request) { request.accept(); });
    QObject::connect(page, &QWebEnginePage::featurePermissionRequested, page,
                     [this, page](const QUrl& origin, QWebEnginePage::Feature feature) {
                         decidePermission(page, origin, int(feature));
                     });
    QObject::connect(page, &QWebEnginePage::windowCloseRequested, view, [view] {
        if (QWidget* w = view->window()) w->close();
    });
    return view;
}

QMainWindow* WebAppDelegate::openPopup() {
    auto* popup = new QMainWindow;
    popup->setAttribute(Qt::WA_DeleteOnClose, true);
    popup->setWindowTitle(name_);
    popup->resize(900, 700);
    QWebEngineView* view = makeView(popup);
    popup->setCentralWidget(view);
    view->page()->setZoomFactor(webView_ ? webView_->page()->zoomFactor() : 1.0);
    QObject::connect(view->page(), &QWebEnginePage::titleChanged, popup, [popup, view](const QString& title) {
        if (!isAddressTitle(title, view->page()->url())) popup->setWindowTitle(title);
    });
    popups_.append(popup);
    // Cascaded over the main window, so it reads as this web app's window.
    if (window_) popup->move(window_->pos() + QPoint(40, 40));
    popup->show();
    return popup;
}

QList<QMainWindow*> WebAppDelegate::popupWindows() const {
    QList<QMainWindow*> out;
    for (const auto& p : popups_)
        if (p) out << p.data();
    return out;
}

void WebAppDelegate::buildMenus() {
    QMenuBar* bar = window_->menuBar();
    auto add = [this](QMenu* menu, const QString& title, std::function<void()> action,
                      QList<QKeySequence> keys = {}) {
        QAction* a = menu->addAction(title);
        a->setShortcuts(keys);
        QObject::connect(a, &QAction::triggered, window_, [action] { action(); });
        return a;
    };
    auto webAction = [this](QWebEnginePage::WebAction action) {
        return [this, action] {
            if (webView_) webView_->page()->triggerAction(action);
        };
    };

    QMenu* appMenu = bar->addMenu(name_);
    add(appMenu, text("About %1").arg(name_), [this] {
        QMessageBox::about(window_, text("About %1").arg(name_), name_ + "\n" + site_.toString());
    });
    appMenu->addSeparator();
    add(appMenu, text("Clear browsing history…"), [this] { clearBrowsingHistory(); });
    add(appMenu, text("Clear cookies and site data…"), [this] { clearCookies(); });
    appMenu->addSeparator();
    add(appMenu, text("Quit %1").arg(name_), [this] { app_.terminate(); }, {QKeySequence::Quit});

    QMenu* edit = bar->addMenu(text("Edit"));
    add(edit, text("Undo"), webAction(QWebEnginePage::Undo), {QKeySequence::Undo});
    add(edit, text("Redo"), webAction(QWebEnginePage::Redo), {QKeySequence::Redo});
    edit->addSeparator();
    add(edit, text("Cut"), webAction(QWebEnginePage::Cut), {QKeySequence::Cut});
    add(edit, text("Copy"), webAction(QWebEnginePage::Copy), {QKeySequence::Copy});
    add(edit, text("Paste"), webAction(QWebEnginePage::Paste), {QKeySequence::Paste});
    add(edit, text("Paste and Match Style"), webAction(QWebEnginePage::PasteAndMatchStyle),
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_V)});
    add(edit, text("Delete"), [this] {
        if (webView_) webView_->page()->runJavaScript("document.execCommand('delete')");
    });
    add(edit, text("Select All"), webAction(QWebEnginePage::SelectAll), {QKeySequence::SelectAll});

    QMenu* view = bar->addMenu(text("View"));
    add(view, text("Actual Size"), [this] { zoomActual(); }, {QKeySequence(Qt::CTRL | Qt::Key_0)});
    add(view, text("Zoom In"), [this] { zoomIn(); },
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    add(view, text("Zoom Out"), [this] { zoomOut(); }, {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
    view->addSeparator();
    add(view, text("Reload"), [this] { reload(); }, {QKeySequence(Qt::CTRL | Qt::Key_R)});
    view->addSeparator();
    adBlockMenuItem_ = add(view, text("Block ads"), [this] { toggleAdBlock(); });
    adBlockMenuItem_->setCheckable(true);
    adBlockMenuItem_->setChecked(isAdBlockEnabled());

    QMenu* windows = bar->addMenu(text("Window"));
    add(windows, text("Minimize"), [this] { window_->showMinimized(); },
        {QKeySequence(Qt::CTRL | Qt::Key_M)});
    add(windows, text("Zoom"),
        [this] { window_->isMaximized() ? window_->showNormal() : window_->showMaximized(); });
    windows->addSeparator();
    add(windows, text("Bring All to Front"), [this] {
        for (QMainWindow* w : popupWindows())
            w->raise();
        window_->raise();
        window_->activateWindow();
    });
}

bool WebAppDelegate::isAdBlockEnabled() const {
    const QVariant v = defaults_.object(ContentRules::defaultsKey);
    return v.typeId() == QMetaType::Bool ? v.toBool() : true;
}

void WebAppDelegate::applyContentBlocking() {
    const bool on = isAdBlockEnabled() && adBlockRuleList_.has_value();
    interceptor_->rules = adBlockRuleList_ ? &*adBlockRuleList_ : nullptr;
    interceptor_->enabled = on;
    QWebEngineScriptCollection& scripts = *profile_->scripts();
    for (const QWebEngineScript& s : scripts.find(adBlockScriptName))
        scripts.remove(s);
    if (!on) return;
    QWebEngineScript script;
    script.setName(adBlockScriptName);
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(styleScript(*adBlockRuleList_));
    scripts.insert(script);
}

void WebAppDelegate::toggleAdBlock() {
    const bool on = !isAdBlockEnabled();
    defaults_.set(ContentRules::defaultsKey, on);
    if (adBlockMenuItem_) adBlockMenuItem_->setChecked(on);
    if (!webView_ || !adBlockRuleList_) return;
    applyContentBlocking();
    webView_->reload();
}

void WebAppDelegate::setZoom(double zoom, bool store) {
    if (!webView_) return;
    webView_->page()->setZoomFactor(zoom);
    if (store) defaults_.set(WebAppPolicy::zoomDefaultsKey, zoom);
}

void WebAppDelegate::zoomIn() {
    if (webView_) setZoom(WebAppPolicy::steppedZoom(webView_->page()->zoomFactor(), +1), true);
}

void WebAppDelegate::zoomOut() {
    if (webView_) setZoom(WebAppPolicy::steppedZoom(webView_->page()->zoomFactor(), -1), true);
}

void WebAppDelegate::zoomActual() {
    setZoom(1.0, true);
}

void WebAppDelegate::reload() {
    if (webView_) webView_->reload();
}

void WebAppDelegate::clearBrowsingHistory() {
    confirmAndClear(
        text("Clear browsing history?"),
        text("This will erase navigation history, the disk and memory caches, and the back-forward "
             "list for this web app."),
        false);
}

void WebAppDelegate::clearCookies() {
    confirmAndClear(text("Clear cookies and site data?"),
                    text("Cookies, localStorage, IndexedDB and other persisted website data will be removed. "
                         "You'll be logged out of every site inside this web app."),
                    true);
}

void WebAppDelegate::confirmAndClear(const QString& message, const QString& informative, bool siteData) {
    QMessageBox box(window_);
    box.setText(message);
    box.setInformativeText(informative);
    QPushButton* clear = box.addButton(text("Clear"), QMessageBox::AcceptRole);
    box.addButton(text("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(clear);
    box.exec();
    if (box.clickedButton() == clear) clearData(siteData);
}

void WebAppDelegate::clearData(bool siteData) {
    if (!webView_) return;
    if (!siteData) {
        // The engine's own cache clearing takes the cookies with it, so the disk cache folder
        // goes before the next start instead, and this reload bypasses the cache.
        profile_->clearAllVisitedLinks();
        webView_->page()->history()->clear();
        defaults_.set(clearCacheKey, true);
        webView_->page()->triggerAction(QWebEnginePage::ReloadAndBypassCache);
        return;
    }
    profile_->cookieStore()->deleteAllCookies();
    // Storage of the open page goes now; every origin's storage folder goes before next start.
    webView_->page()->runJavaScript("try { localStorage.clear(); sessionStorage.clear(); } catch (e) {}"
                                    "try { indexedDB.databases().then(function(l) { "
                                    "l.forEach(function(d) { indexedDB.deleteDatabase(d.name); "
                                    "}); }); } catch (e) {}",
                                    QWebEngineScript::ApplicationWorld);
    defaults_.set(clearSiteDataKey, true);
    webView_->reload();
}

void WebAppDelegate::clearPendingSiteData() {
    platform::Defaults& defaults = defaults_;
    if (defaults.object(clearCacheKey).toBool()) {
        QDir(platform::Paths::caches() + "/WebApps/" + identifier_).removeRecursively();
        defaults.remove(clearCacheKey);
    }
    if (defaults.object(clearSiteDataKey).toBool() != true) return;
    const QString root = platform::Paths::applicationSupport() + "/WebApps/" + identifier_;
    for (const char* folder : {"Local Storage", "Session Storage", "IndexedDB", "databases", "Service Worker",
                               "WebStorage", "File System"})
        QDir(root + "/" + folder).removeRecursively();
    defaults.remove(clearSiteDataKey);
}

void WebAppDelegate::decidePermission(QWebEnginePage* page, const QUrl& origin, int featureValue) {
    const auto feature = QWebEnginePage::Feature(featureValue);
    WebFeature kind = WebFeature::other;
    switch (feature) {
    case QWebEnginePage::Notifications:
        kind = WebFeature::notifications;
        break;
    case QWebEnginePage::Geolocation:
        kind = WebFeature::geolocation;
        break;
    case QWebEnginePage::MediaVideoCapture:
        kind = WebFeature::camera;
        break;
    case QWebEnginePage::MediaAudioCapture:
        kind = WebFeature::microphone;
        break;
    case QWebEnginePage::MediaAudioVideoCapture:
        kind = WebFeature::cameraAndMicrophone;
        break;
    default:
        break;
    }
    // The desktop has no location permission of its own: the user decides.
    const PermissionDecision decision =
        WebAppPolicy::decide(kind, origin, site_, LocationAuthorization::notDetermined);
    if (decision != PermissionDecision::askUser) {
        page->setFeaturePermission(origin, feature,
                                   decision == PermissionDecision::grant
                                       ? QWebEnginePage::PermissionGrantedByUser
                                       : QWebEnginePage::PermissionDeniedByUser);
        return;
    }
    QString what = kind == WebFeature::geolocation  ? text("your location")
                   : kind == WebFeature::camera     ? text("the camera")
                   : kind == WebFeature::microphone ? text("the microphone")
                                                    : text("the camera and the microphone");
    auto* view = qobject_cast<QWidget*>(page->parent());
    auto* box = new QMessageBox(view ? view->window() : window_.data());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setText(text("Allow %1 to use %2?").arg(origin.host(), what));
    QPushButton* allow = box->addButton(text("Allow"), QMessageBox::AcceptRole);
    box->addButton(text("Don't Allow"), QMessageBox::RejectRole);
    QPointer<QWebEnginePage> weakPage = page;
    QObject::connect(box, &QMessageBox::finished, box, [box, allow, weakPage, origin, feature](int) {
        if (!weakPage) return;
        weakPage->setFeaturePermission(origin, feature,
                                       box->clickedButton() == allow
                                           ? QWebEnginePage::PermissionGrantedByUser
                                           : QWebEnginePage::PermissionDeniedByUser);
    });
    box->open();
}

} // namespace tovrika

#pragma once
// The generated web app's application delegate: one browser window for one site, with its own
// persistent profile, remembered zoom, content blocking, data clearing and permission answers.
#include "app/ApplicationDelegate.h"
#include "webapp/WebAppContentRules.h"
#include "webapp/WebAppPolicy.h"

#include <QAction>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWebEngineView>
#include <memory>
#include <optional>

class QWebEngineProfile;
class QWebEnginePage;

namespace tovrika {

namespace platform {
class ApplicationHost;
class Bundle;
class Defaults;
} // namespace platform

class Application;
class WebAppInterceptor;

class WebAppDelegate : public ApplicationDelegate {
public:
    // `app` ends the web app when its address is missing or its last window closes. `bundle` is the
    // web app's own (its site and name), `defaults` keep its zoom, blocking and pending clearing,
    // `application` (may be absent) brings it to the front. All outlive the delegate.
    WebAppDelegate(Application& app, platform::Bundle& bundle, platform::Defaults& defaults,
                   platform::ApplicationHost* application);
    ~WebAppDelegate() override;

    void applicationDidFinishLaunching() override;
    bool applicationShouldTerminateAfterLastWindowClosed() override { return true; }
    bool applicationShouldHandleReopen(bool hasVisibleWindows) override;

    // The user agent every page of a web app sees.
    static const char* userAgent();

    void zoomIn();
    void zoomOut();
    void zoomActual();
    void reload();
    void clearBrowsingHistory();
    void clearCookies();
    void toggleAdBlock();
    bool isAdBlockEnabled() const;
    // What "Clear" in the two clearing alerts does: the caches and history, or cookies and site
    // storage; then the page reloads.
    void clearData(bool siteData);

    QMainWindow* window() const { return window_; }
    QWebEngineView* webView() const { return webView_; }
    QWebEngineProfile* profile() const { return profile_; }
    QAction* adBlockMenuItem() const { return adBlockMenuItem_; }
    // Windows opened by the site (target=_blank links, log-in pop-ups) that are still open.
    QList<QMainWindow*> popupWindows() const;
    const QString& applicationName() const { return name_; }

    // Answers a page's permission request: the site's own origin only (see WebAppPolicy).
    // `ask` asks the user and answers later; used for camera, microphone and undetermined location.
    void decidePermission(QWebEnginePage* page, const QUrl& origin, int feature);

private:
    Application& app_;
    platform::Bundle& bundle_;
    platform::Defaults& defaults_;
    platform::ApplicationHost* application_;
    void buildMenus();
    void applyContentBlocking();
    void confirmAndClear(const QString& message, const QString& informative, bool siteData);
    void clearPendingSiteData();
    QWebEngineView* makeView(QWidget* parent);
    QMainWindow* openPopup();
    void setZoom(double zoom, bool store);

    QUrl site_;
    QString name_;
    QString identifier_;
    QPointer<QMainWindow> window_;
    QPointer<QWebEngineView> webView_;
    QWebEngineProfile* profile_ = nullptr;
    std::unique_ptr<WebAppInterceptor> interceptor_;
    std::optional<CompiledContentRules> adBlockRuleList_;
    QPointer<QAction> adBlockMenuItem_;
    QList<QPointer<QMainWindow>> popups_;
};

} // namespace tovrika

#pragma once
// The views that show web pages: the web-app role's browser and the calculator's spreadsheet page.
// They live in a plugin loaded at their first use, so a role that shows no web page never maps
// the web engine nor a GL driver.
#include <QtPlugin>
#include <memory>

class QWidget;

namespace tovrika {

namespace platform {
class ApplicationHost;
class Bundle;
class Defaults;
} // namespace platform

class Application;
class ApplicationDelegate;
class CalculatorWindowController;
struct ToolDialogs;

class WebContent {
public:
    virtual ~WebContent() = default;

    // The delegate of the web-app role: one browser window for `bundle`'s site, its state kept in
    // `defaults`; `application` (may be absent) brings it to the front.
    virtual std::unique_ptr<ApplicationDelegate>
    makeWebAppDelegate(Application& app, platform::Bundle& bundle, platform::Defaults& defaults,
                       platform::ApplicationHost* application) = 0;
    // Fills the calculator's body with the window's spreadsheet page; its open and save panels are
    // `dialogs`, which must outlive the window.
    virtual void buildSpreadsheetBody(CalculatorWindowController& window, QWidget* body,
                                      ToolDialogs& dialogs) = 0;

    // The plugin's file: Contents/PlugIns/ of the running bundle.
    static QString pluginPath();
};

// The web views' plugin, made once by the program and asked by those that show web pages.
class WebContentLoader {
public:
    // Loads the plugin at the first call, on the main thread, after the application exists.
    // Null when it cannot be loaded (the reason is on standard error), and at every later call.
    WebContent* get();

private:
    bool tried_ = false;
    WebContent* content_ = nullptr; // the plugin's root object, which Qt keeps until the process ends
};

} // namespace tovrika

// The number changes with the interface, so an older plugin is refused instead of miscalled.
#define TovrikaWebContent_iid "com.kolbar.tovrika.WebContent/3"
Q_DECLARE_INTERFACE(tovrika::WebContent, TovrikaWebContent_iid)

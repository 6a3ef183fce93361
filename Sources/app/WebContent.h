#pragma once
// The views that show web pages: the web-app role's browser and the calculator's spreadsheet page.
// They live in a plugin loaded at their first use, so a role that shows no web page never maps
// the web engine nor a GL driver.
#include <QtPlugin>
#include <memory>

class QWidget;

namespace tovrika {

class Application;
class ApplicationDelegate;
class CalculatorWindowController;

class WebContent {
public:
    virtual ~WebContent() = default;

    // The delegate of the web-app role: one browser window for the bundle's site.
    virtual std::unique_ptr<ApplicationDelegate> makeWebAppDelegate(Application& app) = 0;
    // Fills the calculator's body with the window's spreadsheet page.
    virtual void buildSpreadsheetBody(CalculatorWindowController& window, QWidget* body) = 0;

    // Loads the plugin at the first call, on the main thread, after the application exists.
    // Null when it cannot be loaded; the reason is on standard error.
    static WebContent* shared();
    // The plugin's file: Contents/PlugIns/ of the running bundle.
    static QString pluginPath();
};

} // namespace tovrika

#define TovrikaWebContent_iid "com.kolbar.tovrika.WebContent/1"
Q_DECLARE_INTERFACE(tovrika::WebContent, TovrikaWebContent_iid)

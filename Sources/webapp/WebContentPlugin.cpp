// The web views' plugin: the one place the program's web engine code is linked.
#include "app/WebContent.h"
#include "calculator/tools/SpreadsheetMode.h"
#include "webapp/WebAppDelegate.h"

#include <QObject>

namespace tovrika {

class WebContentPlugin : public QObject, public WebContent {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TovrikaWebContent_iid)
    Q_INTERFACES(tovrika::WebContent)

public:
    std::unique_ptr<ApplicationDelegate> makeWebAppDelegate(Application& app, platform::Bundle& bundle,
                                                            platform::Defaults& defaults,
                                                            platform::ApplicationHost* application) override {
        return std::make_unique<WebAppDelegate>(app, bundle, defaults, application);
    }
    void buildSpreadsheetBody(CalculatorWindowController& window, QWidget* body,
                              ToolDialogs& dialogs) override {
        SpreadsheetState::of(window, dialogs).buildBody(body);
    }
};

} // namespace tovrika

#include "WebContentPlugin.moc"

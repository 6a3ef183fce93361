#include "webapp/WebAppDelegate.h"
#include "app/Application.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/Services.h"

namespace tovrika {

void WebAppDelegate::applicationDidFinishLaunching() {
    const QString url = platform::service<platform::Bundle>().infoString("TovrikaWebAppURL");
    if (url.isEmpty()) {
        platform::log(QString::fromUtf8("Tovrika web-app: no TovrikaWebAppURL in Info.plist — exiting"));
        Application::shared().terminate();
    }
}

} // namespace tovrika

#pragma once
// Makes a stand-alone web app for one site: asks for the address and a name, fetches the site's
// icon, builds the bundle in the background, installs it into the user's Applications folder with
// a desktop entry, then reveals and opens it.
#include "platform/Result.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace tovrika {

namespace platform {
class ApplicationHost;
class Bundle;
class Defaults;
class Workspace;
} // namespace platform

// What the creator shows the user. The dialogs implement it; tests answer with a script.
class WebAppCreatorUi {
public:
    struct Fields {
        QString address;
        QString name;
    };
    virtual ~WebAppCreatorUi() = default;
    // The prompt's two fields as typed; nullopt when the user cancels.
    virtual std::optional<Fields> askAddressAndName() = 0;
    // The "Couldn't create web app" alert with `message` as its informative text.
    virtual void showError(const QString& message) = 0;
};

class WebAppCreator {
public:
    WebAppCreator() = delete;

    // Those a creation uses; each may be absent. The application comes to the front for the prompt
    // and the alerts, the workspace reveals and opens the new app, the running bundle is copied.
    struct Services {
        platform::ApplicationHost* application = nullptr;
        platform::Workspace* workspace = nullptr;
        platform::Bundle* bundle = nullptr;
        // The interface language picks the new app's texts (none: English).
        const platform::Defaults* defaults = nullptr;
    };

    // Where the creator copies from and installs to.
    struct Environment {
        QString executablePath;
        QString resourcesPath;
        QStringList localizations;
        QString applicationsFolder;   // ~/Applications
        QString desktopEntriesFolder; // ~/.local/share/applications
        QString temporaryFolder;
    };

    // The only entry; on the main thread. The services outlive the creation.
    static void promptAndCreate(const Services& services);
    // True from a confirmed request until its result was handled.
    static bool isCreating();

    static void setUi(std::shared_ptr<WebAppCreatorUi> ui);
    // The running program's own executable and folders (those of `bundle` where there is one),
    // unless replaced (tests build from the real executable into a temporary home).
    static Environment environment(const platform::Bundle* bundle);
    static void setEnvironment(std::optional<Environment> environment);
};

} // namespace tovrika

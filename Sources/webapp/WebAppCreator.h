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

    // Where the creator copies from and installs to.
    struct Environment {
        QString executablePath;
        QString resourcesPath;
        QStringList localizations;
        QString applicationsFolder;   // ~/Applications
        QString desktopEntriesFolder; // ~/.local/share/applications
        QString temporaryFolder;
    };

    // The only entry; on the main thread.
    static void promptAndCreate();
    // True from a confirmed request until its result was handled.
    static bool isCreating();

    static void setUi(std::shared_ptr<WebAppCreatorUi> ui);
    // The running program's own executable and folders, unless replaced (tests build from the
    // real executable into a temporary home).
    static Environment environment();
    static void setEnvironment(std::optional<Environment> environment);
};

} // namespace tovrika

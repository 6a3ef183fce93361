#pragma once
// The full suite's shell as a provider: the running program installs one as the ShellActions.
#include "app/ShellActions.h"

#include <QSet>

namespace tovrika {

class SuiteShell : public ShellActions {
public:
    void showMessage(const QString& text) override;
    void openSettingsWindow() override;
    void showHelpWindow() override;
    void startUpdateManager() override;
    void checkForUpdates() override;
    void createWebApp() override;

private:
    // Windows and services whose own work has not landed yet say so once, instead of doing
    // nothing without a word.
    void notBuiltYet(const QString& what);
    QSet<QString> reported_;
};

} // namespace tovrika

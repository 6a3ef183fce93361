#pragma once
// While the bar runs it takes the Dock's place: the Dock moves to a side edge, hidden, and the
// menu-bar clock turns small. The user's own settings are remembered first and put back when the
// bar goes away. None of this needs a running bar.
#include <QString>
#include <QStringList>
#include <optional>

namespace tovrika {

class Settings;
namespace platform {
class Defaults;
class Processes;
} // namespace platform

class DockAdjustments {
public:
    // Without `processes` (may be null) nothing is adjusted.
    DockAdjustments(const Settings& settings, platform::Defaults& defaults, platform::Processes* processes)
        : settings_(settings), defaults_(defaults), processes_(processes) {}

    // False where the panel's preferences tool does not exist (Linux): then every change below
    // leaves everything as it was, stores nothing and says so once in the log.
    static bool supported(platform::Processes* processes);

    void ensureDockOutOfTheWay();
    // True from moving the Dock out of the bar's way until the Dock is restored.
    bool dockAdjusted() const;
    void restoreDock();
    void lockDock();
    void unlockDock();
    void setSystemMenuBarClockHidden(bool hidden);
    // True while the clock is hidden by us and its earlier style is remembered.
    bool menuBarClockHidden() const;
    void restoreMenuBarClock();

    // Runs a program and answers its standard output when it exits with status 0 and the
    // output is UTF-8; nothing otherwise.
    static std::optional<QString> runProcess(platform::Processes* processes, const QString& path,
                                             const QStringList& arguments);

    static constexpr const char* clockWasAnalogKey = "TovrikaMenuBarClockWasAnalog";
    static constexpr const char* dockAdjustedKey = "TovrikaDockAdjusted";
    // The user's own Dock settings from before the bar moved it, put back on restore.
    static constexpr const char* dockWasKey = "TovrikaDockWas";

private:
    QString wantedEdge() const;

    const Settings& settings_;
    platform::Defaults& defaults_;
    platform::Processes* processes_;
};

} // namespace tovrika

// Other programs' preferences change through their command-line tool; where the process service
// does not support that tool nothing is tried and nothing is remembered as done.
#include "taskbar/DockAdjustments.h"
#include "app/Settings.h"
#include "platform/Defaults.h"
#include "platform/Log.h"
#include "platform/Processes.h"

#include <QStringDecoder>

namespace tovrika {
namespace {

const QString kDefaultsTool = QStringLiteral("/usr/bin/defaults");
const QString kKillall = QStringLiteral("/usr/bin/killall");
const QString kDock = QStringLiteral("com.apple.dock");
const QString kClock = QStringLiteral("com.apple.menuextra.clock");
const QStringList kLockKeys = {"size-immutable", "position-immutable", "magnify-immutable",
                               "autohide-immutable"};
// What moving the Dock aside changes, with the type each is written back as.
const QList<std::pair<QString, QString>> kUserDockKeys = {{"orientation", "-string"},
                                                          {"autohide", "-bool"},
                                                          {"autohide-delay", "-float"},
                                                          {"static-only", "-bool"},
                                                          {"tilesize", "-int"}};

// Whether the changes can be made here; logs the refusal once.
bool canAdjust(platform::Processes* processes) {
    if (DockAdjustments::supported(processes)) return true;
    platform::logOnce("dock adjustments not supported",
                      "Tovrika taskbar: the desktop panel's adjustments are not supported on this system; "
                      "nothing was changed");
    return false;
}

std::optional<QString> read(platform::Processes* processes, const QString& key) {
    auto out = DockAdjustments::runProcess(processes, kDefaultsTool, {"read", kDock, key});
    if (!out) return std::nullopt;
    return out->trimmed();
}
void write(platform::Processes* processes, const QString& key, const QString& type, const QString& value) {
    DockAdjustments::runProcess(processes, kDefaultsTool, {"write", kDock, key, type, value});
}
void remove(platform::Processes* processes, const QString& key) {
    DockAdjustments::runProcess(processes, kDefaultsTool, {"delete", kDock, key});
}
void restart(platform::Processes* processes, const QString& process) {
    DockAdjustments::runProcess(processes, kKillall, {process});
}

// The tool prints Booleans as 1 and 0 and numbers in decimal; written back with their own type.
void writeBack(platform::Processes* processes, const QString& key, const QString& type, const QString& text) {
    if (type == "-bool")
        write(processes, key, type,
              text == "1" || text.compare("true", Qt::CaseInsensitive) == 0 ? "true" : "false");
    else if (key == "tilesize" && text.contains('.'))
        write(processes, key, "-float", text);
    else
        write(processes, key, type, text);
}

} // namespace

QString DockAdjustments::wantedEdge() const {
    return settings_.flag(Settings::Key::stageStripOnRightEnabled) ? "left" : "right";
}

std::optional<QString> DockAdjustments::runProcess(platform::Processes* processes, const QString& path,
                                                   const QStringList& arguments) {
    if (!processes) return std::nullopt;
    // The process service drains both pipes while it waits, so a talkative child cannot stall.
    const platform::ProcessResult r = processes->run(path, arguments);
    if (!r.ok()) return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(r.standardOutput);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

bool DockAdjustments::supported(platform::Processes* processes) {
    return processes && processes->supports(kDefaultsTool) && processes->supports(kKillall);
}

void DockAdjustments::ensureDockOutOfTheWay() {
    if (!canAdjust(processes_)) return;
    // Remember the user's own settings once, before the first change.
    if (!defaults_.object(dockWasKey).isValid()) {
        QVariantMap was;
        for (const auto& [key, type] : kUserDockKeys)
            if (auto value = read(processes_, key)) was.insert(key, *value);
        defaults_.update(defaults_.applicationDomain(), dockWasKey,
                         [&](const QVariant& stored) { return stored.isValid() ? stored : QVariant(was); });
    }
    bool changed = false;
    const QString want = wantedEdge();
    if (read(processes_, "orientation") != want) {
        write(processes_, "orientation", "-string", want);
        changed = true;
    }
    if (read(processes_, "autohide") != QStringLiteral("1")) {
        write(processes_, "autohide", "-bool", "true");
        changed = true;
    }
    if (read(processes_, "autohide-delay") != QStringLiteral("1000000")) {
        write(processes_, "autohide-delay", "-float", "1000000");
        changed = true;
    }
    for (const char* key : {"static-only", "tilesize"})
        if (read(processes_, key)) {
            remove(processes_, key);
            changed = true;
        }
    if (changed) restart(processes_, "Dock");
    defaults_.set(dockAdjustedKey, true);

    const auto inset = runProcess(processes_, kDefaultsTool,
                                  {"read", "com.apple.WindowManager", "StageFrameMinimumHorizontalInset"});
    if (inset && inset->trimmed() == "0") return;
    runProcess(processes_, kDefaultsTool,
               {"write", "com.apple.WindowManager", "StageFrameMinimumHorizontalInset", "-int", "0"});
    restart(processes_, "WindowManager");
}

bool DockAdjustments::dockAdjusted() const {
    return defaults_.object(dockAdjustedKey).toBool();
}

void DockAdjustments::restoreDock() {
    if (!canAdjust(processes_)) {
        // A record of an adjustment that never happened here goes; the panel stays untouched.
        defaults_.remove(dockWasKey);
        defaults_.remove(dockAdjustedKey);
        return;
    }
    bool changed = false;
    for (const QString& key : kLockKeys)
        if (read(processes_, key)) {
            remove(processes_, key);
            changed = true;
        }
    const QVariant stored = defaults_.object(dockWasKey);
    if (stored.typeId() == QMetaType::QVariantMap) {
        // Back to exactly what the user had: their values, and absent keys absent again.
        const QVariantMap was = stored.toMap();
        for (const auto& [key, type] : kUserDockKeys) {
            const auto now = read(processes_, key);
            if (!was.contains(key)) {
                if (now) {
                    remove(processes_, key);
                    changed = true;
                }
            } else if (now != was.value(key).toString()) {
                writeBack(processes_, key, type, was.value(key).toString());
                changed = true;
            }
        }
        if (changed) restart(processes_, "Dock");
    } else {
        // Nothing remembered: the Dock's own defaults, at the bottom and always shown.
        if (read(processes_, "autohide") != QStringLiteral("0")) {
            write(processes_, "autohide", "-bool", "false");
            changed = true;
        }
        if (read(processes_, "orientation") == QStringLiteral("bottom")) {
            if (read(processes_, "autohide-delay")) {
                remove(processes_, "autohide-delay");
                changed = true;
            }
        } else {
            write(processes_, "orientation", "-string", "bottom");
            if (read(processes_, "autohide-delay")) remove(processes_, "autohide-delay");
            changed = true;
        }
        if (changed) restart(processes_, "Dock");
    }
    defaults_.remove(dockWasKey);
    defaults_.remove(dockAdjustedKey);
}

void DockAdjustments::lockDock() {
    if (!canAdjust(processes_)) return;
    write(processes_, "orientation", "-string", wantedEdge());
    write(processes_, "autohide", "-bool", "true");
    write(processes_, "autohide-delay", "-float", "1000000");
    write(processes_, "position-immutable", "-bool", "true");
    write(processes_, "autohide-immutable", "-bool", "true");
    restart(processes_, "Dock");
}

void DockAdjustments::unlockDock() {
    if (!canAdjust(processes_)) return;
    for (const QString& key : kLockKeys)
        remove(processes_, key);
    restart(processes_, "Dock");
}

void DockAdjustments::setSystemMenuBarClockHidden(bool hidden) {
    if (!canAdjust(processes_)) {
        if (!hidden) defaults_.remove(clockWasAnalogKey);
        return;
    }
    auto& d = defaults_;
    if (hidden) {
        // An earlier remembered face stays: repeated hiding keeps the one from before the first.
        if (!d.object(clockWasAnalogKey).isValid()) {
            const QVariant analog = d.value(kClock, "IsAnalog");
            d.set(clockWasAnalogKey, analog.typeId() == QMetaType::Bool && analog.toBool());
        }
        d.setValue(kClock, "IsAnalog", true);
    } else {
        const QVariant remembered = d.object(clockWasAnalogKey);
        d.setValue(kClock, "IsAnalog", remembered.typeId() == QMetaType::Bool && remembered.toBool());
        d.remove(clockWasAnalogKey);
    }
    processes_->startDetached(kKillall, {"ControlCenter"});
}

bool DockAdjustments::menuBarClockHidden() const {
    return defaults_.object(clockWasAnalogKey).isValid();
}

void DockAdjustments::restoreMenuBarClock() {
    if (!canAdjust(processes_)) {
        defaults_.remove(clockWasAnalogKey);
        return;
    }
    // The face the clock had before the bar hid it, digital when nothing is remembered.
    const QVariant remembered = defaults_.object(clockWasAnalogKey);
    const bool analog = remembered.typeId() == QMetaType::Bool && remembered.toBool();
    runProcess(processes_, kDefaultsTool, {"write", kClock, "IsAnalog", "-bool", analog ? "true" : "false"});
    runProcess(processes_, kDefaultsTool, {"write", kClock, "ShowDate", "-int", "1"});
    restart(processes_, "ControlCenter");
    defaults_.remove(clockWasAnalogKey);
}

} // namespace tovrika

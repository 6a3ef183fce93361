// Other programs' preferences change through their command-line tool; where the process service
// does not support that tool nothing is tried and nothing is remembered as done.
#include "taskbar/DockAdjustments.h"
#include "app/Settings.h"
#include "platform/Defaults.h"
#include "platform/Log.h"
#include "platform/Processes.h"
#include "platform/Services.h"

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
bool canAdjust() {
    if (DockAdjustments::supported()) return true;
    platform::logOnce("dock adjustments not supported",
                      "Tovrika taskbar: the desktop panel's adjustments are not supported on this system; "
                      "nothing was changed");
    return false;
}

platform::Defaults& defaults() {
    return platform::service<platform::Defaults>();
}

std::optional<QString> read(const QString& key) {
    auto out = DockAdjustments::runProcess(kDefaultsTool, {"read", kDock, key});
    if (!out) return std::nullopt;
    return out->trimmed();
}
void write(const QString& key, const QString& type, const QString& value) {
    DockAdjustments::runProcess(kDefaultsTool, {"write", kDock, key, type, value});
}
void remove(const QString& key) {
    DockAdjustments::runProcess(kDefaultsTool, {"delete", kDock, key});
}
void restart(const QString& process) {
    DockAdjustments::runProcess(kKillall, {process});
}

// The tool prints Booleans as 1 and 0 and numbers in decimal; written back with their own type.
void writeBack(const QString& key, const QString& type, const QString& text) {
    if (type == "-bool")
        write(key, type, text == "1" || text.compare("true", Qt::CaseInsensitive) == 0 ? "true" : "false");
    else if (key == "tilesize" && text.contains('.'))
        write(key, "-float", text);
    else
        write(key, type, text);
}

} // namespace

QString DockAdjustments::wantedEdge() const {
    return settings_.flag(Settings::Key::stageStripOnRightEnabled) ? "left" : "right";
}

std::optional<QString> DockAdjustments::runProcess(const QString& path, const QStringList& arguments) {
    auto* processes = platform::services().find<platform::Processes>();
    if (!processes) return std::nullopt;
    // The process service drains both pipes while it waits, so a talkative child cannot stall.
    const platform::ProcessResult r = processes->run(path, arguments);
    if (!r.ok()) return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(r.standardOutput);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

bool DockAdjustments::supported() {
    auto* processes = platform::services().find<platform::Processes>();
    return processes && processes->supports(kDefaultsTool) && processes->supports(kKillall);
}

void DockAdjustments::ensureDockOutOfTheWay() {
    if (!canAdjust()) return;
    // Remember the user's own settings once, before the first change.
    if (!defaults().object(dockWasKey).isValid()) {
        QVariantMap was;
        for (const auto& [key, type] : kUserDockKeys)
            if (auto value = read(key)) was.insert(key, *value);
        defaults().update(defaults().applicationDomain(), dockWasKey,
                          [&](const QVariant& stored) { return stored.isValid() ? stored : QVariant(was); });
    }
    bool changed = false;
    const QString want = wantedEdge();
    if (read("orientation") != want) {
        write("orientation", "-string", want);
        changed = true;
    }
    if (read("autohide") != QStringLiteral("1")) {
        write("autohide", "-bool", "true");
        changed = true;
    }
    if (read("autohide-delay") != QStringLiteral("1000000")) {
        write("autohide-delay", "-float", "1000000");
        changed = true;
    }
    for (const char* key : {"static-only", "tilesize"})
        if (read(key)) {
            remove(key);
            changed = true;
        }
    if (changed) restart("Dock");
    defaults().set(dockAdjustedKey, true);

    const auto inset =
        runProcess(kDefaultsTool, {"read", "com.apple.WindowManager", "StageFrameMinimumHorizontalInset"});
    if (inset && inset->trimmed() == "0") return;
    runProcess(kDefaultsTool,
               {"write", "com.apple.WindowManager", "StageFrameMinimumHorizontalInset", "-int", "0"});
    restart("WindowManager");
}

bool DockAdjustments::dockAdjusted() const {
    return defaults().object(dockAdjustedKey).toBool();
}

void DockAdjustments::restoreDock() {
    if (!canAdjust()) {
        // A record of an adjustment that never happened here goes; the panel stays untouched.
        defaults().remove(dockWasKey);
        defaults().remove(dockAdjustedKey);
        return;
    }
    bool changed = false;
    for (const QString& key : kLockKeys)
        if (read(key)) {
            remove(key);
            changed = true;
        }
    const QVariant stored = defaults().object(dockWasKey);
    if (stored.typeId() == QMetaType::QVariantMap) {
        // Back to exactly what the user had: their values, and absent keys absent again.
        const QVariantMap was = stored.toMap();
        for (const auto& [key, type] : kUserDockKeys) {
            const auto now = read(key);
            if (!was.contains(key)) {
                if (now) {
                    remove(key);
                    changed = true;
                }
            } else if (now != was.value(key).toString()) {
                writeBack(key, type, was.value(key).toString());
                changed = true;
            }
        }
        if (changed) restart("Dock");
    } else {
        // Nothing remembered: the Dock's own defaults, at the bottom and always shown.
        if (read("autohide") != QStringLiteral("0")) {
            write("autohide", "-bool", "false");
            changed = true;
        }
        if (read("orientation") == QStringLiteral("bottom")) {
            if (read("autohide-delay")) {
                remove("autohide-delay");
                changed = true;
            }
        } else {
            write("orientation", "-string", "bottom");
            if (read("autohide-delay")) remove("autohide-delay");
            changed = true;
        }
        if (changed) restart("Dock");
    }
    defaults().remove(dockWasKey);
    defaults().remove(dockAdjustedKey);
}

void DockAdjustments::lockDock() {
    if (!canAdjust()) return;
    write("orientation", "-string", wantedEdge());
    write("autohide", "-bool", "true");
    write("autohide-delay", "-float", "1000000");
    write("position-immutable", "-bool", "true");
    write("autohide-immutable", "-bool", "true");
    restart("Dock");
}

void DockAdjustments::unlockDock() {
    if (!canAdjust()) return;
    for (const QString& key : kLockKeys)
        remove(key);
    restart("Dock");
}

void DockAdjustments::setSystemMenuBarClockHidden(bool hidden) {
    if (!canAdjust()) {
        if (!hidden) defaults().remove(clockWasAnalogKey);
        return;
    }
    auto& d = defaults();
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
    platform::service<platform::Processes>().startDetached(kKillall, {"ControlCenter"});
}

bool DockAdjustments::menuBarClockHidden() const {
    return defaults().object(clockWasAnalogKey).isValid();
}

void DockAdjustments::restoreMenuBarClock() {
    if (!canAdjust()) {
        defaults().remove(clockWasAnalogKey);
        return;
    }
    // The face the clock had before the bar hid it, digital when nothing is remembered.
    const QVariant remembered = defaults().object(clockWasAnalogKey);
    const bool analog = remembered.typeId() == QMetaType::Bool && remembered.toBool();
    runProcess(kDefaultsTool, {"write", kClock, "IsAnalog", "-bool", analog ? "true" : "false"});
    runProcess(kDefaultsTool, {"write", kClock, "ShowDate", "-int", "1"});
    restart("ControlCenter");
    defaults().remove(clockWasAnalogKey);
}

} // namespace tovrika

#pragma once
// What each feature switch starts and stops, over the plain list of switches with their defaults
// and editions (Sources/app/FeatureSwitchList.h). Both editions' delegates walk this table: at
// launch, on a change from the settings window or a settings address, for auto-enable-on-launch and
// for their status menus' toggles. A switch that its feature only reads when it acts has no row.
#include "app/FeatureSwitchList.h"

#include <QString>
#include <functional>
#include <optional>
#include <span>

namespace tovrika {

class TaskbarControl;
class WindowActions;
class DesktopActions;
class CaptureActions;

// What a switch acts on. The switcher edition has none of the subsystems; it offers none of their
// switches.
struct SwitchTargets {
    Settings& settings;
    TaskbarControl* taskbar = nullptr;
    WindowActions* windows = nullptr;
    DesktopActions* desktop = nullptr;
    CaptureActions* capture = nullptr;
    // The status item shows a switch's state (the layout flag).
    std::function<void()> statusIconChanged;
};

using SwitchAction = void (*)(const SwitchTargets& targets, bool on);

struct FeatureSwitch {
    Settings::Key key;
    // At launch, in the table's order, with the stored value.
    SwitchAction atLaunch = nullptr;
    // After a change, with the value now stored.
    SwitchAction onChange = nullptr;
    // The change goes to the feature unstored: it asks the user first and stores what they chose.
    bool featureStores = false;
    // Auto-enable-on-launch turns it on.
    bool autoEnabled = false;
    // A checkable entry of the status menu, in these editions (Edition bits).
    const char* menuTitle = nullptr;
    const char* menuName = nullptr;
    quint8 menuEditions = 0;
    // What the full suite says after a toggle from its status menu.
    const char* menuOnMessage = nullptr;
    const char* menuOffMessage = nullptr;
};

std::span<const FeatureSwitch> featureSwitches();
// The switch's row; nullptr for a switch without one.
const FeatureSwitch* findFeatureSwitchActions(Settings::Key key);

// The edition's switch of that raw name, or nullopt.
std::optional<Settings::Key> editionSwitch(const QString& rawKey, Edition edition);
// Starts or stops every switched feature from the stored values, at launch.
void startSwitchedFeatures(const SwitchTargets& targets);
// Stores `value` and starts or stops the feature; false (nothing written) when `rawKey` is no
// switch of `edition`.
bool applySwitch(const SwitchTargets& targets, Edition edition, const QString& rawKey, bool value);
// Auto-enable-on-launch: turns on the edition's switches that it covers, unless it is off.
void autoEnableSwitches(Settings& settings, Edition edition);

} // namespace tovrika

#pragma once
// The feature switches: the Boolean settings a user turns on and off, each with its default and
// the editions that offer it. A switch's default is written here only; the settings window, the
// settings addresses, both editions' delegates and every reader (`Settings::flag(key)`) take it
// from this list. What a switch starts and stops is the shell's table (Sources/shell/FeatureSwitches.h).
#include "app/Settings.h"

#include <QtGlobal>
#include <span>

namespace tovrika {

enum Edition : quint8 {
    fullSuite = 1,
    switcherEdition = 2,
    bothEditions = fullSuite | switcherEdition,
};

struct FeatureSwitchInfo {
    Settings::Key key;
    bool byDefault;
    quint8 editions; // Edition bits
    // The settings window has a box for it; without one it is reached by settings addresses only.
    bool hasBox = true;
};

std::span<const FeatureSwitchInfo> featureSwitchList();
// The switch's row; nullptr for a key that is not a feature switch.
const FeatureSwitchInfo* findFeatureSwitch(Settings::Key key);

} // namespace tovrika

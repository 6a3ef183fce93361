#include "app/FeatureSwitchList.h"

#include <array>

namespace tovrika {
namespace {

using K = Settings::Key;

constexpr std::array kSwitches{
    FeatureSwitchInfo{K::languageSwitchEnabled, true, bothEditions},
    FeatureSwitchInfo{K::copyKeysEnabled, true, fullSuite},
    FeatureSwitchInfo{K::autoEnableOnLaunch, true, bothEditions},
    FeatureSwitchInfo{K::autoSwitchLayoutEnabled, true, bothEditions},
    FeatureSwitchInfo{K::sleepBlockerEnabled, false, fullSuite},
    FeatureSwitchInfo{K::punctuationRemapsEnabled, true, fullSuite},
    FeatureSwitchInfo{K::invertMouseWheelEnabled, false, fullSuite},
    FeatureSwitchInfo{K::invertTrackpadScrollEnabled, false, fullSuite},
    FeatureSwitchInfo{K::folderPeekEnabled, true, fullSuite},
    FeatureSwitchInfo{K::desktopFolderIconsEnabled, true, fullSuite},
    FeatureSwitchInfo{K::autoSnapMouseDragEnabled, true, fullSuite},
    FeatureSwitchInfo{K::restoreWindowPositionsEnabled, false, fullSuite},
    FeatureSwitchInfo{K::oneCDoubleClickToF2Enabled, false, fullSuite},
    FeatureSwitchInfo{K::closeButtonQuitsAppEnabled, false, fullSuite},
    FeatureSwitchInfo{K::fnNavigationRemapsEnabled, true, fullSuite},
    FeatureSwitchInfo{K::showDesktopHotkeyEnabled, true, fullSuite},
    FeatureSwitchInfo{K::pasteToFileEnabled, true, fullSuite},
    FeatureSwitchInfo{K::dictationEnabled, true, fullSuite},
    FeatureSwitchInfo{K::taskbarEnabled, false, fullSuite},
    FeatureSwitchInfo{K::dockHiddenLockedEnabled, false, fullSuite},
    FeatureSwitchInfo{K::stageStripOnRightEnabled, false, fullSuite},
    FeatureSwitchInfo{K::taskbarAutoHideEnabled, false, fullSuite},
    // The start button's picture is chosen by its style now; the switch stays for addresses.
    FeatureSwitchInfo{K::startAppleLogoEnabled, true, fullSuite, false},
    FeatureSwitchInfo{K::taskbarThumbnailsEnabled, true, fullSuite},
    FeatureSwitchInfo{K::taskbarMinimizeHidesEnabled, true, fullSuite},
    FeatureSwitchInfo{K::dirazireZadidurTrayEnabled, true, fullSuite},
    FeatureSwitchInfo{K::isolatedAppsModeEnabled, false, fullSuite},
    FeatureSwitchInfo{K::composerPanelEnabled, true, fullSuite},
    FeatureSwitchInfo{K::autoUpdateEnabled, true, bothEditions},
    // The flag in the status item replaces the emblem only where the switcher runs alone.
    FeatureSwitchInfo{K::showLayoutFlagEnabled, true, switcherEdition},
};

// Rows by key, so a flag read does not walk the list.
constexpr std::array<int, Settings::keyCount> kRowOfKey = [] {
    std::array<int, Settings::keyCount> rows{};
    rows.fill(-1);
    for (std::size_t i = 0; i < kSwitches.size(); ++i)
        rows[std::size_t(kSwitches[i].key)] = int(i);
    return rows;
}();

} // namespace

std::span<const FeatureSwitchInfo> featureSwitchList() {
    return kSwitches;
}

const FeatureSwitchInfo* findFeatureSwitch(Settings::Key key) {
    const int row = kRowOfKey[std::size_t(key)];
    return row < 0 ? nullptr : &kSwitches[std::size_t(row)];
}

// The Settings answers that come from the list.
std::optional<bool> Settings::tableDefault(Key key) {
    if (const FeatureSwitchInfo* row = findFeatureSwitch(key)) return row->byDefault;
    // The Boolean keys that are no switch: answers the user gave once, the Dock's look.
    if (key == Key::sleepBlockerRiskAccepted || key == Key::dockMagnification) return false;
    return std::nullopt;
}

const std::set<Settings::Key>& Settings::switcherFlags() {
    static const std::set<Key> flags = [] {
        std::set<Key> out;
        for (const FeatureSwitchInfo& row : featureSwitchList())
            if (row.editions & switcherEdition) out.insert(row.key);
        return out;
    }();
    return flags;
}

} // namespace tovrika

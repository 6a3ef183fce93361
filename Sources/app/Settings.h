#pragma once
// The one settings store of every role, on the user's standard defaults. Nothing is registered
// with the defaults: a read takes the key's default from the tables here (a switch's from
// FeatureSwitchList), and every write posts tovrikaSettingsChanged.
#include "app/CalcTheme.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <set>

namespace tovrika {

class Settings {
public:
    enum class Key : quint8 {
        languageSwitchEnabled,
        copyKeysEnabled,
        autoEnableOnLaunch,
        autoSwitchLayoutEnabled,
        sleepBlockerEnabled,
        sleepBlockerRiskAccepted,
        punctuationRemapsEnabled,
        invertMouseWheelEnabled,
        invertTrackpadScrollEnabled,
        folderPeekEnabled,
        desktopFolderIconsEnabled,
        autoSnapMouseDragEnabled,
        restoreWindowPositionsEnabled,
        oneCDoubleClickToF2Enabled,
        closeButtonQuitsAppEnabled,
        fnNavigationRemapsEnabled,
        showDesktopHotkeyEnabled,
        pasteToFileEnabled,
        dictationEnabled,
        taskbarEnabled,
        dockHiddenLockedEnabled,
        stageStripOnRightEnabled,
        taskbarAutoHideEnabled,
        startAppleLogoEnabled,
        taskbarThumbnailsEnabled,
        taskbarMinimizeHidesEnabled,
        dirazireZadidurTrayEnabled,
        isolatedAppsModeEnabled,
        composerPanelEnabled,
        dictationModel,
        forcedRussianWords,
        forcedEnglishWords,
        neverSwitchWords,
        startIconStyle,
        startCustomIconPath,
        dockTileSize,
        dockMagnification,
        taskbarHeight,
        appLanguage,
        autoUpdateEnabled,
        skippedUpdateVersion,
        showLayoutFlagEnabled,
    };
    static constexpr int keyCount = 42;
    static constexpr const char* changedNotification = "tovrikaSettingsChanged";

    static QString rawName(Key key);
    static std::optional<Key> keyFromRaw(const QString& raw);
    static std::array<Key, keyCount> allKeys();
    // The default of a Boolean key (nullopt for keys that are not Boolean flags).
    static std::optional<bool> tableDefault(Key key);
    // The flags that keep working in the switcher-only edition: its switches.
    static const std::set<Key>& switcherFlags();

    platform::Defaults& defaults() const { return *defaults_; }

    // A Boolean key's value, or its default when unset or of another type; false in the switcher
    // edition for a flag it does not offer.
    bool flag(Key key) const;
    // The same with a default of the caller's (tests that read past the table).
    bool flag(Key key, bool defaultValue) const;
    void set(bool value, Key key);

    QString dictationModel() const;
    void setDictationModel(const QString& v);
    QStringList forcedRussianWords() const;
    void setForcedRussianWords(const QStringList& v);
    QStringList forcedEnglishWords() const;
    void setForcedEnglishWords(const QStringList& v);
    QStringList neverSwitchWords() const;
    void setNeverSwitchWords(const QStringList& v);
    QString startIconStyle() const;
    void setStartIconStyle(const QString& v);
    QString startCustomIconPath() const;
    void setStartCustomIconPath(const QString& v);
    qint64 dockTileSize() const;
    void setDockTileSize(qint64 v);
    bool dockMagnification() const;
    void setDockMagnification(bool v);
    qint64 taskbarHeight() const;
    void setTaskbarHeight(qint64 v);
    QString appLanguage() const;
    void applyAppLanguage(const QString& code);
    QString skippedUpdateVersion() const;
    void setSkippedUpdateVersion(const QString& v); // does not post

    CalcTheme calculatorTheme() const;
    void setCalculatorTheme(CalcTheme theme);

    // Keys a subsystem keeps in a shape of its own (the composer groups): the stored value as is,
    // and a write that posts the change unless told not to.
    QVariant read(const QString& key) const;
    void write(const QString& key, const QVariant& value, bool post = true);

    // Every write is announced here; watchers of the settings need not know the centre.
    platform::ObserverToken observeChanges(std::function<void()> handler);
    void removeChangeObserver(platform::ObserverToken token);

    // The running program makes one over the installed defaults and centre; tests over their world's.
    Settings(platform::Defaults& defaults, platform::NotificationCenter& notifications)
        : defaults_(&defaults), notifications_(&notifications) {}

private:
    QString stringValue(Key key, const QString& fallback) const;
    QStringList stringList(Key key) const;

    platform::Defaults* defaults_;
    platform::NotificationCenter* notifications_;
};

} // namespace tovrika

#include "app/Settings.h"
#include "app/AppMode.h"
#include "platform/NotificationCenter.h"

#include <mutex>

namespace tovrika {
namespace {

constexpr std::array<const char*, Settings::keyCount> kNames{{
    "languageSwitchEnabled",
    "copyKeysEnabled",
    "autoEnableOnLaunch",
    "autoSwitchLayoutEnabled",
    "sleepBlockerEnabled",
    "sleepBlockerRiskAccepted",
    "punctuationRemapsEnabled",
    "invertMouseWheelEnabled",
    "invertTrackpadScrollEnabled",
    "folderPeekEnabled",
    "desktopFolderIconsEnabled",
    "autoSnapMouseDragEnabled",
    "restoreWindowPositionsEnabled",
    "oneCDoubleClickToF2Enabled",
    "closeButtonQuitsAppEnabled",
    "fnNavigationRemapsEnabled",
    "showDesktopHotkeyEnabled",
    "pasteToFileEnabled",
    "dictationEnabled",
    "taskbarEnabled",
    "dockHiddenLockedEnabled",
    "stageStripOnRightEnabled",
    "taskbarAutoHideEnabled",
    "startAppleLogoEnabled",
    "taskbarThumbnailsEnabled",
    "taskbarMinimizeHidesEnabled",
    "dirazireZadidurTrayEnabled",
    "isolatedAppsModeEnabled",
    "composerPanelEnabled",
    "dictationModel",
    "forcedRussianWords",
    "forcedEnglishWords",
    "neverSwitchWords",
    "startIconStyle",
    "startCustomIconPath",
    "dockTileSize",
    "dockMagnification",
    "taskbarHeight",
    "appLanguage",
    "autoUpdateEnabled",
    "skippedUpdateVersion",
    "showLayoutFlagEnabled",
}};

// Precomputed raw names so a flag read builds no string.
const std::array<QString, Settings::keyCount>& rawNames() {
    static const std::array<QString, Settings::keyCount> names = [] {
        std::array<QString, Settings::keyCount> n;
        for (int i = 0; i < Settings::keyCount; ++i)
            n[i] = QString::fromLatin1(kNames[i]);
        return n;
    }();
    return names;
}

} // namespace

QString Settings::rawName(Key key) {
    return rawNames()[std::size_t(key)];
}

std::optional<Settings::Key> Settings::keyFromRaw(const QString& raw) {
    for (int i = 0; i < keyCount; ++i)
        if (rawNames()[i] == raw) return Key(i);
    return std::nullopt;
}

std::array<Settings::Key, Settings::keyCount> Settings::allKeys() {
    std::array<Key, keyCount> out{};
    for (int i = 0; i < keyCount; ++i)
        out[i] = Key(i);
    return out;
}

QVariant Settings::read(const QString& key) const {
    return defaults_->object(key);
}

void Settings::write(const QString& key, const QVariant& value, bool postAfter) {
    defaults_->set(key, value);
    if (postAfter) notifications_->post(changedNotification);
}

platform::ObserverToken Settings::observeChanges(std::function<void()> handler) {
    return notifications_->addObserver(changedNotification,
                                       [handler = std::move(handler)](const QVariantMap&) { handler(); });
}

void Settings::removeChangeObserver(platform::ObserverToken token) {
    notifications_->removeObserver(token);
}

bool Settings::flag(Key key, bool defaultValue) const {
    if (AppMode::isSwitcher() && !switcherFlags().count(key)) return false;
    QVariant v = read(rawNames()[std::size_t(key)]);
    return v.typeId() == QMetaType::Bool ? v.toBool() : defaultValue;
}

bool Settings::flag(Key key) const {
    return flag(key, tableDefault(key).value_or(false));
}

void Settings::set(bool value, Key key) {
    write(rawName(key), value);
}

QString Settings::stringValue(Key key, const QString& fallback) const {
    QVariant v = read(rawName(key));
    return v.typeId() == QMetaType::QString ? v.toString() : fallback;
}

QStringList Settings::stringList(Key key) const {
    QVariant v = read(rawName(key));
    if (v.typeId() != QMetaType::QVariantList) return {};
    QStringList out;
    for (const QVariant& item : v.toList()) {
        if (item.typeId() != QMetaType::QString) return {};
        out.append(item.toString());
    }
    return out;
}

QString Settings::dictationModel() const {
    // The bundled recogniser, which needs no download.
    return stringValue(Key::dictationModel, "english");
}
void Settings::setDictationModel(const QString& v) {
    write(rawName(Key::dictationModel), v);
}
QStringList Settings::forcedRussianWords() const {
    return stringList(Key::forcedRussianWords);
}
void Settings::setForcedRussianWords(const QStringList& v) {
    write(rawName(Key::forcedRussianWords), v);
}
QStringList Settings::forcedEnglishWords() const {
    return stringList(Key::forcedEnglishWords);
}
void Settings::setForcedEnglishWords(const QStringList& v) {
    write(rawName(Key::forcedEnglishWords), v);
}
QStringList Settings::neverSwitchWords() const {
    return stringList(Key::neverSwitchWords);
}
void Settings::setNeverSwitchWords(const QStringList& v) {
    write(rawName(Key::neverSwitchWords), v);
}
QString Settings::startIconStyle() const {
    return stringValue(Key::startIconStyle, "apple");
}
void Settings::setStartIconStyle(const QString& v) {
    write(rawName(Key::startIconStyle), v);
}
QString Settings::startCustomIconPath() const {
    return stringValue(Key::startCustomIconPath, QString());
}
void Settings::setStartCustomIconPath(const QString& v) {
    write(rawName(Key::startCustomIconPath), v);
}

qint64 Settings::dockTileSize() const {
    QVariant v = read(rawName(Key::dockTileSize));
    return v.typeId() == QMetaType::LongLong ? v.toLongLong() : 0;
}
void Settings::setDockTileSize(qint64 v) {
    write(rawName(Key::dockTileSize), qlonglong(v));
}

bool Settings::dockMagnification() const {
    QVariant v = read(rawName(Key::dockMagnification));
    return v.typeId() == QMetaType::Bool ? v.toBool() : *tableDefault(Key::dockMagnification);
}
void Settings::setDockMagnification(bool v) {
    write(rawName(Key::dockMagnification), v);
}

qint64 Settings::taskbarHeight() const {
    QVariant v = read(rawName(Key::taskbarHeight));
    return v.typeId() == QMetaType::LongLong ? v.toLongLong() : 40;
}
void Settings::setTaskbarHeight(qint64 v) {
    write(rawName(Key::taskbarHeight), qlonglong(v));
}

QString Settings::appLanguage() const {
    return stringValue(Key::appLanguage, "system");
}

void Settings::applyAppLanguage(const QString& code) {
    defaults_->set(rawName(Key::appLanguage), code);
    if (code == QLatin1String("system"))
        defaults_->remove(QStringLiteral("AppleLanguages"));
    else
        defaults_->set(QStringLiteral("AppleLanguages"), QVariantList{code});
}

QString Settings::skippedUpdateVersion() const {
    return stringValue(Key::skippedUpdateVersion, QString());
}
void Settings::setSkippedUpdateVersion(const QString& v) {
    write(rawName(Key::skippedUpdateVersion), v, false);
}

CalcTheme Settings::calculatorTheme() const {
    QVariant v = read(QStringLiteral("calculatorTheme"));
    if (v.typeId() == QMetaType::QString)
        if (auto t = calcThemeFromRaw(v.toString())) return *t;
    QVariant legacy = read(QStringLiteral("calculatorLightSkin"));
    if (legacy.typeId() == QMetaType::Bool) return legacy.toBool() ? CalcTheme::light : CalcTheme::dark;
    return CalcTheme::system;
}

void Settings::setCalculatorTheme(CalcTheme theme) {
    write(QStringLiteral("calculatorTheme"), calcThemeRawValue(theme));
}

} // namespace tovrika

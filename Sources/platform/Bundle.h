#pragma once
#include <QString>
#include <QVariantMap>
#include <optional>

namespace tovrika::platform {

// The running program's bundle: "<Name>.app/Contents/{Info.plist,MacOS/<exe>,Resources}".
class Bundle {
public:
    virtual ~Bundle() = default;
    // Path of the ".app" folder; empty when the executable does not sit in a bundle.
    virtual QString bundlePath() const = 0;
    // The information dictionary; nullopt outside a bundle or when Info.plist is unreadable.
    virtual std::optional<QVariantMap> infoDictionary() const = 0;

    QString resourcesPath() const {
        return bundlePath().isEmpty() ? QString() : bundlePath() + "/Contents/Resources";
    }
    QString identifier() const { return infoString("CFBundleIdentifier"); }
    QString version() const { return infoString("CFBundleShortVersionString"); }
    QString infoString(const QString& key) const {
        auto d = infoDictionary();
        if (!d) return {};
        auto v = d->value(key);
        return v.typeId() == QMetaType::QString ? v.toString() : QString();
    }
};

// Finds the bundle that holds an executable path: .../X.app/Contents/MacOS/exe -> .../X.app.
QString bundlePathForExecutable(const QString& executablePath);

} // namespace tovrika::platform

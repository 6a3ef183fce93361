#pragma once
// The generated web app's bundle: "<Name>.app/Contents/{Info.plist,MacOS/<exe>,Resources}", its
// information dictionary, its icon and the desktop entry that starts it from the desktop's menu.
#include "platform/Result.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <utility>

namespace tovrika {

struct WebAppBundleRequest {
    QUrl address;
    QString name;                 // as typed; checked with WebAppNames::nameProblem
    QString executablePath;       // the suite's executable, copied into the bundle
    QString resourcesPath;        // the suite's resources; its translation tables are copied
    QStringList localizations;    // the suite bundle's own localizations
    bool russian = false;         // usage descriptions in Russian
    QImage icon;                  // null when no icon was found
    QString applicationsFolder;   // where the bundle is installed
    QString desktopEntriesFolder; // where its desktop entry goes
    QString temporaryFolder;      // where it is staged
};

struct WebAppBundle {
    WebAppBundle() = delete;

    static constexpr const char* urlKey = "TovrikaWebAppURL";

    // The 23 usage-description keys with their English and Russian phrases.
    static const QList<std::pair<QString, std::pair<QString, QString>>>& usageDescriptions();
    static QVariantMap infoDictionary(const QString& name, const QUrl& address,
                                      const QStringList& localizations, bool russian, bool hasIcon);
    // The ten icon sizes, in order, with their file names.
    static const QList<std::pair<int, QString>>& iconSizes();
    // Writes "AppIcon.icns" (every size of the set) and "AppIcon.png" (for the desktop entry) into
    // `resourcesFolder`, each stretched to a square. False when either could not be written.
    static bool attachIcon(const QImage& image, const QString& resourcesFolder);
    // The desktop entry's text. The Exec value is quoted by the entry format's rules, so any
    // path starts as one argument; without `iconPath` the icon is the theme's "web-browser".
    static QString desktopEntryText(const QString& name, const QString& executablePath,
                                    const QString& iconPath);
    // Quotes one argument for a desktop entry's Exec line.
    static QString quoteExecArgument(const QString& argument);

    // Builds the bundle in a staging folder, installs it into the applications folder (replacing
    // an earlier bundle of the same name) and writes the desktop entry. Answers the bundle's path.
    static Result<QString> build(const WebAppBundleRequest& request);
};

} // namespace tovrika

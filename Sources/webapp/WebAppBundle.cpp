#include "webapp/WebAppBundle.h"
#include "platform/PropertyList.h"
#include "webapp/WebAppNames.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QUuid>

namespace tovrika {
namespace {

QString text(const char* source) {
    return QCoreApplication::translate("tovrika::WebAppCreator", source);
}

QImage square(const QImage& image, int pixels) {
    QImage out(pixels, pixels, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QRect(0, 0, pixels, pixels), image);
    return out;
}

// Copies a folder tree; used when the staging folder sits on another file system.
bool copyTree(const QString& from, const QString& to) {
    if (!QDir().mkpath(to)) return false;
    const auto entries =
        QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        const QString target = to + "/" + entry.fileName();
        if (entry.isDir() && !entry.isSymLink()) {
            if (!copyTree(entry.filePath(), target)) return false;
        } else if (!QFile::copy(entry.filePath(), target)) {
            return false;
        }
    }
    return true;
}

// Removes what sits at `path` without ever following a link out of it.
bool removeEntry(const QString& path) {
    QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) return true;
    if (info.isSymLink() || !info.isDir()) return QFile::remove(path);
    return QDir(path).removeRecursively();
}

constexpr QFileDevice::Permissions executablePermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
    QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

class StagingFolder {
public:
    explicit StagingFolder(QString path) : path_(std::move(path)) {}
    ~StagingFolder() {
        if (!path_.isEmpty()) QDir(path_).removeRecursively();
    }
    const QString& path() const { return path_; }

private:
    QString path_;
};

} // namespace

const QList<std::pair<QString, std::pair<QString, QString>>>& WebAppBundle::usageDescriptions() {
    static const QList<std::pair<QString, std::pair<QString, QString>>> list = {
        {"NSCameraUsageDescription", {"camera access", "доступ к камере"}},
        {"NSMicrophoneUsageDescription", {"microphone access", "доступ к микрофону"}},
        {"NSLocationUsageDescription", {"location access", "доступ к геолокации"}},
        {"NSLocationWhenInUseUsageDescription", {"location access", "доступ к геолокации"}},
        {"NSLocationAlwaysAndWhenInUseUsageDescription", {"location access", "доступ к геолокации"}},
        {"NSContactsUsageDescription", {"contacts access", "доступ к контактам"}},
        {"NSCalendarsUsageDescription", {"calendar access", "доступ к календарю"}},
        {"NSRemindersUsageDescription", {"reminders access", "доступ к напоминаниям"}},
        {"NSPhotoLibraryUsageDescription", {"Photos library access", "доступ к Медиатеке Фото"}},
        {"NSPhotoLibraryAddUsageDescription",
         {"permission to save into the Photos library", "разрешение сохранять в Медиатеку Фото"}},
        {"NSAppleMusicUsageDescription",
         {"Apple Music / media library access", "доступ к Apple Music и медиатеке"}},
        {"NSBluetoothAlwaysUsageDescription", {"Bluetooth access", "доступ к Bluetooth"}},
        {"NSBluetoothPeripheralUsageDescription",
         {"Bluetooth peripheral access", "подключение Bluetooth-устройств"}},
        {"NSLocalNetworkUsageDescription",
         {"local-network device access", "доступ к устройствам в локальной сети"}},
        {"NSSpeechRecognitionUsageDescription", {"speech recognition", "распознавание речи"}},
        {"NSAppleEventsUsageDescription",
         {"control of other apps via Apple Events", "управление другими приложениями"}},
        {"NSDesktopFolderUsageDescription", {"Desktop folder access", "доступ к папке Рабочий стол"}},
        {"NSDocumentsFolderUsageDescription", {"Documents folder access", "доступ к папке Документы"}},
        {"NSDownloadsFolderUsageDescription", {"Downloads folder access", "доступ к папке Загрузки"}},
        {"NSRemovableVolumesUsageDescription", {"removable-volumes access", "доступ к подключённым томам"}},
        {"NSNetworkVolumesUsageDescription", {"network-volumes access", "доступ к сетевым томам"}},
        {"NSMotionUsageDescription", {"motion sensor data", "данные с датчиков движения"}},
        {"NSFocusStatusUsageDescription", {"Focus / Do Not Disturb status", "статус режима «Не беспокоить»"}},
    };
    return list;
}

QVariantMap WebAppBundle::infoDictionary(const QString& name, const QUrl& address,
                                         const QStringList& localizations, bool russian, bool hasIcon) {
    const QString exe = WebAppNames::executableName(name);
    QVariantList locs;
    for (const QString& l : localizations)
        if (l != "Base") locs << l;
    if (locs.isEmpty()) locs << QStringLiteral("en");
    QVariantMap info{
        {"CFBundleName", name},
        {"CFBundleDisplayName", name},
        {"CFBundleIdentifier", WebAppNames::bundleIdentifier(name, address)},
        {"CFBundleExecutable", exe},
        {"CFBundleVersion", "1"},
        {"CFBundleShortVersionString", "1.0"},
        {"CFBundlePackageType", "APPL"},
        {"CFBundleInfoDictionaryVersion", "6.0"},
        {"CFBundleDevelopmentRegion", "en"},
        {"CFBundleLocalizations", locs},
        {"LSMinimumSystemVersion", "13.0"},
        {"LSUIElement", false},
        {"NSPrincipalClass", "NSApplication"},
        {"NSHighResolutionCapable", true},
        {urlKey, address.toString(QUrl::FullyEncoded)},
    };
    if (hasIcon) info.insert("CFBundleIconFile", "AppIcon");
    const QString prefix = russian
                               ? QStringLiteral("Веб-страница, открытая в этом веб-приложении, запрашивает ")
                               : QStringLiteral("A web page in this web app is requesting ");
    for (const auto& [key, phrases] : usageDescriptions())
        info.insert(key, prefix + (russian ? phrases.second : phrases.first) + ".");
    return info;
}

const QList<std::pair<int, QString>>& WebAppBundle::iconSizes() {
    static const QList<std::pair<int, QString>> sizes = {
        {16, "icon_16x16.png"},        {32, "icon_16x16@2x.png"},    {32, "icon_32x32.png"},
        {64, "icon_32x32@2x.png"},     {128, "icon_128x128.png"},    {256, "icon_128x128@2x.png"},
        {256, "icon_256x256.png"},     {512, "icon_256x256@2x.png"}, {512, "icon_512x512.png"},
        {1024, "icon_512x512@2x.png"},
    };
    return sizes;
}

bool WebAppBundle::attachIcon(const QImage& image, const QString& resourcesFolder) {
    if (image.isNull()) return false;
    // The icon file holds the largest size of the set; readers scale it down.
    QImageWriter icns(resourcesFolder + "/AppIcon.icns", "icns");
    if (!icns.write(square(image, iconSizes().last().first))) {
        QFile::remove(resourcesFolder + "/AppIcon.icns");
        return false;
    }
    QImageWriter png(resourcesFolder + "/AppIcon.png", "png");
    if (!png.write(square(image, 256))) {
        QFile::remove(resourcesFolder + "/AppIcon.icns");
        QFile::remove(resourcesFolder + "/AppIcon.png");
        return false;
    }
    return QFileInfo::exists(resourcesFolder + "/AppIcon.icns");
}

QString WebAppBundle::quoteExecArgument(const QString& argument) {
    QString out = "\"";
    for (QChar c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    // Field codes start with "%"; a literal one is doubled, inside quotes too.
    out.replace('%', "%%");
    // The entry file's own escapes: a backslash in a string value is written twice.
    out.replace('\\', "\\\\");
    return out;
}

QString WebAppBundle::desktopEntryText(const QString& name, const QString& executablePath,
                                       const QString& iconPath) {
    // Values of the entry file: a backslash is written twice; the name has no line breaks.
    auto value = [](QString v) { return v.replace('\\', "\\\\"); };
    QString t = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    t += "Name=" + value(name) + "\n";
    t += "Exec=" + quoteExecArgument(executablePath) + "\n";
    // Without an icon of its own the entry names the desktop's generic browser icon, so menus and
    // docks show the app as a web app rather than as a blank.
    t += "Icon=" + (iconPath.isEmpty() ? QStringLiteral("web-browser") : value(iconPath)) + "\n";
    t += "Categories=Network;WebBrowser;\nTerminal=false\n";
    return t;
}

Result<QString> WebAppBundle::build(const WebAppBundleRequest& request) {
    const QString problem = WebAppNames::nameProblem(request.name);
    if (!problem.isEmpty()) return Error{problem};
    if (request.executablePath.isEmpty() || !QFileInfo(request.executablePath).isFile())
        return Error{text("Cannot locate Tovrika executable")};
    if (request.applicationsFolder.isEmpty()) return Error{text("Cannot resolve ~/Applications")};

    const QString staging =
        request.temporaryFolder + "/TovrikaWebApp-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!QDir().mkpath(staging)) return Error{text("Cannot create the staging folder")};
    StagingFolder cleanup(staging);
    const QString folderName = request.name + ".app";
    const QString staged = staging + "/" + folderName;
    const QString contents = staged + "/Contents";
    if (!QDir().mkpath(contents + "/MacOS") || !QDir().mkpath(contents + "/Resources"))
        return Error{text("Cannot create the bundle folder")};

    const QString exe = WebAppNames::executableName(request.name);
    if (!QFile::copy(request.executablePath, contents + "/MacOS/" + exe))
        return Error{text("Cannot copy the Tovrika executable")};
    QFile::setPermissions(contents + "/MacOS/" + exe, executablePermissions);
    // The web views the executable loads at start; a build without them copies none.
    const QString plugin = QFileInfo(request.executablePath).absolutePath() + "/../PlugIns/libtovrika_web.so";
    if (QFileInfo(plugin).isFile() && (!QDir().mkpath(contents + "/PlugIns") ||
                                       !QFile::copy(plugin, contents + "/PlugIns/libtovrika_web.so")))
        return Error{text("Cannot copy the Tovrika executable")};
    // The translation tables, so the web app's menus and alerts speak the user's language.
    if (!request.resourcesPath.isEmpty()) {
        const auto tables = QDir(request.resourcesPath).entryInfoList({"*.qm"}, QDir::Files);
        for (const QFileInfo& table : tables)
            QFile::copy(table.filePath(), contents + "/Resources/" + table.fileName());
    }
    const bool hasIcon = WebAppBundle::attachIcon(request.icon, contents + "/Resources");
    const QVariantMap info =
        infoDictionary(request.name, request.address, request.localizations, request.russian, hasIcon);
    if (!platform::PropertyList::writeFile(contents + "/Info.plist", info))
        return Error{text("Cannot write Info.plist")};

    // Install: the name was checked above, so the target is one entry right inside the folder.
    QDir().mkpath(request.applicationsFolder);
    const QString folder = QFileInfo(request.applicationsFolder).absoluteFilePath();
    const QString dest = folder + "/" + folderName;
    if (QFileInfo(dest).absolutePath() != folder) return Error{text("Cannot resolve ~/Applications")};
    if (!removeEntry(dest)) return Error{text("Cannot replace the earlier web app")};
    if (!QDir().rename(staged, dest)) {
        // Another file system: copy, then give the executable its permissions back.
        if (!copyTree(staged, dest)) {
            removeEntry(dest);
            return Error{text("Cannot move the web app into place")};
        }
        QFile::setPermissions(dest + "/Contents/MacOS/" + exe, executablePermissions);
    }

    if (!request.desktopEntriesFolder.isEmpty()) {
        QDir().mkpath(request.desktopEntriesFolder);
        const QString icon = hasIcon ? dest + "/Contents/Resources/AppIcon.png" : QString();
        QSaveFile entry(request.desktopEntriesFolder + "/" +
                        WebAppNames::bundleIdentifier(request.name, request.address) + ".desktop");
        if (!entry.open(QIODevice::WriteOnly) ||
            entry.write(desktopEntryText(request.name, dest + "/Contents/MacOS/" + exe, icon).toUtf8()) < 0 ||
            !entry.commit())
            return Error{text("Cannot write the desktop entry")};
    }
    return dest;
}

} // namespace tovrika

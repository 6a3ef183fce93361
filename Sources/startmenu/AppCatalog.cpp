#include "startmenu/AppCatalog.h"
#include "platform/Applications.h"
#include "platform/Defaults.h"
#include "platform/Paths.h"
#include "startmenu/FavoritesStore.h"
#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <algorithm>

namespace tovrika::startmenu {

AppSources defaultAppSources(const platform::Applications& applications, const QString& ownBundlePath) {
    AppSources s;
    s.desktopFolders = applications.folders();
    s.bundleFolders << platform::Paths::home() + "/Applications";
    if (!ownBundlePath.isEmpty()) {
        const QString own = QFileInfo(ownBundlePath).absolutePath();
        if (!s.bundleFolders.contains(own)) s.bundleFolders << own;
    }
    s.locale = QLocale().name();
    return s;
}

QList<AppInfo> scanApplications(const platform::Applications& applications, const AppSources& sources) {
    QList<AppInfo> apps;
    QSet<QString> ids;
    QSet<QString> resolved;
    for (const QString& folder : sources.desktopFolders) {
        for (const platform::InstalledApplication& entry : applications.entriesIn(folder, sources.locale)) {
            if (ids.contains(entry.id)) continue;
            // The first folder claims the id, so a user's hidden copy hides the system entry.
            ids.insert(entry.id);
            if (!entry.application || entry.hidden || entry.name.isEmpty()) continue;
            const QString real = resolvedPath(entry.reference);
            if (resolved.contains(real)) continue;
            resolved.insert(real);
            apps << AppInfo{entry.reference, entry.name, entry.id, entry.categories, entry.icon};
        }
    }
    for (const QString& folder : sources.bundleFolders) {
        const QFileInfoList entries =
            QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& fi : entries) {
            if (fi.suffix() != QLatin1String("app")) continue;
            const QString real = resolvedPath(fi.filePath());
            if (resolved.contains(real)) continue;
            resolved.insert(real);
            apps << AppInfo{fi.filePath(), fi.completeBaseName(), fi.completeBaseName(), {}, {}};
        }
    }
    QCollator collator{QLocale(sources.locale.isEmpty() ? QLocale().name() : sources.locale)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(apps.begin(), apps.end(), [&](const AppInfo& a, const AppInfo& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return apps;
}

const QList<AppCategory>& appCategories() {
    // The names are the folders' stored names; the menu shows them translated.
    static const QList<AppCategory> table = {
        {QT_TRANSLATE_NOOP("StartMenuCategories", "Office"),
         "doc.text.fill",
         {"Pages", "Numbers", "Keynote", "Notes", "Reminders", "Calendar", "Contacts", "Freeform", "Stickies",
          "Dictionary", "Preview", "TextEdit", "Books", "Calculator"},
         {"Office"}},
        {QT_TRANSLATE_NOOP("StartMenuCategories", "Internet"),
         "globe",
         {"Safari", "Mail", "Messages", "FaceTime", "News", "Maps", "Find My", "App Store"},
         {"Network", "WebBrowser", "Email"}},
        {QT_TRANSLATE_NOOP("StartMenuCategories", "System"),
         "gearshape.2.fill",
         {"Finder", "System Settings", "System Preferences", "Activity Monitor", "Console",
          "System Information", "Keychain Access", "Migration Assistant"},
         {"System", "Settings"}},
        {QT_TRANSLATE_NOOP("StartMenuCategories", "Utilities"),
         "wrench.and.screwdriver.fill",
         {"Disk Utility", "Terminal", "Screenshot", "Audio MIDI Setup", "Bluetooth Screen Sharing",
          "ColorSync Utility", "Digital Color Meter", "Grapher", "VoiceOver Utility", "Font Book",
          "Boot Camp Assistant", "AirPort Utility", "Screen Sharing", "Image Capture", "Automator",
          "Script Editor"},
         {"Utility"}},
        {QT_TRANSLATE_NOOP("StartMenuCategories", "Multimedia"),
         "play.rectangle.fill",
         {"Music", "TV", "Photos", "Photo Booth", "QuickTime Player", "Podcasts", "Voice Memos", "GarageBand",
          "iMovie", "Home", "Shortcuts"},
         {"AudioVideo"}},
        {QT_TRANSLATE_NOOP("StartMenuCategories", "Games"), "gamecontroller.fill", {"Chess"}, {"Game"}},
        {QT_TRANSLATE_NOOP("StartMenuCategories", "Development"),
         "hammer.fill",
         {"Xcode", "Instruments", "Simulator", "Create ML", "Reality Composer", "Reality Composer Pro"},
         {"Development"}},
        {QT_TRANSLATE_NOOP("StartMenuCategories", "Social networks"),
         "person.2.fill",
         {"Messages", "FaceTime", "Mail", "Contacts"},
         {"InstantMessaging", "Chat", "VideoConference"}},
        {QT_TRANSLATE_NOOP("StartMenuCategories", "Travel"),
         "airplane",
         {"Maps", "Find My", "Weather", "Compass"},
         {"Maps"}},
        {QT_TRANSLATE_NOOP("StartMenuCategories", "Video"),
         "film.stack",
         {"TV", "QuickTime Player", "Photo Booth", "iMovie"},
         {"Video"}},
        {QT_TRANSLATE_NOOP("StartMenuCategories", "Music"),
         "music.note",
         {"Music", "GarageBand", "Podcasts", "Voice Memos"},
         {"Audio"}},
        {QT_TRANSLATE_NOOP("StartMenuCategories", "Photos"),
         "photo.on.rectangle.angled",
         {"Photos", "Preview", "Image Capture", "Photo Booth"},
         {"Graphics"}},
        {QT_TRANSLATE_NOOP("StartMenuCategories", "News & Finance"),
         "newspaper.fill",
         {"News", "Stocks"},
         {"News", "Finance"}},
        {QT_TRANSLATE_NOOP("StartMenuCategories", "Weather"), "cloud.sun.fill", {"Weather"}, {}},
        {QT_TRANSLATE_NOOP("StartMenuCategories", "Shopping"), "cart.fill", {"App Store"}, {}},
    };
    return table;
}

bool belongsTo(const AppInfo& app, const AppCategory& category) {
    if (category.apps.contains(app.baseName)) return true;
    for (const QString& c : app.categories)
        if (category.xdgCategories.contains(c)) return true;
    return false;
}

const QStringList& folderIconChoices() {
    static const QStringList choices = {"folder.fill",
                                        "doc.text.fill",
                                        "globe",
                                        "gearshape.2.fill",
                                        "wrench.and.screwdriver.fill",
                                        "play.rectangle.fill",
                                        "gamecontroller.fill",
                                        "hammer.fill",
                                        "person.2.fill",
                                        "airplane",
                                        "film.stack",
                                        "music.note",
                                        "photo.on.rectangle.angled",
                                        "newspaper.fill",
                                        "cloud.sun.fill",
                                        "cart.fill",
                                        "star.fill",
                                        "heart.fill",
                                        "book.fill",
                                        "briefcase.fill",
                                        "house.fill",
                                        "envelope.fill",
                                        "message.fill",
                                        "camera.fill",
                                        "paintbrush.fill",
                                        "graduationcap.fill",
                                        "creditcard.fill",
                                        "bolt.fill"};
    return choices;
}

QString translateCategory(const QString& name) {
    return QCoreApplication::translate("StartMenuCategories", name.toUtf8().constData());
}

static QVariantMap categoryFolder(const AppCategory& category, const QList<AppInfo>& apps) {
    Forest leaves;
    for (const AppInfo& a : apps)
        if (belongsTo(a, category)) leaves << makeLeaf(a.path);
    return leaves.isEmpty() ? QVariantMap() : makeFolder(category.name, category.symbol, leaves);
}

static QSet<QString> topLevelNames(const Forest& forest, const Translate& tr) {
    QSet<QString> names;
    for (const QVariant& v : forest) {
        const QString name = nodeName(v.toMap());
        names << name << tr(name);
    }
    return names;
}

static bool storedBool(const platform::Defaults& d, const char* key) {
    const QVariant v = d.value(d.applicationDomain(), key);
    return v.typeId() == QMetaType::Bool && v.toBool();
}

void seedFavoriteFoldersIfNeeded(FavoritesStore& store, const QList<AppInfo>& apps, const Translate& tr) {
    platform::Defaults& d = store.defaults();
    if (storedBool(d, keys::seeded)) return;
    d.setValue(d.applicationDomain(), keys::seeded, true);
    // Folders already stored (a user of the old format, a restored backup) stay as they are.
    store.mutateForest([&](Forest& forest) {
        const QSet<QString> existing = topLevelNames(forest, tr);
        for (const AppCategory& c : appCategories()) {
            if (existing.contains(c.name) || existing.contains(tr(c.name))) continue;
            const QVariantMap folder = categoryFolder(c, apps);
            if (!folder.isEmpty()) forest << folder;
        }
    });
}

void seedNewCategoriesIfNeeded(FavoritesStore& store, const QList<AppInfo>& apps, const Translate& tr) {
    platform::Defaults& d = store.defaults();
    const QString domain = d.applicationDomain();
    QSet<QString> seeded;
    const QVariant stored = d.value(domain, keys::seededCategoryNames);
    if (stored.typeId() == QMetaType::QVariantList)
        for (const QVariant& v : stored.toList())
            if (v.typeId() == QMetaType::QString) seeded << v.toString();
    bool allSeeded = true;
    for (const AppCategory& c : appCategories())
        allSeeded = allSeeded && seeded.contains(c.name);
    if (allSeeded) return;
    store.mutateForest([&](Forest& forest) {
        const QSet<QString> existing = topLevelNames(forest, tr);
        for (const AppCategory& c : appCategories()) {
            if (seeded.contains(c.name)) continue;
            seeded << c.name;
            if (existing.contains(c.name) || existing.contains(tr(c.name))) continue;
            const QVariantMap folder = categoryFolder(c, apps);
            if (!folder.isEmpty()) forest << folder;
        }
    });
    QVariantList names;
    for (const AppCategory& c : appCategories())
        if (seeded.contains(c.name)) names << c.name;
    for (const QString& n : seeded)
        if (!names.contains(n)) names << n;
    d.setValue(domain, keys::seededCategoryNames, names);
}

static Forest fixIcons(const Forest& forest, const QHash<QString, QString>& symbols, const Translate& tr) {
    Forest out;
    for (const QVariant& v : forest) {
        QVariantMap node = v.toMap();
        if (isLeaf(node)) {
            out << node;
            continue;
        }
        const QVariant symbol = node.value("symbol");
        if (symbol.typeId() != QMetaType::QString ||
            symbol.toString() == QLatin1String(defaultFolderSymbol)) {
            const QString name = nodeName(node);
            auto it = symbols.constFind(name);
            if (it == symbols.constEnd()) it = symbols.constFind(tr(name));
            if (it != symbols.constEnd()) node["symbol"] = *it;
        }
        node["children"] = fixIcons(childrenOf(node), symbols, tr);
        out << node;
    }
    return out;
}

void assignCategoryIconsIfNeeded(FavoritesStore& store, const Translate& tr) {
    platform::Defaults& d = store.defaults();
    if (storedBool(d, keys::categoryIconsAssigned)) return;
    d.setValue(d.applicationDomain(), keys::categoryIconsAssigned, true);
    QHash<QString, QString> symbols;
    for (const AppCategory& c : appCategories()) {
        symbols.insert(c.name, c.symbol);
        symbols.insert(tr(c.name), c.symbol);
    }
    store.mutateForest([&](Forest& forest) { forest = fixIcons(forest, symbols, tr); });
}

void prepareFavoriteFolders(FavoritesStore& store, const QList<AppInfo>& apps, const Translate& tr) {
    // The migration first: seeding looks at the stored folders and must see them converted.
    store.migrateFavFoldersIfNeeded();
    seedFavoriteFoldersIfNeeded(store, apps, tr);
    seedNewCategoriesIfNeeded(store, apps, tr);
    assignCategoryIconsIfNeeded(store, tr);
}

} // namespace tovrika::startmenu

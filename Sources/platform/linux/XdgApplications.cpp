#include "platform/linux/XdgApplications.h"
#include "platform/linux/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace tovrika::platform::linux_backend {

namespace {
InstalledApplication fromGroup(const QString& path, const QHash<QString, QString>& group,
                               const QString& locale) {
    InstalledApplication app;
    app.reference = path;
    app.id = QFileInfo(path).completeBaseName();
    app.application = group.value("Type") == QLatin1String("Application");
    app.hidden =
        group.value("NoDisplay") == QLatin1String("true") || group.value("Hidden") == QLatin1String("true");
    app.name = localizedKey(group, "Name", locale);
    app.icon = group.value("Icon");
    DesktopEntry exec;
    exec.exec = group.value("Exec");
    app.executable = exec.program();
    app.categories = group.value("Categories").split(';', Qt::SkipEmptyParts);
    return app;
}
} // namespace

XdgApplications::XdgApplications() : XdgApplications(applicationFolders()) {}

XdgApplications::XdgApplications(QStringList folders) : folders_(std::move(folders)) {}

QList<InstalledApplication> XdgApplications::entriesIn(const QString& folder, const QString& locale) const {
    QList<InstalledApplication> out;
    // An unreadable entry stays in the list with its id alone: it still hides the entries of that
    // id in later folders.
    for (const QFileInfo& fi : QDir(folder).entryInfoList({"*.desktop"}, QDir::Files, QDir::Name))
        out << fromGroup(fi.filePath(), desktopEntryGroup(fi.filePath()), locale);
    return out;
}

std::optional<InstalledApplication> XdgApplications::describe(const QString& reference,
                                                              const QString& locale) const {
    if (!reference.endsWith(QLatin1String(".desktop")) || !QFileInfo(reference).isFile()) return std::nullopt;
    const auto group = desktopEntryGroup(reference);
    if (group.isEmpty()) return std::nullopt;
    return fromGroup(reference, group, locale);
}

QString XdgApplications::locate(const QStringList& fileNames) const {
    for (const QString& name : fileNames)
        for (const QString& folder : folders_)
            if (const QFileInfo fi(folder + '/' + name); fi.isFile()) return fi.filePath();
    return {};
}

QString localizedKey(const QHash<QString, QString>& group, const QString& key, const QString& locale) {
    // lang_COUNTRY.ENCODING@MODIFIER: the encoding never takes part in the match.
    QString loc = locale;
    QString modifier;
    if (const int at = loc.indexOf('@'); at >= 0) {
        modifier = loc.mid(at + 1);
        loc.truncate(at);
    }
    if (const int dot = loc.indexOf('.'); dot >= 0) loc.truncate(dot);
    const QString lang = loc.section('_', 0, 0);
    const QString country = loc.contains('_') ? loc.section('_', 1) : QString();
    QStringList candidates;
    if (!country.isEmpty() && !modifier.isEmpty()) candidates << lang + '_' + country + '@' + modifier;
    if (!country.isEmpty()) candidates << lang + '_' + country;
    if (!modifier.isEmpty()) candidates << lang + '@' + modifier;
    if (!lang.isEmpty()) candidates << lang;
    for (const QString& c : candidates) {
        auto it = group.constFind(key + '[' + c + ']');
        if (it != group.constEnd() && !it->isEmpty()) return *it;
    }
    return group.value(key);
}

QHash<QString, QString> desktopEntryGroup(const QString& path) {
    QHash<QString, QString> group;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text) || !DesktopEntry::withinSizeLimit(f)) return group;
    QTextStream in(&f);
    bool inMain = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        if (line.startsWith('[')) {
            if (inMain) break;
            inMain = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMain) continue;
        const int eq = line.indexOf('=');
        if (eq <= 0) continue;
        const QString key = line.left(eq).trimmed();
        if (!group.contains(key)) group.insert(key, line.mid(eq + 1).trimmed());
    }
    return group;
}

} // namespace tovrika::platform::linux_backend

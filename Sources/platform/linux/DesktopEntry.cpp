#include "platform/linux/DesktopEntry.h"
#include "platform/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>

namespace tovrika::platform::linux_backend {

namespace {
// Backslash escapes of the value syntax (\s \n \t \r \\), applied before the Exec quoting rules.
QString unescapeValue(const QString& v) {
    QString out;
    out.reserve(v.size());
    for (int i = 0; i < v.size(); ++i) {
        if (v[i] != '\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        const QChar c = v[++i];
        if (c == 's')
            out += ' ';
        else if (c == 'n')
            out += '\n';
        else if (c == 't')
            out += '\t';
        else if (c == 'r')
            out += '\r';
        else if (c == '\\')
            out += '\\';
        else
            out += QString('\\') + c;
    }
    return out;
}
} // namespace

bool DesktopEntry::withinSizeLimit(const QFile& file) {
    if (file.size() <= maxBytes) return true;
    log(QString("Tovrika: desktop entry %1 is over %2 bytes; skipped").arg(file.fileName()).arg(maxBytes));
    return false;
}

std::optional<DesktopEntry> DesktopEntry::read(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text) || !withinSizeLimit(f)) return std::nullopt;
    DesktopEntry e;
    e.path = QFileInfo(path).absoluteFilePath();
    e.id = QFileInfo(path).completeBaseName();
    bool inMain = false, sawMain = false;
    QString type;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        if (line.startsWith('[')) {
            inMain = line == QLatin1String("[Desktop Entry]");
            sawMain = sawMain || inMain;
            continue;
        }
        if (!inMain) continue;
        const int eq = line.indexOf('=');
        if (eq <= 0) continue;
        const QString key = line.left(eq).trimmed();
        const QString value = unescapeValue(line.mid(eq + 1).trimmed());
        if (key == "Type")
            type = value;
        else if (key == "Name")
            e.name = value;
        else if (key == "Exec")
            e.exec = value;
        else if (key == "Icon")
            e.icon = value;
        else if (key == "StartupWMClass")
            e.startupWmClass = value;
        else if (key == "TryExec")
            e.tryExec = value;
        else if (key == "NoDisplay")
            e.noDisplay = value == "true";
        else if (key == "Hidden")
            e.hidden = value == "true";
    }
    if (!sawMain || (type != "Application" && !type.isEmpty())) return std::nullopt;
    return e;
}

std::optional<QStringList> splitExec(const QString& exec) {
    QStringList words;
    QString word;
    bool inWord = false, quoted = false;
    for (int i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\') {
                // Inside quotes a backslash escapes only these.
                if (i + 1 == exec.size()) return std::nullopt;
                const QChar n = exec[i + 1];
                if (n != '"' && n != '`' && n != '$' && n != '\\') return std::nullopt;
                word += n;
                ++i;
            } else {
                word += c;
            }
        } else if (c == '"') {
            quoted = true;
            inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord) words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) return std::nullopt;
    if (inWord) words << word;
    return words;
}

std::optional<QStringList> DesktopEntry::arguments(const QStringList& items) const {
    auto words = splitExec(exec);
    if (!words || words->isEmpty()) return std::nullopt;
    QStringList out;
    bool usedItems = false;
    for (const QString& w : *words) {
        // A field code standing alone may expand to several words or none.
        if (w == "%F" || w == "%U") {
            out << items;
            usedItems = true;
            continue;
        }
        if (w == "%i") {
            if (!icon.isEmpty()) out << "--icon" << icon;
            continue;
        }
        QString expanded;
        bool drop = false;
        for (int i = 0; i < w.size(); ++i) {
            if (w[i] != '%' || i + 1 == w.size()) {
                expanded += w[i];
                continue;
            }
            const QChar code = w[++i];
            if (code == '%')
                expanded += '%';
            else if (code == 'f' || code == 'u') {
                if (usedItems || items.isEmpty())
                    drop = w.size() == 2;
                else
                    expanded += items.first();
                usedItems = true;
            } else if (code == 'c')
                expanded += name;
            else if (code == 'k')
                expanded += path;
            else if (QStringLiteral("FUdDnNvmi").contains(code))
                drop = w.size() == 2; // deprecated or misplaced
            else
                return std::nullopt; // an unknown field code makes the entry invalid
        }
        if (!drop) out << expanded;
    }
    if (out.isEmpty() || out.first().isEmpty()) return std::nullopt;
    return out;
}

QString DesktopEntry::program() const {
    auto words = splitExec(exec);
    return words && !words->isEmpty() ? words->first() : QString();
}

QStringList applicationFolders() {
    QStringList out;
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
        if (!out.contains(dir)) out << dir;
    return out;
}

QList<DesktopEntry> installedDesktopEntries() {
    QList<DesktopEntry> out;
    QSet<QString> seen;
    for (const QString& folder : applicationFolders()) {
        for (const QFileInfo& fi : QDir(folder).entryInfoList({"*.desktop"}, QDir::Files, QDir::Name)) {
            const QString id = fi.completeBaseName();
            if (seen.contains(id)) continue;
            seen.insert(id);
            auto e = DesktopEntry::read(fi.filePath());
            if (e && !e->noDisplay && !e->hidden && !e->exec.isEmpty()) out << *e;
        }
    }
    return out;
}

} // namespace tovrika::platform::linux_backend

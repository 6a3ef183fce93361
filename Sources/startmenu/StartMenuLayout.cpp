#include "startmenu/StartMenuLayout.h"
#include "platform/Applications.h"
#include "platform/Paths.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

namespace tovrika::startmenu {

QString closedMark() {
    return QStringLiteral("   \u25B8");
}
QString openMark() {
    return QStringLiteral("   \u25BE");
}

double barTop(const QRectF& screenFrame, int barHeight) {
    return screenFrame.y() + screenFrame.height() - std::clamp(barHeight, 28, 72);
}

QRectF startMenuFrame(const QRectF& screenFrame, const QRectF& visibleFrame, int barHeight,
                      double contentHeight) {
    const double top = barTop(screenFrame, barHeight);
    const double room = top - visibleFrame.y() - 16;
    const double h = std::min(room, contentHeight);
    return {screenFrame.x() + 8, top - 8 - h, menuWidth, h};
}

FlyoutPlacement flyoutFrame(const QRectF& screenFrame, const QRectF& visibleFrame, int barHeight,
                            int itemCount, const std::optional<QRectF>& ownerRow, const QRectF& startMenu,
                            bool parentCascadesLeft) {
    const double top = barTop(screenFrame, barHeight);
    const double visibleTop = visibleFrame.y();
    const double content = menuRowHeight * itemCount + 12;
    const double h = std::min(top - visibleTop - 16, content);
    // Level with the owner row's top; without a row, level with the menu's bottom.
    const double y0 = ownerRow ? ownerRow->y() : startMenu.y() + startMenu.height() - h;
    const double y = std::min(std::max(visibleTop + 8, y0), top - 8 - h);

    const QRectF owner = ownerRow.value_or(startMenu);
    const double right = std::max(owner.x() + owner.width() + 6, startMenu.x() + startMenu.width() + 6);
    const double left = owner.x() - 6 - flyoutWidth;
    const double minX = visibleFrame.x();
    const double maxX = visibleFrame.x() + visibleFrame.width();
    const bool fitsRight = right + flyoutWidth <= maxX;
    const bool fitsLeft = left >= minX;
    bool goLeft = parentCascadesLeft ? (fitsLeft || !fitsRight) : (!fitsRight && fitsLeft);
    double x = goLeft ? left : right;
    if (!fitsLeft && !fitsRight) {
        // No room on either side: the side with more room, kept on the screen.
        goLeft = (owner.x() - minX) > (maxX - owner.x() - owner.width());
        x = goLeft ? minX : maxX - flyoutWidth;
    }
    return {QRectF(x, y, flyoutWidth, h), goLeft};
}

QString displayName(const QString& path, const QList<AppInfo>& apps,
                    const platform::Applications* applications) {
    const QString real = resolvedPath(path);
    for (const AppInfo& a : apps)
        if (a.path == path || resolvedPath(a.path) == real) return a.name;
    const QFileInfo fi(path);
    if (applications && fi.suffix() == QLatin1String("desktop"))
        if (const auto entry = applications->describe(path, QLocale().name());
            entry && !entry->name.isEmpty())
            return entry->name;
    if (fi.suffix() == QLatin1String("app")) return fi.completeBaseName();
    return fi.fileName().isEmpty() ? path : fi.fileName();
}

QList<FlyoutItem> directoryItems(const QString& directory, const QList<AppInfo>& apps, int cap) {
    QList<FlyoutItem> items;
    const QFileInfoList entries =
        QDir(directory).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::NoSort);
    items.reserve(entries.size());
    for (const QFileInfo& fi : entries) {
        FlyoutItem item;
        item.path = fi.filePath();
        item.isApp = fi.suffix() == QLatin1String("app");
        item.isDir = fi.isDir() && !item.isApp; // follows symbolic links
        item.title = item.isApp ? displayName(item.path, apps) : fi.fileName();
        items << item;
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(items.begin(), items.end(), [&](const FlyoutItem& a, const FlyoutItem& b) {
        if (a.isDir != b.isDir) return a.isDir;
        return collator.compare(a.title, b.title) < 0;
    });
    if (cap >= 0 && items.size() > cap) {
        const qsizetype omitted = items.size() - cap;
        items.resize(cap);
        FlyoutItem more;
        more.path = directory;
        more.isMore = true;
        more.title = QCoreApplication::translate("StartMenu", "%1 more items…").arg(omitted);
        items << more;
    }
    return items;
}

QList<FlyoutItem> favoriteFolderItems(const Forest& children, const FavPath& nodePath,
                                      const QList<AppInfo>& apps, const Translate& tr,
                                      const platform::Applications* applications) {
    QList<FlyoutItem> items;
    for (int i = 0; i < children.size(); ++i) {
        const QVariantMap child = children[i].toMap();
        FlyoutItem item;
        item.favParent = nodePath;
        item.childIndex = i;
        const QVariant app = child.value("app");
        if (app.typeId() == QMetaType::QString) {
            item.path = app.toString();
            item.title = displayName(item.path, apps, applications);
            item.isApp = true;
        } else {
            item.title = tr(nodeName(child));
            item.subPath = nodePath + FavPath{i};
            const QVariant symbol = child.value("symbol");
            item.symbol = symbol.typeId() == QMetaType::QString ? symbol.toString() : defaultFolderSymbol;
        }
        items << item;
    }
    return items;
}

QList<FlyoutItem> allProgramsItems(const QList<AppInfo>& apps) {
    QList<FlyoutItem> items;
    items.reserve(apps.size());
    for (const AppInfo& a : apps) {
        FlyoutItem item;
        item.path = a.path;
        item.title = a.name;
        item.isApp = true;
        items << item;
    }
    return items;
}

std::optional<QString> findTerminal(const QString& terminalVariable) {
    if (!terminalVariable.trimmed().isEmpty()) {
        const QString found = platform::Paths::findExecutable(terminalVariable.trimmed());
        if (!found.isEmpty()) return found;
    }
    for (const char* name : {"x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal",
                             "mate-terminal", "lxterminal", "tilix", "alacritty", "kitty", "foot", "xterm"}) {
        const QString found = platform::Paths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty()) return found;
    }
    return std::nullopt;
}

// How a terminal takes the program it should run, followed by that program's own arguments.
static QString executeOption(const QString& name) {
    if (name == "gnome-terminal" || name == "kgx" || name == "ptyxis" || name == "tilix") return "--";
    if (name == "xfce4-terminal") return "-x";
    return "-e";
}

std::optional<CommandLine> runInTerminal(const QString& typed, const QString& terminal,
                                         const QString& shell) {
    const QString command = typed.trimmed();
    if (command.isEmpty() || terminal.isEmpty()) return std::nullopt;
    QString program = terminal;
    QString name = QFileInfo(QFileInfo(terminal).canonicalFilePath()).fileName();
    if (name.isEmpty()) name = QFileInfo(terminal).fileName();
    if (name == "gnome-terminal.wrapper") {
        // The wrapper re-splits what follows -e; the terminal itself takes an argument list.
        const QString real = platform::Paths::findExecutable("gnome-terminal");
        if (!real.isEmpty()) program = real;
        name = "gnome-terminal";
    }
    // The script is fixed text; the command reaches it as the positional parameter $1 and is
    // never pasted into it. Shells outside the POSIX family run it through /bin/sh and then start.
    static const QStringList posix = {"sh", "bash", "zsh", "dash", "ksh", "mksh", "yash", "ash"};
    const QString userShell = shell.isEmpty() ? QStringLiteral("/bin/sh") : shell;
    const bool posixShell = posix.contains(QFileInfo(userShell).fileName());
    CommandLine line;
    line.program = program;
    line.arguments = {executeOption(name),
                      posixShell ? userShell : QStringLiteral("/bin/sh"),
                      "-c",
                      "eval \"$1\"; exec \"$0\"",
                      userShell,
                      command};
    return line;
}

} // namespace tovrika::startmenu

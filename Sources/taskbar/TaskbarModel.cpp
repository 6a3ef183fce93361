#include "taskbar/TaskbarModel.h"
#include "platform/Applications.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace tovrika::taskbar {

int clampBarHeight(qint64 stored) {
    return int(std::clamp<qint64>(stored, 28, 72));
}

QString appPath(const platform::RunningApplication& app) {
    return app.bundlePath.isEmpty() ? app.desktopEntryPath : app.bundlePath;
}

QString installedDesktopEntry(const QStringList& ids) {
    for (const QString& id : ids) {
        const QString path = platform::Paths::installedDesktopEntry(id);
        if (!path.isEmpty()) return path;
    }
    return {};
}

QString trayAppPath(const platform::RunningApplication& app) {
    const QString path = appPath(app);
    return path.isEmpty() ? app.executablePath : path;
}

QString resolvedPath(const QString& path) {
    if (path.isEmpty()) return path;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

QList<platform::RunningApplication> orderByKnown(const QList<platform::RunningApplication>& regular,
                                                 QList<qint64>& knownOrder) {
    QHash<qint64, const platform::RunningApplication*> byPid;
    for (const auto& a : regular)
        if (!byPid.contains(a.pid)) byPid.insert(a.pid, &a);
    knownOrder.erase(std::remove_if(knownOrder.begin(), knownOrder.end(),
                                    [&](qint64 pid) { return !byPid.contains(pid); }),
                     knownOrder.end());
    QSet<qint64> known(knownOrder.begin(), knownOrder.end());
    for (const auto& a : regular)
        if (!known.contains(a.pid)) {
            knownOrder.append(a.pid);
            known.insert(a.pid);
        }
    QList<platform::RunningApplication> out;
    out.reserve(knownOrder.size());
    for (qint64 pid : knownOrder)
        out.append(*byPid.value(pid));
    return out;
}

namespace {
AppButton buttonFor(const QString& path, const platform::RunningApplication* app, bool pinned,
                    platform::Applications* applications) {
    AppButton b;
    b.bundlePath = path;
    b.isPinnedSection = pinned;
    if (app) {
        b.pid = app->pid;
        b.name = app->name;
        b.iconName = app->iconName;
        b.active = app->active;
        b.hidden = app->hidden;
    } else {
        b.name = QFileInfo(path).completeBaseName();
        // A desktop entry names its application and its icon itself.
        if (path.endsWith(QLatin1String(".desktop")))
            if (applications)
                if (auto entry = applications->describe(path, {})) {
                    if (!entry->name.isEmpty()) b.name = entry->name;
                    b.iconName = entry->icon;
                }
    }
    return b;
}
} // namespace

QList<RowEntry> buildRow(const QList<platform::RunningApplication>& running, const QStringList& pinned,
                         platform::Applications* applications, const Resolver& resolve) {
    QHash<QString, const platform::RunningApplication*> byPath;
    QList<QString> resolvedOf;
    resolvedOf.reserve(running.size());
    for (const auto& a : running) {
        const QString path = appPath(a);
        const QString r = path.isEmpty() ? QString() : resolve(path);
        resolvedOf.append(r);
        if (!r.isEmpty() && !byPath.contains(r)) byPath.insert(r, &a); // the first seen wins
    }
    QList<RowEntry> row;
    QSet<QString> pinnedResolved;
    for (const QString& p : pinned) {
        const QString r = resolve(p);
        pinnedResolved.insert(r);
        row.append(RowEntry{false, buttonFor(p, byPath.value(r), true, applications)});
    }
    QList<RowEntry> others;
    for (qsizetype i = 0; i < running.size(); ++i) {
        // Only the instance a pinned button shows leaves this group; a second one keeps its button.
        if (!resolvedOf[i].isEmpty() && pinnedResolved.contains(resolvedOf[i]) &&
            byPath.value(resolvedOf[i]) == &running[i])
            continue;
        others.append(RowEntry{false, buttonFor(appPath(running[i]), &running[i], false, applications)});
    }
    if (!pinned.isEmpty() && !others.isEmpty()) row.append(RowEntry{true, {}});
    row.append(others);
    return row;
}

BadgePill badgePill(const QString& value) {
    BadgePill pill;
    if (value.size() <= 3) {
        pill.text = value;
    } else {
        QString digits = value;
        digits.remove(QRegularExpression(QStringLiteral("[,.\\s\\x{2009}\\x{202F}']")));
        const bool count = !digits.isEmpty() &&
                           std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); });
        pill.text = count ? QStringLiteral("99+") : value.left(3);
    }
    pill.width = std::max(7 * int(pill.text.size()) + 6, 14);
    return pill;
}

QStringList workingTrayOrder(const QStringList& saved) {
    static const QString downloads = QStringLiteral("shortcut:downloads");
    static const QString calculator = QStringLiteral("shortcut:calculator");
    QStringList list = saved;
    if (!list.isEmpty()) {
        for (const QString& key :
             {QStringLiteral("shortcut:screenshot"), QStringLiteral("shortcut:clipboard")}) {
            if (list.contains(key)) continue;
            const qsizetype at = list.indexOf(downloads);
            list.insert(at < 0 ? 0 : at + 1, key);
        }
    }
    list.removeAll(calculator);
    if (!list.contains(downloads)) list.prepend(downloads);
    list.insert(list.indexOf(downloads) + 1, calculator);
    return list;
}

QList<int> trayPlacement(const QStringList& keys, const QStringList& working) {
    QHash<QString, qsizetype> first;
    for (qsizetype i = working.size() - 1; i >= 0; --i)
        first.insert(working[i], i);
    QList<qsizetype> rank(keys.size());
    QList<int> order(keys.size());
    for (qsizetype i = 0; i < keys.size(); ++i) {
        rank[i] = first.value(keys[i], working.size() + i);
        order[i] = int(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return rank[a] < rank[b]; });
    return order;
}

bool framesRoughlyEqual(const QRectF& a, const QRectF& b) {
    return std::abs(a.x() - b.x()) < 6 && std::abs(a.y() - b.y()) < 6 &&
           std::abs(a.width() - b.width()) < 12 && std::abs(a.height() - b.height()) < 12;
}

QRectF tooltipFrame(const QPointF& mouse, const QSizeF& text, const QRectF& screen, int barHeight) {
    const double w = text.width() + 16, h = text.height() + 9;
    double x = std::min(mouse.x() - w / 2, screen.right() - w - 4);
    x = std::max(x, screen.left() + 4); // the left limit wins on a narrow screen
    return {x, screen.bottom() - barHeight - 6 - h, w, h};
}

QString toggleTooltip(const QString& title, bool on) {
    return title + QStringLiteral(" — ") +
           (on ? QCoreApplication::translate("TaskbarTray", "on")
               : QCoreApplication::translate("TaskbarTray", "off"));
}

} // namespace tovrika::taskbar

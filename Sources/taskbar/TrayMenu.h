#pragma once
// A menu of the tray as the bar's logic builds it: the view shows it and calls an entry's action
// with the entry's represented object when the user picks it.
#include <QImage>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

namespace tovrika {

struct TrayMenuEntry {
    QString title;
    bool separator = false;
    bool enabled = true;
    // Shown instead of the entry before it while Alt is held.
    bool alternate = false;
    QImage image;
    QString iconName;
    QVariant representedObject;
    std::function<void(const QVariant&)> action;
};

struct TrayMenu {
    QList<TrayMenuEntry> entries;
    QStringList titles() const {
        QStringList out;
        for (const auto& e : entries)
            out << (e.separator ? QStringLiteral("-") : e.title);
        return out;
    }
};

} // namespace tovrika

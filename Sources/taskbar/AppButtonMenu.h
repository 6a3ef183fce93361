#pragma once
// The context menu of an application button, as data: the bar's view turns it into a real menu
// and sends a chosen entry back to AppRow::performMenuAction.
#include "platform/WindowServer.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace tovrika {

// The represented object of a window entry.
struct AXWindowMenuRef {
    qint64 pid = 0;
    platform::WindowNumber window = 0;
    bool operator==(const AXWindowMenuRef&) const = default;
};

struct AppMenuItem {
    bool separator = false;
    QString title;
    // The command's name, as the bar's controls name their actions ("pinApp:").
    QString action;
    // A path (QString), a process id (qint64) or an AXWindowMenuRef.
    QVariant representedObject;
    // A symbol image name; "diamond" marks a minimized window.
    QString image;
    bool operator==(const AppMenuItem&) const = default;
};

} // namespace tovrika

Q_DECLARE_METATYPE(tovrika::AXWindowMenuRef)

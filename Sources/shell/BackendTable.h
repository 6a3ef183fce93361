#pragma once
// Which backend serves each platform service in this run, and why: one table the composition
// root logs once at start ("WindowServer → x11 → DISPLAY is set").
#include <QList>
#include <QString>
#include <QStringList>

namespace tovrika {

// What the start found out; the backends follow from it.
struct BackendFacts {
    bool displaySet = false;      // DISPLAY names an X server
    bool waylandSet = false;      // WAYLAND_DISPLAY is set
    bool windowSystemX11 = false; // the display answered with an EWMH window manager
    bool keyboardX11 = false;     // the display has XInput 2.1 and XTest
};

struct BackendRow {
    QString service;
    QString backend;
    QString reason;
};

QList<BackendRow> backendTable(const BackendFacts& facts);
// One line per row: "service → backend → reason".
QStringList backendTableLines(const QList<BackendRow>& rows);

} // namespace tovrika

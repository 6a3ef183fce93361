#pragma once
// What the downloads popup lists and where it stands.
#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>

namespace tovrika::taskbar {

constexpr int kDownloadsRows = 15;
constexpr double kDownloadsWidth = 320;
constexpr double kDownloadsRowHeight = 28;

struct DownloadEntry {
    QString path;
    std::optional<QDateTime> added; // when it came into the folder; unknown counts as long ago
};

// Newest first, entries of the same moment in listing order, at most `limit`.
QStringList newestDownloads(QList<DownloadEntry> entries, int limit = kDownloadsRows);

// The folder's visible entries in listing order, each with the time it came into the folder:
// its birth time where the file system keeps one, else its last status change (a move into the
// folder changes it). An unreadable folder gives none.
QList<DownloadEntry> listDownloads(const QString& folder);

// The popup's frame for `rows` file rows, its bottom 8 points above a bar `barHeight` high: its
// right edge 20 points right of the item's, kept 8 points inside the screen.
QRectF downloadsPopupFrame(const QRectF& screen, int barHeight, const std::optional<QRectF>& item, int rows);

} // namespace tovrika::taskbar

#pragma once
// The calculation history's stored form, its files (JSON or a Markdown table) and the shared
// store that every window adds to.
#include "calculator/window/KeypadCalculator.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace tovrika {

namespace platform {
class Defaults;
}

struct CalculationHistory {
    CalculationHistory() = delete;
    static constexpr const char* key = "calcHistory";
    static constexpr int storedLimit = 100;
    static constexpr int panelLimit = 30;
    // Bounds of an import, so that a file cannot swell the preferences that every setting's write
    // rewrites: a larger file is refused, longer entries are left out.
    static constexpr qint64 importFileLimit = 1024 * 1024;
    static constexpr int entryTextLimit = 1000;

    static QList<HistoryEntry> load(platform::Defaults& defaults);

    // Stores a window's list after a change from `before` to `after`. The store is shared by every
    // window (and process), so what is stored now is re-read: entries other windows stored that
    // this window never had stay, below this window's list. At most 100 are kept.
    static void store(platform::Defaults& defaults, const QList<HistoryEntry>& before,
                      const QList<HistoryEntry>& after);

    // Import: replace the window's list, or put the loaded entries on top of it; at most 100.
    static QList<HistoryEntry> merged(const QList<HistoryEntry>& loaded, const QList<HistoryEntry>& current,
                                      bool replace);

    static std::optional<QList<HistoryEntry>> parse(const QString& text);
    // Removes the entries whose expression or result is longer than entryTextLimit; answers how
    // many went.
    static qsizetype dropOversized(QList<HistoryEntry>& entries);
    static QString jsonText(const QList<HistoryEntry>& entries);
    static QString markdownText(const QList<HistoryEntry>& entries, const QDateTime& now);
    static bool isMarkdownPath(const QString& path);
    static QString proposedFileName(const QDateTime& now);
};

} // namespace tovrika

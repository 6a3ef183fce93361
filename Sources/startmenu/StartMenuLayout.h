#pragma once
// What the start menu window decides without widgets: where the menu and its flyouts stand, the
// items a flyout lists, and the argument list that runs a command in the user's terminal.
// Rectangles are in Qt global coordinates (y down).
#include "startmenu/AppCatalog.h"
#include "startmenu/FavoritesStore.h"

#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>

namespace tovrika::startmenu {

inline constexpr double menuRowHeight = 30;
inline constexpr double menuWidth = 320;
inline constexpr double flyoutWidth = 320;
// A directory flyout lists at most this many entries, then one row that opens the directory in
// the file manager: building thousands of rows would stall the main thread.
inline constexpr int flyoutEntryCap = 400;

// Marks of a row that opens a flyout: closed and open.
QString closedMark();
QString openMark();

// The y of the bar's top edge: the screen's bottom less the bar height clamped to 28 … 72.
double barTop(const QRectF& screenFrame, int barHeight);
// The start menu: 8 points above the bar and from the left edge, as tall as its content up to
// 16 points below the top of the visible frame.
QRectF startMenuFrame(const QRectF& screenFrame, const QRectF& visibleFrame, int barHeight,
                      double contentHeight);

struct FlyoutPlacement {
    QRectF frame;
    bool cascadesLeft = false;
};
// A flyout of `itemCount` rows next to its owner row (the start menu's frame stands in when the
// row is in no window). It opens to the right of the owner and of the start menu; when that
// would leave the visible frame it opens to the left of the owner instead, and a level opened
// from a flyout that went left keeps going left while there is room.
FlyoutPlacement flyoutFrame(const QRectF& screenFrame, const QRectF& visibleFrame, int barHeight,
                            int itemCount, const std::optional<QRectF>& ownerRow, const QRectF& startMenu,
                            bool parentCascadesLeft);

// One row of a flyout.
struct FlyoutItem {
    QString path; // empty for a favourite subfolder
    QString title;
    bool isApp = false;
    std::optional<FavPath> favParent;
    std::optional<FavPath> subPath;
    std::optional<QString> symbol;
    int childIndex = -1;
    bool isDir = false;
    // The closing row of a capped listing: opens `path` (the directory) in the file manager.
    bool isMore = false;
    bool opensFlyout() const { return subPath.has_value() || isDir; }
};

// The name a row shows for a path: the application's display name when the scan found it, else
// the installed entry's name (when `applications` is given), else the file name (a bundle without
// its ".app").
QString displayName(const QString& path, const QList<AppInfo>& apps,
                    const platform::Applications* applications = nullptr);

// The immediate entries of a directory without hidden files: directories first, then the rest,
// each group in case-insensitive title order; at most `cap` entries, then one "more" row.
QList<FlyoutItem> directoryItems(const QString& directory, const QList<AppInfo>& apps,
                                 int cap = flyoutEntryCap);
// The children of a favourite folder in stored order.
QList<FlyoutItem> favoriteFolderItems(const Forest& children, const FavPath& nodePath,
                                      const QList<AppInfo>& apps, const Translate& tr,
                                      const platform::Applications* applications = nullptr);
QList<FlyoutItem> allProgramsItems(const QList<AppInfo>& apps);

// A program and its arguments.
struct CommandLine {
    QString program;
    QStringList arguments;
};
// The user's terminal: $TERMINAL when it names a program on the PATH, else the system's
// x-terminal-emulator, else the first known terminal installed. Nothing when there is none.
std::optional<QString> findTerminal(const QString& terminalVariable);
// Runs the command typed into the run row in a new window of `terminal`. The command goes to
// the user's shell as one argument, exactly as typed (after trimming white space and line ends
// at both ends); the shell stays open afterwards. Nothing for a blank command.
std::optional<CommandLine> runInTerminal(const QString& typed, const QString& terminal, const QString& shell);

} // namespace tovrika::startmenu

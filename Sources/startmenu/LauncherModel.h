#pragma once
// The application launcher without its window: the scanned applications, the matches of the typed
// text, the highlighted row and the panel height they give.
#include "startmenu/AppCatalog.h"

namespace tovrika::startmenu {

class LauncherModel {
public:
    static constexpr int panelWidth = 640;
    static constexpr int fieldHeight = 56;
    static constexpr int rowHeight = 46;
    static constexpr int maxRows = 8;

    void setApps(QList<AppInfo> apps);
    const QList<AppInfo>& allApps() const { return allApps_; }

    // Names that begin with the text first, then names that only contain it; at most eight.
    void updateResults(const QString& query);
    const QList<AppInfo>& matches() const { return matches_; }
    int selected() const { return selected_; }
    // Moves the highlight by +1 or -1, wrapping at both ends.
    void move(int step);
    // The highlighted application, when there is one.
    const AppInfo* selectedApp() const;
    void setSelected(int index) { selected_ = index; }
    void clear();
    // 56 with no rows, else rows x 46 + 68.
    int panelHeight() const;

private:
    QList<AppInfo> allApps_;
    QStringList lowerNames_; // lower-cased once per scan, not per keystroke
    QList<AppInfo> matches_;
    int selected_ = 0;
};

} // namespace tovrika::startmenu

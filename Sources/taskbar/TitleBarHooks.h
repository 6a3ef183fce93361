#pragma once
// A double click in the title band of another application's standard window maximizes it into the
// usable frame above the bar; the next one gives it back its earlier frame.
#include <QList>
#include <QPointF>
#include <QRectF>
#include <utility>

namespace tovrika {

class Settings;
class TaskbarPanel;
class InsistentFrames;

class TitleBarHooks {
public:
    TitleBarHooks(const Settings& settings, TaskbarPanel& panel, InsistentFrames& frames)
        : settings_(settings), panel_(panel), frames_(frames) {}

    bool isTitleBarArea(QPointF at) const;
    // True when the double click maximized or restored a window and was taken.
    bool handleDoubleClick(QPointF at);

private:
    const Settings& settings_;
    TaskbarPanel& panel_;
    InsistentFrames& frames_;
    // Frames windows had before a title-bar maximize, oldest first, at most 8.
    QList<std::pair<quint32, QRectF>> restoreFrames_;
};

} // namespace tovrika

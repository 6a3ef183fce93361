#pragma once
// The folder peek's floating panel, as the peek sees it: filled with a folder's entries, placed in
// global coordinates by its top-left corner and shown without taking the focus. The view
// library makes the real one; tests use one that only keeps its frame.
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <memory>

namespace tovrika {

class PeekPanelView {
public:
    using Select = std::function<void(const QString& path)>;
    static constexpr int columns = 4;
    static constexpr double cellWidth = 80;
    static constexpr double cellHeight = 88;
    static constexpr double spacing = 8;

    virtual ~PeekPanelView() = default;
    // Replaces the title and the entries and sizes the panel; neither moves nor shows it.
    virtual void update(const QString& folderName, const QStringList& entries, Select onSelect) = 0;
    virtual QSizeF size() const = 0;
    // Places the panel's top-left corner.
    virtual void setOrigin(const QPointF& global) = 0;
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    virtual bool isVisible() const = 0;
    QRectF frame() const { return QRectF(origin(), size()); }
    virtual QPointF origin() const = 0;

    // The panel's size for a number of entries: four to a row, at least 140 × 90.
    static QSizeF contentSize(int entries) {
        const int cols = entries == 0 ? 1 : std::min(entries, columns);
        const int rows = std::max(1, (entries + columns - 1) / columns);
        const double width = std::max(140.0, cols * cellWidth + (cols - 1) * spacing + 24);
        const double height = std::max(90.0, rows * cellHeight + (rows - 1) * spacing + 36 + 12);
        return {width, height};
    }
};

// Makes the panel; the view library has the real maker, which the desktop provider is given.
class PeekPanels {
public:
    virtual ~PeekPanels() = default;
    virtual std::unique_ptr<PeekPanelView> make() = 0;
};

} // namespace tovrika

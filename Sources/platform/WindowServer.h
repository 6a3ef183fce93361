#pragma once
// The on-screen window list and images of windows and screen areas.
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

namespace tovrika::platform {

using WindowNumber = quint32;

struct WindowInfo {
    WindowNumber number = 0;
    qint64 ownerPid = 0;
    QString ownerName;
    QString name;  // the title
    int layer = 0; // 0 for normal windows; docks, panels and windows kept above are higher
    QRectF bounds; // top-left coordinates, the frame including decorations
    bool onScreen = true;
    bool operator==(const WindowInfo&) const = default;
};

class WindowServer {
public:
    using ImageHandler = std::function<void(const QImage& image)>; // a null image on failure
    virtual ~WindowServer() = default;

    // Windows front to back. With onScreenOnly, minimised and unmapped windows are left out.
    virtual QList<WindowInfo> windowList(bool onScreenOnly = true) const = 0;
    // The window's image, delivered later on the main queue. Without a compositor this is the part
    // of the window that is visible on screen.
    virtual void windowImage(WindowNumber number, ImageHandler done) = 0;
    // A screen area in top-left coordinates, delivered later on the main queue.
    virtual void screenImage(const QRectF& rect, ImageHandler done) = 0;

    // Told on the main thread, soon after the window list changed (a window opened or closed);
    // several changes may come as one call. Nothing where the backend cannot tell: callers then look
    // again on their own.
    using ListHandler = std::function<void()>;
    virtual std::optional<quint64> addListObserver(ListHandler handler) {
        Q_UNUSED(handler);
        return std::nullopt;
    }
    virtual void removeListObserver(quint64 token) { Q_UNUSED(token); }
};

} // namespace tovrika::platform

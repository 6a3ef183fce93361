#pragma once
// The on-screen window list and images of windows and screen areas.
#include "platform/ObserverList.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSize>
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
    QRectF bounds; // Qt global coordinates, the frame including decorations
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
    // A screen area (Qt global coordinates), delivered later on the main queue.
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
    // Window contents kept off-screen by the server (X Composite): windowImage then answers the
    // window's own pixels while others cover it, and a minimised window's last image.
    // Watching starts with the first windowImage of a window and lasts until forgetWindowImage.
    using ImageChangeHandler = std::function<void(WindowNumber number)>;
    // True when watched windows announce their changes, so nobody needs to poll their images.
    virtual bool announcesImageChanges() const { return false; }
    // Called once a watched window's image differs from the one last read: drawn into, mapped,
    // unmapped, resized or destroyed. Again only after the next windowImage of that window.
    virtual ObserverToken addImageObserver(ImageChangeHandler) { return 0; }
    virtual void removeImageObserver(ObserverToken) {}
    virtual void forgetWindowImage(WindowNumber) {}
    // Where a recorder reads a window's own pixels, covered or not: a drawable of the display and
    // its size. None without off-screen contents; then only the screen area of the window shows.
    struct WindowSource {
        quint64 drawable = 0;
        QSize size;
    };
    virtual std::optional<WindowSource> windowSource(WindowNumber) { return std::nullopt; }
};

} // namespace tovrika::platform

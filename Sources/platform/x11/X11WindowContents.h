#pragma once
// Windows' own pixels through the Composite extension. A window whose image is asked for is
// redirected (automatically, so the window manager and the server still draw the screen), its
// pixmap is named, and Damage reports when it was drawn into. A named pixmap outlives the window's
// unmapping, so a minimised window still shows its last image. Only windows asked for are watched:
// an idle desktop costs nothing.
//
// Redirection fills the new pixmap from the screen, so where the window was covered it holds what
// covered it until the window paints there again (the server exposes those parts to it). The first
// image is therefore read once every part hidden at the redirection has been painted, or after
// repaintWait seconds for a program that never repaints.
#include "platform/ObserverList.h"
#include "platform/Scheduler.h"
#include "platform/WindowServer.h"
#include "platform/x11/X11Connection.h"

#include <QRegion>
#include <QSize>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <xcb/composite.h>
#include <xcb/damage.h>

namespace tovrika::platform::x11 {

class X11WindowContents {
public:
    using ImageHandler = WindowServer::ImageHandler;
    using ChangeHandler = WindowServer::ImageChangeHandler;

    X11WindowContents(std::shared_ptr<X11Connection> x, Scheduler& scheduler);
    ~X11WindowContents();

    static constexpr double repaintWait = 0.5;

    // Whether the server has Composite and Damage; asked once, on first use.
    bool available();
    // The image of the top-level window holding `client` (its frame with the decorations), read
    // from its pixmap, delivered on the main queue; null when there is none.
    void image(quint32 client, ImageHandler done);
    // The drawable a recorder reads the window from while it stays redirected.
    std::optional<WindowServer::WindowSource> source(quint32 client);
    // Stops watching: the window is unredirected and its pixmap and damage freed.
    void forget(quint32 client);

    ObserverToken addObserver(ChangeHandler handler) { return observers_.add(std::move(handler)); }
    void removeObserver(ObserverToken token) { observers_.remove(token); }

    // Seen by tests and the benchmark.
    int watchedCount() const { return int(watched_.size()); }
    bool watches(quint32 client) const { return watched_.count(client) > 0; }
    bool hasPixmap(quint32 client) const;
    quint32 topLevelOf(quint32 client) const;
    int damageEvents() const { return damageEvents_; }

private:
    // A redirected window and its named pixmap, kept after the window is unmapped.
    struct Surface {
        quint32 window = 0;
        xcb_pixmap_t pixmap = XCB_NONE;
        QSize size;
        uint8_t depth = 0;
    };
    // The frame (decorations included) is read while it is shown. A window manager that minimises
    // unmaps the client inside its frame first, which paints the frame's background over it, so
    // the client's own pixmap is what keeps a minimised window's last image.
    struct Watched {
        Surface frame;
        Surface client; // the same window as the frame when nothing frames it
        bool frameMapped = true;
        bool clientMapped = true;
        xcb_damage_damage_t damage = XCB_NONE;
        bool announced = false; // observers told since the last read
        // Made before the redirection, each drawing reported as its rectangle: its first report
        // is what was visible then. Gone once nothing of the frame is left unpainted.
        xcb_damage_damage_t repaint = XCB_NONE;
        QRegion unpainted;                 // frame coordinates
        std::vector<ImageHandler> waiting; // reads held until the repaint
        quint64 serial = 0;                // tells this watch from a later one of the same window
    };
    Watched* watch(quint32 client);
    void painted(quint32 client, Watched& w, const QRect& area);
    // Ends the wait for the repaint and reads what waited.
    void repainted(quint32 client);
    // Names the pixmap that keeps a minimised window's image, while the window is shown.
    void nameShown(Watched& w);
    bool namePixmap(Surface& s);
    void release(Watched& w);
    void freePixmap(Surface& s);
    std::pair<quint32, Watched*> find(quint32 window);
    void onEvent(const xcb_generic_event_t* e);
    void onDamage(const xcb_generic_event_t* e);
    void changed(quint32 client, Watched& w);
    quint32 findTopLevel(quint32 window) const;

    std::shared_ptr<X11Connection> x_;
    Scheduler& scheduler_;
    std::optional<bool> available_;
    uint8_t damageBase_ = 0;
    int handler_ = 0;
    std::unordered_map<quint32, Watched> watched_;  // by client
    std::unordered_map<quint32, quint32> byWindow_; // frame or client -> client
    ObserverList<ChangeHandler> observers_;
    int damageEvents_ = 0;
    quint64 serials_ = 0;
    // Timer callbacks hold this weakly.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace tovrika::platform::x11

#include "platform/x11/X11WindowContents.h"

#include <QImage>
#include <cstdlib>

namespace tovrika::platform::x11 {

namespace {
void deliverNull(Scheduler& scheduler, WindowServer::ImageHandler done) {
    scheduler.async([done = std::move(done)] { done(QImage()); });
}
} // namespace

X11WindowContents::X11WindowContents(std::shared_ptr<X11Connection> x, Scheduler& scheduler)
    : x_(std::move(x)), scheduler_(scheduler) {}

X11WindowContents::~X11WindowContents() {
    if (handler_) x_->removeEventHandler(handler_);
    for (auto& [client, w] : watched_) {
        release(w);
    }
    x_->flush();
}

bool X11WindowContents::available() {
    if (available_) return *available_;
    xcb_connection_t* c = x_->connection();
    const xcb_query_extension_reply_t* composite = xcb_get_extension_data(c, &xcb_composite_id);
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
    bool ok = composite && composite->present && damage && damage->present;
    if (ok) {
        // Both extensions must be told which version the client speaks before their first use.
        auto cv = xcb_composite_query_version(c, 0, 4);
        auto dv = xcb_damage_query_version(c, 1, 1);
        auto* cr = xcb_composite_query_version_reply(c, cv, nullptr);
        auto* dr = xcb_damage_query_version_reply(c, dv, nullptr);
        // Naming a window's pixmap came with Composite 0.2.
        ok = cr && dr && (cr->major_version > 0 || cr->minor_version >= 2);
        free(cr);
        free(dr);
    }
    if (ok) {
        damageBase_ = damage->first_event;
        handler_ = x_->addEventHandler([this](const xcb_generic_event_t* e) { onEvent(e); });
    }
    available_ = ok;
    return ok;
}

quint32 X11WindowContents::findTopLevel(quint32 window) const {
    xcb_connection_t* c = x_->connection();
    // The window manager's frame is the root's child that holds the client.
    for (int depth = 0; depth < 16; ++depth) {
        xcb_query_tree_reply_t* r = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        if (!r) return 0;
        const xcb_window_t parent = r->parent;
        free(r);
        if (parent == x_->root() || parent == XCB_NONE) return window;
        window = parent;
    }
    return 0;
}

X11WindowContents::Watched* X11WindowContents::watch(quint32 client) {
    auto it = watched_.find(client);
    if (it != watched_.end()) return &it->second;
    const quint32 top = findTopLevel(client);
    if (!top) return nullptr;
    xcb_connection_t* c = x_->connection();
    Watched w;
    w.frame.window = top;
    w.client.window = client;
    // Made before the redirection, so its first report is what of the frame is on screen now; the
    // rest is reported as it is painted.
    w.repaint = xcb_generate_id(c);
    xcb_damage_create(c, w.repaint, top, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    xcb_composite_redirect_window(c, top, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    if (client != top) xcb_composite_redirect_window(c, client, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    w.damage = xcb_generate_id(c);
    // One report until the damage is taken away at the next read: a window playing video costs
    // one event per read, not one per frame. Drawing inside the frame counts as the frame's.
    xcb_damage_create(c, w.damage, top, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    const auto frameCookie = xcb_get_window_attributes(c, top);
    const auto clientCookie = xcb_get_window_attributes(c, client);
    const auto sizeCookie = xcb_get_geometry(c, top);
    xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, frameCookie, nullptr);
    xcb_get_window_attributes_reply_t* b = xcb_get_window_attributes_reply(c, clientCookie, nullptr);
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, sizeCookie, nullptr);
    w.frameMapped = a && a->map_state != XCB_MAP_STATE_UNMAPPED;
    w.clientMapped = b && b->map_state != XCB_MAP_STATE_UNMAPPED;
    if (g && a && a->map_state == XCB_MAP_STATE_VIEWABLE && w.clientMapped)
        w.unpainted = QRegion(0, 0, g->width, g->height);
    free(a);
    free(b);
    free(g);
    if (w.unpainted.isEmpty()) {
        // Nothing shown, nothing to wait for: an unmapped window has no pixmap to read.
        xcb_damage_destroy(c, w.repaint);
        w.repaint = XCB_NONE;
    }
    w.serial = ++serials_;
    byWindow_[top] = client;
    byWindow_[client] = client;
    Watched& stored = watched_.emplace(client, w).first->second;
    // The client's own image must be named while it is shown, before a minimise unmaps it.
    if (client != top) namePixmap(stored.client);
    if (stored.repaint) {
        std::weak_ptr<int> alive = alive_;
        scheduler_.after(repaintWait, [this, alive, client, serial = stored.serial] {
            if (alive.expired()) return;
            auto it = watched_.find(client);
            if (it != watched_.end() && it->second.serial == serial) repainted(client);
        });
    }
    // The reports made before the replies above came with them: an uncovered window is known to
    // be painted from here on, and its first read need not wait for the loop.
    x_->dispatchQueued();
    auto again = watched_.find(client); // gone, if those events said it was destroyed
    return again == watched_.end() ? nullptr : &again->second;
}

void X11WindowContents::painted(quint32 client, Watched& w, const QRect& area) {
    w.unpainted -= area;
    if (w.unpainted.isEmpty()) repainted(client);
}

void X11WindowContents::repainted(quint32 client) {
    auto it = watched_.find(client);
    if (it == watched_.end()) return;
    Watched& w = it->second;
    if (w.repaint) {
        xcb_damage_destroy(x_->connection(), w.repaint);
        w.repaint = XCB_NONE;
        x_->flush();
    }
    w.unpainted = QRegion();
    std::vector<ImageHandler> waiting = std::move(w.waiting);
    w.waiting.clear();
    for (ImageHandler& done : waiting)
        image(client, std::move(done));
}

void X11WindowContents::nameShown(Watched& w) {
    if (!w.frameMapped || !w.clientMapped) return;
    Surface& s = w.client.window != w.frame.window ? w.client : w.frame;
    if (!s.pixmap) namePixmap(s);
}

bool X11WindowContents::namePixmap(Surface& s) {
    xcb_connection_t* c = x_->connection();
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    // Naming fails for an unmapped window; the geometry request then fails too.
    xcb_composite_name_window_pixmap(c, s.window, pixmap);
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, pixmap), nullptr);
    if (!g) return false;
    s.pixmap = pixmap;
    s.size = QSize(g->width, g->height);
    s.depth = g->depth;
    free(g);
    return true;
}

// Gives the server back the window's pixmaps, its damage and its redirection.
void X11WindowContents::release(Watched& w) {
    xcb_connection_t* c = x_->connection();
    freePixmap(w.frame);
    freePixmap(w.client);
    xcb_damage_destroy(c, w.damage);
    if (w.repaint) xcb_damage_destroy(c, w.repaint);
    w.repaint = XCB_NONE;
    xcb_composite_unredirect_window(c, w.frame.window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    if (w.client.window != w.frame.window)
        xcb_composite_unredirect_window(c, w.client.window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
}

void X11WindowContents::freePixmap(Surface& s) {
    if (s.pixmap) xcb_free_pixmap(x_->connection(), s.pixmap);
    s.pixmap = XCB_NONE;
}

bool X11WindowContents::hasPixmap(quint32 client) const {
    auto it = watched_.find(client);
    return it != watched_.end() && (it->second.frame.pixmap || it->second.client.pixmap);
}

quint32 X11WindowContents::topLevelOf(quint32 client) const {
    auto it = watched_.find(client);
    return it == watched_.end() ? 0 : it->second.frame.window;
}

void X11WindowContents::image(quint32 client, ImageHandler done) {
    Watched* w = available() ? watch(client) : nullptr;
    if (w && !w->unpainted.isEmpty()) {
        w->waiting.push_back(std::move(done));
        return;
    }
    Surface* s = nullptr;
    if (w) {
        if (w->frameMapped && w->clientMapped) {
            if (w->frame.pixmap || namePixmap(w->frame)) s = &w->frame;
            // Keep the client's own image current for when it is unmapped.
            if (w->client.window != w->frame.window && !w->client.pixmap) namePixmap(w->client);
        }
        if (!s && w->client.pixmap) s = &w->client;
        if (!s && w->frame.pixmap) s = &w->frame;
    }
    if (!s || s->size.isEmpty() || (s->depth != 24 && s->depth != 32)) {
        deliverNull(scheduler_, std::move(done));
        return;
    }
    xcb_connection_t* c = x_->connection();
    // What is drawn from here on is new damage, reported again once.
    xcb_damage_subtract(c, w->damage, XCB_NONE, XCB_NONE);
    w->announced = false;
    const QSize size = s->size;
    const QImage::Format format = s->depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    const xcb_get_image_cookie_t cookie = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, s->pixmap, 0, 0,
                                                        uint16_t(size.width()), uint16_t(size.height()), ~0u);
    x_->flush();
    scheduler_.async([x = x_, cookie, size, format, done = std::move(done)] {
        xcb_get_image_reply_t* r = xcb_get_image_reply(x->connection(), cookie, nullptr);
        QImage image;
        if (r && xcb_get_image_data_length(r) >= size.width() * size.height() * 4) {
            // 32 bits per pixel in the server's byte order, which on this host is QImage's.
            QImage view(xcb_get_image_data(r), size.width(), size.height(), size.width() * 4, format);
            image = view.copy();
        }
        free(r);
        done(image);
    });
}

std::optional<WindowServer::WindowSource> X11WindowContents::source(quint32 client) {
    Watched* w = available() ? watch(client) : nullptr;
    if (!w) return std::nullopt;
    xcb_connection_t* c = x_->connection();
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w->frame.window), nullptr);
    if (!g) return std::nullopt;
    const QSize size(g->width + 2 * g->border_width, g->height + 2 * g->border_width);
    free(g);
    return WindowServer::WindowSource{w->frame.window, size};
}

void X11WindowContents::forget(quint32 client) {
    auto it = watched_.find(client);
    if (it == watched_.end()) return;
    Watched& w = it->second;
    release(w);
    x_->flush();
    for (ImageHandler& done : w.waiting)
        deliverNull(scheduler_, std::move(done));
    byWindow_.erase(w.frame.window);
    byWindow_.erase(w.client.window);
    watched_.erase(it);
}

void X11WindowContents::changed(quint32 client, Watched& w) {
    if (w.announced) return;
    w.announced = true;
    observers_.forEach([client](const ChangeHandler& h) { h(client); });
}

std::pair<quint32, X11WindowContents::Watched*> X11WindowContents::find(quint32 window) {
    auto it = byWindow_.find(window);
    if (it == byWindow_.end()) return {0, nullptr};
    auto w = watched_.find(it->second);
    return {it->second, w == watched_.end() ? nullptr : &w->second};
}

void X11WindowContents::onDamage(const xcb_generic_event_t* e) {
    auto* d = reinterpret_cast<const xcb_damage_notify_event_t*>(e);
    auto [client, w] = find(d->drawable);
    if (!w) return;
    if (d->damage == w->repaint && w->repaint) {
        painted(client, *w, QRect(d->area.x, d->area.y, d->area.width, d->area.height));
        return;
    }
    if (d->damage != w->damage) return; // a late report of a repaint already over
    ++damageEvents_;
    changed(client, *w);
}

void X11WindowContents::onEvent(const xcb_generic_event_t* e) {
    const uint8_t type = e->response_type & 0x7f;
    if (type == uint8_t(damageBase_ + XCB_DAMAGE_NOTIFY)) {
        onDamage(e);
        return;
    }
    // The frame's events come through the root's substructure, the client's through its structure
    // notifications, both selected by the window list: each may arrive twice.
    switch (type) {
    case XCB_MAP_NOTIFY: {
        auto* m = reinterpret_cast<const xcb_map_notify_event_t*>(e);
        auto [client, w] = find(m->window);
        if (!w) return;
        // Every mapping gives the window a new pixmap; the next read names it.
        if (m->window == w->frame.window) {
            w->frameMapped = true;
            freePixmap(w->frame);
        }
        if (m->window == w->client.window) {
            w->clientMapped = true;
            freePixmap(w->client);
        }
        // Named while shown, so a minimise that follows keeps this mapping's image.
        nameShown(*w);
        changed(client, *w);
        break;
    }
    case XCB_UNMAP_NOTIFY: {
        // The named pixmaps keep the last images.
        auto* u = reinterpret_cast<const xcb_unmap_notify_event_t*>(e);
        auto [client, w] = find(u->window);
        if (!w) return;
        if (u->window == w->frame.window) w->frameMapped = false;
        if (u->window == w->client.window) w->clientMapped = false;
        changed(client, *w);
        // Nothing more gets painted: what waited reads what there is.
        if (!w->unpainted.isEmpty()) repainted(client);
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        auto* c = reinterpret_cast<const xcb_configure_notify_event_t*>(e);
        auto [client, w] = find(c->window);
        if (!w) return;
        Surface& s = c->window == w->frame.window ? w->frame : w->client;
        if (!s.pixmap) return;
        const QSize size(c->width + 2 * c->border_width, c->height + 2 * c->border_width);
        if (size == s.size) return; // a move keeps the pixmap
        // An unmapped client keeps its last image: only a shown window gets a new pixmap.
        if (&s == &w->client && !w->clientMapped) return;
        freePixmap(s);
        // The new one is named at once, while the window is shown: a minimise that follows before
        // any read keeps the new shape, not nothing.
        nameShown(*w);
        changed(client, *w);
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        auto* d = reinterpret_cast<const xcb_destroy_notify_event_t*>(e);
        auto [client, w] = find(d->window);
        if (!w) return;
        // The server ended the redirections and the damage with the windows.
        freePixmap(w->frame);
        freePixmap(w->client);
        for (ImageHandler& done : w->waiting)
            deliverNull(scheduler_, std::move(done));
        w->waiting.clear();
        w->announced = false;
        changed(client, *w);
        byWindow_.erase(w->frame.window);
        byWindow_.erase(w->client.window);
        watched_.erase(client);
        break;
    }
    default:
        break;
    }
}

} // namespace tovrika::platform::x11

// A client that opens plain top-level windows and then only sleeps on the X connection, so the
// idle benchmark can count the suite's cost per window without the clients adding any of their own.
// Usage: tovrika_idle_client <title> [windows]; prints "ready" once every window is mapped.
//        tovrika_idle_client --churn <count> <interval ms> <title>: opens a window, waits until the
//        window manager has mapped it, closes it, and again, one every interval; prints "done".
#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

struct Display {
    xcb_connection_t* c = nullptr;
    xcb_screen_t* screen = nullptr;
    xcb_atom_t utf8 = XCB_ATOM_NONE, netName = XCB_ATOM_NONE, netPid = XCB_ATOM_NONE;
};

xcb_window_t openWindow(const Display& d, const std::string& title, int i) {
    xcb_connection_t* c = d.c;
    const std::uint32_t pid = std::uint32_t(getpid());
    static const char wmClass[] = "idleclient\0IdleClient";
    const xcb_window_t w = xcb_generate_id(c);
    const std::uint32_t values[] = {d.screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, d.screen->root, std::int16_t(20 + 8 * (i % 100)),
                      std::int16_t(20 + 6 * (i % 100)), 320, 200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      d.screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        std::uint32_t(title.size()), title.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, d.netName, d.utf8, 8, std::uint32_t(title.size()),
                        title.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof(wmClass),
                        wmClass);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, d.netPid, XCB_ATOM_CARDINAL, 32, 1, &pid);
    xcb_map_window(c, w);
    return w;
}

// Waits for an event of `type` on `window`; false when the connection ends.
bool waitFor(xcb_connection_t* c, std::uint8_t type, xcb_window_t window) {
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const std::uint8_t t = event->response_type & 0x7f;
        bool hit = false;
        if (t == type && t == XCB_MAP_NOTIFY)
            hit = reinterpret_cast<xcb_map_notify_event_t*>(event)->window == window;
        else if (t == type && t == XCB_DESTROY_NOTIFY)
            hit = reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == window;
        std::free(event);
        if (hit) return true;
    }
    return false;
}

// Opens and closes `count` windows, one every `intervalMs`, each shown before it closes: the load
// of a user opening and closing windows, paced so each is its own burst of events.
int churn(const Display& d, int count, int intervalMs, const std::string& title) {
    for (int i = 0; i < count; ++i) {
        const xcb_window_t w = openWindow(d, title + " " + std::to_string(i + 1), i);
        xcb_flush(d.c);
        if (!waitFor(d.c, XCB_MAP_NOTIFY, w)) return 1;
        xcb_destroy_window(d.c, w);
        xcb_flush(d.c);
        if (!waitFor(d.c, XCB_DESTROY_NOTIFY, w)) return 1;
        poll(nullptr, 0, intervalMs);
    }
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const bool churning = argc > 1 && std::string(argv[1]) == "--churn";
    if (churning ? argc < 5 : argc < 2) {
        std::fprintf(stderr, "usage: %s <title> [windows] | --churn <count> <interval ms> <title>\n",
                     argv[0]);
        return 2;
    }
    const int count = churning ? 0 : argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    const Display d{c, it.data, atom(c, "UTF8_STRING"), atom(c, "_NET_WM_NAME"), atom(c, "_NET_WM_PID")};
    if (churning) {
        const int rc = churn(d, std::max(1, std::atoi(argv[2])), std::max(0, std::atoi(argv[3])), argv[4]);
        xcb_disconnect(c);
        return rc;
    }

    std::vector<xcb_window_t> windows;
    for (int i = 0; i < count; ++i)
        windows.push_back(
            openWindow(d, count > 1 ? std::string(argv[1]) + " " + std::to_string(i + 1) : argv[1], i));
    xcb_flush(c);

    int mapped = 0;
    bool announced = false;
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) ++mapped;
        std::free(event);
        if (!announced && mapped >= count) {
            std::printf("ready\n");
            std::fflush(stdout);
            announced = true;
        }
    }
    xcb_disconnect(c);
    return 0;
}

// A tiny X11 client for the window-system tests: top-level windows with a title, a pid, a class
// and a solid colour; it exits when the window manager asks it to close one of them.
// Usage: tovrika_x11_test_client TITLE WIDTH HEIGHT RGB [OPTION...]
//   dialog     the window type is a dialog
//   pattern    no background: the window paints vertical stripes of RGB and white itself, on
//              every exposure, as toolkits do
//   slow       with pattern, each repaint comes 0.2 s after its exposure, as from a busy program
//   nopid      no _NET_WM_PID, as older toolkits
//   leader     WM_CLIENT_LEADER names an unmapped leader window of this client
//   windows=N  N windows with the same title, class and leader
//   iconify    asks the window manager to minimise each window as soon as it is shown
// Prints each window's id in hexadecimal, one a line, then with pattern "painted" after each repaint.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <unistd.h>
#include <vector>

static xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

// Stripes 20 pixels wide, each colour in one request, so a repaint is two requests.
static void paintStripes(xcb_connection_t* c, xcb_window_t w, xcb_gcontext_t colour, xcb_gcontext_t white,
                         uint16_t width, uint16_t height) {
    std::vector<xcb_rectangle_t> even, odd;
    for (int x = 0; x < width; x += 20)
        ((x / 20) % 2 ? odd : even).push_back({int16_t(x), 0, 20, height});
    xcb_poly_fill_rectangle(c, w, colour, uint32_t(even.size()), even.data());
    xcb_poly_fill_rectangle(c, w, white, uint32_t(odd.size()), odd.data());
}

int main(int argc, char** argv) {
    if (argc < 5) return 2;
    const char* title = argv[1];
    const uint16_t width = uint16_t(atoi(argv[2])), height = uint16_t(atoi(argv[3]));
    const uint32_t colour = uint32_t(strtoul(argv[4], nullptr, 16));
    bool dialog = false, pattern = false, slow = false, withPid = true, withLeader = false, iconify = false;
    int count = 1;
    for (int i = 5; i < argc; ++i) {
        if (strcmp(argv[i], "dialog") == 0) dialog = true;
        if (strcmp(argv[i], "pattern") == 0) pattern = true;
        if (strcmp(argv[i], "slow") == 0) slow = true;
        if (strcmp(argv[i], "nopid") == 0) withPid = false;
        if (strcmp(argv[i], "leader") == 0) withLeader = true;
        if (strcmp(argv[i], "iconify") == 0) iconify = true;
        if (strncmp(argv[i], "windows=", 8) == 0) count = atoi(argv[i] + 8);
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 3;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t protocols = intern(c, "WM_PROTOCOLS"), del = intern(c, "WM_DELETE_WINDOW");
    const xcb_atom_t changeState = intern(c, "WM_CHANGE_STATE");
    xcb_window_t leader = XCB_NONE;
    if (withLeader) {
        leader = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, leader, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    }
    std::vector<xcb_window_t> windows;
    xcb_gcontext_t paint = XCB_NONE, white = XCB_NONE;
    for (int n = 0; n < count; ++n) {
        const xcb_window_t w = xcb_generate_id(c);
        if (pattern) {
            const uint32_t values[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE};
            xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, width, height, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, values);
        } else {
            const uint32_t values[] = {colour, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
            xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, width, height, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                              XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            uint32_t(strlen(title)), title);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, intern(c, "_NET_WM_NAME"), intern(c, "UTF8_STRING"),
                            8, uint32_t(strlen(title)), title);
        const char cls[] = "tovrika-client\0TovrikaClient";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof(cls),
                            cls);
        if (withPid) {
            const uint32_t pid = uint32_t(getpid());
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, intern(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32,
                                1, &pid);
        }
        if (leader)
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, intern(c, "WM_CLIENT_LEADER"), XCB_ATOM_WINDOW,
                                32, 1, &leader);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, protocols, XCB_ATOM_ATOM, 32, 1, &del);
        if (dialog) {
            const xcb_atom_t type = intern(c, "_NET_WM_WINDOW_TYPE_DIALOG");
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, intern(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                                32, 1, &type);
        }
        if (pattern && !paint) {
            paint = xcb_generate_id(c);
            xcb_create_gc(c, paint, w, XCB_GC_FOREGROUND, &colour);
            white = xcb_generate_id(c);
            const uint32_t whitePixel = 0xffffff;
            xcb_create_gc(c, white, w, XCB_GC_FOREGROUND, &whitePixel);
        }
        xcb_map_window(c, w);
        windows.push_back(w);
    }
    xcb_flush(c);
    for (xcb_window_t w : windows)
        std::printf("0x%x\n", w);
    std::fflush(stdout);
    std::vector<uint16_t> widths(windows.size(), width), heights(windows.size(), height);
    std::set<xcb_window_t> iconified;
    while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
        const uint8_t type = e->response_type & 0x7f;
        if (type == XCB_CLIENT_MESSAGE) {
            auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
            if (m->type == protocols && m->data.data32[0] == del) {
                free(e);
                break;
            }
        } else if (type == XCB_MAP_NOTIFY && iconify &&
                   iconified.insert(reinterpret_cast<xcb_map_notify_event_t*>(e)->window).second) {
            // Iconic, asked of the window manager as ICCCM says, the first time each window shows.
            xcb_client_message_event_t m{};
            m.response_type = XCB_CLIENT_MESSAGE;
            m.format = 32;
            m.window = reinterpret_cast<xcb_map_notify_event_t*>(e)->window;
            m.type = changeState;
            m.data.data32[0] = 3; // IconicState
            xcb_send_event(c, 0, screen->root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&m));
            xcb_flush(c);
        } else if (type == XCB_CONFIGURE_NOTIFY) {
            auto* n = reinterpret_cast<xcb_configure_notify_event_t*>(e);
            for (size_t i = 0; i < windows.size(); ++i)
                if (windows[i] == n->window) {
                    widths[i] = n->width;
                    heights[i] = n->height;
                }
        } else if (type == XCB_EXPOSE && pattern) {
            auto* x = reinterpret_cast<xcb_expose_event_t*>(e);
            // The whole window once the last exposure of a series has come.
            for (size_t i = 0; i < windows.size(); ++i)
                if (windows[i] == x->window && x->count == 0) {
                    if (slow) usleep(200000);
                    paintStripes(c, x->window, paint, white, widths[i], heights[i]);
                    xcb_flush(c);
                    std::printf("painted\n");
                    std::fflush(stdout);
                }
        }
        free(e);
    }
    xcb_disconnect(c);
    return 0;
}

// One program with several windows for the title-bar hook tests: each window closes alone when its
// window manager asks, and the program lives on with no window until it is ended. Arguments: the
// title and the number of windows; prints each window's id in hexadecimal.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <unistd.h>

namespace {
xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const int count = atoi(argv[2]);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 3;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t protocols = intern(c, "WM_PROTOCOLS"), del = intern(c, "WM_DELETE_WINDOW");
    const xcb_atom_t netName = intern(c, "_NET_WM_NAME"), utf8 = intern(c, "UTF8_STRING");
    const xcb_atom_t netPid = intern(c, "_NET_WM_PID");
    const uint32_t pid = uint32_t(getpid());
    for (int i = 0; i < count; ++i) {
        const xcb_window_t w = xcb_generate_id(c);
        const uint32_t values[] = {0x3366ccu + uint32_t(i) * 0x202000u, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, int16_t(40 + 60 * i),
                          int16_t(60 + 60 * i), 420, 300, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        const std::string title = std::string(argv[1]) + " " + std::to_string(i + 1);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            uint32_t(title.size()), title.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, netName, utf8, 8, uint32_t(title.size()),
                            title.data());
        const char cls[] = "tovrika-titlebar\0TovrikaTitlebar";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof(cls),
                            cls);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, netPid, XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, protocols, XCB_ATOM_ATOM, 32, 1, &del);
        xcb_map_window(c, w);
        std::printf("0x%x\n", w);
    }
    xcb_flush(c);
    std::fflush(stdout);
    while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
        if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
            if (m->type == protocols && m->data.data32[0] == del) {
                xcb_destroy_window(c, m->window);
                xcb_flush(c);
            }
        }
        free(e);
    }
    xcb_disconnect(c);
    return 0;
}

// Starts a program and reports how long it took to map its first top-level window, told by the X
// server's own events (no polling): new children of the root are watched for their map, and a
// window counts when its _NET_WM_PID names the started process.
// Usage: tovrika_first_window <timeout-seconds> <program> [arguments...]
// Prints "pid <n>" at once, then "first-window <ms> <window> <title>" (or "first-window none" at the
// deadline), and then waits for the program to end and exits with its status.
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

long windowPid(xcb_connection_t* c, xcb_window_t w, xcb_atom_t netPid) {
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, netPid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    long pid = -1;
    if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
        pid = long(*static_cast<const std::uint32_t*>(xcb_get_property_value(r)));
    std::free(r);
    return pid;
}

std::string title(xcb_connection_t* c, xcb_window_t w, xcb_atom_t netName, xcb_atom_t utf8) {
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, netName, utf8, 0, 64), nullptr);
    std::string out;
    if (r && r->format == 8)
        out.assign(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
    std::free(r);
    return out;
}

bool viewable(xcb_connection_t* c, xcb_window_t w) {
    xcb_get_window_attributes_reply_t* r =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool on = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(r);
    return on;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <timeout-seconds> <program> [arguments...]\n", argv[0]);
        return 2;
    }
    const double timeout = std::atof(argv[1]);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t netPid = atom(c, "_NET_WM_PID");
    const xcb_atom_t netName = atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    // Selected before the program starts, so none of its windows is missed.
    const std::uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &rootMask);
    xcb_flush(c);

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        close(xcb_get_file_descriptor(c));
        execvp(argv[2], argv + 2);
        std::perror("exec");
        _exit(127);
    }
    std::printf("pid %d\n", int(child));
    std::fflush(stdout);

    // A managed window maps inside the window manager's frame: its own map is seen by selecting
    // its structure events as soon as the root reports it created.
    const std::uint32_t windowMask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    std::set<xcb_window_t> checked;
    auto matches = [&](xcb_window_t w) {
        if (!checked.insert(w).second) return false;
        return windowPid(c, w, netPid) == long(child);
    };
    const int fd = xcb_get_file_descriptor(c);
    bool found = false;
    while (!found) {
        const double left =
            timeout - std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (left <= 0) break;
        xcb_generic_event_t* e = xcb_poll_for_event(c);
        if (!e) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, int(left * 1000) + 1) < 0) break;
            if (xcb_connection_has_error(c)) break;
            continue;
        }
        xcb_window_t mapped = XCB_NONE;
        switch (e->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
            const auto* ev = reinterpret_cast<xcb_create_notify_event_t*>(e);
            xcb_change_window_attributes(c, ev->window, XCB_CW_EVENT_MASK, &windowMask);
            // Mapped before the selection took effect: seen here instead.
            if (viewable(c, ev->window)) mapped = ev->window;
            break;
        }
        case XCB_MAP_NOTIFY:
            mapped = reinterpret_cast<xcb_map_notify_event_t*>(e)->window;
            break;
        default:
            break;
        }
        std::free(e);
        if (mapped != XCB_NONE) {
            checked.erase(mapped); // its properties may have been set since the last look
            if (matches(mapped)) {
                const double ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                        .count();
                std::printf("first-window %.0f 0x%x %s\n", ms, unsigned(mapped),
                            title(c, mapped, netName, utf8).c_str());
                found = true;
            }
        }
    }
    if (!found) std::printf("first-window none\n");
    std::fflush(stdout);
    xcb_disconnect(c);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

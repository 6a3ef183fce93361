#pragma once
// Keys as the tests type them on a private X server: a person at the server's own keyboard device,
// the same strokes through xdotool (the XTEST device), and the lock modifiers the server holds.
#include <QString>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>
#include <xcb/xinput.h>
#include <xcb/xtest.h>
// The XKB header names a member "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace tovrika::test {

// A person at the server's own keyboard device (not the XTEST one our posts use): each key is
// pressed and released at its time, so keys overlap as in fast typing.
// The same keys can come from the XTEST device instead, with no group locked around them, as an
// on-screen keyboard or a remote-desktop server types them.
class Typist {
public:
    struct Stroke {
        qint64 atMs;
        quint8 keycode;
        bool down;
    };
    enum class Device { Keyboard, XTest };
    explicit Typist(const QString& display, Device device = Device::Keyboard) {
        c_ = xcb_connect(display.toLatin1().constData(), nullptr);
        if (xcb_connection_has_error(c_)) return;
        if (device != Device::Keyboard) {
            press_ = XCB_KEY_PRESS;
            release_ = XCB_KEY_RELEASE;
            ready_ = true;
            return;
        }
        const xcb_query_extension_reply_t* xi = xcb_get_extension_data(c_, &xcb_input_id);
        if (!xi || !xi->present) return;
        // XInput 1 device events: DeviceKeyPress and DeviceKeyRelease follow the first event.
        press_ = quint8(xi->first_event + 1);
        release_ = quint8(xi->first_event + 2);
        free(xcb_input_xi_query_version_reply(c_, xcb_input_xi_query_version(c_, 2, 2), nullptr));
        auto* r =
            xcb_input_xi_query_device_reply(c_, xcb_input_xi_query_device(c_, XCB_INPUT_DEVICE_ALL), nullptr);
        if (!r) return;
        for (auto it = xcb_input_xi_query_device_infos_iterator(r); it.rem;
             xcb_input_xi_device_info_next(&it)) {
            const QByteArray name(xcb_input_xi_device_info_name(it.data),
                                  xcb_input_xi_device_info_name_length(it.data));
            if (it.data->type == XCB_INPUT_DEVICE_TYPE_SLAVE_KEYBOARD && !name.contains("XTEST"))
                device_ = quint8(it.data->deviceid);
        }
        free(r);
        ready_ = device_ != 0;
    }
    ~Typist() {
        if (thread_.joinable()) thread_.join();
        xcb_disconnect(c_);
    }
    bool ready() const { return ready_; }
    void send(quint8 keycode, bool down) {
        post(keycode, down, 0);
        xcb_flush(c_);
    }
    // Types the strokes; done() turns true once the server has handled the last. They go to the
    // server in one write, each with the wait before it as XTest's delay, which the server keeps by
    // its own clock: a busy machine that makes this process late cannot stretch a key's hold past
    // the server's repeat delay, as it cannot a person's at a keyboard.
    void start(std::vector<Stroke> strokes) {
        if (thread_.joinable()) thread_.join();
        done_ = false;
        qint64 at = 0;
        for (const Stroke& s : strokes) {
            post(s.keycode, s.down, quint32(std::max<qint64>(0, s.atMs - at)));
            at = std::max(at, s.atMs);
        }
        xcb_flush(c_);
        thread_ = std::thread([this] {
            sync();
            done_ = true;
        });
    }
    bool done() const { return done_; }
    // The strokes as an input tool types them that locks the first group just around each key
    // press and the group it found back after it, as xdotool does. A key tapped alone goes to the
    // server in one write with its release, the hold as the server's delay: a busy machine
    // stretches the pauses between keys, never a tap into the server's repeat. A key held across
    // others (a Shift, or a letter still down as the next goes down) is pressed so too, and its
    // release waits by the server's clock.
    void startInFirstGroup(std::vector<Stroke> strokes) {
        if (thread_.joinable()) thread_.join();
        done_ = false;
        thread_ = std::thread([this, strokes = std::move(strokes)] {
            free(xcb_xkb_use_extension_reply(c_, xcb_xkb_use_extension(c_, 1, 0), nullptr));
            qint64 at = 0;
            for (size_t i = 0; i < strokes.size(); ++i) {
                const Stroke& s = strokes[i];
                const qint64 wait = std::max<qint64>(0, s.atMs - at);
                if (!s.down) {
                    post(s.keycode, false, quint32(wait));
                } else {
                    std::this_thread::sleep_for(std::chrono::milliseconds(wait));
                    // Locked even when the first group is current: another client may switch
                    // the group between the look and the press.
                    const int group = lockedGroup();
                    lockGroup(0);
                    post(s.keycode, true, 0);
                    lockGroup(group);
                    const size_t up = tapEnd(strokes, i);
                    for (size_t j = i + 1; j <= up; ++j)
                        post(strokes[j].keycode, strokes[j].down,
                             quint32(std::max<qint64>(0, strokes[j].atMs - strokes[j - 1].atMs)));
                    i = std::max(i, up);
                }
                at = std::max(at, strokes[i].atMs);
                xcb_flush(c_);
                sync();
            }
            done_ = true;
        });
    }
    // A chord as a person presses it: the modifiers one after the other, the key held `holdMs`,
    // then everything let go in the order it went down.
    static std::vector<Stroke> chord(const std::vector<quint8>& modifiers, quint8 key, int holdMs = 120) {
        std::vector<Stroke> strokes;
        qint64 t = 0;
        for (quint8 m : modifiers)
            strokes.push_back({t, m, true}), t += 40;
        strokes.push_back({t, key, true});
        strokes.push_back({t + holdMs, key, false});
        t += holdMs + 40;
        for (quint8 m : modifiers)
            strokes.push_back({t, m, false}), t += 20;
        return strokes;
    }
    // Returns once the server has handled every key sent.
    void sync() { free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }
    // Each key held 80 ms, the next pressed 150 ms after it.
    void startSlowly(const QList<quint8>& keycodes) {
        std::vector<Stroke> strokes;
        qint64 t = 0;
        for (quint8 k : keycodes) {
            strokes.push_back({t, k, true});
            strokes.push_back({t + 80, k, false});
            t += 150;
        }
        start(std::move(strokes));
    }

private:
    // The release of the key pressed at `i` when no other key goes down before it, else `i`.
    static size_t tapEnd(const std::vector<Stroke>& strokes, size_t i) {
        if (!strokes[i].down) return i;
        for (size_t j = i + 1; j < strokes.size(); ++j) {
            if (strokes[j].down) return i;
            if (strokes[j].keycode == strokes[i].keycode) return j;
        }
        return i;
    }
    int lockedGroup() {
        auto* state = xcb_xkb_get_state_reply(c_, xcb_xkb_get_state(c_, XCB_XKB_ID_USE_CORE_KBD), nullptr);
        const int group = state ? state->lockedGroup : 0;
        free(state);
        return group;
    }
    void lockGroup(int group) {
        xcb_xkb_latch_lock_state(c_, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, quint8(group), 0, 0, 0);
    }
    // `delayMs` after the key before it, as the server counts.
    void post(quint8 keycode, bool down, quint32 delayMs) {
        xcb_test_fake_input(c_, down ? press_ : release_, keycode, delayMs, XCB_NONE, 0, 0, device_);
    }
    xcb_connection_t* c_ = nullptr;
    quint8 press_ = 0, release_ = 0, device_ = 0; // device 0: the XTEST device
    bool ready_ = false;
    std::thread thread_;
    std::atomic<bool> done_{true};
};

// The same strokes as one xdotool run: its keys come from the server's XTEST device, as those of
// on-screen keyboards, remote-desktop servers and input tools do. Keys go by key code; xdotool
// locks the first group around each, so they type what the us layout has on them.
inline QStringList xdotoolStrokes(const std::vector<Typist::Stroke>& strokes) {
    QStringList args;
    qint64 t = 0;
    for (const Typist::Stroke& s : strokes) {
        if (s.atMs > t) args << "sleep" << QString::number((s.atMs - t) / 1000.0, 'f', 3);
        t = std::max(t, s.atMs);
        args << (s.down ? "keydown" : "keyup") << "--delay"
             << "0" << QString::number(s.keycode);
    }
    return args;
}

// The server repeats a key held past its delay; a loaded machine can stretch a stroke's hold that far
// (xdotool sleeping late), which no person typing at this pace would do. For the test's own server
// only.
inline void setAutoRepeat(const QString& display, bool on) {
    xcb_connection_t* c = xcb_connect(display.toLatin1().constData(), nullptr);
    const uint32_t mode = on ? XCB_AUTO_REPEAT_MODE_ON : XCB_AUTO_REPEAT_MODE_OFF;
    xcb_change_keyboard_control(c, XCB_KB_AUTO_REPEAT_MODE, &mode);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
}

// Whether the server repeats held keys, as a person's session has it.
inline bool autoRepeatOn(const QString& display) {
    xcb_connection_t* c = xcb_connect(display.toLatin1().constData(), nullptr);
    auto* control = xcb_get_keyboard_control_reply(c, xcb_get_keyboard_control(c), nullptr);
    const bool on = control && control->global_auto_repeat == XCB_AUTO_REPEAT_MODE_ON;
    free(control);
    xcb_disconnect(c);
    return on;
}

// The server's locked modifiers (Caps Lock, Num Lock) as X11 modifier bits.
inline quint8 lockedModifiers(const QString& display) {
    xcb_connection_t* c = xcb_connect(display.toLatin1().constData(), nullptr);
    quint8 mods = 0xff;
    if (!xcb_connection_has_error(c)) {
        free(xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, 1, 0), nullptr));
        if (auto* state =
                xcb_xkb_get_state_reply(c, xcb_xkb_get_state(c, XCB_XKB_ID_USE_CORE_KBD), nullptr)) {
            mods = state->lockedMods;
            free(state);
        }
    }
    xcb_disconnect(c);
    return mods;
}

} // namespace tovrika::test

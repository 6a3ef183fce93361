#include "platform/x11/X11Keyboards.h"

#include <algorithm>
#include <xcb/xtest.h>
// The XKB header names a member "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace tovrika::platform::x11 {

quint8 unusedModifier(X11Connection& x) {
    xcb_connection_t* c = x.connection();
    auto* map = xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
    if (!map) return 0;
    quint8 locked = 0xff;
    if (auto* state = xcb_xkb_get_state_reply(c, xcb_xkb_get_state(c, XCB_XKB_ID_USE_CORE_KBD), nullptr)) {
        locked = state->lockedMods;
        free(state);
    }
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map);
    const int per = map->keycodes_per_modifier;
    quint8 mask = 0;
    // Mod3, Mod5, Mod4, Mod2, Mod1: the first on no key and not locked.
    for (int mod : {5, 7, 6, 4, 3}) {
        if (!(locked & (1 << mod)) &&
            std::all_of(codes + mod * per, codes + (mod + 1) * per, [](xcb_keycode_t k) { return k == 0; })) {
            mask = quint8(1 << mod);
            break;
        }
    }
    free(map);
    return mask;
}

void announceState(X11Connection& x, quint8 modifier) {
    if (!modifier) return;
    xcb_connection_t* c = x.connection();
    xcb_xkb_latch_lock_state(c, XCB_XKB_ID_USE_CORE_KBD, modifier, modifier, 0, 0, 0, 0, 0);
    xcb_xkb_latch_lock_state(c, XCB_XKB_ID_USE_CORE_KBD, modifier, 0, 0, 0, 0, 0, 0);
}

X11Keyboards::X11Keyboards(std::shared_ptr<X11Connection> x, std::function<bool()> keysComeToUs)
    : x_(std::move(x)), keysComeToUs_(std::move(keysComeToUs)) {
    if (const xcb_query_extension_reply_t* xi = xcb_get_extension_data(x_->connection(), &xcb_input_id))
        xiFirstEvent_ = xi->first_event;
    returnTimer_.setSingleShot(true);
    returnTimer_.callOnTimeout([this] { returnToKeyboard(); });
}

void X11Keyboards::find() {
    xcb_connection_t* c = x_->connection();
    auto* reply =
        xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL), nullptr);
    if (!reply) return;
    const QList<quint16> known = user_;
    user_.clear();
    for (auto it = xcb_input_xi_query_device_infos_iterator(reply); it.rem;
         xcb_input_xi_device_info_next(&it)) {
        const quint16 id = it.data->deviceid;
        const QByteArray name(xcb_input_xi_device_info_name(it.data),
                              xcb_input_xi_device_info_name_length(it.data));
        // The server's own device for XTest posts, ours and any input tool's.
        if (name.contains("XTEST")) {
            if (!xtest_ && it.data->type == XCB_INPUT_DEVICE_TYPE_SLAVE_KEYBOARD) xtest_ = id;
            continue;
        }
        // A keyboard grabbed through XInput2 (a held key, a hold, another program's grab) shows as
        // floating until the grab ends; it is still attached, and a real detachment is announced.
        if (it.data->type == XCB_INPUT_DEVICE_TYPE_SLAVE_KEYBOARD ||
            (it.data->type == XCB_INPUT_DEVICE_TYPE_FLOATING_SLAVE && known.contains(id)))
            user_.append(id);
    }
    free(reply);
}

QList<quint16> X11Keyboards::forget(const xcb_ge_generic_event_t* event) {
    const auto* hierarchy = reinterpret_cast<const xcb_input_hierarchy_event_t*>(event);
    constexpr uint32_t gone = XCB_INPUT_HIERARCHY_MASK_SLAVE_REMOVED |
                              XCB_INPUT_HIERARCHY_MASK_SLAVE_DETACHED |
                              XCB_INPUT_HIERARCHY_MASK_DEVICE_DISABLED;
    QList<quint16> forgotten;
    for (auto it = xcb_input_hierarchy_infos_iterator(hierarchy); it.rem; xcb_input_hierarchy_info_next(&it))
        if (it.data->flags & gone) {
            user_.removeAll(it.data->deviceid);
            forgotten.append(it.data->deviceid);
            if (following_ == it.data->deviceid) following_ = 0;
            if (returnTo_ == it.data->deviceid) returnTo_ = 0;
        }
    return forgotten;
}

void X11Keyboards::beforePost() {
    if (!following_ || !quietKey_ || !xtest_) return;
    returnTo_ = following_;
    following_ = 0;
    hand(xtest_, true);
}

void X11Keyboards::scheduleReturn() {
    if (returnTo_) returnTimer_.start(returnMs);
}

void X11Keyboards::returnToKeyboard() {
    if (!returnTo_ || keysComeToUs_()) return;
    returnTimer_.stop();
    const quint16 device = returnTo_;
    returnTo_ = 0;
    if (!user_.contains(device)) return;
    hand(device, false);
    following_ = device;
    x_->flush();
}

void X11Keyboards::keyHandled(quint32 sequence, quint16 sourceDevice, bool ours) {
    // A key the server handled before our last handover tells nothing of where the core keyboard is.
    if (!quietKey_ || qint32(sequence - handedAt_) < 0) return;
    if (user_.contains(sourceDevice)) {
        if (returnTo_) {
            // The user's key took the core keyboard back before we did, and a Qt 5 program read it
            // in the first group: the keys after it are read in the group the server has.
            returnTo_ = 0;
            returnTimer_.stop();
            announceState(*x_, unusedModifier(*x_));
            x_->flush();
        }
        following_ = sourceDevice;
    } else if (ours && following_) {
        // Posted before that keyboard's key was read: the core keyboard follows XTEST again.
        returnTo_ = following_;
        following_ = 0;
        returnTimer_.start(returnMs);
    } else if (xtest_ && sourceDevice == xtest_) {
        following_ = 0;
    }
}

void X11Keyboards::hand(quint16 device, bool throughXTest) {
    xcb_connection_t* c = x_->connection();
    x_->holdServer(true);
    const quint8 modifier = unusedModifier(*x_);
    uint32_t mask = XCB_INPUT_XI_EVENT_MASK_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_KEY_RELEASE;
    uint32_t anyModifier = XCB_INPUT_MODIFIER_MASK_ANY;
    // The grab takes the device from the core keyboard once the press is handled, after the
    // handover: the master device and the programs get neither the press nor the release.
    xcb_discard_reply(c, xcb_input_xi_passive_grab_device(
                             c, XCB_CURRENT_TIME, x_->root(), XCB_CURSOR_NONE, quietKey_, device, 1, 1,
                             XCB_INPUT_GRAB_TYPE_KEYCODE, XCB_INPUT_GRAB_MODE_22_ASYNC,
                             XCB_INPUT_GRAB_MODE_22_ASYNC, XCB_INPUT_GRAB_OWNER_NO_OWNER, &mask, &anyModifier)
                             .sequence);
    // A keyboard's key through XTest: an XInput 1 device event of that device.
    const quint8 press = throughXTest ? quint8(XCB_KEY_PRESS) : quint8(xiFirstEvent_ + 1);
    const quint8 release = throughXTest ? quint8(XCB_KEY_RELEASE) : quint8(xiFirstEvent_ + 2);
    const quint8 id = throughXTest ? 0 : quint8(device);
    handedAt_ = xcb_test_fake_input(c, press, quietKey_, XCB_CURRENT_TIME, XCB_NONE, 0, 0, id).sequence;
    xcb_test_fake_input(c, release, quietKey_, XCB_CURRENT_TIME, XCB_NONE, 0, 0, id);
    xcb_input_xi_passive_ungrab_device(c, x_->root(), quietKey_, device, 1, XCB_INPUT_GRAB_TYPE_KEYCODE,
                                       &anyModifier);
    announceState(*x_, modifier);
    x_->holdServer(false);
}

} // namespace tovrika::platform::x11

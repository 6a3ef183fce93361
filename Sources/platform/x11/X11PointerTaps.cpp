#include "platform/x11/X11PointerTaps.h"
#include "platform/Log.h"
#include "platform/x11/X11ModifierFlags.h"

#include <xcb/xinput.h>

#include <cstdlib>

namespace tovrika::platform::x11 {

namespace {

template <class T> struct Reply {
    T* p;
    explicit Reply(T* ptr) : p(ptr) {}
    ~Reply() { free(p); }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

quint8 xinputOpcode(xcb_connection_t* c) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_input_id);
    if (!ext || !ext->present) return 0;
    Reply<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
    return version && version->major_version >= 2 ? ext->major_opcode : 0;
}

// Selects XInput2 events of every device (slaves included, so an event names the device that made
// it) on the root. A selection for all devices stands beside the keyboard's for the master devices.
void selectAllDevices(X11Connection& x, uint32_t bits) {
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } mask{{XCB_INPUT_DEVICE_ALL, 1}, bits};
    xcb_input_xi_select_events(x.connection(), x.root(), 1, &mask.head);
    x.flush();
}

std::optional<bool> readNatural(X11Connection& x, quint16 device) {
    xcb_connection_t* c = x.connection();
    Reply<xcb_input_xi_get_property_reply_t> r(xcb_input_xi_get_property_reply(
        c, xcb_input_xi_get_property(c, device, 0, x.atom(X11ScrollDirections::property), XCB_ATOM_ANY, 0, 1),
        nullptr));
    if (!r || r->format != 8 || r->num_items < 1) return std::nullopt;
    return *reinterpret_cast<const quint8*>(r.p + 1) != 0;
}

} // namespace

PointingDeviceKind pointingDeviceKind(const QString& name, bool hasTapping) {
    if (hasTapping) return PointingDeviceKind::touchpad;
    for (const char* word : {"touchpad", "trackpad", "synaptics", "glidepoint"})
        if (name.contains(QLatin1String(word), Qt::CaseInsensitive)) return PointingDeviceKind::touchpad;
    return PointingDeviceKind::mouse;
}

QList<PointingDevice> pointingDevices(X11Connection& x) {
    xcb_connection_t* c = x.connection();
    Reply<xcb_input_xi_query_device_reply_t> r(
        xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL), nullptr));
    if (!r) return {};
    QList<PointingDevice> out;
    std::vector<xcb_input_xi_list_properties_cookie_t> cookies;
    for (auto it = xcb_input_xi_query_device_infos_iterator(r.p); it.rem;
         xcb_input_xi_device_info_next(&it)) {
        if (it.data->type != XCB_INPUT_DEVICE_TYPE_SLAVE_POINTER) continue;
        PointingDevice d;
        d.id = it.data->deviceid;
        d.name = QString::fromUtf8(xcb_input_xi_device_info_name(it.data),
                                   xcb_input_xi_device_info_name_length(it.data));
        out.append(d);
        cookies.push_back(xcb_input_xi_list_properties(c, d.id));
    }
    const xcb_atom_t natural = x.atom(X11ScrollDirections::property);
    const xcb_atom_t tapping = x.atom("libinput Tapping Enabled");
    for (int i = 0; i < out.size(); ++i) {
        Reply<xcb_input_xi_list_properties_reply_t> props(
            xcb_input_xi_list_properties_reply(c, cookies[size_t(i)], nullptr));
        bool hasTapping = false;
        if (props) {
            const xcb_atom_t* atoms = xcb_input_xi_list_properties_properties(props.p);
            for (int k = 0; k < xcb_input_xi_list_properties_properties_length(props.p); ++k) {
                hasTapping = hasTapping || atoms[k] == tapping;
                if (atoms[k] == natural) out[i].offersNaturalScrolling = true;
            }
        }
        out[i].kind = pointingDeviceKind(out[i].name, hasTapping);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Clicks and wheel steps for the taps

X11PointerTaps::X11PointerTaps(std::shared_ptr<X11Connection> x, Dispatch dispatch,
                               std::shared_ptr<GlobalPointer> pointer)
    : x_(std::move(x)), dispatch_(std::move(dispatch)), pointer_(std::move(pointer)) {
    const quint8 opcode = xinputOpcode(x_->connection());
    if (!opcode) return;
    selectAllDevices(*x_, XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                              XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE | XCB_INPUT_XI_EVENT_MASK_HIERARCHY);
    opcode_ = opcode;
    reloadDevices();
    handler_ = x_->addEventHandler([this](const xcb_generic_event_t* e) { onEvent(e); });
}

X11PointerTaps::~X11PointerTaps() {
    if (!handler_) return;
    x_->removeEventHandler(handler_);
    selectAllDevices(*x_, 0);
}

void X11PointerTaps::reloadDevices() {
    kinds_.clear();
    for (const PointingDevice& d : pointingDevices(*x_))
        kinds_[d.id] = d.kind;
}

void X11PointerTaps::onEvent(const xcb_generic_event_t* e) {
    if ((e->response_type & 0x7f) != XCB_GE_GENERIC) return;
    const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(e);
    if (ge->extension != opcode_) return;
    if (ge->event_type == XCB_INPUT_HIERARCHY) {
        reloadDevices();
        return;
    }
    if (ge->event_type != XCB_INPUT_RAW_BUTTON_PRESS && ge->event_type != XCB_INPUT_RAW_BUTTON_RELEASE)
        return;
    const auto* raw = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(e);
    // A master device repeats its slave's event: the slave's own copy names the device.
    if (raw->deviceid != raw->sourceid) return;
    button(raw->sourceid, raw->detail, ge->event_type == XCB_INPUT_RAW_BUTTON_PRESS, raw->time);
}

void X11PointerTaps::button(quint16 device, quint32 detail, bool down, quint32 serverTime) {
    Event event;
    int number = 0;
    // X buttons: 1 left, 2 middle, 3 right, 4-7 the wheel, 8 and up extra buttons.
    if (detail >= 4 && detail <= 7) {
        if (!down) return;
        const qint64 step = (detail == 4 || detail == 6) ? 1 : -1;
        const auto kind = kinds_.find(device);
        const bool touchpad = kind != kinds_.end() && kind->second == PointingDeviceKind::touchpad;
        event = detail <= 5 ? Event::scrollWheel(nullptr, step, 0, touchpad)
                            : Event::scrollWheel(nullptr, 0, step, touchpad);
    } else {
        number = detail == 1 ? 0 : detail == 3 ? 1 : detail == 2 ? 2 : int(detail) - 5;
        if (number < 0) return;
        const EventType type = number == 0   ? (down ? EventType::LeftMouseDown : EventType::LeftMouseUp)
                               : number == 1 ? (down ? EventType::RightMouseDown : EventType::RightMouseUp)
                                             : (down ? EventType::OtherMouseDown : EventType::OtherMouseUp);
        event = Event::mouse(nullptr, type, {}, number);
    }
    // Raw events carry no position: the server's pointer is where the click was.
    xcb_connection_t* c = x_->connection();
    Reply<xcb_query_pointer_reply_t> p(xcb_query_pointer_reply(c, xcb_query_pointer(c, x_->root()), nullptr));
    if (!p) return;
    event.setLocation(QPointF(p->root_x, p->root_y));
    event.setFlags(flagsForModifierState(p->mask));
    if (event.type() != EventType::ScrollWheel) {
        if (down) {
            const double interval = pointer_ ? pointer_->doubleClickInterval() : 0.4;
            // Counted by the server's times, as the window manager counts them: a busy main thread
            // must not split a double click, nor join two clicks it handles late.
            lastCount_ = clicks_.press(number, event.location(), serverClock_.seconds(serverTime), interval);
        }
        event.setIntegerValue(EventField::MouseClickState, lastCount_);
    }
    dispatch_(event);
}

// ---------------------------------------------------------------------------------------------
// Natural scrolling

X11ScrollDirections::X11ScrollDirections(std::shared_ptr<X11Connection> x) : x_(std::move(x)) {
    opcode_ = xinputOpcode(x_->connection());
    if (!opcode_) return;
    // A device plugged in later takes the wanted direction too.
    selectAllDevices(*x_, XCB_INPUT_XI_EVENT_MASK_HIERARCHY);
    handler_ = x_->addEventHandler([this](const xcb_generic_event_t* e) {
        if ((e->response_type & 0x7f) != XCB_GE_GENERIC) return;
        const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(e);
        if (ge->extension != opcode_ || ge->event_type != XCB_INPUT_HIERARCHY) return;
        for (const auto& [kind, natural] : wanted_)
            apply(kind, natural);
    });
}

X11ScrollDirections::~X11ScrollDirections() {
    if (handler_) x_->removeEventHandler(handler_);
}

bool X11ScrollDirections::apply(PointingDeviceKind kind, bool natural) {
    bool any = false;
    const quint8 value = natural ? 1 : 0;
    for (const PointingDevice& d : pointingDevices(*x_)) {
        if (d.kind != kind || !d.offersNaturalScrolling) continue;
        if (readNatural(*x_, d.id) == natural) {
            any = true;
            continue;
        }
        xcb_input_xi_change_property(x_->connection(), d.id, XCB_PROP_MODE_REPLACE, 8, x_->atom(property),
                                     XCB_ATOM_INTEGER, 1, &value);
        any = true;
    }
    x_->flush();
    return any;
}

bool X11ScrollDirections::setNaturalScrolling(PointingDeviceKind kind, bool natural) {
    wanted_[kind] = natural;
    if (!opcode_) return false;
    const bool any = apply(kind, natural);
    if (!any && reported_.insert(kind).second)
        log(QString("Tovrika platform: no %1 offers natural scrolling (%2); its scroll direction stays as "
                    "its driver has it")
                .arg(kind == PointingDeviceKind::touchpad ? "touchpad" : "mouse", property));
    return any;
}

std::optional<bool> X11ScrollDirections::naturalScrolling(PointingDeviceKind kind) const {
    if (!opcode_) return std::nullopt;
    for (const PointingDevice& d : pointingDevices(*x_))
        if (d.kind == kind && d.offersNaturalScrolling) return readNatural(*x_, d.id);
    return std::nullopt;
}

} // namespace tovrika::platform::x11

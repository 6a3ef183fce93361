#include "platform/x11/X11Keyboard.h"
#include "platform/KeyCodes.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/linux/XkbKeyLayout.h"

#include <QElapsedTimer>
#include <xcb/xinput.h>
// The XKB header names a member "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xcb/xtest.h>

namespace tovrika::platform::x11 {

namespace {

constexpr quint64 mainModifiers =
    EventFlags::Shift | EventFlags::Control | EventFlags::Option | EventFlags::Command;

struct LayoutName {
    const char* layout;
    const char* name;
    const char* language;
};
// Names of the common layouts; any other group is named by its layout.
constexpr LayoutName knownLayouts[] = {
    {"us", "U.S.", "en"},      {"gb", "British", "en"},    {"ru", "Russian - PC", "ru"},
    {"ua", "Ukrainian", "uk"}, {"by", "Belarusian", "be"}, {"de", "German", "de"},
    {"fr", "French", "fr"},
};

// Posted keys whose echo has not come back are forgotten after this many.
constexpr std::size_t maxPostedPending = 256;

} // namespace

// ---------------------------------------------------------------------------------------------
// Input sources

QList<std::pair<QString, QString>> X11InputSources::groupsFromRuleNames(const QByteArray& ruleNames) {
    const QList<QByteArray> parts = ruleNames.split('\0');
    if (parts.size() < 3) return {};
    const QStringList layouts = QString::fromLatin1(parts[2]).split(',');
    const QStringList variants = parts.size() > 3 ? QString::fromLatin1(parts[3]).split(',') : QStringList{};
    QList<std::pair<QString, QString>> out;
    for (int i = 0; i < layouts.size() && i < 4; ++i) {
        const QString layout = layouts[i].trimmed();
        if (layout.isEmpty()) continue;
        out.append({layout, i < variants.size() ? variants[i].trimmed() : QString()});
    }
    return out;
}

QList<std::pair<QString, QString>> X11InputSources::groupsFromSymbolsName(const QString& symbols) {
    // Files of the symbols name that are not layouts: the base, options and their helpers.
    static const QStringList notLayouts{"pc",      "inet",     "group",  "level3",    "level5", "ctrl",
                                        "compose", "capslock", "altwin", "terminate", "keypad", "kpdl",
                                        "nbsp",    "eurosign", "shift",  "lv3",       "lv5",    "srvr_ctrl",
                                        "japan",   "korean",   "grab",   "rupeesign", "caps"};
    QList<std::pair<QString, QString>> groups(4);
    for (const QString& part : symbols.split('+', Qt::SkipEmptyParts)) {
        QString file = part;
        int index = 1;
        const qsizetype colon = file.indexOf(':');
        if (colon >= 0) {
            bool ok = false;
            index = file.mid(colon + 1).toInt(&ok);
            if (!ok || index < 1 || index > 4) continue;
            file = file.left(colon);
        }
        QString variant;
        const qsizetype paren = file.indexOf('(');
        if (paren >= 0) {
            variant = file.mid(paren + 1).chopped(1);
            file = file.left(paren);
        }
        if (file.isEmpty() || notLayouts.contains(file)) continue;
        if (groups[index - 1].first.isEmpty()) groups[index - 1] = {file, variant};
    }
    QList<std::pair<QString, QString>> out;
    for (const auto& g : groups) {
        if (g.first.isEmpty()) break;
        out.append(g);
    }
    return out;
}

X11InputSources::X11InputSources(std::shared_ptr<X11Connection> x) : x_(std::move(x)) {
    xcb_connection_t* c = x_->connection();
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_xkb_id);
    if (ext && ext->present) {
        free(xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, 1, 0), nullptr));
        xkbEvent_ = ext->first_event;
        const uint16_t events = XCB_XKB_EVENT_TYPE_STATE_NOTIFY | XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY;
        xcb_xkb_select_events(c, XCB_XKB_ID_USE_CORE_KBD, events, 0, events, 0, 0, nullptr);
    }
    reload();
    handler_ = x_->addEventHandler([this](const xcb_generic_event_t* e) { handle(e); });
    x_->flush();
}

X11InputSources::~X11InputSources() {
    if (handler_) x_->removeEventHandler(handler_);
}

void X11InputSources::reload() {
    xcb_connection_t* c = x_->connection();
    QByteArray names;
    const xcb_atom_t atom = x_->atom("_XKB_RULES_NAMES");
    if (auto* r = xcb_get_property_reply(
            c, xcb_get_property(c, 0, x_->root(), atom, XCB_ATOM_STRING, 0, 1024), nullptr)) {
        names =
            QByteArray(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
        free(r);
    }
    auto groups = groupsFromRuleNames(names);
    // The keymap's own symbols name wins: the rule names are only what the last tool wrote.
    auto* reply = xcb_xkb_get_names_reply(
        c, xcb_xkb_get_names(c, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_NAME_DETAIL_SYMBOLS), nullptr);
    if (reply) {
        xcb_xkb_get_names_value_list_t list{};
        xcb_xkb_get_names_value_list_unpack(
            xcb_xkb_get_names_value_list(reply), reply->nTypes, reply->indicators, reply->virtualMods,
            reply->groupNames, reply->nKeys, reply->nKeyAliases, reply->nRadioGroups, reply->which, &list);
        if (list.symbolsName != XCB_ATOM_NONE)
            if (auto* name = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, list.symbolsName), nullptr)) {
                const auto fromKeymap = groupsFromSymbolsName(
                    QString::fromLatin1(xcb_get_atom_name_name(name), xcb_get_atom_name_name_length(name)));
                if (!fromKeymap.isEmpty()) groups = fromKeymap;
                free(name);
            }
        free(reply);
    }
    if (groups.isEmpty()) groups.append(std::pair<QString, QString>("us", QString()));
    sources_.clear();
    for (const auto& [layout, variant] : groups) {
        auto s = std::make_shared<InputSource>();
        s->identifier = "xkb:" + layout + (variant.isEmpty() ? QString() : "(" + variant + ")");
        s->localizedName = layout;
        s->languages = {layout};
        for (const LayoutName& known : knownLayouts)
            if (layout == QLatin1String(known.layout)) {
                s->localizedName = QString::fromUtf8(known.name);
                s->languages = {QString::fromLatin1(known.language)};
            }
        if (!variant.isEmpty()) s->localizedName += " (" + variant + ")";
        // The server compiles its keymap from the same rule names, so this is its layout data.
        s->layout = linux_backend::XkbKeyLayout::load(layout, variant);
        sources_.append(s);
    }
    if (auto* state = xcb_xkb_get_state_reply(c, xcb_xkb_get_state(c, XCB_XKB_ID_USE_CORE_KBD), nullptr)) {
        group_ = state->group;
        free(state);
    }
}

InputSourceRef X11InputSources::currentKeyboardSource() const {
    if (sources_.isEmpty()) return nullptr;
    return sources_.value(group_ < sources_.size() ? group_ : 0);
}

bool X11InputSources::select(const InputSourceRef& source) {
    if (!source) return false;
    for (int i = 0; i < sources_.size(); ++i) {
        if (sources_[i]->identifier != source->identifier) continue;
        xcb_xkb_latch_lock_state(x_->connection(), XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, uint8_t(i), 0, 0, 0);
        x_->flush();
        // Current at once, so that what is typed next is read in the new layout; the observers
        // hear of it when the server's state notice comes back.
        group_ = i;
        return true;
    }
    return false;
}

ObserverToken X11InputSources::addSelectionObserver(std::function<void()> handler) {
    return observers_.add(std::move(handler));
}

void X11InputSources::removeSelectionObserver(ObserverToken token) {
    observers_.remove(token);
}

void X11InputSources::handle(const xcb_generic_event_t* event) {
    if (!xkbEvent_ || (event->response_type & 0x7f) != xkbEvent_) return;
    const quint8 type = reinterpret_cast<const quint8*>(event)[1];
    if (type == XCB_XKB_NEW_KEYBOARD_NOTIFY) {
        reload();
        return;
    }
    if (type != XCB_XKB_STATE_NOTIFY) return;
    const auto* state = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event);
    if (!(state->changed & XCB_XKB_STATE_PART_GROUP_STATE) &&
        !(state->changed & XCB_XKB_STATE_PART_GROUP_LOCK))
        return;
    group_ = state->group;
    observers_.forEach([](const std::function<void()>& handler) { handler(); });
}

// ---------------------------------------------------------------------------------------------
// Event taps

quint64 X11EventTaps::flagsForModifierState(quint32 state) {
    quint64 f = 0;
    if (state & XCB_MOD_MASK_SHIFT) f |= EventFlags::Shift;
    if (state & XCB_MOD_MASK_LOCK) f |= EventFlags::CapsLock;
    if (state & XCB_MOD_MASK_CONTROL) f |= EventFlags::Control;
    if (state & XCB_MOD_MASK_1) f |= EventFlags::Option;
    if (state & XCB_MOD_MASK_4) f |= EventFlags::Command;
    return f;
}

quint16 X11EventTaps::modifierStateForFlags(quint64 flags) {
    quint16 m = 0;
    if (flags & EventFlags::Shift) m |= XCB_MOD_MASK_SHIFT;
    if (flags & EventFlags::CapsLock) m |= XCB_MOD_MASK_LOCK;
    if (flags & EventFlags::Control) m |= XCB_MOD_MASK_CONTROL;
    if (flags & EventFlags::Option) m |= XCB_MOD_MASK_1;
    if (flags & EventFlags::Command) m |= XCB_MOD_MASK_4;
    return m;
}

namespace {

// The X11 key codes (evdev + 8) of the left and right modifier keys, with their flags and the
// virtual key codes their FlagsChanged events carry.
struct ModifierKey {
    quint8 x11;
    quint64 flag;
    quint16 virtualKey;
};
constexpr ModifierKey modifierKeys[] = {
    {50, EventFlags::Shift, 56},    {62, EventFlags::Shift, 60},    {37, EventFlags::Control, 59},
    {105, EventFlags::Control, 62}, {64, EventFlags::Option, 58},   {108, EventFlags::Option, 61},
    {133, EventFlags::Command, 55}, {134, EventFlags::Command, 54},
};

const ModifierKey* modifierKey(quint8 x11) {
    for (const ModifierKey& m : modifierKeys)
        if (m.x11 == x11) return &m;
    return nullptr;
}

quint8 x11KeyFor(quint16 virtualKey) {
    for (const ModifierKey& m : modifierKeys)
        if (m.virtualKey == virtualKey) return m.x11;
    const int evdev = evdevCodeForVirtualKey(virtualKey);
    return evdev > 0 && evdev + 8 < 256 ? quint8(evdev + 8) : 0;
}

} // namespace

X11EventTaps::X11EventTaps(std::shared_ptr<X11Connection> x, std::shared_ptr<X11InputSources> sources)
    : x_(std::move(x)), sources_(std::move(sources)) {
    xcb_connection_t* c = x_->connection();
    const xcb_query_extension_reply_t* xi = xcb_get_extension_data(c, &xcb_input_id);
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(c, &xcb_test_id);
    if (!xi || !xi->present || !xtest || !xtest->present) return;
    auto* version = xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr);
    const bool ok = version && (version->major_version > 2 ||
                                (version->major_version == 2 && version->minor_version >= 1));
    free(version);
    if (!ok) return;
    // Raw events reach this client whatever window has the focus and whatever grab is active.
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE};
    xcb_input_xi_select_events(c, x_->root(), 1, &mask.head);
    x_->flush();
    xiOpcode_ = xi->major_opcode;
    handler_ = x_->addEventHandler([this](const xcb_generic_event_t* e) { handle(e); });
    ready_ = true;
    pointer_ = std::make_unique<X11PointerTaps>(x_, [this](Event& e) { return taps_.dispatch(e); });
}

X11EventTaps::~X11EventTaps() {
    setExclusiveKeys({});
    if (handler_) x_->removeEventHandler(handler_);
}

std::optional<TapId> X11EventTaps::createTap(EventMask mask, Callback callback, bool listenOnly) {
    if (!ready_) return std::nullopt;
    return taps_.add(mask, std::move(callback), listenOnly);
}

void X11EventTaps::removeTap(TapId tap) {
    taps_.remove(tap);
}

void X11EventTaps::setTapEnabled(TapId tap, bool enabled) {
    taps_.setEnabled(tap, enabled);
}

bool X11EventTaps::isTapEnabled(TapId tap) const {
    return taps_.isEnabled(tap);
}

std::shared_ptr<EventSource> X11EventTaps::createSource() {
    if (!ready_) return nullptr;
    return std::make_shared<EventSource>();
}

void X11EventTaps::grab(const KeyCombination& key, bool on) {
    const quint8 code = x11KeyFor(key.keyCode);
    if (!code) return;
    const quint16 mods = modifierStateForFlags(key.flags & mainModifiers);
    // The same combination with Caps Lock and Num Lock (Mod2) on or off.
    for (quint16 locks :
         {0, int(XCB_MOD_MASK_LOCK), int(XCB_MOD_MASK_2), int(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2)}) {
        if (on)
            xcb_grab_key(x_->connection(), 0, x_->root(), mods | locks, code, XCB_GRAB_MODE_ASYNC,
                         XCB_GRAB_MODE_ASYNC);
        else
            xcb_ungrab_key(x_->connection(), code, x_->root(), mods | locks);
    }
}

void X11EventTaps::setExclusiveKeys(const QList<KeyCombination>& keys) {
    for (const KeyCombination& k : exclusive_)
        grab(k, false);
    exclusive_.clear();
    if (!ready_) return;
    for (const KeyCombination& k : keys) {
        KeyCombination m{k.keyCode, k.flags & mainModifiers};
        if (exclusive_.contains(m)) continue;
        exclusive_.append(m);
        grab(m, true);
    }
    x_->flush();
}

void X11EventTaps::fakeKey(quint8 keycode, bool down, qint64 userData, bool internal) {
    xcb_test_fake_input(x_->connection(), down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME,
                        XCB_NONE, 0, 0, 0);
    posted_.push_back({keycode, down, userData, internal});
    if (posted_.size() > maxPostedPending) posted_.pop_front();
}

std::optional<std::pair<quint8, bool>> X11EventTaps::keyForCharacter(char32_t c) const {
    const InputSourceRef current = sources_ ? sources_->currentKeyboardSource() : nullptr;
    if (!current || !current->layout) return std::nullopt;
    for (auto [vk, evdev] : virtualKeyEvdevCodes()) {
        for (bool shift : {false, true})
            if (current->layout->character(vk, shift) == c) return std::pair{quint8(evdev + 8), shift};
    }
    return std::nullopt;
}

void X11EventTaps::post(const Event& event) {
    if (!ready_) return;
    const bool down = event.type() == EventType::KeyDown;
    if (event.type() != EventType::KeyDown && event.type() != EventType::KeyUp) return;
    const qint64 userData = event.sourceUserData();
    quint8 code = 0;
    quint64 flags = event.flags() & mainModifiers;
    // Shortcuts posted with Command (copy, paste) are Control shortcuts in X11 programs.
    if (flags & EventFlags::Command) flags = (flags & ~EventFlags::Command) | EventFlags::Control;
    const QString text = event.unicodeString();
    if (!text.isEmpty()) {
        const auto key = keyForCharacter(text.toUcs4().value(0));
        if (!key) {
            platform::log(
                QString("Tovrika X11 keyboard: no key types \"%1\" in the current layout").arg(text));
            return;
        }
        code = key->first;
        flags = key->second ? EventFlags::Shift : 0;
    } else {
        code = x11KeyFor(event.keyCode());
        if (!code) return;
    }
    // The modifiers the event names and the user does not hold go down around the key.
    const quint64 missing = flags & ~modifiers_;
    if (down)
        for (const ModifierKey& m : modifierKeys)
            if ((missing & m.flag) && (m.x11 == 50 || m.x11 == 37 || m.x11 == 64 || m.x11 == 133))
                fakeKey(m.x11, true, userData);
    fakeKey(code, down, userData);
    if (!down)
        for (const ModifierKey& m : modifierKeys)
            if ((missing & m.flag) && (m.x11 == 50 || m.x11 == 37 || m.x11 == 64 || m.x11 == 133))
                fakeKey(m.x11, false, userData);
    x_->flush();
}

void X11EventTaps::handle(const xcb_generic_event_t* event) {
    if ((event->response_type & 0x7f) != XCB_GE_GENERIC) return;
    const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
    if (ge->extension != xiOpcode_) return;
    if (ge->event_type != XCB_INPUT_RAW_KEY_PRESS && ge->event_type != XCB_INPUT_RAW_KEY_RELEASE) return;
    const auto* raw = reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event);
    rawKey(quint8(raw->detail), ge->event_type == XCB_INPUT_RAW_KEY_PRESS,
           raw->flags & XCB_INPUT_KEY_EVENT_FLAGS_KEY_REPEAT);
}

void X11EventTaps::rawKey(quint8 keycode, bool down, bool repeat) {
    // Our own posted keys come back in the order they were posted.
    qint64 userData = 0;
    bool internal = false;
    for (auto it = posted_.begin(); it != posted_.end(); ++it) {
        if (it->keycode == keycode && it->down == down) {
            userData = it->userData;
            internal = it->internal;
            posted_.erase(posted_.begin(), it + 1);
            break;
        }
    }
    if (internal) return;
    if (const ModifierKey* m = modifierKey(keycode)) {
        modifiers_ = down ? (modifiers_ | m->flag) : (modifiers_ & ~m->flag);
        Event e(EventType::FlagsChanged);
        e.setIntegerValue(EventField::KeyboardKeycode, m->virtualKey);
        e.setIntegerValue(EventField::SourceUserData, userData);
        e.setFlags(modifiers_);
        taps_.dispatch(e);
        return;
    }
    const auto vk = virtualKeyCodeForX11(keycode);
    if (!vk) return;
    Event e = Event::keyboard(nullptr, *vk, down);
    e.setIntegerValue(EventField::SourceUserData, userData);
    e.setIntegerValue(EventField::KeyboardAutorepeat, repeat ? 1 : 0);
    e.setFlags(modifiers_);
    const bool passed = taps_.dispatch(e);
    if (userData != 0 || !down) return;
    const KeyCombination combination{*vk, modifiers_ & mainModifiers};
    if (exclusive_.contains(combination)) {
        // Grabbed, so the program has not seen it: a key the taps let pass goes on to it.
        if (!passed) return;
        grab(combination, false);
        fakeKey(keycode, true, 0, true);
        fakeKey(keycode, false, 0, true);
        grab(combination, true);
        x_->flush();
        return;
    }
    if (passed) return;
    // Observed only: the program already has the key. A key that typed a character is taken back.
    const InputSourceRef current = sources_ ? sources_->currentKeyboardSource() : nullptr;
    if (!(modifiers_ & (EventFlags::Control | EventFlags::Option | EventFlags::Command)) && current &&
        current->layout && current->layout->character(*vk, modifiers_ & EventFlags::Shift) != 0) {
        const quint8 backspace = x11KeyFor(KeyCode::Backspace);
        fakeKey(backspace, true, 0, true);
        fakeKey(backspace, false, 0, true);
        x_->flush();
    }
}

// ---------------------------------------------------------------------------------------------

bool installKeyboardServices(const QString& display) {
    Registry& r = services();
    auto log = [&](const QString& line) {
        if (auto* l = r.find<Log>()) l->write("Tovrika platform: " + line);
    };
    std::shared_ptr<X11Connection> x;
    if (!display.isEmpty() || !qEnvironmentVariableIsEmpty("DISPLAY")) x = X11Connection::open(display);
    if (!x) {
        log("keyboard: simulated (no X11 display)");
        return false;
    }
    auto sources = std::make_shared<X11InputSources>(x);
    auto taps = std::make_shared<X11EventTaps>(x, sources);
    if (!taps->ready()) {
        log("keyboard: simulated (the X11 display lacks XInput 2.1 or XTest)");
        return false;
    }
    r.install<InputSources>(std::static_pointer_cast<InputSources>(sources));
    r.install<EventTaps>(std::static_pointer_cast<EventTaps>(taps));
    QStringList names;
    for (const InputSourceRef& s : sources->keyboardSources())
        names << s->identifier;
    log(QString("keyboard: X11 (XInput2 raw keys, XTest, XKB groups %1)").arg(names.join(", ")));
    return true;
}

} // namespace tovrika::platform::x11

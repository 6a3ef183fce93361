#include "platform/x11/X11Keyboard.h"
#include "platform/KeyCodes.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/linux/Unsupported.h"
#include "platform/linux/XkbKeyLayout.h"
#include "platform/x11/X11EditActions.h"
#include "platform/x11/X11ModifierFlags.h"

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

// Forgets the posts the server had read before it handled a key of the XTEST device whose event
// carries `sequence`. The server handles a post at once and the keys of one device in order, so the
// echo of each came before: one still queued got none (the server drops a press of a modifier that
// is down). Waiting, it would be taken for a later key of the same code, and that key (an input
// tool's release of Alt) lost.
template <class Posts> void dropUnechoed(Posts& posted, quint32 sequence) {
    while (!posted.empty() && qint32(sequence - posted.front().sequence) > 0)
        posted.pop_front();
}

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
        xkbOpcode_ = ext->major_opcode;
        const uint16_t events = XCB_XKB_EVENT_TYPE_STATE_NOTIFY | XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY;
        xcb_xkb_select_events(c, XCB_XKB_ID_USE_CORE_KBD, events, 0, events, 0, 0, nullptr);
    }
    reload();
    toolLockLimit_.setSingleShot(true);
    toolLockLimit_.callOnTimeout([this] { endToolLock(); });
    staleRestore_.setSingleShot(true);
    staleRestore_.callOnTimeout([this] {
        if (!toolSwitch_ || serverGroup_ != toolSwitch_->from) return;
        // The tool's lock back to the group it read before our switch: the switch again.
        const int to = toolSwitch_->to;
        toolSwitch_.reset();
        xcb_xkb_latch_lock_state(x_->connection(), XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, uint8_t(to), 0, 0, 0);
        x_->flush();
        ownLock_ = to;
        group_ = to;
        observers_.forEach([](const std::function<void()>& handler) { handler(); });
    });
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
        group_ = serverGroup_ = state->group;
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
        // A lock that changes nothing brings no notice.
        if (i != serverGroup_) ownLock_ = i;
        toolSwitch_.reset();
        if ((forTool_ || lastKeyFromTool_) && i != group_) {
            toolSwitch_ = ToolSwitch{group_, i};
            toolSwitchClock_.start();
        }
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
    serverGroup_ = state->group;
    if (passingLocks_ > 0 && (state->changed & XCB_XKB_STATE_PART_GROUP_LOCK)) {
        --passingLocks_;
        return;
    }
    group_ = state->group;
    observers_.forEach([](const std::function<void()>& handler) { handler(); });
    if (state->changed & XCB_XKB_STATE_PART_GROUP_LOCK)
        lockNoticed(state->lockedGroup, xkbOpcode_ && state->requestMajor == xkbOpcode_ &&
                                            state->requestMinor == XCB_XKB_LATCH_LOCK_STATE);
}

void X11InputSources::lockNoticed(int lockedGroup, bool byRequest) {
    if (ownLock_ && *ownLock_ == lockedGroup) {
        ownLock_.reset();
        lockJustCame_ = false;
        return;
    }
    staleRestore_.stop();
    if (toolSwitch_ && byRequest && !toolLock_ && lockedGroup == toolSwitch_->from &&
        toolSwitchClock_.elapsed() < staleRestoreMs)
        staleRestore_.start(staleRestoreWaitMs);
    if (toolLock_) {
        // The tool has locked its group back.
        lockJustCame_ = false;
        endToolLock();
        return;
    }
    lockJustCame_ = byRequest;
}

void X11InputSources::keyArrived(bool fromTool, bool acts) {
    lastKeyFromTool_ = fromTool;
    // A key after the lock: the tool types in that group (or the user does), nothing to undo. The
    // releases of keys already up that a tool sends when it is done change nothing.
    if (acts) staleRestore_.stop();
    if (!fromTool) toolSwitch_.reset();
    if (fromTool && lockJustCame_ && !toolLock_) {
        toolLock_ = true;
        toolLockLimit_.start(toolLockMs);
    }
    lockJustCame_ = false;
    // A keyboard's key: whatever a tool locked has long been put back.
    if (!fromTool && toolLock_) endToolLock();
}

void X11InputSources::endToolLock() {
    if (!toolLock_) return;
    toolLock_ = false;
    toolLockLimit_.stop();
    forTool_ = true;
    if (toolLockEnded_) toolLockEnded_();
    forTool_ = false;
}

// ---------------------------------------------------------------------------------------------
// Event taps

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

// Hands the events to the taps in order; those the taps queue meanwhile wait for the next call.
void dispatchEach(TapTable& taps, std::vector<Event>& events) {
    std::vector<Event> now;
    now.swap(events);
    for (Event& e : now)
        taps.dispatch(e);
}

const ModifierKey* modifierKey(quint8 x11) {
    for (const ModifierKey& m : modifierKeys)
        if (m.x11 == x11) return &m;
    return nullptr;
}

quint8 x11KeyFor(quint16 virtualKey);

bool isLineKey(quint8 x11) {
    for (quint16 key : {KeyCode::Return, KeyCode::Tab, KeyCode::KeypadEnter})
        if (x11 == x11KeyFor(key)) return true;
    return false;
}

quint8 x11KeyFor(quint16 virtualKey) {
    for (const ModifierKey& m : modifierKeys)
        if (m.virtualKey == virtualKey) return m.x11;
    const int evdev = evdevCodeForVirtualKey(virtualKey);
    return evdev > 0 && evdev + 8 < 256 ? quint8(evdev + 8) : 0;
}

} // namespace

X11EventTaps::X11EventTaps(std::shared_ptr<X11Connection> x, std::shared_ptr<X11InputSources> sources,
                           std::shared_ptr<GlobalPointer> pointer)
    : x_(std::move(x)), sources_(std::move(sources)),
      // The core keyboard stays with us while the user's keys come to us alone.
      keyboards_(x_, [this] { return holding() || !held_.empty() || !grabbed_.isEmpty() || heldPress_; }),
      spareKeys_(x_, [this] { releaseXTestGrab(); }), repeats_(x_) {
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
    // Keyboards plugged in or out change which devices a hold grabs.
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } hierarchy{{XCB_INPUT_DEVICE_ALL, 1}, XCB_INPUT_XI_EVENT_MASK_HIERARCHY};
    xcb_input_xi_select_events(c, x_->root(), 1, &hierarchy.head);
    markerWindow_ = xcb_generate_id(c);
    xcb_create_window(c, 0, markerWindow_, x_->root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    markerAtom_ = x_->atom("_TOVRIKA_KEYS_MARKER");
    // The server's modifier state, kept from its notices on the same connection as the raw keys,
    // so that each notice arrives in order with them.
    if (const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(c, &xcb_xkb_id);
        xkb && xkb->present) {
        free(xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, 1, 0), nullptr));
        xkbEvent_ = xkb->first_event;
        const uint16_t events = XCB_XKB_EVENT_TYPE_STATE_NOTIFY | XCB_XKB_EVENT_TYPE_CONTROLS_NOTIFY;
        xcb_xkb_select_events(c, XCB_XKB_ID_USE_CORE_KBD, events, 0, events, 0, 0, nullptr);
        if (auto* state =
                xcb_xkb_get_state_reply(c, xcb_xkb_get_state(c, XCB_XKB_ID_USE_CORE_KBD), nullptr)) {
            serverFlags_ = flagsForModifierState(state->mods) & mainModifiers;
            free(state);
        }
    }
    x_->flush();
    xiOpcode_ = xi->major_opcode;
    handler_ = x_->addEventHandler([this](const xcb_generic_event_t* e) { handle(e); });
    keyboards_.find();
    keyboards_.setQuietKey(spareKeys_.reserve());
    holdLimit_.setSingleShot(true);
    holdLimit_.setTimerType(Qt::PreciseTimer);
    holdLimit_.callOnTimeout([this] {
        // A retype that never finished must not leave the keyboard grabbed.
        platform::log("Tovrika X11 keyboard: hold released after its time limit");
        holds_ = 0;
        catching_ = false;
        replayHeld();
        if (!holding()) grabKeyboards(false);
    });
    if (sources_)
        sources_->setToolLockEnded([this] {
            dispatchEach(taps_, deferredFlags_);
            x_->flush();
        });
    ready_ = true;
    pointer_ = std::make_unique<X11PointerTaps>(
        x_, [this](Event& e) { return taps_.dispatch(e); }, std::move(pointer));
}

X11EventTaps::~X11EventTaps() {
    if (sources_) sources_->setToolLockEnded({});
    setExclusiveKeys({});
    if (activeTaps_ > 0) grabLineKeys(false);
    grabKeyboards(false);
    // The releases of keys we pressed again for the user (a Return that came through its grab, a
    // modifier around a posted key) may still be unread: the server would keep them down on the
    // XTEST device and repeat them into every window while the connection lives. The grabs are
    // gone, so the releases reach the programs.
    for (quint8 code : postedDown_)
        xcb_test_fake_input(x_->connection(), XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    spareKeys_.giveBack();
    if (markerWindow_) xcb_destroy_window(x_->connection(), markerWindow_);
    x_->flush();
    if (handler_) x_->removeEventHandler(handler_);
}

std::optional<TapId> X11EventTaps::createTap(EventMask mask, Callback callback, bool listenOnly) {
    if (!ready_) return std::nullopt;
    const TapId id = taps_.add(mask, std::move(callback), listenOnly);
    if (!listenOnly && (mask & eventMaskBit(EventType::KeyDown))) {
        swallowing_.insert(id);
        if (activeTaps_++ == 0) grabLineKeys(true);
    }
    return id;
}

void X11EventTaps::removeTap(TapId tap) {
    taps_.remove(tap);
    if (swallowing_.erase(tap) && --activeTaps_ == 0) grabLineKeys(false);
}

namespace {

// An active grab of the device's keys for this client alone.
xcb_input_xi_grab_device_cookie_t grabDevice(X11Connection& x, quint16 device) {
    uint32_t mask = XCB_INPUT_XI_EVENT_MASK_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_KEY_RELEASE;
    return xcb_input_xi_grab_device(x.connection(), x.root(), XCB_CURRENT_TIME, XCB_CURSOR_NONE, device,
                                    XCB_INPUT_GRAB_MODE_22_ASYNC, XCB_INPUT_GRAB_MODE_22_ASYNC,
                                    XCB_INPUT_GRAB_OWNER_NO_OWNER, 1, &mask);
}

// A passive grab of the key on the device, plain and with Shift, with Caps Lock and Num Lock either
// way; chords stay the programs'.
void grabLineKey(X11Connection& x, quint8 code, quint16 device, bool on) {
    xcb_connection_t* c = x.connection();
    uint32_t mask = XCB_INPUT_XI_EVENT_MASK_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_KEY_RELEASE;
    std::vector<uint32_t> modifiers;
    for (uint32_t shift : {0u, uint32_t(XCB_MOD_MASK_SHIFT)})
        for (uint32_t locks : {0u, uint32_t(XCB_MOD_MASK_LOCK), uint32_t(XCB_MOD_MASK_2),
                               uint32_t(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2)})
            modifiers.push_back(shift | locks);
    if (on)
        xcb_discard_reply(
            c, xcb_input_xi_passive_grab_device(c, XCB_CURRENT_TIME, x.root(), XCB_CURSOR_NONE, code, device,
                                                uint16_t(modifiers.size()), 1, XCB_INPUT_GRAB_TYPE_KEYCODE,
                                                XCB_INPUT_GRAB_MODE_22_ASYNC, XCB_INPUT_GRAB_MODE_22_ASYNC,
                                                XCB_INPUT_GRAB_OWNER_NO_OWNER, &mask, modifiers.data())
                   .sequence);
    else
        xcb_input_xi_passive_ungrab_device(c, x.root(), code, device, uint16_t(modifiers.size()),
                                           XCB_INPUT_GRAB_TYPE_KEYCODE, modifiers.data());
}

// True when the key types a character in the current layout with these modifiers.
bool typesCharacter(const X11InputSources* sources, quint8 keycode, quint64 modifiers) {
    const auto vk = virtualKeyCodeForX11(keycode);
    const InputSourceRef current = sources ? sources->currentKeyboardSource() : nullptr;
    return vk && !(modifiers & (EventFlags::Control | EventFlags::Option | EventFlags::Command)) && current &&
           current->layout && current->layout->character(*vk, modifiers & EventFlags::Shift) != 0;
}

// The key (and whether Shift) that types `c` in the source's layout.
std::optional<std::pair<quint8, bool>> keyForCharacter(const InputSourceRef& source, char32_t c) {
    if (!source || !source->layout) return std::nullopt;
    for (auto [vk, evdev] : virtualKeyEvdevCodes()) {
        for (bool shift : {false, true})
            if (source->layout->character(vk, shift) == c) return std::pair{quint8(evdev + 8), shift};
    }
    return std::nullopt;
}

struct TypingKey {
    quint8 code;
    bool shift;
    int group;
};

// The key that types `c` in the user's groups: the current one first, then the others.
std::optional<TypingKey> layoutKey(const X11InputSources* sources, char32_t c) {
    if (!sources) return std::nullopt;
    const int current = sources->currentGroup();
    const QList<InputSourceRef> groups = sources->keyboardSources();
    if (const auto key = keyForCharacter(sources->currentKeyboardSource(), c))
        return TypingKey{key->first, key->second, current};
    // Another group of the user's has it on a key of its own: typed there, no code is mapped
    // anew, and none waits for the one before.
    for (int group = 0; group < groups.size(); ++group)
        if (group != current)
            if (const auto key = keyForCharacter(groups[group], c))
                return TypingKey{key->first, key->second, group};
    return std::nullopt;
}

// The same, else a spare code mapped to `c` in the current group.
std::optional<TypingKey> typingKey(const X11InputSources* sources, X11SpareKeys& spareKeys, char32_t c) {
    if (auto key = layoutKey(sources, c)) return key;
    if (const auto spare = spareKeys.keyFor(c))
        return TypingKey{*spare, false, sources ? sources->currentGroup() : -1};
    return std::nullopt;
}

// The group an input tool's key types in; -1 for a keyboard's key. Input tools pick the group for
// each key they post (xdotool locks it around the key), so it is the one current as the key arrives.
int toolGroup(const X11InputSources* sources, const X11Keyboards& keyboards, quint16 sourceDevice) {
    return sources && keyboards.xtest() && sourceDevice == keyboards.xtest() ? sources->serverGroup() : -1;
}

// Locks the device's group to the core keyboard's. A grabbed device floats apart from the core
// keyboard and misses its group lock (the retype's above all); its keys would go out in the old
// group.
void syncGroup(X11Connection& x, const X11InputSources* sources, quint16 device) {
    if (sources)
        xcb_xkb_latch_lock_state(x.connection(), device, 0, 0, 1, uint8_t(sources->currentGroup()), 0, 0, 0);
}

} // namespace

void X11EventTaps::grabKeyboards(bool on) {
    xcb_connection_t* c = x_->connection();
    if (!on) {
        marker_ = 0;
        catching_ = false;
        for (quint16 id : grabbed_) {
            xcb_input_xi_ungrab_device(c, XCB_CURRENT_TIME, id);
            syncGroup(*x_, sources_.get(), id);
        }
        grabbed_.clear();
        // The keys typed from now on come from the user's keyboard again.
        keyboards_.returnToKeyboard();
        x_->flush();
        return;
    }
    if (!grabbed_.isEmpty()) return;
    keyboards_.find();
    // Slave devices only: the master keeps taking our XTest posts to the focused program, while
    // the grabbed keyboards' keys come to us alone. The XTEST device, which carries other
    // programs' posts as well, is let go around each of ours (fakeKey).
    QList<quint16> devices = keyboards_.user();
    if (keyboards_.xtest()) devices.append(keyboards_.xtest());
    std::vector<std::pair<quint16, xcb_input_xi_grab_device_cookie_t>> cookies;
    for (quint16 id : devices)
        cookies.emplace_back(id, grabDevice(*x_, id));
    for (auto& [id, cookie] : cookies) {
        auto* reply = xcb_input_xi_grab_device_reply(c, cookie, nullptr);
        // Another program's grab (an open menu) wins; that keyboard's keys are then taken back
        // and replayed instead.
        if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS) grabbed_.append(id);
        free(reply);
    }
}

void X11EventTaps::grabLineKeys(bool on) {
    if (on) keyboards_.find();
    QList<quint16> devices = keyboards_.user();
    if (keyboards_.xtest()) devices.append(keyboards_.xtest());
    for (quint16 key : {KeyCode::Return, KeyCode::Tab, KeyCode::KeypadEnter})
        if (const quint8 code = x11KeyFor(key))
            for (quint16 id : devices)
                grabLineKey(*x_, code, id, on);
    x_->flush();
}

void X11EventTaps::holdKeys() {
    if (!ready_) return;
    sendHeldPress();
    holdLimit_.start(maxHoldMs);
    if (holds_++ > 0) return;
    grabKeyboards(true);
    x_->flush();
}

void X11EventTaps::releaseKeys() {
    sendHeldPress();
    if (holds_ == 0 || --holds_ > 0) return;
    holdLimit_.stop();
    // Replayed while the keyboards are still grabbed, so that nothing typed now overtakes them;
    // the grab ends once nothing more is on its way to us (see releaseWhenDrained).
    replayHeld();
    keyboards_.scheduleReturn();
}

void X11EventTaps::sendMarker() {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = markerWindow_;
    message.type = markerAtom_;
    message.data.data32[0] = marker_ = ++markerSerial_;
    caughtSinceMarker_ = false;
    // Without an event mask the message goes to the window's creator: us.
    xcb_send_event(x_->connection(), 0, markerWindow_, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    x_->flush();
}

void X11EventTaps::releaseWhenDrained() {
    if (grabbed_.isEmpty() || holding() || !held_.empty() || catching_ || marker_ || !markerWindow_) return;
    sendMarker();
}

void X11EventTaps::markerReturned(quint32 serial) {
    if (serial != marker_) return;
    marker_ = 0;
    if (catching_) {
        // Every key the server handled before the keyboards were ours has been read: the keys typed
        // straight to the program are taken back and queued behind those the grab caught.
        catching_ = false;
        replayHeld();
        return;
    }
    if (caughtSinceMarker_) {
        // A key came through the grab meanwhile: more may be on the way.
        releaseWhenDrained();
        return;
    }
    if (!holding() && held_.empty()) grabKeyboards(false);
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
    xcb_connection_t* c = x_->connection();
    // The XTEST device carries other programs' posts as well as ours: the hold's grab of it is let
    // go for each of ours and taken again after, with the server held meanwhile, since it may
    // handle another client's requests between two of ours: an input tool's key would reach the
    // program in the middle of ours. The grab another program's line key activated is let go for
    // good. Our own line keys must not activate that grab.
    const bool regrab = grabbed_.contains(keyboards_.xtest());
    // A handover and the post after it go out together, so that no key of the user's comes between.
    const bool hold = regrab || keyboards_.followsKeyboard();
    if (hold) x_->holdServer(true);
    releaseXTestGrab();
    keyboards_.beforePost();
    const bool lineKey = keyboards_.xtest() && down && activeTaps_ > 0 && isLineKey(keycode);
    if (lineKey) grabLineKey(*x_, keycode, keyboards_.xtest(), false);
    if (down && (userDown_.count(keycode) || postedDown_.count(keycode) || xtestDown_.count(keycode))) {
        // The server drops a press of a key that is down (the user still holds the Space that
        // ended the word, another program's XTest press was held back): up first, then the press
        // counts. The user's own release comes later: on the XTEST device it lets go of our press,
        // from a keyboard we let go of it once we read the release (keptFromTaps).
        const quint32 sequence =
            xcb_test_fake_input(c, XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0).sequence;
        posted_.push_back({keycode, false, 0, true, true, false, sequence});
        userDown_.erase(keycode);
        toolDown_.erase(keycode);
        xtestDown_.erase(keycode);
    }
    const quint32 sequence = xcb_test_fake_input(c, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode,
                                                 XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0)
                                 .sequence;
    if (down) {
        postedDown_.insert(keycode);
        postedDownAt_[keycode] = sequence;
    } else {
        postedDown_.erase(keycode);
    }
    posted_.push_back({keycode, down, userData, internal, false, false, sequence});
    while (posted_.size() > maxPostedPending)
        posted_.pop_front();
    if (lineKey) grabLineKey(*x_, keycode, keyboards_.xtest(), true);
    if (regrab) xcb_discard_reply(c, grabDevice(*x_, keyboards_.xtest()).sequence);
    if (hold) x_->holdServer(false);
    keyboards_.scheduleReturn();
}

void X11EventTaps::releaseXTestGrab() {
    if (!xtestLineKeyDown_ && !grabbed_.contains(keyboards_.xtest())) return;
    xcb_input_xi_ungrab_device(x_->connection(), XCB_CURRENT_TIME, keyboards_.xtest());
    xtestLineKeyDown_ = false;
    syncGroup(*x_, sources_.get(), keyboards_.xtest());
}

void X11EventTaps::takeBack() {
    const quint8 backspace = x11KeyFor(KeyCode::Backspace);
    fakeKey(backspace, true, 0, true);
    fakeKey(backspace, false, 0, true);
    x_->flush();
}

void X11EventTaps::post(const Event& event) {
    if (!ready_) return;
    // The limit is for a retype that stopped: one that goes on, however slowly a busy machine lets
    // it, keeps the user's keys held back until it is done.
    if (holding()) holdLimit_.start(maxHoldMs);
    const bool down = event.type() == EventType::KeyDown;
    if (event.type() != EventType::KeyDown && event.type() != EventType::KeyUp) return;
    const qint64 userData = event.sourceUserData();
    const QString text = event.unicodeString();
    if (text.isEmpty()) {
        const quint8 code = x11KeyFor(event.keyCode());
        if (!code) return;
        quint64 flags = event.flags() & mainModifiers;
        // Shortcuts posted with Command (copy, paste) are Control shortcuts in X11 programs.
        if (flags & EventFlags::Command) flags = (flags & ~EventFlags::Command) | EventFlags::Control;
        postOwnKey(code, flags, down, userData, -1);
        x_->flush();
        return;
    }
    // Each code point of the character on a key of its own: all but the last go down and up with
    // the key-down, the last is let go with the key-up, on the key it went down on.
    const QList<uint> points = text.toUcs4();
    for (qsizetype i = 0; i < points.size(); ++i) {
        const bool last = i + 1 == points.size();
        if (!down && !last) continue;
        if (down) spareKeys_.notePosted();
        std::optional<std::pair<quint8, bool>> key;
        // The key was picked in our current group or in another of the user's groups that has
        // the character; an input tool may have locked another just around a key of its own, so
        // the press goes out in the group picked.
        int group = sources_ ? sources_->currentGroup() : -1;
        if (!down && pressedText_.count(text)) {
            key = pressedText_[text];
            pressedText_.erase(text);
        } else if (const auto typing = typingKey(sources_.get(), spareKeys_, points[i])) {
            key = std::pair{typing->code, typing->shift};
            group = typing->group;
        }
        if (!key) {
            platform::log(QString("Tovrika X11 keyboard: no key can type \"%1\"").arg(text));
            continue;
        }
        const quint64 flags = key->second ? EventFlags::Shift : 0;
        if (!last) {
            postOwnKey(key->first, flags, true, userData, group);
            postOwnKey(key->first, flags, false, userData, -1);
            continue;
        }
        if (down) pressedText_[text] = *key;
        postOwnKey(key->first, flags, down, userData, group);
    }
    x_->flush();
}

namespace {

// True when a posted press stays down for the user, its release not to be posted. The user still
// holds that key (the Space that ended a retyped word): our press stands for theirs until they let
// go, so the server goes on repeating it as it did before our keys took its repeat over. Not with
// modifiers of ours around it, which would stay down too.
bool keepDown(bool userHolds, quint8 code, const std::vector<quint8>& lifted,
              std::map<quint8, quint64>& around, std::set<quint8>& replayed) {
    if (!userHolds || !lifted.empty() || around[code]) return false;
    around.erase(code);
    replayed.insert(code);
    return true;
}

// True when the user still holds `code`: down as read, and no release of it caught by a grab and
// held back since. Kept down for them past such a release, our press would stay down until that
// release is replayed, and an input tool's next press of the key on the XTEST device be dropped.
template <class HeldKeys> bool stillHeld(const std::set<quint8>& down, const HeldKeys& held, quint8 code) {
    if (!down.count(code)) return false;
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        if (it->keycode == code) return it->down;
    return true;
}

} // namespace

void X11EventTaps::postOwnKey(quint8 code, quint64 flags, bool down, qint64 userData, int group) {
    if (down && !modifierKey(code)) {
        sendHeldPress();
        heldPress_ = HeldPress{code, flags, userData, group, stillHeld(userDown_, held_, code)};
        return;
    }
    if (!down && heldPress_ && heldPress_->code == code) {
        // Press and release in one write: the server handles them one after the other, with no
        // round trip of ours between them that a busy machine could stretch.
        const HeldPress press = *heldPress_;
        heldPress_.reset();
        // A release of the user's read since the press was asked for leaves nobody holding the key.
        const bool userHolds = press.userHolds && stillHeld(userDown_, held_, code);
        postKey(code, press.flags, true, press.userData, false, press.group);
        if (keepDown(userHolds, code, lifted_, pressedAround_, replayedDown_)) return;
        postKey(code, flags, false, userData);
        return;
    }
    if (!down && keptDown_.erase(code)) return;
    sendHeldPress();
    postKey(code, flags, down, userData, false, group);
}

void X11EventTaps::sendHeldPress() {
    if (!heldPress_) return;
    const HeldPress press = *heldPress_;
    heldPress_.reset();
    const bool userHolds = press.userHolds && stillHeld(userDown_, held_, press.code);
    postKey(press.code, press.flags, true, press.userData, false, press.group);
    if (keepDown(userHolds, press.code, lifted_, pressedAround_, replayedDown_)) keptDown_.insert(press.code);
    x_->flush();
}

bool X11EventTaps::readyToPost(const Event& event, std::function<void()> ready) {
    if (!ready_ || event.type() != EventType::KeyDown) return true;
    QList<char32_t> spare;
    for (uint c : event.unicodeString().toUcs4())
        if (!layoutKey(sources_.get(), c)) spare.append(c);
    return spare.isEmpty() || spareKeys_.whenFree(spare, std::move(ready));
}

namespace {

// The main modifiers the server applies to the next key (call with the server held). A tool's
// modifier key the server has let go of is up here too, whatever was read: later keys are not
// read with it.
quint64 serverModifiers(X11Connection& x, std::set<quint8>& toolDown, std::set<quint8>& userDown,
                        quint64& modifiers, quint64& live) {
    xcb_connection_t* c = x.connection();
    quint16 mods = 0;
    if (auto* state = xcb_xkb_get_state_reply(c, xcb_xkb_get_state(c, XCB_XKB_ID_USE_CORE_KBD), nullptr)) {
        mods = state->mods;
        free(state);
    }
    const quint64 has = flagsForModifierState(mods) & mainModifiers;
    for (const ModifierKey& m : modifierKeys)
        if (!(has & m.flag) && toolDown.erase(m.x11)) {
            userDown.erase(m.x11);
            bool other = false;
            for (const ModifierKey& o : modifierKeys)
                other = other || (o.flag == m.flag && o.x11 != m.x11 && userDown.count(o.x11));
            if (!other) {
                modifiers &= ~m.flag;
                live &= ~m.flag;
            }
        }
    return has;
}

} // namespace

void X11EventTaps::postKey(quint8 code, quint64 flags, bool down, qint64 userData, bool internal, int group) {
    // The modifiers the user holds and the event does not name (the Command of the convert hotkey,
    // a Shift held for the next word) are lifted around the key, since the server applies the
    // keyboard's modifiers to posted keys.
    if (down) {
        for (quint8 k : lifted_)
            if (userDown_.count(k)) {
                fakeKey(k, true, 0, true);
                userDown_.insert(k);
            }
        lifted_.clear();
        quint64 letGo = 0;
        for (const ModifierKey& m : modifierKeys)
            if ((modifiers_ & mainModifiers & ~flags & m.flag) && userDown_.count(m.x11)) {
                fakeKey(m.x11, false, 0, true);
                if (!toolDown_.count(m.x11)) {
                    lifted_.push_back(m.x11);
                    continue;
                }
                // An input tool's modifier, on the device we post through: the tool lets go only of
                // what the server shows down, so one we pressed again for it could stay down for
                // good. It stays up, as the server has it now, and the tool's release is dropped.
                toolDown_.erase(m.x11);
                userDown_.erase(m.x11);
                letGo |= m.flag;
            }
        modifiers_ &= ~letGo;
        liveModifiers_ &= ~letGo;
    }
    // The modifiers the event names and the server does not have go down around the key. The
    // server's word, not the keys read so far: an input tool's quick chord may have let go of its
    // Control before we read it (or with no key event we see), and a bare V would reach the
    // program. The server is held so that its state stays what it said until the key is in.
    const bool serverHeld = down && (flags & mainModifiers);
    if (serverHeld) x_->holdServer(true);
    quint64 missing =
        flags &
        ~(serverHeld ? serverModifiers(*x_, toolDown_, userDown_, modifiers_, liveModifiers_) : modifiers_);
    if (down) {
        pressedAround_[code] = missing;
    } else if (const auto it = pressedAround_.find(code); it != pressedAround_.end()) {
        missing = it->second;
        pressedAround_.erase(it);
    }
    if (down)
        for (const ModifierKey& m : modifierKeys)
            if ((missing & m.flag) && (m.x11 == 50 || m.x11 == 37 || m.x11 == 64 || m.x11 == 133))
                fakeKey(m.x11, true, userData, internal);
    // Our own chord (the paste after a clipboard pick or of a staged file) is for the program: a
    // grab of ours would take it back to us, whatever the modifiers and locks.
    QList<KeyCombination> grabbedHere;
    if (const auto vk = virtualKeyCodeForX11(code); down && vk)
        for (const KeyCombination& k : exclusive_)
            if (k.keyCode == *vk) grabbedHere.append(k);
    if (!grabbedHere.isEmpty()) x_->holdServer(true);
    for (const KeyCombination& k : grabbedHere)
        grab(k, false);
    if (down && group >= 0)
        fakePress(code, group, 0, userData, internal);
    else
        fakeKey(code, down, userData, internal);
    for (const KeyCombination& k : grabbedHere)
        grab(k, true);
    if (!grabbedHere.isEmpty()) x_->holdServer(false);
    if (serverHeld) x_->holdServer(false);
    if (!down) {
        for (const ModifierKey& m : modifierKeys)
            if ((missing & m.flag) && (m.x11 == 50 || m.x11 == 37 || m.x11 == 64 || m.x11 == 133))
                fakeKey(m.x11, false, userData, internal);
        for (quint8 k : lifted_)
            if (userDown_.count(k)) {
                fakeKey(k, true, 0, true);
                userDown_.insert(k); // still held by the user
            }
        lifted_.clear();
    }
}

namespace {

// The keysym of a character: Latin-1 as itself, the rest as Unicode keysyms; line breaks and tabs
// as their keys; 0 for other control characters.
quint32 keysymForCharacter(char32_t c) {
    if (c == '\n' || c == '\r') return 0xff0d;
    if (c == '\t') return 0xff09;
    if (c < 0x20 || (c >= 0x7f && c < 0xa0) || c > 0x10ffff) return 0;
    return c < 0x100 ? quint32(c) : 0x01000000u | quint32(c);
}

bool unmapped(const xcb_keysym_t* syms, int count) {
    return std::all_of(syms, syms + count, [](xcb_keysym_t s) { return s == 0; });
}

} // namespace

X11SpareKeys::X11SpareKeys(std::shared_ptr<X11Connection> x, std::function<void()> beforeMapping)
    : x_(std::move(x)), beforeMapping_(std::move(beforeMapping)) {
    giveBackTimer_.setSingleShot(true);
    giveBackTimer_.callOnTimeout([this] { giveBack(); });
    clock_.start();
    reuseTimer_.setSingleShot(true);
    reuseTimer_.callOnTimeout([this] { wake(); });
    // The raw key events the event taps select tell when the server has handled our keys.
    if (const auto* xi = xcb_get_extension_data(x_->connection(), &xcb_input_id); xi && xi->present)
        xiOpcode_ = xi->major_opcode;
    handler_ = x_->addEventHandler([this](const xcb_generic_event_t* e) { handle(e); });
}

X11SpareKeys::~X11SpareKeys() {
    giveBack();
    if (handler_) x_->removeEventHandler(handler_);
}

QList<quint8> X11SpareKeys::inUse() const {
    QList<quint8> out;
    for (const Mapped& m : mapped_)
        out.append(m.code);
    return out;
}

void X11SpareKeys::scan() {
    if (scanned_) return;
    scanned_ = true;
    // Key codes without symbols, from the top: input tools take theirs from the bottom.
    xcb_connection_t* conn = x_->connection();
    const xcb_setup_t* setup = xcb_get_setup(conn);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    if (auto* map = xcb_get_keyboard_mapping_reply(
            conn, xcb_get_keyboard_mapping(conn, setup->min_keycode, quint8(count)), nullptr)) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        const int per = map->keysyms_per_keycode;
        for (int k = setup->max_keycode; k >= setup->min_keycode; --k)
            if (unmapped(syms + (k - setup->min_keycode) * per, per) && !virtualKeyCodeForX11(quint8(k)))
                free_.append(quint8(k));
        free(map);
    }
}

bool X11SpareKeys::whenFree(const QList<char32_t>& characters, std::function<void()> ready) {
    scan();
    // Codes a character of these needs anew, against those that may be taken: never mapped, or
    // mapped to another character, handled by the server and old enough.
    int needed = 0;
    for (char32_t c : characters) {
        const quint32 keysym = keysymForCharacter(c);
        if (keysym &&
            std::none_of(mapped_.begin(), mapped_.end(), [&](const Mapped& m) { return m.keysym == keysym; }))
            ++needed;
    }
    int available = int(free_.size());
    bool unhandled = false;
    for (const Mapped& m : mapped_) {
        unhandled = unhandled || onItsWay(m);
        if (reusable(m) && std::none_of(characters.begin(), characters.end(),
                                        [&](char32_t c) { return keysymForCharacter(c) == m.keysym; }))
            ++available;
    }
    // With no code mapped that could be freed, waiting would not help.
    if (needed <= available || mapped_.empty()) return true;
    waiting_.push_back(std::move(ready));
    if (!unhandled) {
        // All handled by the server: the least recently used may be taken once it is old enough.
        reuseTimer_.start(int(std::max<qint64>(1, reuseMs - (clock_.elapsed() - mapped_.front().useMs))));
        return false;
    }
    // Woken by the release of one on its way, or at the latest when it counts as handled.
    if (!reuseTimer_.isActive()) reuseTimer_.start(holdMs);
    return false;
}

void X11SpareKeys::handle(const xcb_generic_event_t* event) {
    if (!xiOpcode_ || (event->response_type & 0x7f) != XCB_GE_GENERIC) return;
    const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
    if (ge->extension != xiOpcode_ || ge->event_type != XCB_INPUT_RAW_KEY_RELEASE) return;
    const auto* raw = reinterpret_cast<const xcb_input_raw_key_release_event_t*>(event);
    for (Mapped& m : mapped_)
        if (m.code == raw->detail && m.echoed < m.posted) {
            ++m.echoed;
            if (!onItsWay(m) && !waiting_.empty()) wake();
            return;
        }
}

void X11SpareKeys::wake() {
    // Those waiting ask again, and wait again where it is still too early.
    std::vector<std::function<void()>> ready;
    ready.swap(waiting_);
    for (auto& r : ready)
        r();
}

void X11SpareKeys::notePosted() {
    handledByMs_ = std::max(handledByMs_, clock_.elapsed()) + keyMs;
}

std::optional<quint8> X11SpareKeys::keyFor(char32_t c) {
    const quint32 keysym = keysymForCharacter(c);
    if (!keysym) return std::nullopt;
    const qint64 now = clock_.elapsed();
    const qint64 handledBy = std::max(handledByMs_, now);
    giveBackTimer_.start(int(holdMs + handledBy - now));
    for (auto it = mapped_.begin(); it != mapped_.end(); ++it)
        if (it->keysym == keysym) {
            // Most recently used last: the first is the one to map anew when all are taken.
            Mapped used = *it;
            ++used.posted;
            used.useMs = handledBy;
            mapped_.erase(it);
            mapped_.push_back(used);
            return used.code;
        }
    xcb_connection_t* conn = x_->connection();
    scan();
    quint8 code = 0;
    while (!code && !free_.isEmpty()) {
        // Another program may have taken it since.
        const quint8 candidate = free_.takeFirst();
        if (auto* map =
                xcb_get_keyboard_mapping_reply(conn, xcb_get_keyboard_mapping(conn, candidate, 1), nullptr)) {
            if (unmapped(xcb_get_keyboard_mapping_keysyms(map), map->keysyms_per_keycode)) code = candidate;
            free(map);
        }
    }
    if (!code) {
        if (mapped_.empty()) return std::nullopt;
        // The least recently used of those that may be taken; whenFree() has waited for one
        // where it could.
        auto it =
            std::find_if(mapped_.begin(), mapped_.end(), [this](const Mapped& m) { return reusable(m); });
        if (it == mapped_.end()) it = mapped_.begin();
        code = it->code;
        mapped_.erase(it);
        ++remapped_;
    }
    if (beforeMapping_) beforeMapping_();
    const quint8 flip = unusedModifier(*x_);
    // Both levels, so that a Shift the user holds types the same.
    const xcb_keysym_t syms[2] = {keysym, keysym};
    xcb_change_keyboard_mapping(conn, 1, code, 2, syms);
    // A program that builds its keymap anew from the notice (Qt 5) starts it in the first group.
    announceState(*x_, flip);
    mapped_.push_back({code, keysym, 1, 0, handledBy});
    return code;
}

void X11SpareKeys::giveBack() {
    giveBackTimer_.stop();
    if (mapped_.empty()) return;
    const quint8 flip = unusedModifier(*x_);
    const xcb_keysym_t none[2] = {0, 0};
    for (const Mapped& m : mapped_) {
        xcb_change_keyboard_mapping(x_->connection(), 1, m.code, 2, none);
        free_.append(m.code);
    }
    announceState(*x_, flip);
    mapped_.clear();
    x_->flush();
}

quint8 X11SpareKeys::reserve() {
    scan();
    // The highest: input tools map theirs from the bottom.
    return free_.isEmpty() ? 0 : free_.takeFirst();
}

void X11EventTaps::handle(const xcb_generic_event_t* event) {
    if (xkbEvent_ && (event->response_type & 0x7f) == xkbEvent_) {
        const auto* state = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event);
        if (state->xkbType == XCB_XKB_STATE_NOTIFY)
            serverFlags_ = flagsForModifierState(state->mods) & mainModifiers;
        if (state->xkbType == XCB_XKB_CONTROLS_NOTIFY) repeats_.readControls();
        return;
    }
    if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
        const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (markerWindow_ && message->window == markerWindow_ && message->type == markerAtom_)
            markerReturned(message->data.data32[0]);
        return;
    }
    if ((event->response_type & 0x7f) != XCB_GE_GENERIC) return;
    const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
    if (ge->extension != xiOpcode_) return;
    if (ge->event_type == XCB_INPUT_HIERARCHY) {
        if (activeTaps_ > 0) grabLineKeys(false);
        for (quint16 id : keyboards_.forget(ge))
            grabbed_.removeAll(id);
        keyboards_.find();
        if (activeTaps_ > 0) grabLineKeys(true);
        return;
    }
    if (ge->event_type == XCB_INPUT_KEY_PRESS || ge->event_type == XCB_INPUT_KEY_RELEASE) {
        // A grabbed keyboard's key: no program has it.
        const auto* key = reinterpret_cast<const xcb_input_key_press_event_t*>(event);
        if (keyboards_.isQuietKey(quint8(key->detail))) return;
        const bool down = ge->event_type == XCB_INPUT_KEY_PRESS;
        caughtSinceMarker_ = true;
        if (keyboards_.xtest() && key->deviceid == keyboards_.xtest()) {
            dropUnechoed(posted_, key->full_sequence);
            // Another program's XTest key, held back or a line key grabbed by its press. Ours
            // are let through, but one that the grab took all the same is posted again.
            const Posted own = takeGrabbedPosted(quint8(key->detail), down, key->full_sequence);
            if (own.userData != 0 || own.internal) {
                fakeKey(own.keycode, own.down, own.userData, own.internal);
                x_->flush();
                return;
            }
            // Outside a hold only a line key's grab brings them, and it lasts until that key is up.
            if (!grabbed_.contains(keyboards_.xtest()) && (down || isLineKey(quint8(key->detail))))
                xtestLineKeyDown_ = down;
            if (down)
                xtestDown_.insert(quint8(key->detail));
            else
                xtestDown_.erase(quint8(key->detail));
        } else if (!keyboards_.user().contains(key->deviceid)) {
            return;
        }
        if (grabbed_.isEmpty()) catchKeys();
        if (const ModifierKey* m = modifierKey(quint8(key->detail))) {
            liveModifiers_ = down ? (liveModifiers_ | m->flag) : (liveModifiers_ & ~m->flag);
            caughtModifiers_ = down ? (caughtModifiers_ | m->flag) : (caughtModifiers_ & ~m->flag);
        }
        // The device's own state: a grabbed keyboard is apart from the core keyboard.
        held_.push_back({quint8(key->detail), down, bool(key->flags & XCB_INPUT_KEY_EVENT_FLAGS_KEY_REPEAT),
                         false, false, toolGroup(sources_.get(), keyboards_, key->deviceid),
                         flagsForModifierState(key->mods.effective) & mainModifiers});
        if (holding()) ++keysHeldBack_;
        replayHeld();
        return;
    }
    if (ge->event_type != XCB_INPUT_RAW_KEY_PRESS && ge->event_type != XCB_INPUT_RAW_KEY_RELEASE) return;
    const auto* raw = reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event);
    if (keyboards_.isQuietKey(quint8(raw->detail))) return;
    rawKey(quint8(raw->detail), ge->event_type == XCB_INPUT_RAW_KEY_PRESS,
           raw->flags & XCB_INPUT_KEY_EVENT_FLAGS_KEY_REPEAT, raw->sourceid, event->full_sequence, raw->time);
}

void X11EventTaps::rawKey(quint8 keycode, bool down, bool repeat, quint16 sourceDevice, quint32 sequence,
                          quint32 time) {
    // Ours too: a press of ours takes the server's repeat over from the key the user holds.
    repeats_.key(keycode, down, modifierKey(keycode), time);
    if (keyboards_.xtest() && sourceDevice == keyboards_.xtest()) dropUnechoed(posted_, sequence);
    const Posted own = takePosted(keycode, down, sourceDevice, sequence);
    keyboards_.keyHandled(sequence, sourceDevice, own.ours);
    if (own.internal) return;
    const bool fromTool = !own.ours && keyboards_.xtest() && sourceDevice == keyboards_.xtest();
    if (!own.ours && sources_) sources_->keyArrived(fromTool, down || userDown_.count(keycode));
    if (!own.ours && keptFromTaps(keycode, down, repeat, sourceDevice, sequence)) return;
    if (const ModifierKey* m = modifierKey(keycode)) {
        modifiers_ = down ? (modifiers_ | m->flag) : (modifiers_ & ~m->flag);
        Event e(EventType::FlagsChanged);
        e.setIntegerValue(EventField::KeyboardKeycode, m->virtualKey);
        e.setIntegerValue(EventField::SourceUserData, own.userData);
        e.setFlags(modifiers_);
        if (fromTool && sources_ && sources_->toolLocked()) {
            deferredFlags_.push_back(e);
            return;
        }
        dispatchEach(taps_, deferredFlags_);
        taps_.dispatch(e);
        return;
    }
    dispatchEach(taps_, deferredFlags_);
    dispatchKey(keycode, down, repeat, own.userData, own.ours);
}

X11EventTaps::Posted X11EventTaps::takePosted(quint8 keycode, bool down, quint16 sourceDevice,
                                              quint32 sequence) {
    // Our own posted keys come back in the order they were posted, from the XTEST device, each
    // while the server handles its request. A key the server handled before it had read a post is
    // another program's (an input tool letting go of the key we clear before our press of it, its
    // release read only after we posted): taken for that post, the echoes after it would be read
    // one post late, and our own press of the key as the user's.
    Posted found{keycode, down, 0, false};
    if (keyboards_.xtest() && sourceDevice != keyboards_.xtest()) return found;
    for (auto it = posted_.begin(); it != posted_.end() && qint32(sequence - it->sequence) >= 0; ++it) {
        if (it->keycode == keycode && it->down == down) {
            found = *it;
            found.ours = true;
            posted_.erase(posted_.begin(), it + 1);
            break;
        }
    }
    return found;
}

X11EventTaps::Posted X11EventTaps::takeGrabbedPosted(quint8 keycode, bool down, quint32 sequence) {
    // A grab takes only keys that come while we are not posting, so ours rarely; it is ours only
    // when it is the next of ours for that key, and the server had read that post (takePosted).
    // Another program's release of a key that it holds and that we let go before our own press of
    // it (a clearing release) is not: it matches that release in code and direction, and taken
    // for ours it would be posted again and our echoes that follow would be read as the user's
    // keys.
    Posted found{keycode, down, 0, false};
    for (auto it = posted_.begin(); it != posted_.end() && qint32(sequence - it->sequence) >= 0; ++it) {
        if (it->keycode != keycode) continue;
        if (it->down != down || it->clearing) return found;
        found = *it;
        found.ours = true;
        posted_.erase(posted_.begin(), it + 1);
        break;
    }
    return found;
}

bool X11EventTaps::keptFromTaps(quint8 keycode, bool down, bool repeat, quint16 sourceDevice,
                                quint32 sequence) {
    // Return and Tab come again through their grab, which the press has just activated.
    const bool fromXTest = keyboards_.xtest() && sourceDevice == keyboards_.xtest();
    if (down && activeTaps_ > 0 && (keyboards_.user().contains(sourceDevice) || fromXTest) &&
        isLineKey(keycode) &&
        !((liveModifiers_ | modifiers_) & (EventFlags::Control | EventFlags::Option | EventFlags::Command)))
        return true;
    if (down)
        userDown_.insert(keycode);
    else
        userDown_.erase(keycode);
    if (down && fromXTest)
        toolDown_.insert(keycode);
    else
        toolDown_.erase(keycode);
    if (const ModifierKey* m = modifierKey(keycode))
        liveModifiers_ = down ? (liveModifiers_ | m->flag) : (liveModifiers_ & ~m->flag);
    if (!down && postedDown_.count(keycode) && (modifierKey(keycode) || (!holding() && held_.empty()))) {
        // The user let go of a key whose press we posted for them: the XTEST device lets go too,
        // or the key stays down there (a modifier for every later key and click) and the server
        // drops our next press of it. A modifier is let go at once, even while keys are held
        // back: what we type meanwhile lifts none the user no longer holds. A release on the
        // XTEST device after the server had our press there let go of that press too: another
        // release would be dropped, and its echo awaited for good. One from before our press (an
        // input tool let go of the Space that ended a word before the retype we read it after)
        // did not: our press would stay down there, and the tool's next press of it be dropped.
        replayedDown_.erase(keycode);
        const auto at = postedDownAt_.find(keycode);
        const bool afterOurPress = at != postedDownAt_.end() && qint32(sequence - at->second) >= 0;
        if (fromXTest && afterOurPress) {
            postedDown_.erase(keycode);
        } else {
            fakeKey(keycode, false, 0, true);
            x_->flush();
        }
    }
    if (!holding() && held_.empty()) return false;
    // The program got this key before the grab took hold: its character is erased now and
    // the key is replayed after the retype.
    Held key{keycode,     down, repeat, true, false, toolGroup(sources_.get(), keyboards_, sourceDevice),
             serverFlags_};
    // The server typed it without the modifiers a grab took from it; typed again, it has them.
    if (down && typesCharacter(sources_.get(), keycode, liveModifiers_ & ~caughtModifiers_)) {
        takeBack();
        key.takenBack = true;
        key.flags |= liveModifiers_ & caughtModifiers_ & mainModifiers;
    }
    held_.push_back(key);
    ++keysHeldBack_;
    return true;
}

void X11EventTaps::dispatchKey(quint8 keycode, bool down, bool repeat, qint64 userData, bool ours) {
    const auto vk = virtualKeyCodeForX11(keycode);
    if (!vk) return;
    // The user's key is judged by the modifiers the server applies to it. The count of modifier keys
    // follows when none of our posts is on its way: ours lift the user's modifiers around our keys,
    // and a key the server handled meanwhile may be read after they are down again.
    const bool user = userData == 0 && !ours;
    const quint64 flags = user ? (modifiers_ & ~mainModifiers) | serverFlags_ : modifiers_;
    if (user && posted_.empty() && lifted_.empty() && !heldPress_) modifiers_ = flags;
    Event e = Event::keyboard(nullptr, *vk, down);
    e.setIntegerValue(EventField::SourceUserData, userData);
    e.setIntegerValue(EventField::KeyboardAutorepeat, repeat ? 1 : 0);
    if (down && userData == 0) e.setIntegerValue(EventField::KeyboardRepeatsUnseen, repeats_.takeRepeats());
    e.setFlags(flags);
    const bool passed = taps_.dispatch(e);
    // Ours went around our grabs (postKey): the program has it already.
    if (userData != 0 || ours || !down) return;
    const KeyCombination combination{*vk, flags & mainModifiers};
    if (exclusive_.contains(combination)) {
        // Grabbed, so the program has not seen it: a key the taps let pass goes on to it.
        if (!passed) {
            // The grab stays active while the key is held and would take what the hotkey's action
            // posts (the convert hotkey's retype) away from the program: end it now. The server
            // must have ended it before the action runs: a menu the action opens grabs the
            // keyboard from another connection, whose request may otherwise come first, and such
            // a menu never gets the keys.
            xcb_ungrab_keyboard(x_->connection(), XCB_CURRENT_TIME);
            free(xcb_get_input_focus_reply(x_->connection(), xcb_get_input_focus(x_->connection()), nullptr));
            return;
        }
        // The server may have let go of the chord's modifiers by now (an input tool's quick chord,
        // a busy moment here): those go down around the key again, or the program would get a
        // bare key. The server is held so that its state stays what it said.
        x_->holdServer(true);
        quint16 held = 0;
        xcb_connection_t* c = x_->connection();
        if (auto* state =
                xcb_xkb_get_state_reply(c, xcb_xkb_get_state(c, XCB_XKB_ID_USE_CORE_KBD), nullptr)) {
            held = state->mods;
            free(state);
        }
        std::vector<quint8> pressed;
        for (quint8 k : {quint8(50), quint8(37), quint8(64), quint8(133)}) {
            const quint64 flag = modifierKey(k)->flag;
            if (!(combination.flags & flag) || (held & modifierStateForFlags(flag))) continue;
            fakeKey(k, true, 0, true);
            pressed.push_back(k);
        }
        grab(combination, false);
        fakeKey(keycode, true, 0, true);
        fakeKey(keycode, false, 0, true);
        grab(combination, true);
        for (quint8 k : pressed)
            fakeKey(k, false, 0, true);
        x_->holdServer(false);
        x_->flush();
        return;
    }
    if (passed) return;
    // Observed only: the program already has the key. A key that typed a character is taken back.
    if (typesCharacter(sources_.get(), keycode, flags)) takeBack();
}

void X11EventTaps::deliver(const Held& key) {
    const int current = sources_ ? sources_->currentGroup() : 0;
    if (!key.down || key.group < 0 || key.group == current || !sources_ || modifierKey(key.keycode)) {
        deliverInGroup(key);
        return;
    }
    // An input tool's key, typed in the group it chose: the taps see it in that group (the
    // program gets it in that group too, see fakePress).
    sources_->presentGroup(key.group);
    deliverInGroup(key);
    sources_->presentGroup(current);
}

void X11EventTaps::fakePress(quint8 keycode, int group, quint64 modifiers, qint64 userData, bool internal) {
    // An input tool locks its group just around its key and locks the old one back after it, so
    // a key of its held back and posted now would be read in whatever group is locked by then.
    // The group is locked for our post alone. The server applies the modifiers it has now, and a
    // modifier key the program already had is not posted again: a Shift the user has let go of
    // since (its release is read behind this key) would be missing. Those asked for go down around
    // the key. The server is held meanwhile so that no other client's lock comes between.
    xcb_connection_t* c = x_->connection();
    x_->holdServer(true);
    int locked = group;
    quint16 has = 0;
    if (auto* state = xcb_xkb_get_state_reply(c, xcb_xkb_get_state(c, XCB_XKB_ID_USE_CORE_KBD), nullptr)) {
        if (group >= 0) locked = state->lockedGroup;
        has = state->mods;
        free(state);
    }
    if (locked != group) {
        if (sources_) sources_->expectPassingLock();
        xcb_xkb_latch_lock_state(c, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, uint8_t(group), 0, 0, 0);
    }
    const quint64 missing = modifiers & mainModifiers & ~flagsForModifierState(has);
    std::vector<quint8> pressed;
    for (quint8 k : {quint8(50), quint8(37), quint8(64), quint8(133)})
        if (missing & modifierKey(k)->flag) {
            fakeKey(k, true, 0, true);
            pressed.push_back(k);
        }
    fakeKey(keycode, true, userData, internal);
    for (quint8 k : pressed)
        fakeKey(k, false, 0, true);
    if (locked != group)
        xcb_xkb_latch_lock_state(c, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, uint8_t(locked), 0, 0, 0);
    x_->holdServer(false);
}

void X11EventTaps::deliverInGroup(const Held& key) {
    if (const ModifierKey* m = modifierKey(key.keycode)) {
        modifiers_ = key.down ? (modifiers_ | m->flag) : (modifiers_ & ~m->flag);
        Event e(EventType::FlagsChanged);
        e.setIntegerValue(EventField::KeyboardKeycode, m->virtualKey);
        e.setFlags(modifiers_);
        taps_.dispatch(e);
        // A release the program had still lets go of our press of that key: one a grab caught
        // before the grab ended is pressed again only now, after the release it went up with.
        if (!key.seen || (!key.down && postedDown_.count(key.keycode))) {
            fakeKey(key.keycode, key.down, 0, true);
            if (key.down) caughtModifiers_ &= ~m->flag;
        }
        return;
    }
    const auto vk = virtualKeyCodeForX11(key.keycode);
    if (!vk) {
        if (!key.seen) fakeKey(key.keycode, key.down, 0, true);
        return;
    }
    // As the server applied the modifiers when the key came.
    const quint64 flags = (modifiers_ & ~mainModifiers) | key.flags;
    Event e = Event::keyboard(nullptr, *vk, key.down);
    e.setIntegerValue(EventField::KeyboardAutorepeat, key.repeat ? 1 : 0);
    if (key.down) e.setIntegerValue(EventField::KeyboardRepeatsUnseen, repeats_.takeRepeats());
    e.setFlags(flags);
    const bool passed = taps_.dispatch(e);
    if (!key.down) {
        // Let go of what we pressed for the user, and of what the user pressed before the grab:
        // the server saw that press, and only we saw this release.
        const bool replayed = replayedDown_.erase(key.keycode) > 0;
        const bool pressedBefore = !key.seen && userDown_.erase(key.keycode) > 0;
        if (replayed || pressedBefore) fakeKey(key.keycode, false, 0, true);
        return;
    }
    if (key.seen && !key.takenBack) {
        // The program has it and nothing could be erased; a swallowed character still can be.
        if (!passed && typesCharacter(sources_.get(), key.keycode, flags)) takeBack();
        return;
    }
    if (!passed) return;
    const KeyCombination combination{*vk, flags & mainModifiers};
    const bool exclusive = exclusive_.contains(combination);
    if (exclusive) grab(combination, false);
    // Again with the main modifiers it was typed with, in the group an input tool typed it in.
    fakePress(key.keycode, key.group, flags, 0, true);
    if (exclusive) {
        fakeKey(key.keycode, false, 0, true);
        grab(combination, true);
    } else {
        replayedDown_.insert(key.keycode);
    }
    return;
}

void X11EventTaps::catchKeys() {
    // A line key's grab lasts only while the key is down, and what was typed after it may have
    // reached the server before we read it: the key that grab caught would be overtaken by the
    // keys after it. Every keyboard is ours from now on, and nothing is passed on until a marker
    // shows that all the server handled before has been read.
    grabKeyboards(true);
    if (grabbed_.isEmpty()) return;
    catching_ = true;
    sendMarker();
}

void X11EventTaps::replayHeld() {
    if (replaying_ || catching_) return;
    replaying_ = true;
    // A replayed key that starts another retype holds the rest back again.
    while (!holding() && !held_.empty()) {
        const Held key = held_.front();
        held_.pop_front();
        deliver(key);
    }
    if (held_.empty()) caughtModifiers_ = 0;
    replaying_ = false;
    releaseWhenDrained();
    x_->flush();
}

// ---------------------------------------------------------------------------------------------

bool installKeyboardServices(const QString& display) {
    Registry& r = services();
    auto log = [](const QString& line) { logToService("Tovrika platform: " + line); };
    // Without hooks the services say why, so that nothing waits for a grant that cannot help.
    auto unsupported = [&](const QString& reason) {
        r.install<EventTaps>(std::make_shared<linux_backend::UnsupportedEventTaps>(reason));
        r.install<InputSources>(std::make_shared<linux_backend::UnsupportedInputSources>());
        log("keyboard: not supported (" + reason + ")");
        return false;
    };
    std::shared_ptr<X11Connection> x;
    if (display.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY"))
        return unsupported(qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                               ? QStringLiteral("no display")
                               : QStringLiteral("no X11 display (Wayland only)"));
    x = X11Connection::open(display);
    if (!x) return unsupported(QStringLiteral("the X11 display cannot be reached"));
    auto sources = std::make_shared<X11InputSources>(x);
    auto taps = std::make_shared<X11EventTaps>(x, sources, r.findShared<GlobalPointer>());
    if (!taps->ready()) return unsupported(QStringLiteral("the display lacks XInput 2.1 or XTest"));
    r.install<InputSources>(std::static_pointer_cast<InputSources>(sources));
    r.install<EventTaps>(std::static_pointer_cast<EventTaps>(taps));
    r.install<EditActions>(std::make_shared<X11EditActions>(x, taps));
    QStringList names;
    for (const InputSourceRef& s : sources->keyboardSources())
        names << s->identifier;
    log(QString("keyboard: X11 (XInput2 raw keys, XTest, XKB groups %1)").arg(names.join(", ")));
    return true;
}

} // namespace tovrika::platform::x11

#include "platform/x11/X11EditActions.h"
#include "platform/Log.h"
#include "platform/Pasteboard.h"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

namespace tovrika::platform::x11 {

namespace {

// Control, Alt and Super, left and right: a key typed with one of them held is a shortcut, which
// leaves a selection as it is.
bool isShortcutModifier(quint8 keycode) {
    return keycode == 37 || keycode == 105 || keycode == 64 || keycode == 108 || keycode == 133 ||
           keycode == 134;
}
bool isModifier(quint8 keycode) {
    return isShortcutModifier(keycode) || keycode == 50 || keycode == 62 || keycode == 66 || keycode == 77;
}

bool movesCursor(quint16 keyCode) {
    switch (keyCode) {
    case KeyCode::LeftArrow:
    case KeyCode::RightArrow:
    case KeyCode::UpArrow:
    case KeyCode::DownArrow:
    case KeyCode::Home:
    case KeyCode::End:
    case KeyCode::PageUp:
    case KeyCode::PageDown:
        return true;
    default:
        return false;
    }
}

// Keys that make or change a selection in a text field: Shift (Control too) with a key that moves
// the cursor, and Control+A; not with Alt or the command key, whose chords are the desktop's.
bool maySelect(const Event& key) {
    constexpr quint16 aKey = 0;
    const quint64 flags = key.flags();
    if (flags & (EventFlags::Option | EventFlags::Command)) return false;
    if (movesCursor(key.keyCode())) return flags & EventFlags::Shift;
    return key.keyCode() == aKey && (flags & EventFlags::Control);
}

// A key after keys that selected, which leaves what they selected: one that types, or moves the
// cursor without Shift; not another shortcut.
bool leavesSelection(const Event& key) {
    const quint64 flags = key.flags();
    if (flags & (EventFlags::Option | EventFlags::Command)) return false;
    if (!(flags & EventFlags::Control)) return true;
    return movesCursor(key.keyCode()) && !(flags & EventFlags::Shift);
}

// Terminals paste PRIMARY on Shift+Insert; text fields paste the clipboard.
bool isTerminalClass(const QString& windowClass) {
    static const QStringList names = {"urxvt", "rxvt",    "konsole", "kitty",      "alacritty",
                                      "tilix", "guake",   "tilda",   "yakuake",    "sakura",
                                      "foot",  "wezterm", "st",      "st-256color"};
    const QString lower = windowClass.toLower();
    return lower.contains("term") || names.contains(lower);
}

xcb_window_t inputOnlyWindow(X11Connection& x) {
    xcb_connection_t* c = x.connection();
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, 0, window, x.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    return window;
}

} // namespace

// Another program's requests for what this program's Qt holds: the paste of the text prepared
// for it. Qt answers them on the main thread; this sees each before Qt does. Reads inside this
// program never come here.
class X11EditActions::Requests : public QAbstractNativeEventFilter {
public:
    explicit Requests(std::function<void(xcb_atom_t selection, xcb_atom_t target)> seen)
        : seen_(std::move(seen)) {
        if (QCoreApplication* app = QCoreApplication::instance()) app->installNativeEventFilter(this);
    }
    ~Requests() override {
        if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
    }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST) return false;
        const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
        seen_(request->selection, request->target);
        return false;
    }

private:
    std::function<void(xcb_atom_t, xcb_atom_t)> seen_;
};

X11EditActions::X11EditActions(std::shared_ptr<X11Connection> x, const std::shared_ptr<EventTaps>& taps)
    : x_(std::move(x)), taps_(taps) {
    xcb_connection_t* c = x_->connection();
    if (const xcb_query_extension_reply_t* xi = xcb_get_extension_data(c, &xcb_input_id); xi && xi->present)
        xiOpcode_ = xi->major_opcode;
    window_ = inputOnlyWindow(*x_);
    keepWindow_ = inputOnlyWindow(*x_);
    textProperty_ = x_->atom("_TOVRIKA_SELECTION_TEXT");
    timeProperty_ = x_->atom("_TOVRIKA_SELECTION_TIME");
    keepProperty_ = x_->atom("_TOVRIKA_SELECTION_KEPT");
    // Every change of PRIMARY's owner, announced: the selection a key makes is read once it is there.
    if (const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(c, &xcb_xfixes_id);
        fixes && fixes->present) {
        free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
        xcb_xfixes_select_selection_input(c, window_, XCB_ATOM_PRIMARY,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        fixesEvent_ = fixes->first_event;
    }
    x_->flush();
    clock_.start();
    handler_ = x_->addEventHandler([this](const xcb_generic_event_t* e) { handle(e); });
    if (qGuiApp)
        requests_ = std::make_unique<Requests>(
            [this](xcb_atom_t selection, xcb_atom_t target) { requested(selection, target); });
    // The keys as the programs get them, a key held back during a retype included, in their order.
    if (taps)
        tap_ = taps->createTap(
            eventMaskBit(EventType::KeyDown),
            [this](Event& e) {
                if (maySelect(e))
                    times_.selectingKey(clock_.elapsed());
                else if (leavesSelection(e))
                    times_.otherKey();
                if (e.keyCode() == pasteKey().keyCode) pasteKeyIn_ = true;
                return true;
            },
            true);
    limit_.setSingleShot(true);
    limit_.callOnTimeout([this] {
        if (awaitingOwner_) {
            awaitingOwner_ = false;
            // The program keeps what the keys selected to itself: it copies it.
            if (std::exchange(copyUnpublished_, false)) return answer({QString(), copyKey});
            // No selection came: whatever PRIMARY holds is judged as it is.
            startRead();
            return;
        }
        platform::log("Tovrika X11 selection: the owner of the selection did not answer in time");
        answer({});
    });
    keepLimit_.setSingleShot(true);
    keepLimit_.callOnTimeout([this] {
        keptKnown_ = true;
        putBackPrimary();
    });
    pasteLimit_.setSingleShot(true);
    pasteLimit_.callOnTimeout([this] {
        pastedRead_ = keptKnown_ = true;
        putBackPrimary();
    });
    takenLimit_.setSingleShot(true);
    takenLimit_.callOnTimeout([this] { finishTaken(); });
}

X11EditActions::~X11EditActions() {
    if (const auto taps = taps_.lock(); taps && tap_) taps->removeTap(*tap_);
    x_->removeEventHandler(handler_);
    xcb_destroy_window(x_->connection(), window_);
    xcb_destroy_window(x_->connection(), keepWindow_);
    x_->flush();
}

std::optional<xcb_window_t> X11EditActions::focusedOwner() {
    xcb_connection_t* c = x_->connection();
    auto* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    auto* owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, XCB_ATOM_PRIMARY), nullptr);
    const xcb_window_t focused = focus ? focus->focus : XCB_NONE;
    const xcb_window_t owning = owner ? owner->owner : XCB_NONE;
    free(focus);
    free(owner);
    // Every window of one client carries the client's bits above the resource mask.
    const quint32 clientBits = ~xcb_get_setup(c)->resource_id_mask;
    if (focused == XCB_NONE || focused == XCB_INPUT_FOCUS_POINTER_ROOT || owning == XCB_NONE)
        return std::nullopt;
    if ((focused & clientBits) != (owning & clientBits)) return std::nullopt;
    return owning;
}

void X11EditActions::readSelection(std::function<void(const Selection& found)> done) {
    waiting_.push_back(std::move(done));
    if (waiting_.size() > 1) return; // a read is on its way; it answers every caller
    const qint64 now = clock_.elapsed();
    // Keys selected something that PRIMARY does not hold: it comes once the program has handled
    // them, if it publishes it at all, in the time an owner has after a key; past that it is copied
    // (the copy key reaches the program behind them). Not in a terminal, where keys do not select.
    if (fixesEvent_ && times_.keySelectionUnpublished() && !focusedIsTerminal()) {
        awaitingOwner_ = copyUnpublished_ = true;
        limit_.start(int(times_.ownerDueFor(now, answerLimitMs)));
        return;
    }
    // A key that may select has gone to the program, which has not taken PRIMARY since. When it
    // already owns it, our request reaches it after that key and is answered with what the key
    // made; otherwise the read waits for the selection to change hands.
    if (fixesEvent_ && times_.ownerDue(now, answerLimitMs) && !focusedOwner()) {
        awaitingOwner_ = true;
        limit_.start(answerLimitMs);
        return;
    }
    startRead();
}

void X11EditActions::startRead() {
    bool ownPaste = false;
    if (qGuiApp)
        if (QClipboard* clipboard = QGuiApplication::clipboard(); clipboard->ownsSelection())
            if (const QMimeData* data = clipboard->mimeData(QClipboard::Selection))
                ownPaste = data->hasFormat(Pasteboard::transientMarker);
    if (ownPaste || !focusedOwner()) {
        QTimer::singleShot(0, &limit_, [this] { answer({}); });
        return;
    }
    textCame_ = timeCame_ = false;
    text_.clear();
    ownedSince_.reset();
    xcb_connection_t* c = x_->connection();
    xcb_convert_selection(c, window_, XCB_ATOM_PRIMARY, x_->atom("TIMESTAMP"), timeProperty_,
                          XCB_CURRENT_TIME);
    xcb_convert_selection(c, window_, XCB_ATOM_PRIMARY, x_->atom("UTF8_STRING"), textProperty_,
                          XCB_CURRENT_TIME);
    x_->flush();
    limit_.start(answerLimitMs);
}

void X11EditActions::handle(const xcb_generic_event_t* event) {
    const quint8 type = event->response_type & 0x7f;
    if (fixesEvent_ && type == quint8(fixesEvent_ + XCB_XFIXES_SELECTION_NOTIFY)) {
        const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
        if (notify->selection != XCB_ATOM_PRIMARY) return;
        times_.ownerChanged();
        // Another program's selection is not the one the keys made.
        if (awaitingOwner_ && focusedOwner()) {
            awaitingOwner_ = copyUnpublished_ = false;
            limit_.stop();
            startRead();
        }
        return;
    }
    if (type == XCB_SELECTION_NOTIFY) {
        const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
        if (notify->requestor == keepWindow_ && !keptKnown_ && keepLimit_.isActive()) {
            keepLimit_.stop();
            if (notify->property != XCB_NONE) kept_ = propertyText(keepWindow_, notify->property);
            keptKnown_ = true;
            putBackPrimary();
            return;
        }
        if (notify->requestor != window_ || waiting_.empty() || awaitingOwner_) return;
        if (notify->target == x_->atom("TIMESTAMP")) timeCame_ = true;
        if (notify->target == x_->atom("UTF8_STRING")) textCame_ = true;
        if (notify->property != XCB_NONE) received(notify->property);
        if (textCame_ && timeCame_) answer({times_.left(ownedSince_) ? QString() : text_, std::nullopt});
        return;
    }
    if (type != XCB_GE_GENERIC || !xiOpcode_) return;
    const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
    if (ge->extension != xiOpcode_) return;
    if (ge->event_type == XCB_INPUT_RAW_BUTTON_PRESS) {
        // Buttons 4 to 7 are wheel steps, which leave a selection as it is.
        const auto* raw = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event);
        if (raw->detail < 4 || raw->detail > 7) times_.pressed(raw->time);
        return;
    }
    if (ge->event_type != XCB_INPUT_RAW_KEY_PRESS && ge->event_type != XCB_INPUT_RAW_KEY_RELEASE) return;
    const auto* raw = reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event);
    rawKey(quint8(raw->detail), ge->event_type == XCB_INPUT_RAW_KEY_PRESS, raw->time);
}

void X11EditActions::rawKey(quint8 key, bool down, xcb_timestamp_t time) {
    if (isShortcutModifier(key)) {
        if (down)
            shortcutModifiers_.insert(key);
        else
            shortcutModifiers_.erase(key);
    } else if (down && !isModifier(key) && shortcutModifiers_.empty()) {
        times_.typed(time);
    }
}

std::optional<QString> X11EditActions::propertyText(xcb_window_t window, xcb_atom_t property) {
    xcb_connection_t* c = x_->connection();
    auto* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 24), nullptr);
    if (!reply) return std::nullopt;
    std::optional<QString> text;
    const int length = xcb_get_property_value_length(reply);
    const char* value = static_cast<const char*>(xcb_get_property_value(reply));
    if (reply->type == x_->atom("INCR"))
        platform::log("Tovrika X11 selection: the selection is too large to convert");
    else if (reply->type == XCB_ATOM_STRING)
        text = QString::fromLatin1(value, length);
    else
        text = QString::fromUtf8(value, length);
    free(reply);
    return text;
}

void X11EditActions::received(xcb_atom_t property) {
    if (property == timeProperty_) {
        xcb_connection_t* c = x_->connection();
        auto* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 1, window_, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr);
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
            ownedSince_ = *static_cast<const quint32*>(xcb_get_property_value(reply));
        free(reply);
    } else if (property == textProperty_) {
        text_ = propertyText(window_, property).value_or(QString());
    }
}

void X11EditActions::answer(const Selection& found) {
    limit_.stop();
    const auto waiting = std::move(waiting_);
    waiting_.clear();
    for (const auto& done : waiting)
        done(found);
}

bool X11EditActions::focusedIsTerminal() {
    xcb_connection_t* c = x_->connection();
    auto* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    xcb_window_t window = focus ? focus->focus : XCB_NONE;
    free(focus);
    // The focus may be on a window inside the program's top-level, which alone names its class.
    for (int depth = 0;
         depth < 8 && window != XCB_NONE && window != XCB_INPUT_FOCUS_POINTER_ROOT && window != x_->root();
         ++depth) {
        auto* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr);
        if (reply && xcb_get_property_value_length(reply) > 0) {
            const QList<QByteArray> names =
                QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply))
                    .split('\0');
            free(reply);
            for (const QByteArray& name : names)
                if (!name.isEmpty() && isTerminalClass(QString::fromLatin1(name))) return true;
            return false;
        }
        free(reply);
        auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        window = tree ? tree->parent : XCB_NONE;
        free(tree);
    }
    return false;
}

void X11EditActions::keepPrimary() {
    kept_.reset();
    keptKnown_ = false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->ownsSelection()) {
        if (const QMimeData* data = clipboard->mimeData(QClipboard::Selection); data && data->hasText())
            kept_ = data->text();
        keptKnown_ = true;
        return;
    }
    xcb_connection_t* c = x_->connection();
    auto* owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, XCB_ATOM_PRIMARY), nullptr);
    const bool owned = owner && owner->owner != XCB_NONE;
    free(owner);
    if (!owned) {
        keptKnown_ = true;
        return;
    }
    xcb_convert_selection(c, keepWindow_, XCB_ATOM_PRIMARY, x_->atom("UTF8_STRING"), keepProperty_,
                          XCB_CURRENT_TIME);
    // Once the server has passed the request on, the owner gets it before the news that it lost
    // PRIMARY to our paste, and answers it with what it held.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    keepLimit_.start(answerLimitMs);
}

void X11EditActions::putBackPrimary() {
    if (!pastedRead_ || !keptKnown_) return;
    pasteLimit_.stop();
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Only while PRIMARY still holds our paste: a selection made since is the user's.
    if (pasted_ && clipboard->ownsSelection() && clipboard->mimeData(QClipboard::Selection) == pasted_) {
        if (kept_) {
            auto* data = new QMimeData;
            data->setText(*kept_);
            data->setData(Pasteboard::transientMarker, "1");
            clipboard->setMimeData(data, QClipboard::Selection);
        } else {
            clipboard->clear(QClipboard::Selection);
        }
    }
    pasted_ = nullptr;
    pastedRead_ = keptKnown_ = false;
    kept_.reset();
}

void X11EditActions::requested(xcb_atom_t selection, xcb_atom_t target) {
    if (!pasted_ && !taken_) return;
    // Only a request for the text in a form Qt gives takes it: a program asks for other forms
    // first (a GTK text view for its own rich text, then "text/plain;charset=utf-8") and then for
    // one of these, and the text must still be there then.
    static const char* const textTargets[] = {"UTF8_STRING", "STRING", "TEXT", "COMPOUND_TEXT", "text/plain"};
    if (std::none_of(std::begin(textTargets), std::end(textTargets),
                     [&](const char* name) { return target == x_->atom(name); }))
        return;
    const bool primary = selection == XCB_ATOM_PRIMARY;
    if (!primary && selection != x_->atom("CLIPBOARD")) return;
    // Judged once Qt has answered: what the selection holds changes only after that.
    QTimer::singleShot(0, &takenLimit_, [this, primary, paste = pastes_] {
        if (paste != pastes_) return;
        // The server sent the paste key's raw event before the program could ask for the text:
        // what has come is read, so that the key is known before the request is judged.
        if (!pasteKeyIn_) x_->dispatchPending();
        // A request before the paste key is another program's, a clipboard manager's that copies
        // every change: the text stays for the paste.
        if (!pasteKeyIn_) return;
        if (primary && pasted_) {
            pastedRead_ = true;
            putBackPrimary();
        }
        finishTaken();
    });
}

void X11EditActions::finishTaken() {
    takenLimit_.stop();
    if (const auto taken = std::exchange(taken_, nullptr)) taken();
}

void X11EditActions::preparePaste(const QString& text) {
    ++pastes_;
    pasteKeyIn_ = false;
    // A text field pastes the clipboard, and taking PRIMARY from it would end its selection, which
    // the paste is to replace.
    if (!qGuiApp || !focusedIsTerminal()) return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection()) return;
    // A paste not read yet keeps what was there before it.
    if (!pasted_) keepPrimary();
    pastedRead_ = false;
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(Pasteboard::transientMarker, "1");
    clipboard->setMimeData(data, QClipboard::Selection);
    pasted_ = data;
    pasteLimit_.start(pasteLimitMs);
}

bool X11EditActions::preparePasteTaken(const QString& text, std::function<void()> taken) {
    if (!requests_) {
        preparePaste(text);
        return false;
    }
    finishTaken(); // an earlier one is over
    preparePaste(text);
    taken_ = std::move(taken);
    takenLimit_.start(pasteLimitMs);
    return true;
}

} // namespace tovrika::platform::x11

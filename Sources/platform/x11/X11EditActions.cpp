#include "platform/x11/X11EditActions.h"
#include "platform/Log.h"
#include "platform/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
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

// Terminals paste PRIMARY on Shift+Insert; text fields paste the clipboard.
bool isTerminalClass(const QString& windowClass) {
    static const QStringList names = {"urxvt", "rxvt",    "konsole", "kitty",      "alacritty",
                                      "tilix", "guake",   "tilda",   "yakuake",    "sakura",
                                      "foot",  "wezterm", "st",      "st-256color"};
    const QString lower = windowClass.toLower();
    return lower.contains("term") || names.contains(lower);
}

// True when `a` comes before `b` on the server's clock, which wraps.
bool earlier(xcb_timestamp_t a, xcb_timestamp_t b) {
    return qint32(a - b) < 0;
}

} // namespace

X11EditActions::X11EditActions(std::shared_ptr<X11Connection> x) : x_(std::move(x)) {
    xcb_connection_t* c = x_->connection();
    if (const xcb_query_extension_reply_t* xi = xcb_get_extension_data(c, &xcb_input_id); xi && xi->present)
        xiOpcode_ = xi->major_opcode;
    window_ = xcb_generate_id(c);
    xcb_create_window(c, 0, window_, x_->root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    textProperty_ = x_->atom("_TOVRIKA_SELECTION_TEXT");
    timeProperty_ = x_->atom("_TOVRIKA_SELECTION_TIME");
    x_->flush();
    handler_ = x_->addEventHandler([this](const xcb_generic_event_t* e) { handle(e); });
    limit_.setSingleShot(true);
    limit_.callOnTimeout([this] {
        platform::log("Tovrika X11 selection: the owner of the selection did not answer in time");
        answer(QString());
    });
}

X11EditActions::~X11EditActions() {
    x_->removeEventHandler(handler_);
    xcb_destroy_window(x_->connection(), window_);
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

void X11EditActions::readSelection(std::function<void(const QString& text)> done) {
    waiting_.push_back(std::move(done));
    if (waiting_.size() > 1) return; // a read is on its way; it answers every caller
    bool ownPaste = false;
    if (qGuiApp)
        if (QClipboard* clipboard = QGuiApplication::clipboard(); clipboard->ownsSelection())
            if (const QMimeData* data = clipboard->mimeData(QClipboard::Selection))
                ownPaste = data->hasFormat(Pasteboard::transientMarker);
    if (ownPaste || !focusedOwner()) {
        QTimer::singleShot(0, &limit_, [this] { answer(QString()); });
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
    if (type == XCB_SELECTION_NOTIFY) {
        const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
        if (notify->requestor != window_ || waiting_.empty()) return;
        if (notify->target == x_->atom("TIMESTAMP")) timeCame_ = true;
        if (notify->target == x_->atom("UTF8_STRING")) textCame_ = true;
        if (notify->property != XCB_NONE) received(notify->property);
        if (textCame_ && timeCame_) {
            // A selection older than the last key typed is one the user has left.
            const bool stale = lastTyped_ && (!ownedSince_ || earlier(*ownedSince_, *lastTyped_));
            answer(stale ? QString() : text_);
        }
        return;
    }
    if (type != XCB_GE_GENERIC || !xiOpcode_) return;
    const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
    if (ge->extension != xiOpcode_ ||
        (ge->event_type != XCB_INPUT_RAW_KEY_PRESS && ge->event_type != XCB_INPUT_RAW_KEY_RELEASE))
        return;
    const auto* raw = reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event);
    const quint8 key = quint8(raw->detail);
    const bool down = ge->event_type == XCB_INPUT_RAW_KEY_PRESS;
    if (isShortcutModifier(key)) {
        if (down)
            shortcutModifiers_.insert(key);
        else
            shortcutModifiers_.erase(key);
    } else if (down && !isModifier(key) && shortcutModifiers_.empty()) {
        lastTyped_ = raw->time;
    }
}

void X11EditActions::received(xcb_atom_t property) {
    xcb_connection_t* c = x_->connection();
    auto* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 1, window_, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 24), nullptr);
    if (!reply) return;
    const int length = xcb_get_property_value_length(reply);
    const char* value = static_cast<const char*>(xcb_get_property_value(reply));
    if (property == timeProperty_ && reply->format == 32 && length >= 4) {
        ownedSince_ = *reinterpret_cast<const quint32*>(value);
    } else if (property == textProperty_) {
        if (reply->type == x_->atom("INCR"))
            platform::log("Tovrika X11 selection: the selection is too large to convert");
        else if (reply->type == XCB_ATOM_STRING)
            text_ = QString::fromLatin1(value, length);
        else
            text_ = QString::fromUtf8(value, length);
    }
    free(reply);
}

void X11EditActions::answer(const QString& text) {
    limit_.stop();
    const auto waiting = std::move(waiting_);
    waiting_.clear();
    for (const auto& done : waiting)
        done(text);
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

void X11EditActions::preparePaste(const QString& text) {
    // A text field pastes the clipboard, and taking PRIMARY from it would end its selection, which
    // the paste is to replace.
    if (!qGuiApp || !focusedIsTerminal()) return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection()) return;
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(Pasteboard::transientMarker, "1");
    clipboard->setMimeData(data, QClipboard::Selection);
}

} // namespace tovrika::platform::x11

#pragma once
// Keyboard input sources: the enabled ones in the system's order, the current one, selection,
// change notification, and per-source key-layout data for translating virtual key codes.
#include "platform/NotificationCenter.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

namespace tovrika::platform {

// What each virtual key code (0...127) types, without and with Shift. 0 stands for nothing (a dead
// key, or a key that types no character).
class KeyLayout {
public:
    char32_t character(quint16 keyCode, bool shift) const {
        return keyCode < 128 ? table_[keyCode][shift ? 1 : 0] : 0;
    }
    void set(quint16 keyCode, char32_t unshifted, char32_t shifted) {
        if (keyCode < 128) table_[keyCode] = {unshifted, shifted};
    }

private:
    std::array<std::array<char32_t, 2>, 128> table_{};
};

struct InputSource {
    enum class Type { KeyboardLayout, KeyboardInputMode, KeyboardInputMethod, Palette };
    QString identifier;
    QString localizedName;
    Type type = Type::KeyboardLayout;
    QStringList languages; // language codes, first the primary one ("en", "ru", "sr-Latn")
    bool enabled = true;
    bool selectCapable = true;
    // Absent for sources without key-layout data (input methods, palettes).
    std::shared_ptr<const KeyLayout> layout;
};
using InputSourceRef = std::shared_ptr<const InputSource>;

class InputSources {
public:
    virtual ~InputSources() = default;
    // The enabled keyboard input sources (enable-capable, keyboard category), in the system's order.
    virtual QList<InputSourceRef> keyboardSources() const = 0;
    // Null when there is none.
    virtual InputSourceRef currentKeyboardSource() const = 0;
    virtual bool select(const InputSourceRef& source) = 0;
    // The handler runs on the main queue after every change of the selected keyboard source.
    virtual ObserverToken addSelectionObserver(std::function<void()> handler) = 0;
    virtual void removeSelectionObserver(ObserverToken token) = 0;
};

} // namespace tovrika::platform

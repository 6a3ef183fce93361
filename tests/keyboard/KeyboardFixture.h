#pragma once
// A simulated world with the keyboard services: event taps with a focused text field, U.S. and
// Russian input sources (English selected), the pasteboard and system sounds.
#include "keyboard/EventSynthesizer.h"
#include "keyboard/TovrikaPresence.h"
#include "platform/sim/SimEventTaps.h"
#include "platform/sim/SimInputSources.h"
#include "platform/sim/SimPasteboard.h"
#include "platform/sim/SimSounds.h"
#include "platform/sim/SimTextField.h"
#include "support/SimFixture.h"

#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace tovrika::test {

class KeyboardFixture : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        platform::install<platform::EventTaps>(taps);
        platform::install<platform::InputSources>(inputSources);
        platform::install<platform::Pasteboard>(pasteboard);
        platform::install<platform::Sounds>(sounds);
        taps->focusedField = field;
        // Made afresh with each world, as the program makes them once over its services.
        synthesizer = std::make_unique<EventSynthesizer>(scheduler(), taps.get());
        presence = std::make_unique<TovrikaPresence>(scheduler(), *world.defaults, world.instances.get());
    }

    // A real key press (down and up) with these modifier flags.
    void press(quint16 keyCode, quint64 flags = 0) {
        auto down = platform::Event::keyboard(nullptr, keyCode, true);
        down.setFlags(flags);
        taps->inject(down);
        auto up = platform::Event::keyboard(nullptr, keyCode, false);
        up.setFlags(flags);
        taps->inject(up);
    }

    // The key (and Shift) that types `c`, looked up in the current layout first, then in the others.
    std::pair<quint16, bool> keyFor(QChar c) const {
        QList<platform::InputSourceRef> order{inputSources->currentKeyboardSource()};
        order += inputSources->keyboardSources();
        for (const auto& source : order) {
            if (!source || !source->layout) continue;
            for (bool shift : {false, true})
                for (quint16 k = 0; k < 128; ++k)
                    if (source->layout->character(k, shift) == char32_t(c.unicode())) return {k, shift};
        }
        ADD_FAILURE() << "no key types " << QString(c).toStdString();
        return {0xFFFF, false};
    }

    // Presses the keys that type `text` (letters of either layout, digits, punctuation, space),
    // letting queued posting finish before each key, as the blocked main thread would.
    void typeKeys(const QString& text, quint64 extraFlags = 0) {
        for (QChar c : text) {
            settle();
            auto [key, shift] = keyFor(c);
            press(key, extraFlags | (shift ? platform::EventFlags::Shift : 0));
        }
    }

    // Presses the keys that type `text` in the U.S. layout (Return for a line break, Tab for a
    // tab), whatever layout is current, as a person's fingers go to the same keys.
    void typeUsKeys(const QString& text) {
        const auto& us = *platform::sim::SimInputSources::english()->layout;
        for (QChar c : text) {
            settle();
            if (c == u'\n' || c == u'\t') {
                press(c == u'\n' ? platform::KeyCode::Return : platform::KeyCode::Tab);
                continue;
            }
            bool found = false;
            for (bool shift : {false, true})
                for (quint16 k = 0; k < 128 && !found; ++k)
                    if (us.character(k, shift) == char32_t(c.unicode())) {
                        press(k, shift ? platform::EventFlags::Shift : 0);
                        found = true;
                    }
            if (!found) ADD_FAILURE() << "no U.S. key types " << QString(c).toStdString();
        }
        settle();
    }

    // Runs the queued posting (and its pauses) to its end.
    void settle() {
        scheduler().runPending();
        for (int i = 0; i < 10000 && synthesizer->isBusy(); ++i)
            scheduler().advance(0.001);
        scheduler().runPending();
    }

    void selectSource(const platform::InputSourceRef& s) { inputSources->setCurrent(s); }
    QString currentSourceID() const { return inputSources->currentKeyboardSource()->identifier; }
    QString text() const { return field->text(); }

    std::shared_ptr<platform::sim::SimEventTaps> taps = std::make_shared<platform::sim::SimEventTaps>(world);
    std::shared_ptr<platform::sim::SimInputSources> inputSources =
        std::make_shared<platform::sim::SimInputSources>(world);
    std::shared_ptr<platform::sim::SimPasteboard> pasteboard =
        std::make_shared<platform::sim::SimPasteboard>();
    std::shared_ptr<platform::sim::SimSounds> sounds = std::make_shared<platform::sim::SimSounds>();
    std::shared_ptr<platform::sim::SimTextField> field =
        std::make_shared<platform::sim::SimTextField>(pasteboard.get(), inputSources.get());
    std::unique_ptr<EventSynthesizer> synthesizer;
    std::unique_ptr<TovrikaPresence> presence;
};

} // namespace tovrika::test

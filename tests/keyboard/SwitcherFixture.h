#pragma once
// The keyboard world with an auto-switcher behind a tap, the way the event tap will drive it:
// every key-down goes through the switcher (which passes its own tagged events), clicks reset it,
// and what passes reaches the text field.
#include "KeyboardFixture.h"
#include "app/AppMode.h"
#include "app/Settings.h"
#include "keyboard/AutoSwitcher.h"

#include <QSet>

namespace tovrika::test {

class SwitcherFixture : public KeyboardFixture {
protected:
    void SetUp() override {
        KeyboardFixture::SetUp();
        AppMode::overrideForTesting(false);
        switcher = std::make_unique<AutoSwitcher>(settings, scheduler(), *synthesizer, inputSources.get(),
                                                  sounds.get());
        taps->createTap(platform::eventMaskBit(platform::EventType::KeyDown) |
                            platform::eventMaskBit(platform::EventType::LeftMouseDown),
                        [this](platform::Event& e) {
                            if (e.type() == platform::EventType::LeftMouseDown) {
                                switcher->handleMouseDown();
                                return true;
                            }
                            return !switcher->handleKeyDown(e, e.keyCode(), e.flags());
                        });
    }
    void TearDown() override {
        switcher.reset();
        AppMode::overrideForTesting(std::nullopt);
        KeyboardFixture::TearDown();
    }

    // Types `text` and lets the retype that follows finish.
    void type(const QString& text) {
        typeKeys(text);
        settle();
    }
    void tap(quint16 key, quint64 flags = 0) {
        settle();
        press(key, flags);
        settle();
    }
    void click() {
        settle();
        taps->inject(platform::Event::mouse(nullptr, platform::EventType::LeftMouseDown, {5, 5}));
    }
    bool convert() {
        settle();
        const bool acted = switcher->runConvertChain();
        settle();
        return acted;
    }
    void useRussian() { selectSource(platform::sim::SimInputSources::russian()); }
    QString current() const { return currentSourceID(); }
    int pops() const { return int(sounds->played.count("Pop")); }

    Settings settings{*world.defaults, *world.notifications};
    std::unique_ptr<AutoSwitcher> switcher;
};

} // namespace tovrika::test

#pragma once
// Simulated keyboard input sources with real layout data (XKB): by default U.S. English and
// Russian ЙЦУКЕН (PC), English selected.
#include "platform/InputSources.h"
#include "platform/Scheduler.h"

#include <QList>
#include <functional>
#include <map>

namespace tovrika::platform::sim {

class SimInputSources : public InputSources {
public:
    // Selection observers are told on the scheduler; without one, at once.
    explicit SimInputSources(Scheduler* scheduler);
    // Beside a world that a test may replace: the scheduler of the world there is at each use.
    template <class World>
    requires requires(const World& w) { w.scheduler.get(); }
    explicit SimInputSources(const World& world)
        : SimInputSources([&world]() -> Scheduler* { return world.scheduler.get(); }) {}

    QList<InputSourceRef> keyboardSources() const override { return sources_; }
    InputSourceRef currentKeyboardSource() const override { return current_; }
    bool select(const InputSourceRef& source) override;
    ObserverToken addSelectionObserver(std::function<void()> handler) override;
    void removeSelectionObserver(ObserverToken token) override;

    // A keyboard layout source from XKB data ("us", "ru", "us" + "intl", ...).
    static InputSourceRef layoutSource(const QString& identifier, const QString& name,
                                       const QString& xkbLayout, const QString& xkbVariant,
                                       const QStringList& languages);
    static InputSourceRef english(); // "xkb:us", U.S.
    static InputSourceRef russian(); // "xkb:ru", Russian - PC

    // Replaces the enabled list; the current source stays as it is (it may be outside the list).
    void setSources(QList<InputSourceRef> sources) { sources_ = std::move(sources); }
    // Sets the current source without notifying, as if it had been selected before.
    void setCurrent(InputSourceRef source) { current_ = std::move(source); }
    InputSourceRef find(const QString& identifier) const;
    // Identifiers of every selection, in order.
    QStringList selections;

private:
    explicit SimInputSources(std::function<Scheduler*()> scheduler);

    QList<InputSourceRef> sources_;
    InputSourceRef current_;
    ObserverList<std::function<void()>> observers_;
    std::function<Scheduler*()> scheduler_;
};

} // namespace tovrika::platform::sim

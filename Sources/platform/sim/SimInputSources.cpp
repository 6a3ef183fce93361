#include "platform/sim/SimInputSources.h"
#include "platform/Scheduler.h"
#include "platform/linux/XkbKeyLayout.h"

namespace tovrika::platform::sim {

SimInputSources::SimInputSources(Scheduler* scheduler)
    : SimInputSources(std::function<Scheduler*()>([scheduler] { return scheduler; })) {}

SimInputSources::SimInputSources(std::function<Scheduler*()> scheduler)
    : sources_{english(), russian()}, current_(sources_.first()), scheduler_(std::move(scheduler)) {}

InputSourceRef SimInputSources::layoutSource(const QString& identifier, const QString& name,
                                             const QString& xkbLayout, const QString& xkbVariant,
                                             const QStringList& languages) {
    auto s = std::make_shared<InputSource>();
    s->identifier = identifier;
    s->localizedName = name;
    s->languages = languages;
    s->layout = linux_backend::XkbKeyLayout::load(xkbLayout, xkbVariant);
    return s;
}

InputSourceRef SimInputSources::english() {
    static const InputSourceRef s = layoutSource("xkb:us", "U.S.", "us", {}, {"en"});
    return s;
}

InputSourceRef SimInputSources::russian() {
    static const InputSourceRef s = layoutSource("xkb:ru", "Russian - PC", "ru", {}, {"ru"});
    return s;
}

InputSourceRef SimInputSources::find(const QString& identifier) const {
    for (const InputSourceRef& s : sources_)
        if (s->identifier == identifier) return s;
    return nullptr;
}

bool SimInputSources::select(const InputSourceRef& source) {
    if (!source || !source->selectCapable) return false;
    const bool changed = !current_ || current_->identifier != source->identifier;
    current_ = source;
    selections.append(source->identifier);
    if (!changed) return true;
    auto notify = [this] { observers_.forEach([](const std::function<void()>& handler) { handler(); }); };
    if (Scheduler* s = scheduler_())
        s->async(notify);
    else
        notify();
    return true;
}

ObserverToken SimInputSources::addSelectionObserver(std::function<void()> handler) {
    return observers_.add(std::move(handler));
}

void SimInputSources::removeSelectionObserver(ObserverToken token) {
    observers_.remove(token);
}

} // namespace tovrika::platform::sim

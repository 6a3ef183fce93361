#include "keyboard/LanguageSwitcher.h"
#include "platform/InputSources.h"
#include "platform/Services.h"

namespace tovrika {

void LanguageSwitcher::switchToNextInputSource() {
    auto* sources = platform::services().find<platform::InputSources>();
    if (!sources) return;
    QList<platform::InputSourceRef> kept;
    for (const platform::InputSourceRef& s : sources->keyboardSources())
        if (s && s->enabled && s->selectCapable &&
            (s->type == platform::InputSource::Type::KeyboardLayout ||
             s->type == platform::InputSource::Type::KeyboardInputMode))
            kept.append(s);
    if (kept.size() < 2) return;
    const platform::InputSourceRef current = sources->currentKeyboardSource();
    if (!current) return;
    for (int i = 0; i < kept.size(); ++i)
        if (kept[i]->identifier == current->identifier)
            return void(sources->select(kept[(i + 1) % kept.size()]));
    sources->select(kept.first());
}

std::optional<QString> LanguageSwitcher::currentLanguageCode() {
    auto* sources = platform::services().find<platform::InputSources>();
    const platform::InputSourceRef current = sources ? sources->currentKeyboardSource() : nullptr;
    if (!current || current->languages.isEmpty()) return std::nullopt;
    const QStringList pieces = current->languages.first().split('-', Qt::SkipEmptyParts);
    if (pieces.isEmpty()) return std::nullopt;
    return pieces.first().toLower();
}

void LanguageSwitcher::observeInputSourceChanges(std::function<void()> action) {
    if (auto* sources = platform::services().find<platform::InputSources>())
        sources->addSelectionObserver(std::move(action));
}

} // namespace tovrika

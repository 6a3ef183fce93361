#include "keyboard/LanguageSwitcher.h"
#include "platform/InputSources.h"

namespace tovrika {

void LanguageSwitcher::switchToNextInputSource(platform::InputSources* sources) {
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

std::optional<QString> LanguageSwitcher::currentLanguageCode(platform::InputSources* sources) {
    const platform::InputSourceRef current = sources ? sources->currentKeyboardSource() : nullptr;
    if (!current || current->languages.isEmpty()) return std::nullopt;
    const QStringList pieces = current->languages.first().split('-', Qt::SkipEmptyParts);
    if (pieces.isEmpty()) return std::nullopt;
    return pieces.first().toLower();
}

void LanguageSwitcher::observeInputSourceChanges(platform::InputSources* sources,
                                                 std::function<void()> action) {
    if (sources) sources->addSelectionObserver(std::move(action));
}

} // namespace tovrika

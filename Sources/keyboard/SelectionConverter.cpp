#include "keyboard/SelectionConverter.h"
#include "keyboard/EventSynthesizer.h"
#include "keyboard/LayoutTranslator.h"
#include "platform/Scheduler.h"

namespace tovrika {

namespace {

void pressWithCommand(EventSynthesizer& out, quint16 keyCode) {
    out.pressKey(keyCode, platform::EventFlags::Command);
}

bool isLatin(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
}
bool isCyrillic(char32_t c) {
    return (c >= 0x410 && c <= 0x44F) || c == 0x401 || c == 0x451;
}

} // namespace

SelectionConverter::CharMaps SelectionConverter::buildCharMaps(const platform::InputSourceRef& en,
                                                               const platform::InputSourceRef& ru) {
    CharMaps maps;
    for (quint16 key = 0; key < 128; ++key) {
        const auto e = LayoutTranslator::character(key, en, false);
        if (!e) continue;
        const auto r = LayoutTranslator::character(key, ru, false);
        if (!r) continue;
        const char32_t el = QChar::toLower(*e), rl = QChar::toLower(*r);
        if (!maps.enToRu.contains(el)) maps.enToRu.insert(el, rl);
        if (!maps.ruToEn.contains(rl)) maps.ruToEn.insert(rl, el);
    }
    return maps;
}

SelectionConverter::Direction SelectionConverter::detectDirection(const QString& text) {
    int latin = 0, cyrillic = 0;
    for (char32_t c : text.toUcs4()) {
        if (isLatin(c))
            ++latin;
        else if (isCyrillic(c))
            ++cyrillic;
    }
    if (latin > 0 && cyrillic == 0) return Direction::englishToRussian;
    if (cyrillic > 0 && latin == 0) return Direction::russianToEnglish;
    if (3 * cyrillic < latin) return Direction::englishToRussian;
    if (3 * latin < cyrillic) return Direction::russianToEnglish;
    return Direction::undecided;
}

QString SelectionConverter::transliterate(const QString& text, const CharMap& map) {
    QList<uint> out;
    for (char32_t c : text.toUcs4()) {
        auto it = map.constFind(c);
        if (it != map.constEnd()) {
            out.append(*it);
            continue;
        }
        it = map.constFind(QChar::toLower(c));
        if (it != map.constEnd())
            out.append(QChar::isUpper(c) ? QChar::toUpper(*it) : *it);
        else
            out.append(c);
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(out.constData()), out.size());
}

void SelectionConverter::restore(platform::Pasteboard& pasteboard,
                                 const QList<platform::Pasteboard::Item>& items) {
    pasteboard.clearContents();
    if (items.isEmpty()) return;
    // Marked as the suite's own, as the converted text was: histories record neither.
    QList<platform::Pasteboard::Item> restored = items;
    restored.first().insert(platform::Pasteboard::transientMarker, "1");
    pasteboard.writeItems(restored);
}

namespace {

// One conversion on its way from the copy to the paste.
struct Conversion {
    platform::Scheduler& scheduler;
    EventSynthesizer& out;
    platform::Pasteboard* pasteboard;
    platform::InputSources* sources;
    platform::EditActions* edit;
    LayoutTranslator::Pair pair;
    QList<platform::Pasteboard::Item> snapshot;
    std::function<void()> noSelection;
};

// Converts what the copy gave and pastes it; `touched` when the copy went through the pasteboard.
void convertCopied(const Conversion& c, const QString& copied, bool touched) {
    platform::Pasteboard* pb = c.pasteboard;
    if (copied.isEmpty()) {
        if (touched) SelectionConverter::restore(*pb, c.snapshot);
        if (c.noSelection) c.noSelection();
        return;
    }
    const auto maps = SelectionConverter::buildCharMaps(c.pair.en, c.pair.ru);
    const auto direction = SelectionConverter::detectDirection(copied);
    if (direction == SelectionConverter::Direction::undecided) {
        if (touched) SelectionConverter::restore(*pb, c.snapshot);
        return;
    }
    const bool toRussian = direction == SelectionConverter::Direction::englishToRussian;
    const QString converted =
        SelectionConverter::transliterate(copied, toRussian ? maps.enToRu : maps.ruToEn);
    // Text the user selected and never copied: it is on the pasteboard for the paste alone.
    pb->clearContents();
    pb->writeItems({platform::Pasteboard::Item{{platform::Pasteboard::plainText, converted.toUtf8()},
                                               {platform::Pasteboard::transientMarker, "1"}}});
    if (c.sources) c.sources->select(toRussian ? c.pair.ru : c.pair.en);
    // What the user copies meanwhile stays.
    auto putBack = [pb, snapshot = c.snapshot, written = pb->changeCount()] {
        if (pb->changeCount() == written) SelectionConverter::restore(*pb, snapshot);
    };
    if (c.edit) {
        // Where the platform tells when the program has taken the text, the pasteboard goes back
        // then: a busy program asks for it later than any fixed wait.
        const bool told = c.edit->preparePasteTaken(converted, putBack);
        const platform::KeyCombination paste = c.edit->pasteKey();
        c.out.pressKey(paste.keyCode, paste.flags);
        if (told) return;
    } else {
        pressWithCommand(c.out, platform::KeyCode::V);
    }
    c.scheduler.after(SelectionConverter::restoreWait, putBack);
}

// A selection the program keeps to itself: its copy key puts it on the pasteboard, which then
// goes back as after any conversion. What the program copies there meanwhile is the suite's, which
// no history keeps; a copy that does not come in time means nothing was selected.
void copyThenConvert(const Conversion& c, platform::KeyCombination copyKey) {
    platform::Pasteboard* pb = c.pasteboard;
    struct Copy {
        platform::ObserverToken observer = 0;
        bool over = false;
    };
    auto copy = std::make_shared<Copy>();
    auto finish = [c, copy, before = pb->changeCount()] {
        if (std::exchange(copy->over, true)) return;
        platform::Pasteboard* pb = c.pasteboard;
        pb->removeChangeObserver(copy->observer);
        const bool copied = pb->changeCount() != before;
        convertCopied(c, copied ? pb->string().value_or(QString()) : QString(), copied);
        pb->endOwnCopy();
    };
    pb->beginOwnCopy();
    copy->observer = pb->addChangeObserver([&scheduler = c.scheduler, finish] { scheduler.async(finish); });
    c.out.pressKey(copyKey.keyCode, copyKey.flags);
    c.out.perform(
        [&scheduler = c.scheduler, finish] { scheduler.after(SelectionConverter::copyLimit, finish); });
}

} // namespace

void SelectionConverter::convertSelectionOrFallback(platform::Scheduler& scheduler, EventSynthesizer& out,
                                                    platform::Pasteboard* pasteboard,
                                                    platform::InputSources* sources,
                                                    std::function<void()> noSelection,
                                                    platform::EditActions* edit) {
    const auto pair = LayoutTranslator::enabledEnglishAndRussian(sources);
    if (!pair || !pasteboard) {
        if (noSelection) noSelection();
        return;
    }
    Conversion conversion{scheduler, out, pasteboard, sources, edit, *pair, {}, std::move(noSelection)};
    for (const platform::Pasteboard::Item& item : pasteboard->items()) {
        platform::Pasteboard::Item kept;
        for (auto it = item.cbegin(); it != item.cend(); ++it)
            if (!it.value().isNull()) kept.insert(it.key(), it.value());
        conversion.snapshot.append(kept);
    }
    if (edit) {
        // The platform reads the selection itself: no copy key, and the pasteboard is untouched
        // until the paste, unless the program keeps its selection to itself.
        edit->readSelection([conversion](const platform::EditActions::Selection& found) {
            if (found.copyKey)
                copyThenConvert(conversion, *found.copyKey);
            else
                convertCopied(conversion, found.text, false);
        });
        return;
    }
    // An empty string first, so that a copy that copies nothing leaves the pasteboard empty.
    pasteboard->clearContents();
    pasteboard->setString(QString());
    pressWithCommand(out, platform::KeyCode::C);
    scheduler.after(copyWait, [conversion] {
        convertCopied(conversion, conversion.pasteboard->string().value_or(QString()), true);
    });
}

} // namespace tovrika

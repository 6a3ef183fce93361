#include "keyboard/LayoutTranslator.h"
#include "KeyboardFixture.h"
#include "keyboard/LanguageSwitcher.h"

using namespace tovrika;
using namespace tovrika::platform;
using sim::SimInputSources;

namespace {

class LayoutTranslatorTest : public test::KeyboardFixture {
protected:
    static InputSourceRef source(const QString& id, QStringList languages,
                                 InputSource::Type type = InputSource::Type::KeyboardLayout,
                                 bool selectCapable = true) {
        auto s = std::make_shared<InputSource>(*SimInputSources::english());
        s->identifier = id;
        s->languages = std::move(languages);
        s->type = type;
        s->selectCapable = selectCapable;
        return s;
    }
};

TEST_F(LayoutTranslatorTest, PairTakesTheFirstUsableLayoutOfEachLanguage) {
    const auto en2 = source("en2", {"en", "fr"});
    const auto palette = source("palette", {"ru"}, InputSource::Type::Palette);
    const auto notSelectable = source("ru0", {"ru"}, InputSource::Type::KeyboardLayout, false);
    const auto enGB = source("en-GB", {"en-GB"});
    inputSources->setSources(
        {enGB, palette, notSelectable, en2, SimInputSources::english(), SimInputSources::russian()});
    auto pair = LayoutTranslator::enabledEnglishAndRussian(inputSources.get());
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->en->identifier, "en2");
    EXPECT_EQ(pair->ru->identifier, "xkb:ru");

    inputSources->setSources({SimInputSources::english()});
    EXPECT_FALSE(LayoutTranslator::enabledEnglishAndRussian(inputSources.get()));
}

TEST_F(LayoutTranslatorTest, CharacterForKeyInLayout) {
    const auto ru = SimInputSources::russian();
    EXPECT_EQ(LayoutTranslator::character(50, ru, false), U'ё');
    EXPECT_EQ(LayoutTranslator::character(50, ru, true), U'Ё');
    EXPECT_EQ(LayoutTranslator::character(5, SimInputSources::english(), false), U'g');
    auto intl = SimInputSources::layoutSource("intl", "U.S. International", "us", "intl", {"en"});
    EXPECT_FALSE(LayoutTranslator::character(39, intl, false)); // dead key
    auto noLayout = std::make_shared<InputSource>();
    EXPECT_FALSE(LayoutTranslator::character(5, noLayout, false));
    EXPECT_FALSE(LayoutTranslator::character(200, ru, false));
}

TEST_F(LayoutTranslatorTest, SwitchingCyclesThroughEnabledLayouts) {
    const auto a = source("A", {"en"}), b = source("B", {"de"}), c = source("C", {"fr"});
    const auto disabled = [&] {
        auto s = std::make_shared<InputSource>(*source("D", {"it"}));
        s->enabled = false;
        return InputSourceRef(s);
    }();
    inputSources->setSources({a, b, disabled, c});
    inputSources->setCurrent(b);
    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        LanguageSwitcher::switchToNextInputSource(inputSources.get());
        seen << currentSourceID();
    }
    EXPECT_EQ(seen, (QStringList{"C", "A", "B"}));

    inputSources->setCurrent(source("palette", {}, InputSource::Type::Palette));
    LanguageSwitcher::switchToNextInputSource(inputSources.get());
    EXPECT_EQ(currentSourceID(), "A");

    inputSources->setSources({a});
    LanguageSwitcher::switchToNextInputSource(inputSources.get());
    EXPECT_EQ(currentSourceID(), "A");
}

TEST_F(LayoutTranslatorTest, LanguageCodeOfTheCurrentSource) {
    struct Case {
        QStringList languages;
        std::optional<QString> code;
    };
    const Case cases[] = {
        {{"ru"}, "ru"},     {{"sr-Latn", "en"}, "sr"}, {{"EN-us"}, "en"},
        {{}, std::nullopt}, {{"-"}, std::nullopt},
    };
    for (const Case& c : cases) {
        inputSources->setCurrent(source("x", c.languages));
        EXPECT_EQ(LanguageSwitcher::currentLanguageCode(inputSources.get()), c.code)
            << c.languages.join(',').toStdString();
    }
    inputSources->setCurrent(nullptr);
    EXPECT_FALSE(LanguageSwitcher::currentLanguageCode(inputSources.get()));
}

TEST_F(LayoutTranslatorTest, ChangesAreObservedOnTheMainQueue) {
    int changes = 0;
    LanguageSwitcher::observeInputSourceChanges(inputSources.get(), [&] { ++changes; });
    LanguageSwitcher::switchToNextInputSource(inputSources.get());
    EXPECT_EQ(changes, 0);
    scheduler().runPending();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(currentSourceID(), "xkb:ru");
}

} // namespace

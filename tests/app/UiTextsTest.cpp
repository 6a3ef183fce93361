// The Russian table holds every translatable interface text with its English source: both sides
// name what the Linux build acts on, and every entry is translated.
#include "support/ForeignTerms.h"
#include "support/TableTranslator.h"

#include <gtest/gtest.h>

namespace tovrika::test {
namespace {

TEST(UiTexts, TheRussianTableNamesNoPartOfTheOtherSystem) {
    int messages = 0;
    const QString error = readTsTable(
        QStringLiteral(TOVRIKA_SOURCE_DIR "/Resources/translations/tovrika_ru.ts"), [&](const TsMessage& m) {
            ++messages;
            SCOPED_TRACE((m.context + ": " + m.source).toStdString());
            EXPECT_FALSE(m.type == QLatin1String("unfinished") || m.translation.isEmpty());
            for (const QString& text : {m.source, m.translation}) {
                EXPECT_EQ(foreignTerms(text), QStringList()) << text.toStdString();
            }
        });
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_GT(messages, 500);
}

TEST(UiTexts, TheTermsAreFoundWhereverTheyStand) {
    const struct {
        const char* text;
        QStringList terms;
    } cases[] = {
        {"Capture screen area to clipboard (⌥⇧S)", {"⌥", "⇧"}},
        {"Open in Finder", {"Finder"}},
        {"Hide & lock the Dock", {"Dock"}},
        {"Stage Manager thumbnails on the right", {"Stage Manager"}},
        {"Create web app from URL (Safari)…", {"Safari"}},
        {"Apple logo", {"Apple"}},
        {"the Mac heats up more", {"Mac"}},
        {"Cmd+Shift → switch language", {"Cmd"}},
        {"Without it macOS does not let the app see the keyboard", {"macOS"}},
        {"iOS-style icon", {"iOS"}},
        {"Open Privacy & Security, then Input Monitoring", {"Privacy & Security", "Input Monitoring"}},
        {"Privacy &amp; Security", {"Privacy &amp; Security"}},
        // Words that only contain a name are not names.
        {"Docker, Finders, Macintosh, chaos", {}},
        {"Capture screen area to clipboard (Alt+Shift+S)", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(foreignTerms(QString::fromUtf8(c.text)), c.terms) << c.text;
}

} // namespace
} // namespace tovrika::test

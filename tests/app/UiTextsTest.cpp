// The Russian table holds every translatable interface text with its English source: both sides
// name what the Linux build acts on, and every entry is translated.
#include "support/ForeignTerms.h"

#include <QFile>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace tovrika::test {
namespace {

TEST(UiTexts, TheRussianTableNamesNoPartOfTheOtherSystem) {
    QFile file(QStringLiteral(TOVRIKA_SOURCE_DIR "/Resources/translations/tovrika_ru.ts"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(file.readAll());
    QString context, source;
    int messages = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
            ++messages;
        } else if (xml.name() == QLatin1String("translation")) {
            const bool unfinished = xml.attributes().value("type") == QLatin1String("unfinished");
            const QString translation = xml.readElementText();
            SCOPED_TRACE((context + ": " + source).toStdString());
            EXPECT_FALSE(unfinished || translation.isEmpty());
            for (const QString& text : {source, translation}) {
                EXPECT_EQ(foreignTerms(text), QStringList()) << text.toStdString();
            }
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " at line " << xml.lineNumber();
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

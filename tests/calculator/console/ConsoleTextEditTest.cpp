// The change between two console texts and its application: what a save writes and what a
// restart replays must give back exactly the text that was saved, runs and images included.
#include "calculator/console/ConsoleText.h"

#include <gtest/gtest.h>
#include <random>

using namespace tovrika;
namespace ct = tovrika::consoletext;

namespace {

QByteArray png(char tag) {
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + tag;
}

ConsoleSpan run(qsizetype start, qsizetype length, qint64 unit) {
    ConsoleSpan s;
    s.start = start;
    s.length = length;
    s.blockUnit = unit;
    return s;
}

ConsoleSpan bold(qsizetype start, qsizetype length) {
    ConsoleSpan s;
    s.start = start;
    s.length = length;
    s.bold = true;
    return s;
}

// Characters with an attribute id each (0: none) and the image tags of the U+FFFC characters:
// the runs are made the way a capture makes them, neighbours with equal attributes joined.
ConsoleText made(const QString& text, const QList<int>& attributes, const QByteArray& imageTags = {}) {
    ConsoleText t;
    t.text = text;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int a = i < attributes.size() ? attributes[i] : 0;
        if (a == 0) continue;
        if (!t.spans.isEmpty() && t.spans.last().start + t.spans.last().length == i &&
            t.spans.last().blockUnit == a)
            ++t.spans.last().length;
        else
            t.spans.append(run(i, 1, a));
    }
    qsizetype tag = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == QChar::ObjectReplacementCharacter)
            t.images.append({i, png(tag < imageTags.size() ? imageTags[tag++] : 'x')});
    return t;
}

} // namespace

TEST(ConsoleTextEdit, TheSmallestChangeGivesBackTheNewText) {
    const QString img(QChar::ObjectReplacementCharacter);
    struct Case {
        const char* name;
        ConsoleText old, now;
        qsizetype at, remove;
        QString inserted;
    };
    const Case cases[] = {
        {"a block appended", ConsoleText{"a=1\n", {run(0, 3, 1)}, {}},
         ConsoleText{"a=1\nb=2\n", {run(0, 3, 1), run(4, 3, 2)}, {}}, 4, 0, "b=2\n"},
        {"the same characters made bold", ConsoleText{"abc", {}, {}}, ConsoleText{"abc", {bold(1, 1)}, {}}, 1,
         1, "b"},
        {"an image with other pixels", ConsoleText{"x" + img + "y", {}, {{1, png('a')}}},
         ConsoleText{"x" + img + "y", {}, {{1, png('b')}}}, 1, 1, img},
        {"a character out of a run: its two halves become one",
         ConsoleText{"aaXbb", {bold(0, 2), bold(3, 2)}, {}}, ConsoleText{"aabb", {bold(0, 4)}, {}}, 2, 1, ""},
        {"plain text typed into a run", ConsoleText{"abcd", {bold(0, 4)}, {}},
         ConsoleText{"abXcd", {bold(0, 2), bold(3, 2)}, {}}, 2, 0, "X"},
        {"a block taken out of the middle, the images after it move",
         made("a" + img + "\nb" + img + "\nc" + img + "\n", {1, 1, 1, 2, 2, 2, 3, 3, 3}, "abc"),
         made("a" + img + "\nc" + img + "\n", {1, 1, 1, 3, 3, 3}, "ac"), 3, 3, ""},
        {"a run's attribute changed in the middle of equal text", made("xyzxyz", {1, 1, 1, 1, 1, 1}),
         made("xyzxyz", {1, 1, 2, 2, 1, 1}), 2, 2, "zx"},
        {"everything replaced", made("abc", {1, 1, 1}), made("xy", {}), 0, 3, "xy"},
        {"emptied", made("abc", {1, 1, 1}), ConsoleText{}, 0, 3, ""},
        {"from nothing", ConsoleText{}, made("ab" + img, {2, 2, 2}, "q"), 0, 0, "ab" + img},
    };
    for (const Case& c : cases) {
        const auto edit = ct::diff(c.old, c.now);
        ASSERT_TRUE(edit.has_value()) << c.name;
        EXPECT_EQ(edit->at, c.at) << c.name;
        EXPECT_EQ(edit->remove, c.remove) << c.name;
        EXPECT_EQ(edit->insert.text, c.inserted) << c.name;
        ConsoleText applied = c.old;
        ASSERT_TRUE(ct::apply(applied, *edit)) << c.name;
        EXPECT_EQ(applied, c.now) << c.name;
    }
    EXPECT_FALSE(ct::diff(made("a" + img, {1, 1}, "z"), made("a" + img, {1, 1}, "z")).has_value());
}

TEST(ConsoleTextEdit, AnEditThatDoesNotFitChangesNothing) {
    const ConsoleText original = made("abc", {1, 1, 0});
    for (const ConsoleTextEdit& edit : {ConsoleTextEdit{4, 0, {}}, ConsoleTextEdit{2, 2, {}},
                                        ConsoleTextEdit{-1, 1, {}}, ConsoleTextEdit{1, -1, {}}}) {
        ConsoleText t = original;
        EXPECT_FALSE(ct::apply(t, edit)) << edit.at << " " << edit.remove;
        EXPECT_EQ(t, original);
    }
}

// Random texts, each changed at random places: the change found and applied always gives the new
// text, with its runs joined as a capture joins them, and never reaches into what both share; so
// does the change found for a part of the text.
TEST(ConsoleTextEdit, RandomChangesComeBackExactly) {
    std::mt19937 random(20260115);
    const QString alphabet = QStringLiteral("ab\n") + QChar::ObjectReplacementCharacter;
    auto randomText = [&](int length) {
        QString text;
        QList<int> attributes;
        QByteArray tags;
        for (int i = 0; i < length; ++i) {
            const QChar c = alphabet[random() % alphabet.size()];
            text += c;
            attributes.append(int(random() % 3));
            if (c == QChar::ObjectReplacementCharacter) tags += char('a' + random() % 2);
        }
        return std::tuple{text, attributes, tags};
    };
    for (int round = 0; round < 2000; ++round) {
        auto [text, attributes, tags] = randomText(int(random() % 30));
        const ConsoleText old = made(text, attributes, tags);
        // Up to three pieces of the text replaced by random ones.
        for (int k = int(random() % 3) + 1; k > 0; --k) {
            const qsizetype at = text.isEmpty() ? 0 : random() % (text.size() + 1);
            const qsizetype remove = random() % (text.size() - at + 1);
            auto [pieceText, pieceAttributes, pieceTags] = randomText(int(random() % 6));
            text.replace(at, remove, pieceText);
            attributes = attributes.mid(0, at) + pieceAttributes + attributes.mid(at + remove);
            // Any image may get another picture too.
            tags.clear();
            for (QChar c : text)
                if (c == QChar::ObjectReplacementCharacter) tags += char('a' + random() % 2);
        }
        const ConsoleText now = made(text, attributes, tags);
        const auto edit = ct::diff(old, now);
        ConsoleText applied = old;
        if (edit) {
            ASSERT_TRUE(ct::apply(applied, *edit)) << "round " << round;
            // Nothing the two texts share at their ends is part of the change.
            const ConsoleText before = ct::slice(old, 0, edit->at);
            EXPECT_EQ(before, ct::slice(now, 0, edit->at)) << "round " << round;
        }
        ASSERT_EQ(applied, now) << "round " << round;

        // A part of the old text replaced by the new one: the smallest change says the same.
        const qsizetype begin = random() % (old.text.size() + 1);
        const qsizetype end = begin + random() % (old.text.size() - begin + 1);
        ConsoleText expected = old;
        ASSERT_TRUE(ct::apply(expected, ConsoleTextEdit{begin, end - begin, now}));
        ConsoleText partly = old;
        if (const auto e = ct::diff(old, begin, end, now)) {
            EXPECT_GE(e->at, begin) << "round " << round;
            EXPECT_LE(e->at + e->remove, end) << "round " << round;
            ASSERT_TRUE(ct::apply(partly, *e)) << "round " << round;
        }
        ASSERT_EQ(partly, expected) << "round " << round;
    }
}

TEST(ConsoleTextEdit, ASliceCutsRunsAndKeepsItsImages) {
    const QString img(QChar::ObjectReplacementCharacter);
    const ConsoleText t = made("ab" + img + "cd", {1, 1, 1, 2, 0}, "k");
    EXPECT_EQ(ct::slice(t, 1, 3), made("b" + img + "c", {1, 1, 2}, "k"));
    EXPECT_EQ(ct::slice(t, 4, 10), made("d", {0}));
    EXPECT_EQ(ct::slice(t, 9, 2), ConsoleText{});
}

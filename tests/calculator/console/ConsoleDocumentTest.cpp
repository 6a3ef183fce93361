#include "calculator/console/ConsoleDocument.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

using namespace tovrika;
using namespace tovrika::consoledoc;

namespace {

const QByteArray kPng("\x89PNG\r\n\x1a\n\0\0\0\rIHDR fake", 21);

ConsoleDocument sampleDocument() {
    ConsoleDocument doc;
    doc.log.text = QStringLiteral("Notes\na = 2+3\n\uFFFC\n▸ plot: sin(x)\n");
    ConsoleSpan block;
    block.start = 6;
    block.length = 7;
    block.blockUnit = 40;
    block.blockSource = QStringLiteral("a = 2+3");
    block.align = ConsoleAlign::Center;
    ConsoleSpan plot;
    plot.start = 14;
    plot.length = 1;
    plot.blockUnit = 41;
    plot.blockSource = QStringLiteral("plot(sin(x))");
    plot.blockPlot = QStringLiteral("sin(x)");
    ConsoleSpan entry;
    entry.start = 16;
    entry.length = 14;
    entry.logIndex = 3;
    entry.link = QStringLiteral("ostplot://plot?e=sin%28x%29");
    entry.fontFamily = QStringLiteral("monospace");
    entry.fontSize = 12;
    entry.bold = entry.underline = true;
    entry.color = QStringLiteral("#30b0c7");
    // Struck-through superscript text ("No" of "Notes").
    ConsoleSpan scripted;
    scripted.start = 0;
    scripted.length = 2;
    scripted.fontSize = 8.4;
    scripted.strikethrough = true;
    scripted.baselineOffset = 4.2;
    doc.log.spans = {scripted, block, plot, entry};
    doc.log.images = {{14, kPng}};
    doc.vars = {{QStringLiteral("a"), 5}, {QStringLiteral("big"), std::numeric_limits<double>::infinity()}};
    doc.funcs = {{QStringLiteral("f"), QStringLiteral("sin(2x)")}};
    ConsoleText frame{QStringLiteral("\uFFFC"), {}, {{0, kPng}}};
    doc.hiddenFrames = {{40, frame}};
    return doc;
}

// Replaces one JSON field of the encoded sample at a dotted path ("log.spans.0.start").
QByteArray withField(const QString& path, const QJsonValue& value) {
    QJsonObject top = QJsonDocument::fromJson(encode(sampleDocument())).object();
    const QStringList parts = path.split(u'.');
    std::function<QJsonValue(QJsonValue, int)> set = [&](QJsonValue node, int i) -> QJsonValue {
        if (i == parts.size()) return value;
        if (node.isArray()) {
            QJsonArray a = node.toArray();
            const int k = parts[i].toInt();
            a[k] = set(a[k], i + 1);
            return a;
        }
        QJsonObject o = node.toObject();
        o[parts[i]] = set(o.value(parts[i]), i + 1);
        return o;
    };
    return QJsonDocument(set(top, 0).toObject()).toJson();
}

} // namespace

TEST(ConsoleDocumentFormat, RoundTripKeepsBlocksLogEntriesImagesAndInterpreter) {
    const ConsoleDocument doc = sampleDocument();
    const auto back = decode(encode(doc));
    ASSERT_TRUE(back.ok()) << back.error().message.toStdString();
    EXPECT_EQ(*back, doc);
    // Block ids and log indexes stay apart: the log entry has no block id, the block no index.
    EXPECT_FALSE(back->log.spans[3].blockUnit);
    EXPECT_EQ(back->log.spans[3].logIndex, 3);
    EXPECT_FALSE(back->log.spans[1].logIndex);
    EXPECT_EQ(back->log.largestBlockId(), 41);
}

TEST(ConsoleDocumentFormat, DamagedOrHostileInputIsRejectedWithAMessage) {
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"not json", QByteArray("\x89PNG garbage")},
        {"json array", QByteArray("[1,2]")},
        {"other format", withField("format", "something-else")},
        {"newer version", withField("version", kFormatVersion + 1)},
        {"strike not bool", withField("log.spans.0.strike", 1)},
        {"baseline text", withField("log.spans.0.baseline", "up")},
        {"baseline too far", withField("log.spans.0.baseline", -1e6)},
        {"version text", withField("version", "1")},
        {"unknown top field", withField("class", "QObject")},
        {"empty log", withField("log.text", "")},
        {"log not object", withField("log", "text")},
        {"span past end", withField("log.spans.3.length", 500)},
        {"negative start", withField("log.spans.0.start", -1)},
        {"fractional block id", withField("log.spans.1.blockUnit", 1.5)},
        {"block id zero", withField("log.spans.1.blockUnit", 0)},
        {"overlapping spans", withField("log.spans.2.start", 7)},
        {"unknown span field", withField("log.spans.0.type", "NSObject")},
        {"block source number", withField("log.spans.1.blockSource", 7)},
        {"huge font", withField("log.spans.3.size", 1e9)},
        {"bad alignment", withField("log.spans.1.align", 9)},
        {"image not at image char", withField("log.images.0.at", 0)},
        {"image past end", withField("log.images.0.at", 10000)},
        {"image not png",
         withField("log.images.0.png", QString::fromLatin1(QByteArray("GIF89a").toBase64()))},
        {"image bad base64", withField("log.images.0.png", "!!!!")},
        {"var not number", withField("vars.a", "5; rm")},
        {"var bad name", withField("vars", QJsonObject{{"1x", 2}})},
        {"func not text", withField("funcs.f", 3)},
        {"frames not list", withField("hiddenFrames", QJsonObject{})},
        {"frame bad id", withField("hiddenFrames.0.id", -4)},
        {"frame bad text", withField("hiddenFrames.0.text.text", 12)},
        {"deep nesting", QByteArray(100000, '[') + QByteArray(100000, ']')},
        {"too large", QByteArray(kMaxFileBytes + 1, ' ')},
    };
    for (const auto& c : cases) {
        const auto result = decode(c.bytes);
        EXPECT_FALSE(result.ok()) << c.name;
        if (!result.ok()) {
            EXPECT_FALSE(result.error().message.isEmpty()) << c.name;
        }
    }
    EXPECT_TRUE(decode(encode(sampleDocument())).ok()); // the fixture itself is sound
}

TEST(ConsoleDocumentFormat, VersionOneFilesWithoutTheNewRunFieldsStillLoad) {
    ConsoleDocument doc = sampleDocument();
    doc.log.spans.removeFirst();
    QJsonObject top = QJsonDocument::fromJson(encode(doc)).object();
    EXPECT_EQ(top.value("version").toInt(), kFormatVersion);
    top["version"] = 1;
    const auto back = decode(QJsonDocument(top).toJson());
    ASSERT_TRUE(back.ok()) << back.error().message.toStdString();
    EXPECT_EQ(*back, doc);
    EXPECT_FALSE(back->log.spans[0].strikethrough);
    EXPECT_EQ(back->log.spans[0].baselineOffset, 0);
}

TEST(ConsoleDocumentFormat, FramesOfTheSavedStateRoundTripAndRejectDamage) {
    const auto frames = sampleDocument().hiddenFrames;
    const auto back = decodeFrames(encodeFrames(frames));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, frames);
    EXPECT_FALSE(decodeFrames(QByteArray("{\"format\":\"tovrika-console-document\",\"version\":1,"
                                         "\"hiddenFrames\":[{\"id\":1,\"text\":{\"text\":\"x\",\"images\":"
                                         "[{\"at\":0,\"png\":\"\"}]}}]}"))
                     .ok());
}

TEST(ConsoleDocumentFormat, AtomicWriteReplacesWholeFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.nml");
    ASSERT_TRUE(writeFileAtomically(path, QByteArray(5000, 'x')).ok());
    ASSERT_TRUE(writeFileAtomically(path, "short").ok());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("short"));
    EXPECT_FALSE(writeFileAtomically(dir.filePath("missing/dir/a.nml"), "x").ok());
}

TEST(ConsoleDocumentFormat, DefaultFileName) {
    EXPECT_EQ(defaultFileName(QDateTime(QDate(2025, 3, 14), QTime(9, 26))),
              QStringLiteral("matlab-session-2025-03-14-0926.nml"));
}

TEST(ConsolePlotLinks, ReferencesInPlainTextBecomeLinks) {
    ScriptEvaluator ev;
    ev.run(QStringLiteral("g(x) = x^2 + 1"));
    ev.run(QStringLiteral("h(x) = nosuchthing(x"));
    const struct {
        QString line;
        QString linked; // the text the link covers, empty for none
        QString expression;
        QString url;
    } cases[] = {
        {"↗ plot(sin(x))", "↗ plot(sin(x))", "sin(x)", "ostplot://plot?e=sin%28x%29"},
        {"↗ plot(sin(x)*(1+x))", "↗ plot(sin(x)*(1+x))", "sin(x)*(1+x)",
         "ostplot://plot?e=sin%28x%29%2A%281%2Bx%29"},
        {"↗ (x^2+1) tail", "↗ (x^2+1)", "x^2+1", "ostplot://plot?e=x%5E2%2B1"},
        {"↗ plot(foo(", "", "", ""},
        {"↗ no parenthesis", "", "", ""},
        {"▸ curve: x^2 - 1", "▸ curve: x^2 - 1", "x^2 - 1", "ostplot://plot?e=x%5E2%20%2D%201"},
        {"▸ a: b: x", "▸ a: b: x", "x", "ostplot://plot?e=x"},
        {"▸ plot: )(", "", "", ""},
        {"▸ g: g", "▸ g: g", ev.expandForPlot("g", 0), QString()},
        {"curve: x^2 without marker", "", "", ""},
    };
    for (const auto& c : cases) {
        const QString text = QStringLiteral("before\n") + c.line + QStringLiteral("\nafter");
        const auto links = findPlotLinks(text, ev);
        if (c.linked.isEmpty()) {
            EXPECT_TRUE(links.isEmpty()) << c.line.toStdString();
            continue;
        }
        ASSERT_EQ(links.size(), 1) << c.line.toStdString();
        EXPECT_EQ(text.mid(links[0].start, links[0].length), c.linked) << c.line.toStdString();
        EXPECT_EQ(links[0].expression, c.expression) << c.line.toStdString();
        if (!c.url.isEmpty()) {
            EXPECT_EQ(links[0].url, c.url) << c.line.toStdString();
        }
    }
    EXPECT_NE(ev.expandForPlot("g", 0), QStringLiteral("g")); // the user function was inlined
}

TEST(ConsolePlotLinks, ReattachStylesOnlyTheLinkedRunsAndKeepsOthers) {
    ScriptEvaluator ev;
    ConsoleText doc{QStringLiteral("ab\n↗ plot(x)\ncd"), {}, {}};
    ConsoleSpan bold;
    bold.start = 0;
    bold.length = 5; // runs into the link
    bold.bold = true;
    bold.color = QStringLiteral("#ff0000");
    doc.spans = {bold};
    reattachPlotLinks(doc, ev);
    ASSERT_EQ(doc.spans.size(), 3);
    EXPECT_EQ(doc.spans[0].start, 0);
    EXPECT_EQ(doc.spans[0].length, 3);
    EXPECT_TRUE(doc.spans[0].link.isEmpty());
    EXPECT_EQ(doc.spans[1].start, 3);
    EXPECT_EQ(doc.spans[1].length, 2);
    EXPECT_EQ(doc.spans[2].start, 5);
    EXPECT_EQ(doc.text.mid(3, doc.spans[1].length + doc.spans[2].length), QStringLiteral("↗ plot(x)"));
    for (int i : {1, 2}) {
        EXPECT_EQ(doc.spans[i].link, QStringLiteral("ostplot://plot?e=x"));
        EXPECT_TRUE(doc.spans[i].underline);
    }
    EXPECT_TRUE(decode(encode(ConsoleDocument{doc, {}, {}, {}})).ok());
}

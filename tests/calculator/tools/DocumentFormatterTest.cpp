// The viewer's recognition, Format and Minify, against the JSON parsing suite and xmllint.
#include "calculator/tools/DocumentFormatter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using namespace tovrika;

namespace {

QByteArray readFile(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

QStringList suiteFiles(const char* prefix) {
    QDir dir(QStringLiteral(TOVRIKA_JSON_SUITE));
    return dir.entryList({QString::fromLatin1(prefix) + QStringLiteral("*.json")}, QDir::Files);
}

TEST(JsonSuite, AcceptsEveryYCaseWithAContainerAtTheTop) {
    const QStringList files = suiteFiles("y_");
    ASSERT_GT(files.size(), 80);
    int containers = 0;
    for (const QString& name : files) {
        const QByteArray bytes = readFile(QStringLiteral(TOVRIKA_JSON_SUITE "/") + name);
        const QByteArray trimmed = bytes.trimmed();
        // A bare number, string or literal at the top is valid JSON but not a document here.
        const bool container = trimmed.startsWith('{') || trimmed.startsWith('[');
        containers += container;
        const auto minified = DocumentFormatter::formatJSON(bytes, false);
        EXPECT_EQ(minified.has_value(), container) << name.toStdString();
        if (!minified) continue;
        // Pretty output reads back to the same document.
        const auto pretty = DocumentFormatter::formatJSON(bytes, true);
        ASSERT_TRUE(pretty) << name.toStdString();
        EXPECT_EQ(DocumentFormatter::formatJSON(pretty->toUtf8(), false), minified) << name.toStdString();
        EXPECT_EQ(DocumentFormatter::formatJSON(minified->toUtf8(), false), minified) << name.toStdString();
    }
    EXPECT_GT(containers, 70);
}

TEST(JsonSuite, RejectsEveryNCase) {
    const QStringList files = suiteFiles("n_");
    ASSERT_GT(files.size(), 150);
    for (const QString& name : files)
        EXPECT_FALSE(DocumentFormatter::isJSON(readFile(QStringLiteral(TOVRIKA_JSON_SUITE "/") + name)))
            << name.toStdString();
}

TEST(Json, RejectsBytesThatAreNotUtf8AndDeepNesting) {
    const QList<QByteArray> bad = {
        QByteArray("[\"\xff\"]"),         // not UTF-8 at all
        QByteArray("[\"\xc0\xaf\"]"),     // overlong slash
        QByteArray("[\"\xed\xa0\x80\"]"), // an encoded surrogate
        QByteArray("[\"\xe2\x82\"]"),     // cut short
        QByteArray("\xef\xbb\xbf[]"),     // a byte order mark
        QByteArray(100000, '['),          // would exhaust the stack of a naive reader
    };
    for (const QByteArray& b : bad)
        EXPECT_FALSE(DocumentFormatter::isJSON(b)) << b.left(20).toHex().toStdString();
    QByteArray deepButFine = QByteArray(200, '[') + QByteArray(200, ']');
    EXPECT_TRUE(DocumentFormatter::isJSON(deepButFine));
}

struct JsonCase {
    const char* input;
    const char* pretty;
    const char* minified;
};

TEST(Json, FormatAndMinify) {
    const JsonCase cases[] = {
        {R"({"b":1,"a":[true,null]})", "{\n  \"a\": [\n    true,\n    null\n  ],\n  \"b\": 1\n}",
         R"({"a":[true,null],"b":1})"},
        // Number text stays as typed: digits beyond double precision, exponents, fractions.
        {R"([12345678901234567890123, 9007199254740993, 1.50, -0, 1E400, 2e-3])",
         "[\n  12345678901234567890123,\n  9007199254740993,\n  1.50,\n  -0,\n  1E400,\n  2e-3\n]",
         "[12345678901234567890123,9007199254740993,1.50,-0,1E400,2e-3]"},
        // Slashes unescaped; other escapes normalised; non-ASCII written as itself.
        {R"({"url":"http:\/\/x.org/a","t":"\u00e9\n\"\\\u0001"})",
         "{\n  \"t\": \"é\\n\\\"\\\\\\u0001\",\n  \"url\": \"http://x.org/a\"\n}",
         R"({"t":"é\n\"\\\u0001","url":"http://x.org/a"})"},
        {R"({ "e" : {}, "f" : [ ] })", "{\n  \"e\": {},\n  \"f\": []\n}", R"({"e":{},"f":[]})"},
        // A repeated key keeps its last value.
        {R"({"k":1,"k":2})", "{\n  \"k\": 2\n}", R"({"k":2})"},
        // A lone surrogate from an escape survives as an escape.
        {R"(["\ud800x"])", "[\n  \"\\ud800x\"\n]", R"(["\ud800x"])"},
    };
    for (const auto& c : cases) {
        const QByteArray in(c.input);
        EXPECT_EQ(DocumentFormatter::formatJSON(in, true), QString::fromUtf8(c.pretty)) << c.input;
        EXPECT_EQ(DocumentFormatter::formatJSON(in, false), QString::fromUtf8(c.minified)) << c.input;
    }
}

struct XmlCase {
    const char* name;
    const char* input;
    const char* pretty;
    const char* minified;
};

TEST(Xml, FormatAndMinify) {
    const XmlCase cases[] = {
        {"nesting", "<a><b><c/></b>  <d/></a>", "<a>\n  <b>\n    <c/>\n  </b>\n  <d/>\n</a>",
         "<a><b><c/></b><d/></a>"},
        {"prolog does not open a level",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE a>\n<!-- note -->\n<a>\n    <b/>\n</a>",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE a>\n<!-- note -->\n<a>\n  <b/>\n</a>",
         "<?xml version=\"1.0\"?><!DOCTYPE a><!-- note --><a><b/></a>"},
        {"attribute values are kept", "<a x=\"1 > 0\" y='line\n  two'><b z=\"&lt;p&gt;\"/></a>",
         "<a x=\"1 > 0\" y='line\n  two'>\n  <b z=\"&lt;p&gt;\"/>\n</a>",
         "<a x=\"1 > 0\" y='line\n  two'><b z=\"&lt;p&gt;\"/></a>"},
        {"comments are kept", "<a>\n<!-- a < b\n   > c -->\n<b/></a>",
         "<a>\n  <!-- a < b\n   > c -->\n  <b/>\n</a>", "<a><!-- a < b\n   > c --><b/></a>"},
        {"CDATA is kept", "<a><s><![CDATA[ if (a < b)\n  x(); ]]></s></a>",
         "<a>\n  <s><![CDATA[ if (a < b)\n  x(); ]]></s>\n</a>",
         "<a><s><![CDATA[ if (a < b)\n  x(); ]]></s></a>"},
        {"text keeps its edges", "<r>\n  <p>  two  spaces </p>\n  <q>x<i> y </i> z</q>\n</r>",
         "<r>\n  <p>  two  spaces </p>\n  <q>x<i> y </i> z</q>\n</r>",
         "<r><p>  two  spaces </p><q>x<i> y </i> z</q></r>"},
        {"DOCTYPE with an internal subset", "<!DOCTYPE a [\n  <!ENTITY e \"x > y\">\n]>\n<a><b>&e;</b></a>",
         "<!DOCTYPE a [\n  <!ENTITY e \"x > y\">\n]>\n<a>\n  <b>&e;</b>\n</a>",
         "<!DOCTYPE a [\n  <!ENTITY e \"x > y\">\n]><a><b>&e;</b></a>"},
        {"carriage returns inside a tag stay", "<a\r\n x=\"1\"><b/></a>", "<a\r\n x=\"1\">\n  <b/>\n</a>",
         "<a\r\n x=\"1\"><b/></a>"},
        {"empty and blank elements", "<a><b></b><c>   </c></a>", "<a>\n  <b></b>\n  <c>   </c>\n</a>",
         "<a><b></b><c>   </c></a>"},
    };
    for (const auto& c : cases) {
        const QString in = QString::fromUtf8(c.input);
        EXPECT_EQ(DocumentFormatter::formatXML(in, true), QString::fromUtf8(c.pretty)) << c.name;
        EXPECT_EQ(DocumentFormatter::formatXML(in, false), QString::fromUtf8(c.minified)) << c.name;
        // Formatting again changes nothing more.
        const auto pretty = DocumentFormatter::formatXML(in, true);
        ASSERT_TRUE(pretty) << c.name;
        EXPECT_EQ(DocumentFormatter::formatXML(*pretty, true), pretty) << c.name;
    }
}

QString nestedXml(int levels, const QString& inner = QString()) {
    return QStringLiteral("<a>").repeated(levels) + inner + QStringLiteral("</a>").repeated(levels);
}

// JSON and XML share one nesting limit, 512 levels of containers or elements, whatever the
// deepest level holds; deeper XML is refused with its own message instead of being indented (and,
// for minify, walked) level by level.
TEST(Xml, NestingIsLimitedLikeJson) {
    const QString deep = QStringLiteral("⚠︎ XML nested deeper than 512 levels");
    struct Case {
        int levels;
        bool accepted;
    };
    const Case cases[] = {{1, true}, {512, true}, {513, false}, {10000, false}, {100000, false}};
    for (const auto& c : cases) {
        // The deepest level empty, or holding values, which open no level of their own.
        const QByteArray open(c.levels, '['), close(c.levels, ']');
        const QByteArray objects =
            QByteArray("[").repeated(c.levels - 1) + "{\"k\":\"v\"}" + close.chopped(1);
        for (const QByteArray& json : {open + close, open + "1,\"two\",null" + close, objects}) {
            SCOPED_TRACE(json.right(30).constData());
            EXPECT_EQ(DocumentFormatter::isJSON(json), c.accepted) << c.levels;
            EXPECT_EQ(DocumentFormatter::isTooDeepJSON(json), !c.accepted) << c.levels;
            // Too deep JSON says so, not that the text is neither JSON nor XML.
            const DocumentTransform j = DocumentFormatter::transform(QString::fromLatin1(json), true);
            EXPECT_EQ(j.kind, c.accepted ? DocumentKind::json : DocumentKind::none) << c.levels;
            EXPECT_EQ(DocumentFormatter::status(j) ==
                          QStringLiteral("⚠︎ JSON nested deeper than 512 levels"),
                      !c.accepted)
                << DocumentFormatter::status(j).toStdString();
        }
        // The deepest level empty, holding text, or an empty element.
        for (const QString& xml : {nestedXml(c.levels), nestedXml(c.levels, QStringLiteral("text")),
                                   nestedXml(c.levels - 1, QStringLiteral("<b/>"))}) {
            SCOPED_TRACE(xml.right(30).toStdString());
            for (bool pretty : {true, false}) {
                const DocumentTransform t = DocumentFormatter::transform(xml, pretty);
                EXPECT_EQ(t.kind, c.accepted ? DocumentKind::xml : DocumentKind::none) << c.levels;
                EXPECT_EQ(t.tooDeep, !c.accepted) << c.levels;
                EXPECT_EQ(DocumentFormatter::status(t) == deep, !c.accepted)
                    << DocumentFormatter::status(t).toStdString();
                if (!c.accepted) {
                    EXPECT_TRUE(t.text.isEmpty());
                }
            }
            EXPECT_EQ(DocumentFormatter::formatXML(xml, false).has_value(), c.accepted) << c.levels;
        }
    }
    // The deepest accepted element sits on one line behind 511 levels of indentation.
    const auto pretty = DocumentFormatter::formatXML(nestedXml(512), true);
    ASSERT_TRUE(pretty);
    EXPECT_TRUE(pretty->contains(QLatin1Char('\n') + QString(2 * 511, QLatin1Char(' ')) +
                                 QStringLiteral("<a></a>\n")));
    EXPECT_EQ(DocumentFormatter::formatXML(nestedXml(512), false), nestedXml(512));
    // A malformed document is refused as such, also when it is deep.
    EXPECT_EQ(DocumentFormatter::checkXML(nestedXml(512).chopped(1)), DocumentFormatter::XmlCheck::malformed);
    EXPECT_EQ(DocumentFormatter::checkXML(nestedXml(600).chopped(1)), DocumentFormatter::XmlCheck::tooDeep);
}

// Every output line carries at most the indentation of the deepest level: the text of nested
// elements is written once, never again for each level around it.
TEST(Xml, OutputGrowsWithTheInputAtTheDeepestLevel) {
    const QString leaves = QStringLiteral("<b>x</b><c/>").repeated(5000) +
                           QStringLiteral("<m>text <i>with</i> <b>markup</b></m>").repeated(2000);
    // The markup inside <m> reaches the deepest level allowed.
    const QString doc = nestedXml(DocumentFormatter::maxDepth - 2, leaves);
    const auto pretty = DocumentFormatter::formatXML(doc, true);
    ASSERT_TRUE(pretty);
    const qsizetype lines = pretty->count(QLatin1Char('\n')) + 1;
    EXPECT_EQ(lines, 2 * (DocumentFormatter::maxDepth - 2) + 5000 * 2 + 2000);
    EXPECT_LE(pretty->size(), doc.size() + lines * (2 * DocumentFormatter::maxDepth + 1));
    const auto minified = DocumentFormatter::formatXML(*pretty, false);
    EXPECT_EQ(minified, doc);
}

// Deep indentation on many short lines multiplies a document's size: past maxOutput characters the
// result is refused with its own message instead of being written out in full.
TEST(Transform, ResultsLongerThanTheLimitAreRefused) {
    const int depth = DocumentFormatter::maxDepth - 1;
    // About 1,000 characters of indentation for each of the 50,000 items: 50 million in all.
    const QByteArray deepJson =
        QByteArray(depth, '[') + QByteArray("1,").repeated(49999) + "1" + QByteArray(depth, ']');
    const QString deepXml = nestedXml(depth - 1, QStringLiteral("<b/>").repeated(50000));
    const QString refused =
        QStringLiteral("⚠︎ The result would be longer than %L1 characters; the text is left as it was")
            .arg(DocumentFormatter::maxOutput);
    struct Case {
        const char* name;
        QString text;
        bool pretty;
        DocumentKind kind; // none: refused for its length
    };
    const Case cases[] = {
        {"deep JSON, Format", QString::fromLatin1(deepJson), true, DocumentKind::none},
        {"deep JSON, Minify", QString::fromLatin1(deepJson), false, DocumentKind::json},
        {"deep XML, Format", deepXml, true, DocumentKind::none},
        {"deep XML, Minify", deepXml, false, DocumentKind::xml},
    };
    for (const Case& c : cases) {
        const DocumentTransform t = DocumentFormatter::transform(c.text, c.pretty);
        EXPECT_EQ(t.kind, c.kind) << c.name;
        EXPECT_EQ(t.tooLong, c.kind == DocumentKind::none) << c.name;
        EXPECT_LE(t.text.size(), DocumentFormatter::maxOutput) << c.name;
        if (c.kind == DocumentKind::none) {
            EXPECT_EQ(DocumentFormatter::status(t), refused) << c.name;
        } else {
            EXPECT_EQ(t.text.size(), c.text.size()) << c.name;
        }
    }
    EXPECT_FALSE(DocumentFormatter::formatJSON(deepJson, true));
    EXPECT_FALSE(DocumentFormatter::formatXML(deepXml, true));
}

// Attributes are compared in a hash set, so the check costs in proportion to the text however
// many attributes an element has: one element of 20,000 or 100,000 attributes is read and written
// as typed, where comparing each with every other refused it (or took minutes). A repeated name
// and anything wrong with an attribute are still found wherever they stand.
TEST(Xml, ElementsWithManyAttributesAreReadInLinearTime) {
    const auto attributes = [](int from, int to, const QString& value = QStringLiteral("v")) {
        QString s;
        for (int k = from; k < to; ++k)
            s += QStringLiteral(" a%1=\"%2\"").arg(k).arg(value);
        return s;
    };
    const auto element = [&](int count, const QString& value = QStringLiteral("v")) {
        return QStringLiteral("<e") + attributes(0, count, value) + QStringLiteral("/>");
    };
    // 20,000 attributes with `extra` standing among them, past the first groups.
    const auto among = [&](const QString& extra) {
        return QStringLiteral("<r><e") + attributes(0, 9000) + extra + attributes(9000, 20000) +
               QStringLiteral("/></r>");
    };
    const auto doc = [](const QString& inner) {
        return QStringLiteral("<r>") + inner + QStringLiteral("</r>");
    };
    using Check = DocumentFormatter::XmlCheck;
    struct Case {
        const char* name;
        QString text;
        Check check;
    };
    const Case cases[] = {
        {"300 attributes", doc(element(300)), Check::wellFormed},
        {"4,096 attributes", doc(element(4096)), Check::wellFormed},
        {"20,000 attributes", doc(element(20000)), Check::wellFormed},
        {"100,000 attributes", doc(element(100000)), Check::wellFormed},
        {"100,000 attributes after 2 MB of text", doc(QString(2'000'000, u'x') + element(100000)),
         Check::wellFormed},
        {"500 elements of 300 attributes", doc(element(300).repeated(500)), Check::wellFormed},
        {"20,000 attributes on an open element",
         QStringLiteral("<r") + attributes(0, 20000) + QStringLiteral(" >text<b/></r>"), Check::wellFormed},
        {"20,000 attributes at the deepest level",
         QStringLiteral("<a>").repeated(DocumentFormatter::maxDepth - 1) + element(20000) +
             QStringLiteral("</a>").repeated(DocumentFormatter::maxDepth - 1),
         Check::wellFormed},
        {"spaces around the equals signs",
         QStringLiteral("<r") + attributes(0, 20000).replace("=", " = ") + QStringLiteral("/>"),
         Check::wellFormed},
        {"a declared entity far in",
         QStringLiteral("<!DOCTYPE r [<!ENTITY n \"name\">]>") + among(QStringLiteral(" b=\"&n;\"")),
         Check::wellFormed},
        // "=" inside values and comments counts for nothing.
        {"equals signs in values", doc(element(3, QStringLiteral("=").repeated(100000))), Check::wellFormed},
        {"equals signs in a comment",
         QStringLiteral("<r><!-- <e ") + QStringLiteral("a=1 ").repeated(100000) +
             QStringLiteral("> --></r>"),
         Check::wellFormed},
        {"a repeated attribute", QStringLiteral("<r a=\"1\" b=\"2\" a=\"3\"/>"), Check::malformed},
        {"a repeated prefixed attribute", QStringLiteral("<r xmlns:p=\"u\" p:a=\"1\" p:a=\"3\"/>"),
         Check::malformed},
        {"the first name repeated last", among(QStringLiteral(" a0=\"again\"")), Check::malformed},
        {"a name repeated in a later group", among(QStringLiteral(" a19999=\"again\"")), Check::malformed},
        {"a value with a <", among(QStringLiteral(" b=\"<\"")), Check::malformed},
        {"an undeclared entity", among(QStringLiteral(" b=\"&nowhere;\"")), Check::malformed},
        {"no space between attributes", among(QStringLiteral(" b=\"1\"c=\"2\"")), Check::malformed},
        {"a name that is no name", among(QStringLiteral(" 9b=\"1\"")), Check::malformed},
        {"an attribute without a value", among(QStringLiteral(" b")), Check::malformed},
        {"an unquoted value", among(QStringLiteral(" b=1")), Check::malformed},
        {"20,000 attributes of an element never closed",
         QStringLiteral("<r><e") + attributes(0, 20000) + QStringLiteral("></r>"), Check::malformed},
    };
    for (const Case& c : cases) {
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(DocumentFormatter::checkXML(c.text), c.check) << c.name;
        const DocumentTransform t = DocumentFormatter::transform(c.text, true);
        EXPECT_LT(timer.elapsed(), 3000) << c.name;
        EXPECT_EQ(t.kind == DocumentKind::xml, c.check == Check::wellFormed) << c.name;
        if (c.check == Check::malformed) {
            EXPECT_EQ(DocumentFormatter::status(t), QStringLiteral("⚠︎ Not valid JSON or XML")) << c.name;
        }
    }
    // Elements of 300 and 20,000 attributes are written as they were typed.
    for (const int count : {300, 20000}) {
        const auto pretty = DocumentFormatter::formatXML(doc(element(count)), true);
        ASSERT_TRUE(pretty) << count;
        EXPECT_EQ(*pretty, QStringLiteral("<r>\n  ") + element(count) + QStringLiteral("\n</r>"));
        EXPECT_EQ(DocumentFormatter::formatXML(*pretty, false), doc(element(count)));
    }
}

// An editor lays out every line it holds; lines past maxShownLine characters are cut in what it
// is given, and so is the text past maxShownText characters.
TEST(Shown, LongLinesAndLongTextsAreCut) {
    const qsizetype line = DocumentFormatter::maxShownLine;
    const QString pair = QStringLiteral("😀");
    struct Case {
        const char* name;
        QString text;
        QString shown; // empty: as it is
    };
    const QString manyLines =
        (QString(line, u'b') + u'\n').repeated(DocumentFormatter::maxShownText / line + 5);
    const Case cases[] = {
        {"short", QStringLiteral("{\n  \"a\": 1\n}\n"), QString()},
        {"a line at the limit", QString(line, u'a') + QStringLiteral("\nb"), QString()},
        {"a line one longer", QString(line + 1, u'a') + QStringLiteral("\nb"),
         QString(line, u'a') + QStringLiteral(" …\nb")},
        {"one 2 MB line", QString(2'000'000, u'c'), QString(line, u'c') + QStringLiteral(" …")},
        {"a pair across the cut", QString(line - 1, u'd') + pair + QStringLiteral("e"),
         QString(line - 1, u'd') + QStringLiteral(" …")},
    };
    for (const Case& c : cases) {
        const DocumentFormatter::Shown s = DocumentFormatter::shown(c.text);
        EXPECT_EQ(s.shortened, !c.shown.isEmpty()) << c.name;
        EXPECT_EQ(s.text, c.shown.isEmpty() ? c.text : c.shown) << c.name;
    }
    const DocumentFormatter::Shown many = DocumentFormatter::shown(manyLines);
    EXPECT_TRUE(many.shortened);
    EXPECT_LE(many.text.size(), DocumentFormatter::maxShownText + 2);
    EXPECT_TRUE(many.text.endsWith(QStringLiteral("\n …")));
    EXPECT_TRUE(manyLines.startsWith(many.text.chopped(2)));
}

TEST(Xml, ExternalEntitiesStayUnresolved) {
    const QString secret = QDir::temp().filePath(QStringLiteral("tovrika-viewer-entity.txt"));
    {
        QFile f(secret);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SECRET-CONTENT");
    }
    const QString doc =
        QStringLiteral("<!DOCTYPE r [<!ENTITY x SYSTEM \"file://%1\">]><r><v>&x;</v></r>").arg(secret);
    for (bool pretty : {true, false}) {
        const DocumentTransform t = DocumentFormatter::transform(doc, pretty);
        // Either way the file's content never reaches the editor.
        EXPECT_FALSE(t.text.contains(QLatin1String("SECRET-CONTENT")));
        if (t.kind == DocumentKind::xml) {
            EXPECT_TRUE(t.text.contains(QLatin1String("&x;")));
        }
    }
    QFile::remove(secret);
}

// Our well-formedness check agrees with xmllint on every case.
TEST(XmlProcess, WellFormednessAgreesWithXmllint) {
    const char* cases[] = {
        "<a/>",
        "<a><b></b></a>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a x='1'/>",
        "<a x=\"1\" x=\"2\"/>",
        "<a><b></a></b>",
        "<a></a><b></b>",
        "text only",
        "<a>&undefined;</a>",
        "<a>&amp;&lt;&#65;&#x42;</a>",
        "<a>&#0;</a>",
        "<a><!-- bad -- comment --></a>",
        "<a><![CDATA[ ]]> ]]></a>",
        "<a b=\"<\"/>",
        "<1a/>",
        "<a:b xmlns:a=\"urn:x\"/>",
        "<a:b/>", // an undeclared prefix is a namespace error, not a well-formedness one
        "<a>\x01</a>",
        "<?xml version=\"1.0\"?><?pi data?><a/><!-- tail -->",
        "<!DOCTYPE a [<!ENTITY e \"v\">]><a>&e;</a>",
        "<a></a>junk",
        "<a",
    };
    for (const char* c : cases) {
        QProcess lint;
        lint.start(QStringLiteral("xmllint"),
                   {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("-")});
        ASSERT_TRUE(lint.waitForStarted(60000)) << "xmllint (libxml2-utils) is needed";
        lint.write(c);
        lint.closeWriteChannel();
        ASSERT_TRUE(lint.waitForFinished(60000));
        const bool lintAccepts = lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0;
        EXPECT_EQ(DocumentFormatter::isWellFormedXML(QString::fromUtf8(c)), lintAccepts) << c;
    }
}

TEST(Transform, RecognitionAndStatus) {
    struct Case {
        const char* input;
        DocumentKind kind;
        bool empty;
    };
    const Case cases[] = {
        {"  \n\t ", DocumentKind::none, true},
        {"42", DocumentKind::none, false}, // a bare number is neither a document nor XML
        {"  {\"a\":1}  \n", DocumentKind::json, false},
        {"\n<a/>\n", DocumentKind::xml, false},
        {"{a:1}", DocumentKind::none, false},
    };
    for (const auto& c : cases) {
        const auto t = DocumentFormatter::transform(QString::fromUtf8(c.input), true);
        EXPECT_EQ(t.kind, c.kind) << c.input;
        EXPECT_EQ(t.empty, c.empty) << c.input;
    }
    EXPECT_EQ(DocumentFormatter::status(DocumentFormatter::transform(QStringLiteral(" "), true)),
              QStringLiteral("Nothing to format"));
    EXPECT_EQ(DocumentFormatter::status(DocumentFormatter::transform(QStringLiteral("42"), true)),
              QStringLiteral("⚠︎ Not valid JSON or XML"));
    // The count is of the new text, in user-perceived characters: the family emoji is one.
    const auto t = DocumentFormatter::transform(QStringLiteral("  [\"👨‍👩‍👧\"]  "), false);
    EXPECT_EQ(t.text, QStringLiteral("[\"👨‍👩‍👧\"]"));
    EXPECT_EQ(DocumentFormatter::status(t), QStringLiteral("JSON ✓  (5 chars)"));
    const auto x = DocumentFormatter::transform(QStringLiteral("<a>\n <b/>\n</a>"), false);
    EXPECT_EQ(DocumentFormatter::status(x), QStringLiteral("XML ✓  (%1 chars)").arg(x.text.size()));
}

} // namespace

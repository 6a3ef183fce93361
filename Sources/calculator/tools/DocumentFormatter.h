#pragma once
// The XML/JSON viewer's text work: recognising a document, pretty-printing and minifying it.
// Only the white space between markup changes: attribute values, comments, CDATA sections, text
// with content and the written form of JSON numbers are carried over as they were typed.
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <optional>

namespace tovrika {

enum class DocumentKind { none, json, xml };

struct DocumentTransform {
    DocumentKind kind = DocumentKind::none;     // none: nothing to format or not valid
    bool empty = false;                         // the text was empty or white space only
    bool tooDeep = false;                       // nested deeper than maxDepth (see deepKind)
    DocumentKind deepKind = DocumentKind::none; // which of JSON or XML was too deep
    bool tooLong = false;                       // the result would be longer than maxOutput
    QString text;                               // the new text when kind is json or xml
};

class DocumentFormatter {
public:
    // Levels of nesting accepted in JSON (containers; the values in the deepest are no level of
    // their own) and XML (elements); deeper documents are refused, which bounds the stack and the
    // indentation of every output line.
    static constexpr int maxDepth = 512;
    // The reader compares each attribute of an element with every other; an element's attributes
    // are handed to it in groups of this many, and compared across the groups in a hash set, so the
    // check costs in proportion to the text however many attributes an element has.
    static constexpr int attributeGroup = 64;
    // Characters of a result: deep indentation repeated on many short lines could otherwise turn
    // a small document into gigabytes.
    static constexpr qsizetype maxOutput = 32'000'000;
    // The largest file Open file… reads: a document of 8 MB takes seconds and some hundred
    // megabytes to read and format, and its formatted text comes near maxOutput.
    static constexpr qint64 maxOpenBytes = 8 * 1024 * 1024;

    // JSON (object or array at the top, RFC 8259 otherwise) written with keys sorted and
    // slashes unescaped; nothing when the bytes are not such JSON or the result would be longer
    // than maxOutput.
    static std::optional<QString> formatJSON(const QByteArray& utf8, bool pretty);
    static bool isJSON(const QByteArray& utf8) { return formatJSON(utf8, false).has_value(); }
    // True when the bytes open containers deeper than maxDepth before anything else is wrong.
    static bool isTooDeepJSON(const QByteArray& utf8);

    // Well-formed XML re-indented (pretty) or with the white space between markup removed;
    // nothing when the text is not well-formed, is refused by a limit above, or the result would
    // be longer than maxOutput. External entities are never resolved.
    static std::optional<QString> formatXML(const QString& text, bool pretty);
    static bool isWellFormedXML(const QString& text);
    enum class XmlCheck { wellFormed, malformed, tooDeep };
    static XmlCheck checkXML(const QString& text);

    // JSON first, XML only when the text is not JSON; the text trimmed of white space first.
    static DocumentTransform transform(const QString& text, bool pretty);

    // What an editor lays out quickly: a line longer than maxShownLine characters is cut there
    // (wrapping one huge line costs minutes) and the text after maxShownText characters is left
    // out; " …" marks each cut.
    static constexpr qsizetype maxShownLine = 10'000;
    static constexpr qsizetype maxShownText = 2'000'000;
    struct Shown {
        QString text;
        bool shortened = false;
    };
    static Shown shown(const QString& text);

    // The status line for a transform.
    static QString status(const DocumentTransform& t);
    static QString initialStatus();
    // The status for a file of `bytes` larger than maxOpenBytes, which is not read.
    static QString tooLargeStatus(const QString& fileName, qint64 bytes);
    // User-perceived characters (grapheme clusters).
    static qsizetype characterCount(const QString& text);
};

} // namespace tovrika

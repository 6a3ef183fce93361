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
    bool tooManyAttributes = false;             // XML whose attributes cost more than attributeWork
    bool tooLong = false;                       // the result would be longer than maxOutput
    QString text;                               // the new text when kind is json or xml
};

class DocumentFormatter {
public:
    // Levels of nesting accepted in JSON (containers) and XML (elements); deeper documents are
    // refused, which bounds the stack and the indentation of every output line.
    static constexpr int maxDepth = 512;
    // The well-formedness check compares each attribute of an element with every other: the
    // sum over elements of attributes squared may reach attributeWorkPerChar times the text's
    // length, or minAttributeWork for any text (an element of 4,096 attributes), so the check
    // costs at most a constant per character of input.
    static constexpr qint64 minAttributeWork = qint64(1) << 24;
    static constexpr qint64 attributeWorkPerChar = 128;
    static qint64 attributeWork(qsizetype textLength) {
        return std::max(minAttributeWork, attributeWorkPerChar * qint64(textLength));
    }
    // Characters of a result: deep indentation repeated on many short lines could otherwise turn
    // a small document into gigabytes.
    static constexpr qsizetype maxOutput = 32'000'000;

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
    enum class XmlCheck { wellFormed, malformed, tooDeep, tooManyAttributes };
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
    // User-perceived characters (grapheme clusters).
    static qsizetype characterCount(const QString& text);
};

} // namespace tovrika

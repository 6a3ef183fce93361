#pragma once
// The XML/JSON viewer's text work: recognising a document, pretty-printing and minifying it.
// Only the white space between markup changes: attribute values, comments, CDATA sections, text
// with content and the written form of JSON numbers are carried over as they were typed.
#include <QByteArray>
#include <QString>
#include <optional>

namespace tovrika {

enum class DocumentKind { none, json, xml };

struct DocumentTransform {
    DocumentKind kind = DocumentKind::none; // none: nothing to format or not valid
    bool empty = false;                     // the text was empty or white space only
    bool tooDeep = false;                   // well-formed XML nested deeper than maxDepth
    bool tooManyAttributes = false;         // XML with an element of more than maxAttributes
    bool tooLong = false;                   // the result would be longer than maxOutput
    QString text;                           // the new text when kind is json or xml
};

class DocumentFormatter {
public:
    // Levels of nesting accepted in JSON (containers) and XML (elements); deeper documents are
    // refused, which bounds the stack and the indentation of every output line.
    static constexpr int maxDepth = 512;
    // Attributes of one XML element: the well-formedness check compares each with every other,
    // so an element with more is refused before it is read.
    static constexpr int maxAttributes = 256;
    // Characters of a result: deep indentation repeated on many short lines could otherwise turn
    // a small document into gigabytes.
    static constexpr qsizetype maxOutput = 32'000'000;

    // JSON (object or array at the top, RFC 8259 otherwise) written with keys sorted and
    // slashes unescaped; nothing when the bytes are not such JSON or the result would be longer
    // than maxOutput.
    static std::optional<QString> formatJSON(const QByteArray& utf8, bool pretty);
    static bool isJSON(const QByteArray& utf8) { return formatJSON(utf8, false).has_value(); }

    // Well-formed XML re-indented (pretty) or with the white space between markup removed;
    // nothing when the text is not well-formed, is refused by a limit above, or the result would
    // be longer than maxOutput. External entities are never resolved.
    static std::optional<QString> formatXML(const QString& text, bool pretty);
    static bool isWellFormedXML(const QString& text);
    enum class XmlCheck { wellFormed, malformed, tooDeep, tooManyAttributes };
    static XmlCheck checkXML(const QString& text);

    // JSON first, XML only when the text is not JSON; the text trimmed of white space first.
    static DocumentTransform transform(const QString& text, bool pretty);

    // The status line for a transform.
    static QString status(const DocumentTransform& t);
    static QString initialStatus();
    // User-perceived characters (grapheme clusters).
    static qsizetype characterCount(const QString& text);
};

} // namespace tovrika

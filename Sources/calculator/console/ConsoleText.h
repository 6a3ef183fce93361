#pragma once
// The console document without a widget: its text, attribute runs and images. The view turns it
// into its rich text and back; files and the saved state carry it.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace tovrika {

// Paragraph alignment of a run's paragraph; None when the run sets none.
enum class ConsoleAlign { None = 0, Left, Center, Right, Justified };

// One run of characters with the same attributes. Formula blocks carry blockUnit (their id) and
// blockSource (their command); log entries carry logIndex instead, never a block id, so reading
// the log back never takes a block id for a list index.
struct ConsoleSpan {
    qsizetype start = 0;
    qsizetype length = 0;
    std::optional<qint64> blockUnit;
    std::optional<qint64> logIndex;
    std::optional<QString> blockSource;
    std::optional<QString> blockPlot;
    bool blockFrame = false;
    QString link;
    QString fontFamily;
    double fontSize = 0; // 0: the view's default
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    double baselineOffset = 0; // points; above 0 raised (superscript), below 0 lowered
    QString color;             // "#rrggbb" or empty
    ConsoleAlign align = ConsoleAlign::None;

    bool operator==(const ConsoleSpan&) const = default;
};

// An image at one character of the text; that character is U+FFFC.
struct ConsoleImage {
    qsizetype position = 0;
    QByteArray png;

    bool operator==(const ConsoleImage&) const = default;
};

struct ConsoleText {
    QString text;
    QList<ConsoleSpan> spans;   // sorted by start, not overlapping
    QList<ConsoleImage> images; // sorted by position

    bool operator==(const ConsoleText&) const = default;
    bool isEmpty() const { return text.isEmpty(); }
    // The largest formula-block id in the text, or 0.
    qint64 largestBlockId() const {
        qint64 largest = 0;
        for (const ConsoleSpan& s : spans)
            if (s.blockUnit && *s.blockUnit > largest) largest = *s.blockUnit;
        return largest;
    }
};

// A change of a text: its characters [at, at + remove) replaced by `insert`, with the runs and
// images that go with them.
struct ConsoleTextEdit {
    qsizetype at = 0;
    qsizetype remove = 0;
    ConsoleText insert;

    bool operator==(const ConsoleTextEdit&) const = default;
};

namespace consoletext {

// The characters [start, start + length) with their runs (cut at the edges) and images.
ConsoleText slice(const ConsoleText& text, qsizetype start, qsizetype length);
// Applies the edit in place; runs that meet with equal attributes at its edges become one, as a
// capture of the same text would have them. False, and nothing changed, when the edit does not
// fit the text.
bool apply(ConsoleText& text, const ConsoleTextEdit& edit);
// The smallest edit that makes `now` of `old` (the common start and end left out), or none when
// they are equal.
std::optional<ConsoleTextEdit> diff(const ConsoleText& old, const ConsoleText& now);
// The same for the part [oldBegin, oldEnd) of `old` becoming `now`; the edit is in `old`'s
// positions.
std::optional<ConsoleTextEdit> diff(const ConsoleText& old, qsizetype oldBegin, qsizetype oldEnd,
                                    const ConsoleText& now);

} // namespace consoletext

} // namespace tovrika

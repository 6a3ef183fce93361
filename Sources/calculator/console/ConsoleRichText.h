#pragma once
// The console document as a QTextDocument: the character properties that mark formula blocks and
// log entries, the conversion to and from ConsoleText (what files and the saved state carry), and
// the look-ups every console operation shares. A paragraph separator of the document is one "\n"
// of ConsoleText, so positions are the same in both.
#include "calculator/console/ConsoleText.h"

#include <QImage>
#include <QTextCharFormat>
#include <QTextDocument>
#include <optional>

namespace tovrika::consolerich {

// Character properties of the console's own attributes.
enum Property : int {
    BlockUnit = QTextFormat::UserProperty + 0x0c10, // formula block id (qint64)
    BlockSource,                                    // formula block command (QString)
    BlockFrame,                                     // framed command line (bool)
    BlockPlot,                                      // plot expression (QString)
    LogIndex,                                       // log entry index (qint64)
    ImagePng,                                       // the PNG bytes of an image character
};

// Device pixels per logical pixel of the drawn images: the screen's ratio, at least 1.
double imageScale();

// The format of the character at a position; a paragraph separator's own format included.
QTextCharFormat formatAt(const QTextDocument& doc, int position);
// The number of characters, without the document's closing separator.
int textLength(const QTextDocument& doc);
// The character at a position as ConsoleText has it ("\n" for a separator).
QChar characterAt(const QTextDocument& doc, int position);

std::optional<qint64> blockUnitAt(const QTextDocument& doc, int position);
std::optional<qint64> logIndexAt(const QTextDocument& doc, int position);
// The longest run of equal values of the property (BlockUnit or LogIndex) around the position.
struct Range {
    int start = 0;
    int length = 0;
    int end() const { return start + length; }
    bool operator==(const Range&) const = default;
};
std::optional<Range> runAt(const QTextDocument& doc, int position, Property property);
// The first run whose property equals the value, scanning from the start.
std::optional<Range> firstRun(const QTextDocument& doc, Property property, qint64 value);
// Every run of the property in text order, with its value.
struct Run {
    Range range;
    qint64 value = 0;
};
QList<Run> runs(const QTextDocument& doc, Property property);
// Whether any character of the range carries a block id or a log index.
bool touchesProtected(const QTextDocument& doc, int start, int length);
// A run and the one character after it when that character is a paragraph separator.
Range withFinalLineFeed(const QTextDocument& doc, Range run);

// An image character's format: the image is added to the document's resources and its PNG kept
// in the format, so capture needs no encoding.
QTextImageFormat imageFormat(QTextDocument& doc, const QImage& image, const QByteArray& png = {});
QImage imageFromPng(const QByteArray& png);
// The PNG of an image, its pixels per point kept as its resolution.
QByteArray encodePng(const QImage& image);

// Replaces the document's content with the text.
void load(QTextDocument& doc, const ConsoleText& text);
// The document's content (or a range of it, positions relative to its start).
ConsoleText capture(const QTextDocument& doc, int start = 0, int length = -1);
// Inserts captured text at the cursor's position; the cursor ends after it.
void insert(QTextCursor& cursor, const ConsoleText& text);

} // namespace tovrika::consolerich

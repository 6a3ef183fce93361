#pragma once
// The console document as a QTextDocument: the character properties that mark formula blocks and
// log entries, the conversion to and from ConsoleText (what files and the saved state carry), and
// the look-ups every console operation shares. A paragraph separator of the document is one "\n"
// of ConsoleText, so positions are the same in both.
#include "calculator/console/ConsoleText.h"

#include <QHash>
#include <QImage>
#include <QTextCharFormat>
#include <QTextDocument>
#include <functional>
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
// in the format, so capture needs no encoding. Without `png` it is encoded (once per image in a
// console document).
QTextImageFormat imageFormat(QTextDocument& doc, const QImage& image, const QByteArray& png = {});

// The console's document. An image drawn in the console's look is a resource the document draws
// when a view first paints it: a change of look forgets the drawings, and only what is shown is
// drawn again at once (the rest when scrolled to). Its PNG is made when a save asks for it.
class ConsoleTextDocument : public QTextDocument {
public:
    using Drawing = std::function<QImage(bool light)>;
    using QTextDocument::QTextDocument;

    // A format showing the drawing with this key; `drawn` is its image in the look `light`
    // (which becomes the document's look). The same key shares one resource.
    QTextImageFormat drawnImageFormat(const QString& key, const QImage& drawn, bool light, Drawing draw);
    bool light() const { return light_; }
    // Changes the look; answers false when it already was this one.
    bool setLight(bool light);
    bool isDrawing(const QString& resourceName) const { return drawings_.contains(resourceName); }
    // The drawing's PNG in the current look, drawn and encoded once per look.
    QByteArray drawingPng(const QString& resourceName);
    // How many drawings are drawn in the current look.
    int drawnCount() const;
    // The image's PNG, encoded once: an image with the same pixels (drawn again, or shown twice)
    // gets the bytes encoded the first time.
    QByteArray pngOf(const QImage& image);
    // How many PNG encodings this document has made.
    int pngEncodes() const { return pngEncodes_; }
    // Counts the changes of shown images that no change of the text announces (a new look, a
    // drawing made again differently): the images anywhere in the text may differ since.
    int imagesRevision() const { return imagesRevision_; }

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    struct Entry {
        Drawing draw;
        bool drawn = false;
        qint64 imageKey = 0;
        QByteArray png;
    };
    QImage drawNow(const QString& resourceName);
    QHash<QString, QString> nameOfKey_;
    QHash<QString, Entry> drawings_; // by resource name
    bool light_ = true;
    // Encoded PNGs by image (cacheKey) and by pixels (a digest); emptied when they grow too large.
    QHash<qint64, QByteArray> pngByImage_;
    QHash<QByteArray, QByteArray> pngByPixels_;
    qsizetype pngBytes_ = 0;
    int pngEncodes_ = 0;
    int imagesRevision_ = 0;
};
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

#pragma once
// The console's "nml" document: its text with blocks and images, the interpreter's variables and
// functions, and the hidden command frames. The reader takes only the fields it knows, with fixed
// types and limits, so a damaged or hostile file gives an error and never a half-read document.
//
// Format (also the defaults keys calcConsoleDoc and calcConsoleHiddenFrames): UTF-8 JSON,
//   {"format": "tovrika-console-document", "version": 2, "log": TEXT,
//    "vars": {name: number or "inf"/"-inf"/"nan"}, "funcs": {name: body},
//    "hiddenFrames": [{"id": n, "text": TEXT}]}
// where TEXT is {"text": s, "spans": [run], "images": [{"at": index, "png": base64}]} and a run is
// {"start", "length"} plus any of blockUnit (block id), logIndex (log entry; never shares the
// block-id field), blockSource, blockPlot, blockFrame, link, font, size, bold, italic, underline,
// strike, baseline (points, within ±1000), color, align (0-4). Images stand at U+FFFC characters.
// The saved-frames key holds the same object with only hiddenFrames. A reader of a newer version
// refuses the file. Bounds: the k* constants below.
#include "calculator/console/ConsoleText.h"
#include "calculator/engine/ScriptEvaluator.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>

namespace tovrika {

struct ConsoleDocument {
    ConsoleText log;
    ScriptVars vars;
    ScriptFunctions funcs;
    QMap<qint64, ConsoleText> hiddenFrames;

    bool operator==(const ConsoleDocument&) const = default;
};

namespace consoledoc {

// 2 added the runs' "strike" and "baseline" fields; files of version 1 read unchanged.
inline constexpr int kFormatVersion = 2;
inline constexpr qsizetype kMaxFileBytes = 48 * 1024 * 1024;
inline constexpr qsizetype kMaxTextChars = 4 * 1024 * 1024;
inline constexpr qsizetype kMaxSpans = 200000;
inline constexpr qsizetype kMaxImages = 4000;
inline constexpr qsizetype kMaxImageBytes = 12 * 1024 * 1024;
inline constexpr qsizetype kMaxNames = 20000;
inline constexpr qsizetype kMaxNameChars = 256;
inline constexpr qsizetype kMaxBodyChars = 20000;
inline constexpr qsizetype kMaxFrames = 20000;

QByteArray encode(const ConsoleDocument& doc);
// Reads a whole file's bytes; every field is checked before anything is returned.
Result<ConsoleDocument> decode(const QByteArray& bytes);

// The text alone, for the hidden frames of the saved state.
QByteArray encodeFrames(const QMap<qint64, ConsoleText>& frames);
Result<QMap<qint64, ConsoleText>> decodeFrames(const QByteArray& bytes);

// The pieces of the format for files that hold them inside their own (the console's saved state):
// the same objects, read with the same checks and limits.
namespace json {
QJsonObject document(const ConsoleDocument& doc);
// Without `needsLog`, a document with an empty text reads too.
Result<ConsoleDocument> document(const QJsonObject& top, bool needsLog = true);
QJsonObject text(const ConsoleText& text);
Result<ConsoleText> text(const QJsonValue& value);
QJsonObject vars(const ScriptVars& vars);
Result<ScriptVars> vars(const QJsonValue& value);
QJsonObject funcs(const ScriptFunctions& funcs);
Result<ScriptFunctions> funcs(const QJsonValue& value);
QJsonArray frames(const QMap<qint64, ConsoleText>& frames);
Result<QMap<qint64, ConsoleText>> frames(const QJsonValue& value);
} // namespace json

// Reads at most kMaxFileBytes from the file, then decodes.
Result<ConsoleDocument> readFile(const QString& path);
// Writes through a temporary file renamed over the target, so a failure keeps the old file.
Result<bool> writeFileAtomically(const QString& path, const QByteArray& bytes);

// The plain-text Markdown snapshot of the document and the interpreter.
QString markdownSnapshot(const ConsoleText& log, const ScriptVars& vars, const ScriptFunctions& funcs,
                         const QDateTime& when);
// "matlab-session-yyyy-MM-dd-HHmm.nml"
QString defaultFileName(const QDateTime& when);

// One plot link made in restored plain text.
struct PlotLink {
    qsizetype start = 0;
    qsizetype length = 0;
    QString expression;
    QString url;

    bool operator==(const PlotLink&) const = default;
};
// The plot references of restored plain text: "↗ ... (expr)" takes the argument of the line's
// first parenthesis up to its matching one; "▸ ...: expr" takes the rest after the last colon.
// Only expressions that compile as functions of x (after inlining user functions) are linked.
QList<PlotLink> findPlotLinks(const QString& text, const ScriptEvaluator& evaluator);
// Sets the links on the text's spans (monospaced semibold, teal, underlined).
void reattachPlotLinks(ConsoleText& doc, const ScriptEvaluator& evaluator);

} // namespace consoledoc
} // namespace tovrika

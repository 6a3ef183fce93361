#pragma once
// The spreadsheet page's bridge: the scripts the window runs in the page and the handling of the
// page's "save" and "open" messages. Every value put into a script is JSON-encoded, so no file
// name or language code can change what the script does.
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <optional>

namespace tovrika {

struct SpreadsheetRequest {
    // ended: the page has ended in order when the application asked it to, and may go.
    enum class Action { save, open, ended } action;
    QString name;    // save: the suggested file name
    QByteArray data; // save: the decoded bytes
};

class SpreadsheetBridge {
public:
    // The largest file the page is given to open; the page holds no larger workbook, and the file
    // travels to it as one base64 string.
    static constexpr qint64 maxOpenBytes = 8 * 1024 * 1024;
    // The most a workbook's parts may take inflated. The page builds each part in memory and
    // reads some 25 MB of it a second; the 50,000 cells it holds take far less.
    static constexpr qint64 maxInflatedBytes = 128 * 1024 * 1024;

    // What the handler needs from the window. A panel answers an empty path when cancelled.
    std::function<QString(const QString& proposedName)> chooseSavePath;
    std::function<QString()> chooseOpenPath;
    // Runs a script in the last page built; false when there is none any more.
    std::function<bool(const QString& script)> runScript;
    std::function<void(const QString& message)> showError;

    // Carries out one save or open of the page; malformed messages are dropped, and "ended" is
    // the page's own business (SpreadsheetBridgeObject).
    void handle(const QVariant& message);

    // A message as the page posts it (a map with string keys); nothing when malformed.
    static std::optional<SpreadsheetRequest> parse(const QVariant& message);
    static QString languageScript(const QString& code);
    static QString loaderScript(const QByteArray& bytes, const QString& extension);
    static QString skinScript(bool light);
    // Tells the page that the folder of its storage cannot be written, so it shows a copy.
    static QString readOnlyScript(const QString& folder);
    // Has the page carry out an Edit menu command ("undo", "copy", ...); `text` is what a paste
    // brings. The page answers what SpreadsheetView does next.
    static QString commandScript(const QString& name, const QString& text);
    // The lower-case extension of a file name, empty when it has none.
    static QString extensionOf(const QString& path);
    // Why the page is not given the workbook `bytes` named `name`, whose lower-case extension is
    // `extension`: its parts inflate to more than the page takes, or to more than they say; empty
    // when it may go (the page reads what is no archive as text, or says it cannot).
    static QString refusedArchive(const QByteArray& bytes, const QString& extension, const QString& name);
    // The name the save panel proposes for the page's name: a plain file name, never a path,
    // a hidden file or control characters; "Book" when nothing is left.
    static QString suggestedName(const QString& name);
    // Whether the page in `folder` (a canonical path) may load `url`: only its own files and
    // data URLs; no other file and nothing from the network.
    static bool pageMayLoad(const QUrl& url, const QString& folder);
};

} // namespace tovrika

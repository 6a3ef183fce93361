#pragma once
#include "platform/EditActions.h"
#include "platform/EventTaps.h"
#include "platform/Pasteboard.h"
#include "platform/Scheduler.h"
#include "platform/Workspace.h"

#include <QString>
#include <optional>

namespace tovrika {

class ShellMessages;

// Pastes the clipboard's image or text as a file into the frontmost file manager: the content is
// written to a file in the staging folder, that file is pasted, and the clipboard is put back.
struct PasteToFile {
    PasteToFile() = delete;

    static constexpr double pasteDelay = 0.12;
    // After a paste of the path as text, or where no read can be watched.
    static constexpr double restoreDelay = 0.6;
    // How long after the paste the file manager may take to read the staged file; the message
    // comes, and the clipboard goes back, when it has.
    static constexpr double takeLimit = 10;

    struct Staged {
        QString path;
        QString hudMessage;
    };

    // True when the frontmost application's name names a file manager.
    static bool isFrontmostFileManager(platform::Workspace& workspace);
    // True when the clipboard holds no file location but an image or a non-empty text (never
    // without a clipboard).
    static bool clipboardHasFileableContent(platform::Pasteboard* pasteboard);
    // Stages, pastes and restores; main thread. Its outcome is said through `messages`, which
    // outlives the paste: the staged file's message once a program (the file manager) has read
    // the file. Without a clipboard nothing happens; without taps nothing is pasted. The clipboard
    // offers the file and its path as text; with `textPaste` the paste is its chord, with the path
    // as the text it pastes, else Command+V.
    static void run(ShellMessages& messages, platform::Scheduler& scheduler, platform::Pasteboard* pasteboard,
                    platform::EventTaps* taps, platform::EditActions* textPaste = nullptr);
    // The staging folder "Tovrika-paste" in the user's temporary directory, private to the user.
    static QString stagingDir();
    // Writes the clipboard's picture (as JPEG) or text (as Markdown) to a new file there.
    static std::optional<Staged> stageClipboard(const QList<platform::Pasteboard::Item>& items,
                                                platform::Scheduler& scheduler);
    // "yyyy-MM-dd_HH-mm-ss" of the scheduler's wall clock.
    static QString timestamp(platform::Scheduler& scheduler);
};

} // namespace tovrika

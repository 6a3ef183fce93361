#pragma once
#include <QString>

namespace tovrika {

// Pastes the clipboard's image or text as a file into the frontmost file manager.
struct PasteToFile {
    PasteToFile() = delete;
    // True when the frontmost application's name names a file manager.
    static bool isFrontmostFileManager();
    // True when the clipboard holds no file location but an image or a non-empty text.
    static bool clipboardHasFileableContent();
    static void run();
    static int runs();
    // The staging folder "Tovrika-paste" in the user's temporary directory.
    static QString stagingDir();
};

} // namespace tovrika

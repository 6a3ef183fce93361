#pragma once
// The folders every capture tool writes into, under the user's Documents folder, and the time
// stamp that names their files.
#include <QDateTime>
#include <QString>
#include <optional>

namespace tovrika {

struct RecordingsTree {
    RecordingsTree() = delete;
    static constexpr const char* audio = "Ostrevan Files/audiorec";
    static constexpr const char* screen = "Ostrevan Files/screen";
    static constexpr const char* screenshots = "Ostrevan Files/screenshots";

    // "yyyy-MM-dd 'at' HH.mm.ss", Western digits and the 24-hour clock whatever the locale.
    static QString stamp(const QDateTime& when);
    static QString folder(const char* sub);
    // Creates the folder and claims a new file "<prefix> <stamp><suffix>" in it, created empty so
    // that a second capture in the same second cannot take it: that one gets " (2)", " (3)" ...
    // The error text, when the folder or the file cannot be made, goes to `error`.
    static std::optional<QString> claimFile(const char* sub, const QString& prefix, const QString& suffix,
                                            const QDateTime& when, QString* error = nullptr);
    // The same in a folder named by its path; one outside the tree is created but not made
    // owner-only, since it may be shared with other programs.
    static std::optional<QString> claimFileIn(const QString& dir, const QString& prefix,
                                              const QString& suffix, const QDateTime& when,
                                              QString* error = nullptr);
};

} // namespace tovrika

#pragma once
// Replaces a file atomically: the new content goes to "<file>.new-<pid>-<n>" beside it, which is
// then renamed over it, so a reader never sees half a file. The temporary is owner-only and is
// held under an flock from the moment it exists until it is renamed or removed: a writer killed
// half-way leaves a temporary nobody holds, which removeAbandoned() tells apart from one that is
// being written right now.
#include <QByteArray>
#include <QString>

namespace tovrika::platform {

class FileReplacement {
public:
    explicit FileReplacement(QString path);
    // Removes the temporary unless it was committed.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Writes the whole content to the temporary (again from the start when called again).
    bool write(const QByteArray& bytes);
    // Renames the temporary over the file.
    bool commit();
    QString temporaryPath() const { return temporary_; }
    // The errno of the last write or commit that failed (ENOSPC: the disk is full).
    int error() const { return error_; }

    // Whether a file name is one of these temporaries.
    static bool isTemporaryName(const QString& name);
    // Removes the temporaries in `folder` that no live writer holds; gives how many went.
    static int removeAbandoned(const QString& folder);

private:
    bool open();
    void discard();

    QString path_, temporary_;
    int fd_ = -1;
    int error_ = 0;
};

} // namespace tovrika::platform

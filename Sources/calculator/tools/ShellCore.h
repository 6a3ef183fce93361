#pragma once
// The shell mode's window-free parts: the transcript with its cap, the output decoder, the input
// history and the built-in cd.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tovrika {

class ShellTranscript {
public:
    enum class Kind { welcome, echo, output, error };
    struct Run {
        qsizetype length;
        Kind kind;
    };
    static constexpr qsizetype capLimit = 240000; // UTF-16 units
    static constexpr qsizetype capKeep = 200000;

    // Appends a piece; true when the transcript was cut back and has to be shown afresh.
    bool append(const QString& piece, Kind kind);
    void clear();
    const QString& text() const { return text_; }
    const std::vector<Run>& runs() const { return runs_; }
    bool isEmpty() const { return text_.isEmpty(); }

private:
    void cutFront(qsizetype units);
    QString text_;
    std::vector<Run> runs_;
};

// Output bytes to text. A character split between two reads waits for its remaining bytes;
// bytes that never become UTF-8 are shown with replacement characters once too many gather.
class ShellOutputDecoder {
public:
    static constexpr qsizetype holdLimit = 1048576;
    // The text that can be shown now, if any.
    std::optional<QString> add(const QByteArray& bytes);
    // Everything still held, decoded leniently (the end of a command).
    QString flush();
    void reset() { pending_.clear(); }
    qsizetype pendingSize() const { return pending_.size(); }

private:
    QByteArray pending_;
};

class ShellHistory {
public:
    static constexpr int maxLines = 200;
    explicit ShellHistory(QStringList lines = {});
    // Appends unless it repeats the newest line; keeps the newest 200.
    void add(const QString& line);
    const QStringList& lines() const { return lines_; }
    int index = 0; // position walked by the history keys; lines().size() is past the newest

private:
    QStringList lines_;
};

// The sessions of the commands one window started. Each zsh leads a session of its own, and
// its background jobs stay in it after the zsh has ended, so ending the sessions ends them too.
class ShellJobs {
public:
    void add(qint64 session);
    // Forgets the sessions no running process belongs to any more.
    void prune();
    // Hangs up every process of the sessions (stopped ones are continued so that they get it),
    // kills whatever still runs after the grace, and forgets the sessions.
    void endAll(int graceMs = 300);
    const std::vector<qint64>& sessions() const { return sessions_; }
    // The processes, zombies left out, whose session or process group is one of these.
    static std::vector<qint64> members(const std::vector<qint64>& sessions);

private:
    std::vector<qint64> sessions_;
};

class ShellPaths {
public:
    // Trimmed of the Unicode space separators and the tab, not of line breaks.
    static QString trimmed(const QString& line);
    // The built-in cd: "cd" alone or "cd " and an argument; gives the argument, trimmed.
    static std::optional<QString> cdArgument(const QString& trimmedLine);
    // The directory "cd a" names from cwd: quotes dropped, "~" and "~/..." from home, "~name"
    // from that user's home, absolute or relative paths; cleaned of ".", ".." and empty parts.
    // Nothing when "~name" names no user.
    static std::optional<QString> cdTarget(const QString& argument, const QString& cwd, const QString& home);
    // The home of a user by name, from the password database.
    static std::optional<QString> userHome(const QString& name);
    // The prompt: cwd with the home folder written as "~", then " $".
    static QString prompt(const QString& cwd, const QString& home);
    static QString abbreviated(const QString& cwd, const QString& home);
};

} // namespace tovrika

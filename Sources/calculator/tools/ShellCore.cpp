#include "calculator/tools/ShellCore.h"

#include <QDir>
#include <QStringDecoder>
#include <pwd.h>
#include <vector>

namespace tovrika {

// ---------------------------------------------------------------- transcript

bool ShellTranscript::append(const QString& piece, Kind kind) {
    if (piece.isEmpty()) return false;
    text_ += piece;
    if (!runs_.empty() && runs_.back().kind == kind)
        runs_.back().length += piece.size();
    else
        runs_.push_back({piece.size(), kind});
    if (text_.size() <= capLimit) return false;
    qsizetype cut = text_.size() - capKeep;
    // Never keep the second half of a surrogate pair without its first.
    if (text_[cut].isLowSurrogate() && text_[cut - 1].isHighSurrogate()) ++cut;
    cutFront(cut);
    return true;
}

void ShellTranscript::cutFront(qsizetype units) {
    text_.remove(0, units);
    std::size_t first = 0;
    while (first < runs_.size() && units >= runs_[first].length)
        units -= runs_[first++].length;
    runs_.erase(runs_.begin(), runs_.begin() + std::ptrdiff_t(first));
    if (!runs_.empty()) runs_.front().length -= units;
}

void ShellTranscript::clear() {
    text_.clear();
    runs_.clear();
}

// ---------------------------------------------------------------- output

namespace {

std::optional<QString> strictUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

} // namespace

std::optional<QString> ShellOutputDecoder::add(const QByteArray& bytes) {
    pending_ += bytes;
    if (pending_.isEmpty()) return std::nullopt;
    if (auto text = strictUtf8(pending_)) {
        pending_.clear();
        return text;
    }
    if (pending_.size() > holdLimit) return flush();
    return std::nullopt;
}

QString ShellOutputDecoder::flush() {
    QString text = QString::fromUtf8(pending_);
    pending_.clear();
    return text;
}

// ---------------------------------------------------------------- history

ShellHistory::ShellHistory(QStringList lines) : lines_(std::move(lines)) {
    while (lines_.size() > maxLines)
        lines_.removeFirst();
    index = int(lines_.size());
}

void ShellHistory::add(const QString& line) {
    if (lines_.isEmpty() || lines_.last() != line) lines_ << line;
    while (lines_.size() > maxLines)
        lines_.removeFirst();
    index = int(lines_.size());
}

// ---------------------------------------------------------------- paths

namespace {

bool horizontalSpace(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

} // namespace

QString ShellPaths::trimmed(const QString& line) {
    qsizetype from = 0;
    qsizetype to = line.size();
    while (from < to && horizontalSpace(line[from]))
        ++from;
    while (to > from && horizontalSpace(line[to - 1]))
        --to;
    return line.mid(from, to - from);
}

std::optional<QString> ShellPaths::cdArgument(const QString& t) {
    if (t == QLatin1String("cd")) return QString();
    if (t.startsWith(QLatin1String("cd "))) return trimmed(t.mid(2));
    return std::nullopt;
}

std::optional<QString> ShellPaths::userHome(const QString& name) {
    const QByteArray local = name.toLocal8Bit();
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwnam_r(local.constData(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return std::nullopt;
    return QString::fromLocal8Bit(found->pw_dir);
}

std::optional<QString> ShellPaths::cdTarget(const QString& argument, const QString& cwd,
                                            const QString& home) {
    QString a = argument;
    for (QChar quote : {QLatin1Char('"'), QLatin1Char('\'')})
        if (a.size() >= 2 && a.startsWith(quote) && a.endsWith(quote)) a = a.mid(1, a.size() - 2);
    QString target;
    if (a.isEmpty() || a == QLatin1String("~")) {
        target = home;
    } else if (a.startsWith(QLatin1String("~/"))) {
        target = home + a.mid(1);
    } else if (a.startsWith(QLatin1Char('~'))) {
        // "~name" is that user's home, as the shell reads it, not a sibling of ours.
        const qsizetype slash = a.indexOf(QLatin1Char('/'));
        const QString user = a.mid(1, slash < 0 ? -1 : slash - 1);
        const auto userDir = userHome(user);
        if (!userDir) return std::nullopt;
        target = *userDir + (slash < 0 ? QString() : a.mid(slash));
    } else if (a.startsWith(QLatin1Char('/'))) {
        target = a;
    } else {
        target = cwd + QLatin1Char('/') + a;
    }
    return QDir::cleanPath(target);
}

QString ShellPaths::abbreviated(const QString& cwd, const QString& home) {
    if (!home.isEmpty() && home != QLatin1String("/")) {
        if (cwd == home) return QStringLiteral("~");
        if (cwd.startsWith(home + QLatin1Char('/'))) return QLatin1Char('~') + cwd.mid(home.size());
    }
    return cwd;
}

QString ShellPaths::prompt(const QString& cwd, const QString& home) {
    return abbreviated(cwd, home) + QStringLiteral(" $");
}

} // namespace tovrika

#pragma once
// Text helpers shared by the catalogue and its readers.
#include <QList>
#include <QString>
#include <algorithm>
#include <utility>

namespace tovrika {

inline bool isBlank(QChar c) {
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// Removes blanks and tabs at both ends; line breaks stay.
inline QString trimBlanks(const QString& s) {
    qsizetype begin = 0, end = s.size();
    while (begin < end && isBlank(s[begin]))
        ++begin;
    while (end > begin && isBlank(s[end - 1]))
        --end;
    return s.sliced(begin, end - begin);
}

// Stable sort by the Unicode code points of the keys' composed forms (so upper case sorts before
// lower case, and a letter outside the basic plane after every letter inside it).
template <typename T, typename Key> void sortByCodePoints(QList<T>& items, Key key) {
    QList<std::pair<QList<uint>, T>> keyed;
    keyed.reserve(items.size());
    for (const T& item : items)
        keyed.append({key(item).normalized(QString::NormalizationForm_C).toUcs4(), item});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    items.clear();
    for (auto& k : keyed)
        items.append(std::move(k.second));
}

} // namespace tovrika

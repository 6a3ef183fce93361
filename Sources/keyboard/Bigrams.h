#pragma once
// Letter-pair scores of English and Russian words.
#include <QSet>
#include <QString>

namespace tovrika {

struct Bigrams {
    Bigrams() = delete;
    enum class Language : int { english = 0, russian = 1 };

    // Two-letter lower-case pairs common in the language; lower-case vowels.
    static const QSet<QString>& english();
    static const QSet<QString>& russian();
    static const QSet<QChar>& englishVowels();
    static const QSet<QChar>& russianVowels();

    // pairShare = pairs found / (n - 1), vowelShare = vowels / n over the lower-cased word's n
    // characters; pairShare × 0.3 when vowelShare < 0.15, otherwise pairShare × 3 + vowelShare.
    // Words shorter than two characters score 0.
    static double score(const QString& word, Language language);
};

} // namespace tovrika

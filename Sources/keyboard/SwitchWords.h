#pragma once
// The word lists the layout switcher decides by: known words of each language, technical words
// and file extensions that stay English.
#include "keyboard/Bigrams.h"

#include <QSet>
#include <QString>

namespace tovrika::switchwords {

const QSet<QString>& englishKnownWords();
const QSet<QString>& englishTechWords();
// Frequent English words beyond the known ones, for telling a phrase plainly English.
const QSet<QString>& englishCommonWords();
const QSet<QString>& fileExtensions();
const QSet<QString>& russianKnownWords();
const QSet<QString>& russianCommonWords();
const QSet<QString>& knownWords(Bigrams::Language language);

} // namespace tovrika::switchwords

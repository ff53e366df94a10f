#pragma once
// The table of common English words that never count as chat keywords.
#include <QStringList>

namespace modGlobals {

// Stop words by initial letter: entry i holds the stop words whose lower-cased initial has code
// 96 + i ("a" is 1, "z" is 26), each followed by a comma ("just," for "j"); entries 0 and 27 stay
// empty.
extern QStringList StopWordsAlpha;

// Fills the table; the settings loader calls it once at start-up, and calling it again changes
// nothing. Until then StopWordsAlpha is empty and no word is a stop word.
void LoadStopWords();

} // namespace modGlobals

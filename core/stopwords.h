#pragma once
// The table of common English words that never count as chat keywords.
#include <QString>
#include <array>

namespace modGlobals {

// Entry i holds the stop words whose lower-cased initial has code 96 + i ("a" is 1, "z" is 26),
// each followed by a comma ("just," for "j"). Empty until LoadStopWords runs.
extern std::array<QString, 28> StopWordsAlpha;

// Fills the table; the settings loader calls it once at start-up, and calling it again changes
// nothing.
void LoadStopWords();

} // namespace modGlobals

/*
 * Shortens over-long log texts for display; texts within the limit pass unchanged.
 */
#include "ui/main/logrows.h"

namespace {
constexpr qsizetype kShownCharacters = 2000;
} // namespace

QString LogRows::Shown(const QString &text)
{
    return text.size() > kShownCharacters ? text.left(kShownCharacters) + QChar(0x2026) : text;
}

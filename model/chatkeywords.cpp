// The visitor's words by which suggested canned responses are ranked.
#include "core/extensionmethods.h"
#include "model/chats.h"
#include "model/modglobals.h"
#include "model/operators.h"

// Works in two passes: the words of the chat lines are collected first, then names are taken out.
// Nothing is cached, so each call walks the whole transcript again.
QString clsChattingVisitor::Keywords() const
{
    QStringList words;
    for (const clsChatLine &line : ChatSession.List) {
        // Lines in brackets are the system's own notes, not the visitor's words.
        if (line.Operator || line.ChatText.startsWith(QLatin1Char('[')))
            continue;
        for (const QString &w : ExtensionMethods::GetKeywords(line.ChatText))
            ExtensionMethods::AddToListIfNew(words, w);
    }
    words.sort();

    // Lower-cased once here, ahead of the loop that tests each word against both names.
    const QString operatorName = TalkingToOperatorName().toLower();
    const QString visitorName = Name.toLower();
    QStringList kept;
    for (const QString &w : std::as_const(words)) {
        if (w.isEmpty())
            continue;
        bool leftOut =
            ExtensionMethods::Contains(operatorName, w) || ExtensionMethods::Contains(visitorName, w);
        if (!leftOut && modGlobals::Operators) {
            // Here the whole name must match: an operator named "Ann" removes "ann", but one named
            // "Ann Lee" does not.
            for (const std::shared_ptr<clsOperator> &op : modGlobals::Operators->List()) {
                if (op && (w.compare(op->Name, Qt::CaseInsensitive) == 0 ||
                           w.compare(op->UserName, Qt::CaseInsensitive) == 0)) {
                    leftOut = true;
                    break;
                }
            }
        }
        if (!leftOut)
            kept.append(w);
    }
    // Gives an empty string when no word is left.
    return kept.join(QLatin1Char(' ')).trimmed();
}

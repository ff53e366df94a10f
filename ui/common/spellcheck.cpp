/*
 * Underlines misspelt words in a text box and offers corrections in its context menu. A SpellCheck
 * is both a highlighter on the box's document and an event filter on the box and its viewport.
 * Words finds the words of a text block, and a handle shared through Dictionaries judges them.
 * Reload picks the handle and reports whether the language changed, so that the text can be
 * highlighted again. The list in Checkers lets a word added through one box refresh the others
 * that use the same handle.
 */
#include "ui/common/spellcheck.h"

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextEdit>
#include <map>

#include <enchant.h>

#include "model/clsglobals.h"
#include "model/modglobals.h"

namespace {

constexpr int kMaxSuggestions = 8;

// One broker and one handle per dictionary for the whole program: boxes in the same language share
// the word list, so a word added in one box is known in the others.
class Dictionaries
{
public:
    static Dictionaries &Instance()
    {
        static Dictionaries instance;
        return instance;
    }

    Dictionaries(const Dictionaries &) = delete;
    Dictionaries &operator=(const Dictionaries &) = delete;

    ~Dictionaries()
    {
        // The handles must be freed before the broker that issued them. An entry can be null,
        // since a failed request is remembered too.
        for (auto &[name, dict] : m_open) {
            if (dict)
                enchant_broker_free_dict(m_broker, dict);
        }
        enchant_broker_free(m_broker);
    }

    // The dictionary for a language code ("en") or a full tag ("en_US"); nullptr when none is
    // installed. A bare language falls back to a regional dictionary of it, its own region first.
    EnchantDict *Open(const QString &language, QString *tagOut)
    {
        // "en-us" becomes code "en" and region "US", so en_US is looked up. "EN" becomes "en" and,
        // if no plain "en" is installed, goes on to Regional.
        QString wanted = language.trimmed().replace(QLatin1Char('-'), QLatin1Char('_'));
        if (!m_broker || wanted.isEmpty() || wanted.contains(QLatin1Char(' ')))
            return nullptr;
        const QString code = wanted.section(QLatin1Char('_'), 0, 0).toLower();
        const QString region = wanted.section(QLatin1Char('_'), 1);
        wanted = region.isEmpty() ? code : code + QLatin1Char('_') + region.toUpper();
        QString found;
        // A tag with a region gets no substitute: de_AT yields nothing when only de_DE is
        // installed.
        if (enchant_broker_dict_exists(m_broker, wanted.toUtf8().constData()))
            found = wanted;
        else if (region.isEmpty())
            found = Regional(code);
        if (found.isEmpty())
            return nullptr;
        // The key is the tag found, not the one asked for. "en" and "en_US" can thus end at one
        // handle, and AddToDictionary relies on equal handles to find the boxes that share a word
        // list.
        auto it = m_open.find(found);
        if (it == m_open.end())
            it = m_open.emplace(found, enchant_broker_request_dict(m_broker, found.toUtf8().constData()))
                     .first;
        // On failure tagOut is left as it was, so the caller clears it beforehand.
        if (it->second && tagOut)
            *tagOut = found;
        return it->second;
    }

private:
    Dictionaries()
        : m_broker(enchant_broker_init())
    {
        // The packages list ships hunspell dictionaries; other providers still serve as fallbacks.
        if (m_broker)
            enchant_broker_set_ordering(m_broker, "*", "hunspell,nuspell,aspell,myspell");
    }

    QString Regional(const QString &code)
    {
        QStringList tags;
        enchant_broker_list_dicts(
            m_broker,
            [](const char *tag, const char *, const char *, const char *, void *data) {
                static_cast<QStringList *>(data)->append(QString::fromUtf8(tag));
            },
            &tags);
        // Sorting makes the last fallback below independent of the order in which the providers
        // list their tags.
        tags.sort();
        // This guess suits codes equal to their region: "de" gives de_DE. For "en" it gives en_EN,
        // hence the separate step for en_US.
        const QString home = code + QLatin1Char('_') + code.toUpper();
        const QString american = QStringLiteral("en_US");
        if (tags.contains(home))
            return home;
        if (code == QLatin1String("en") && tags.contains(american))
            return american;
        for (const QString &tag : std::as_const(tags)) {
            // The underscore keeps "fi" from matching a longer code such as fil_PH.
            if (tag.startsWith(code + QLatin1Char('_')))
                return tag;
        }
        return {};
    }

    EnchantBroker *m_broker;
    std::map<QString, EnchantDict *> m_open;
};

// Constructor and destructor of SpellCheck enter and remove the object, so the pointers here
// belong to living checkers.
QList<SpellCheck *> &Checkers()
{
    static QList<SpellCheck *> checkers;
    return checkers;
}

// The stretches of a line that are words to check: runs of letters, with inner apostrophes.
// Addresses, e-mail addresses, placeholders such as %VISITORNAME% and letters glued to digits or
// underscores (order numbers, codes) are not words.
QList<std::pair<int, int>> Words(const QString &text)
{
    // The line is split at white space first, so that an address is dropped whole instead of
    // leaving its parts as words. "don't pay 20kg %NAME%" yields (0, 5) and (6, 3): "kg" touches a
    // digit and "NAME" stands between percent signs.
    static const QRegularExpression runs(QStringLiteral("\\S+"));
    static const QRegularExpression letters(
        QStringLiteral("[\\p{L}\\p{M}]+(?:['\\x{2019}][\\p{L}\\p{M}]+)*"));
    QList<std::pair<int, int>> words;
    for (auto run = runs.globalMatch(text); run.hasNext();) {
        const QRegularExpressionMatch r = run.next();
        const QString piece = r.captured();
        if (piece.contains(QLatin1String("://")) || piece.contains(QLatin1Char('@')) ||
            piece.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
            continue;
        for (auto word = letters.globalMatch(piece); word.hasNext();) {
            const QRegularExpressionMatch w = word.next();
            // At either end of the piece the neighbour is a null character, which passes as not
            // glued.
            const QChar before = w.capturedStart() > 0 ? piece.at(w.capturedStart() - 1) : QChar();
            const QChar after = w.capturedEnd() < piece.size() ? piece.at(w.capturedEnd()) : QChar();
            const auto glued = [](QChar c) { return c.isDigit() || c == QLatin1Char('_'); };
            if (glued(before) || glued(after) || (before == QLatin1Char('%') && after == QLatin1Char('%')))
                continue;
            // The match counts from the start of its piece, so the piece's own start is added:
            // "pay" in "(pay)" at position 6 starts at 7.
            words.append({int(r.capturedStart() + w.capturedStart()), int(w.capturedLength())});
        }
    }
    return words;
}

QByteArray ForDictionary(const QString &word)
{
    // The typographic apostrophe becomes a plain one, so both spellings of "don't" are looked up
    // as the same word.
    QString plain = word;
    plain.replace(QChar(0x2019), QLatin1Char('\''));
    return plain.toUtf8();
}

} // namespace

SpellCheck *SpellCheck::Attach(QPlainTextEdit *edit)
{
    return new SpellCheck(edit->document(),
                          {edit, edit->viewport(),
                           [edit](const QPoint &at) { return edit->cursorForPosition(at); },
                           [edit](const QPoint &at) { return edit->createStandardContextMenu(at); }});
}

SpellCheck *SpellCheck::Attach(QTextEdit *edit)
{
    return new SpellCheck(edit->document(),
                          {edit, edit->viewport(),
                           [edit](const QPoint &at) { return edit->cursorForPosition(at); },
                           [edit](const QPoint &at) { return edit->createStandardContextMenu(at); }});
}

SpellCheck::SpellCheck(QTextDocument *document, Box box)
    : QSyntaxHighlighter(document)
    , m_box(std::move(box))
{
    // The base class made the document the parent. With the box as parent, the checker goes when
    // the widget goes that m_box and its functions point to.
    setParent(this->m_box.widget);
    setObjectName(QStringLiteral("SpellCheck"));
    Checkers().append(this);
    // Focus is followed on the widget, while a context menu request may reach the widget or its
    // viewport.
    this->m_box.widget->installEventFilter(this);
    this->m_box.viewport->installEventFilter(this);
    // The result can be ignored here: the base class queues its first pass over the text, which
    // runs after this constructor has set the dictionary.
    Reload();
}

SpellCheck::~SpellCheck()
{
    Checkers().removeOne(this);
}

void SpellCheck::SetLanguage(const QString &wanted)
{
    // An empty language hands the choice back to the program's own, see Reload.
    m_language = wanted;
    if (Reload())
        rehighlight();
}

QString SpellCheck::Dictionary() const
{
    return m_dict ? m_tag : QString();
}

bool SpellCheck::Reload()
{
    // The box's own language comes first, then the program's, then "en". True means the language
    // changed, even if no dictionary was found for it: the old underlines must go in that case
    // too.
    QString wanted = m_language;
    if (wanted.isEmpty())
        wanted = modGlobals::Globals ? modGlobals::Globals->MyLanguage : QString();
    if (wanted.isEmpty())
        wanted = QStringLiteral("en");
    if (wanted == m_loadedFor)
        return false;
    // Noted before the dictionary is opened, so a language without one is not searched for again
    // on each focus.
    m_loadedFor = wanted;
    m_tag.clear();
    m_dict = Dictionaries::Instance().Open(wanted, &m_tag);
    return true;
}

bool SpellCheck::IsMisspelt(const QString &word) const
{
    if (!m_dict || word.isEmpty())
        return false;
    const QByteArray utf8 = ForDictionary(word);
    // Below zero is the dictionary's own failure, which is no reason to underline.
    return enchant_dict_check(static_cast<EnchantDict *>(m_dict), utf8.constData(), utf8.size()) > 0;
}

QStringList SpellCheck::Suggestions(const QString &word) const
{
    QStringList result;
    if (!m_dict || word.isEmpty())
        return result;
    auto *d = static_cast<EnchantDict *>(m_dict);
    const QByteArray utf8 = ForDictionary(word);
    size_t count = 0;
    char **list = enchant_dict_suggest(d, utf8.constData(), utf8.size(), &count);
    // The list may be null when there is nothing to suggest. Its strings belong to enchant and are
    // copied here before the list is freed.
    for (size_t i = 0; list && i < count && result.size() < kMaxSuggestions; ++i)
        result.append(QString::fromUtf8(list[i]));
    if (list)
        enchant_dict_free_string_list(d, list);
    return result;
}

void SpellCheck::AddToDictionary(const QString &word)
{
    if (!m_dict || word.isEmpty())
        return;
    const QByteArray utf8 = ForDictionary(word);
    enchant_dict_add(static_cast<EnchantDict *>(m_dict), utf8.constData(), utf8.size());
    const QList<SpellCheck *> checkers = Checkers();
    for (SpellCheck *checker : checkers) {
        // Boxes in other languages hold another handle, and their underlines are not affected by
        // the new word.
        if (checker->m_dict == m_dict)
            checker->rehighlight();
    }
}

void SpellCheck::highlightBlock(const QString &text)
{
    // The base class starts a block without formats, so returning here also removes the underlines
    // of an earlier dictionary.
    if (!m_dict)
        return;
    QTextCharFormat misspelt;
    misspelt.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    misspelt.setUnderlineColor(Qt::red);
    const QList<std::pair<int, int>> words = Words(text);
    for (const auto &[start, length] : words) {
        if (IsMisspelt(text.mid(start, length)))
            setFormat(start, length, misspelt);
    }
}

QMenu *SpellCheck::ContextMenu(const QPoint &pos)
{
    QMenu *menu = m_box.standardMenu(pos);
    const QTextCursor at = m_box.cursorAt(pos);
    const QTextBlock block = at.block();
    const int inBlock = at.position() - block.position();
    const QList<std::pair<int, int>> words = Words(block.text());
    for (const auto &[start, length] : words) {
        // The end is included, so a cursor right behind the last letter still means that word:
        // start 6 and length 3 cover positions 6 to 9.
        if (inBlock < start || inBlock > start + length)
            continue;
        const QString word = block.text().mid(start, length);
        if (!IsMisspelt(word))
            break;
        // The new entries go in front of this one and so stand at the top in the order they are
        // added. If the standard menu is empty it is null, and they are appended.
        QAction *first = menu->actions().value(0);
        const QPointer<QTextDocument> document = this->document();
        const int from = block.position() + start;
        const QStringList corrections = Suggestions(word);
        for (const QString &correction : corrections) {
            auto *replace = new QAction(correction, menu);
            // The menu is open while other events run, so the document is held weakly and checked
            // again when a correction is chosen.
            connect(replace, &QAction::triggered, this, [document, from, length, correction] {
                if (!document)
                    return;
                QTextCursor cursor(document);
                // The word is selected and typed over, so undo brings it back in one step.
                cursor.setPosition(from);
                cursor.setPosition(from + length, QTextCursor::KeepAnchor);
                cursor.insertText(correction);
            });
            menu->insertAction(first, replace);
        }
        if (corrections.isEmpty()) {
            auto *none = new QAction(QStringLiteral("No Guesses Found"), menu);
            none->setEnabled(false);
            menu->insertAction(first, none);
        }
        auto *add = new QAction(QStringLiteral("Add to dictionary"), menu);
        connect(add, &QAction::triggered, this, [this, word] { AddToDictionary(word); });
        menu->insertAction(first, add);
        menu->insertSeparator(first);
        break;
    }
    return menu;
}

bool SpellCheck::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && watched == m_box.widget) {
        // The operator may have picked another language in the preferences since.
        if (Reload())
            rehighlight();
    } else if (event->type() == QEvent::ContextMenu) {
        auto *asked = static_cast<QContextMenuEvent *>(event);
        // ContextMenu expects viewport coordinates; a request that reached the widget itself is
        // converted.
        const QPoint pos =
            watched == m_box.viewport ? asked->pos() : m_box.viewport->mapFrom(m_box.widget, asked->pos());
        // Done before the menu is built, so that its corrections come from the language chosen
        // now.
        if (Reload())
            rehighlight();
        QMenu *menu = ContextMenu(pos);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The menu does not wait: server frames keep being handled while it is open.
        menu->popup(asked->globalPos());
        // Reporting the event as handled keeps the box from opening its standard menu as well.
        return true;
    }
    return QSyntaxHighlighter::eventFilter(watched, event);
}

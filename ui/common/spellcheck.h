#pragma once
// Spell checking for the boxes an operator writes to visitors in: misspelt words are underlined as
// they are typed, and the box's context menu offers corrections and "Add to dictionary". The
// dictionary is the one for the operator's language (MyLanguage); a language with no dictionary
// installed simply gets no underlines.
#include <QPointer>
#include <QSyntaxHighlighter>
#include <functional>

class QMenu;
class QPlainTextEdit;
class QTextEdit;

class SpellCheck : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    // Attaches a checker to the box, which owns it from then on.
    static SpellCheck *Attach(QPlainTextEdit *edit);
    static SpellCheck *Attach(QTextEdit *edit);
    ~SpellCheck() override;

    // The language to check in; empty for the operator's. Changing it underlines the text anew.
    void SetLanguage(const QString &language);
    // The tag of the dictionary in use ("en_US"), empty when there is none.
    QString Dictionary() const;
    bool IsMisspelt(const QString &word) const;
    QStringList Suggestions(const QString &word) const;
    // Adds the word to the operator's own word list; every box checking in that dictionary
    // stops underlining it.
    void AddToDictionary(const QString &word);
    // The box's own context menu, headed by the corrections of the misspelt word at pos (in the
    // box's viewport) and "Add to dictionary". The caller owns the menu.
    QMenu *ContextMenu(const QPoint &pos);

protected:
    void highlightBlock(const QString &text) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Box
    {
        QWidget *widget;
        QWidget *viewport;
        std::function<QTextCursor(const QPoint &)> cursorAt;
        std::function<QMenu *(const QPoint &)> standardMenu;
    };
    SpellCheck(QTextDocument *document, Box box);
    // Opens the dictionary of the language asked for (or the operator's) when it changed.
    bool Reload();

    Box m_box;
    QString m_language;
    QString m_loadedFor;
    void *m_dict = nullptr;
    QString m_tag;
};

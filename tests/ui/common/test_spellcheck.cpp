// Spell checking in the boxes an operator writes to visitors in, with the en_US hunspell
// dictionary of the packages list.
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "support/testmain.h"
#include "ui/canned/windownewcanned.h"
#include "ui/chat/chatinput.h"
#include "ui/common/spellcheck.h"
#include "ui/settings/windowpreferences.h"

namespace {

// The underlined words of the box, in order.
QStringList Underlined(const QPlainTextEdit &edit)
{
    QStringList words;
    // The underlines are read from the formats laid over each block's layout, not from the
    // character formats of the document itself. A range counts from the start of its own block, so
    // the word is cut from that block's text: in the second line of "Helo there\nYour ordr has
    // shipped", "ordr" starts at 5.
    for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next()) {
        const QList<QTextLayout::FormatRange> ranges = block.layout()->formats();
        for (const QTextLayout::FormatRange &range : ranges) {
            if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                words << block.text().mid(range.start, range.length);
        }
    }
    return words;
}

// Captions come as the menu holds them, top level only: a mnemonic's & stays in, which is why the
// tests look for Undo with the pattern ^&?Undo.
QStringList Captions(const QMenu &menu)
{
    QStringList out;
    for (const QAction *item : menu.actions())
        out << item->text();
    return out;
}

// Matches the whole caption, and gives null when no item has it. The tests trigger the result
// straight away, so the caption must be in the menu.
QAction *Item(const QMenu &menu, const QString &caption)
{
    for (QAction *item : menu.actions()) {
        if (item->text() == caption)
            return item;
    }
    return nullptr;
}

// The point of the box's viewport over the middle of the first occurrence of word.
QPoint Over(const QPlainTextEdit &edit, const QString &word)
{
    // Text offsets serve as cursor positions, since a line break counts as one character in both.
    // In "Thank you for wating today." the word starts at 14 and half its length is 3, so the
    // cursor goes to 17, between "wat" and "ing". The word must occur in the text: an index of -1
    // would point somewhere else.
    QTextCursor cursor(edit.document());
    cursor.setPosition(int(edit.toPlainText().indexOf(word)) + int(word.size() / 2));
    return edit.cursorRect(cursor).center();
}

} // namespace

// The tests share the operator's language in modGlobals::Globals and the word lists on disk. The
// language is set afresh before each test, the word lists are emptied only once, so a word one
// test adds can stay known to those after it: use a word of its own for that, as addToDictionary
// does.
class TestSpellCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Words added by an earlier run would stay known: the word lists start empty.
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        // Must come before the removal: with the variable empty the path would be /enchant, at the
        // root of the file system.
        QVERIFY2(!config.isEmpty(), "the test's own settings folder");
        QDir(config + QStringLiteral("/enchant")).removeRecursively();
        QApplication::setQuitOnLastWindowClosed(false);
        // init() writes through modGlobals::Globals before the first test, so this has to be done
        // by then.
        modGlobals::CreateObjects();
    }

    // Runs before each data row too, and so undoes the "xx" that some tests leave behind.
    void init() { modGlobals::Globals->MyLanguage = QStringLiteral("en"); }

    void underlinesMisspeltWords_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("underlined");
        QTest::newRow("one wrong word") << "en"
                                        << "Thank you for wating." << QStringList{"wating"};
        QTest::newRow("several lines") << "en"
                                       << "Helo there\nYour ordr has shipped" << QStringList{"Helo", "ordr"};
        QTest::newRow("all correct") << "en"
                                     << "Your order has shipped, don't worry." << QStringList{};
        // The case of the language code must not matter: "EN" has to find a dictionary just as
        // "en" does.
        QTest::newRow("upper-case code") << "EN"
                                         << "Thnak you" << QStringList{"Thnak"};
        // Right in British spelling and wrong in American, so this row also shows that the
        // dictionary taken is the one for en_US.
        QTest::newRow("full tag") << "en_US"
                                  << "colour" << QStringList{"colour"};
        QTest::newRow("curly apostrophe") << "en" << QString::fromUtf8("we\u2019ll see") << QStringList{};
        // "ordr" is underlined as a plain word in the row of several lines; here it is spared for
        // being part of an address.
        QTest::newRow("addresses, placeholders and codes are not words")
            << "en"
            << "Hi %VISITORNAME%, see https://shop.example/ordr or mail sals@shop.example, code X7qz, "
               "ref_abcd"
            << QStringList{};
        QTest::newRow("no dictionary for the language") << "xx"
                                                        << "Thank you for wating." << QStringList{};
        QTest::newRow("a language of no letters") << "12"
                                                  << "wating" << QStringList{};
    }

    void underlinesMisspeltWords()
    {
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(QStringList, underlined);
        // Set ahead of Attach, as this box never gets the focus that would have the language read
        // again.
        modGlobals::Globals->MyLanguage = language;
        QPlainTextEdit edit;
        SpellCheck *check = SpellCheck::Attach(&edit);
        edit.setPlainText(text);
        QCOMPARE(Underlined(edit), underlined);
        // Tells the two reasons for no underlines apart: in "all correct" a dictionary was found
        // and knows the words, with "xx" and "12" there is none.
        QCOMPARE(check->Dictionary().isEmpty(), language == "xx" || language == "12");
    }

    // Typed text is checked as it comes; a corrected word loses its underline.
    void underlinesAsTyped()
    {
        QPlainTextEdit edit;
        SpellCheck::Attach(&edit);
        edit.show();
        edit.setFocus();
        QTest::keyClicks(&edit, "We shiped it");
        QCOMPARE(Underlined(edit), QStringList{"shiped"});
        // Five steps back from the end, 12 to 7, put the cursor between the p and the e of
        // "shiped", where the missing p goes.
        QTest::keyClick(&edit, Qt::Key_Left);
        QTest::keyClick(&edit, Qt::Key_Left);
        QTest::keyClick(&edit, Qt::Key_Left);
        QTest::keyClick(&edit, Qt::Key_Left);
        QTest::keyClick(&edit, Qt::Key_Left);
        QTest::keyClicks(&edit, "p");
        QCOMPARE(edit.toPlainText(), QStringLiteral("We shipped it"));
        QCOMPARE(Underlined(edit), QStringList{});
    }

    // The operator's language is read again when the box gets the focus: a language picked in
    // the preferences meanwhile applies.
    void followsTheOperatorsLanguage()
    {
        QPlainTextEdit edit;
        SpellCheck *check = SpellCheck::Attach(&edit);
        edit.setPlainText(QStringLiteral("wating"));
        QCOMPARE(Underlined(edit), QStringList{"wating"});
        modGlobals::Globals->MyLanguage = QStringLiteral("xx");
        // Sent by hand, so the box needs neither a window on screen nor the real focus. The text
        // is not touched afterwards: the old underline has to go through the change of language
        // alone.
        QFocusEvent focus(QEvent::FocusIn);
        QApplication::sendEvent(&edit, &focus);
        QCOMPARE(check->Dictionary(), QString());
        QCOMPARE(Underlined(edit), QStringList{});
    }

    void contextMenuOffersCorrections()
    {
        QPlainTextEdit edit;
        SpellCheck *check = SpellCheck::Attach(&edit);
        edit.setPlainText(QStringLiteral("Thank you for wating today."));
        edit.resize(400, 100);
        edit.show();

        std::unique_ptr<QMenu> menu(check->ContextMenu(Over(edit, "wating")));
        const QStringList captions = Captions(*menu);
        QVERIFY2(captions.contains("waiting"), qPrintable(captions.join('|')));
        // Needed before the order is compared: a missing caption has the index -1, which would
        // pass as coming first.
        QVERIFY(captions.contains("Add to dictionary"));
        // The box's own items follow the spelling items.
        QVERIFY(captions.indexOf("Add to dictionary") < captions.indexOf(QRegularExpression("^&?Undo.*")));
        Item(*menu, "waiting")->trigger();
        QCOMPARE(edit.toPlainText(), QStringLiteral("Thank you for waiting today."));
        QCOMPARE(Underlined(edit), QStringList{});

        // Over a correct word, only the box's own items.
        menu.reset(check->ContextMenu(Over(edit, "today")));
        QVERIFY(!Captions(*menu).contains("Add to dictionary"));
        QVERIFY(Captions(*menu).contains(QRegularExpression("^&?Undo.*")));
    }

    // A word added in one box is no longer underlined in any box of that language.
    void addToDictionary()
    {
        QPlainTextEdit first;
        QPlainTextEdit second;
        SpellCheck *check = SpellCheck::Attach(&first);
        SpellCheck::Attach(&second);
        first.setPlainText(QStringLiteral("Ask Brelvorama"));
        second.setPlainText(QStringLiteral("Brelvorama helps"));
        first.resize(400, 100);
        first.show();
        // Shows that the word is unknown at first; otherwise the empty lists at the end would
        // prove nothing.
        QCOMPARE(Underlined(second), QStringList{"Brelvorama"});
        std::unique_ptr<QMenu> menu(check->ContextMenu(Over(first, "Brelvorama")));
        Item(*menu, "Add to dictionary")->trigger();
        QCOMPARE(Underlined(first), QStringList{});
        // The second box got no focus, no typing and no new text since, so adding the word in the
        // first must itself have it checked again.
        QCOMPARE(Underlined(second), QStringList{});
    }

    // The box's context menu is the one with the spelling items, and it does not wait.
    void rightClickShowsTheMenu()
    {
        QPlainTextEdit edit;
        SpellCheck::Attach(&edit);
        edit.setPlainText(QStringLiteral("Thank you for wating."));
        edit.resize(400, 100);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        const QPoint at = Over(edit, "wating");
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, edit.viewport()->mapToGlobal(at));
        // A menu run in an event loop of its own would keep this call from returning, and the test
        // would hang here. The menu may open a little later, hence the wait for a popup.
        QApplication::sendEvent(edit.viewport(), &event);
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(Captions(*menu).contains("waiting"));
        // An open popup would stay the active one and take the input of the tests that follow.
        menu->close();
    }

    // Without a dictionary the menu is the box's own and nothing fails.
    void noDictionaryNoSpellingItems()
    {
        modGlobals::Globals->MyLanguage = QStringLiteral("xx");
        QPlainTextEdit edit;
        SpellCheck *check = SpellCheck::Attach(&edit);
        edit.setPlainText(QStringLiteral("wating"));
        edit.resize(400, 100);
        edit.show();
        std::unique_ptr<QMenu> menu(check->ContextMenu(Over(edit, "wating")));
        QVERIFY(!Captions(*menu).contains("Add to dictionary"));
        // The calls behind the menu items must also do without a dictionary: no suggestions,
        // adding does nothing harmful, and an unknown word does not count as misspelt.
        QVERIFY(check->Suggestions("wating").isEmpty());
        check->AddToDictionary("wating");
        QVERIFY(!check->IsMisspelt("wating"));
    }

    // The boxes that ask for it: the chat input, the new canned response's text and the default
    // text for new chats.
    void theWritingBoxesCheckSpelling()
    {
        ChatInput input;
        QVERIFY(input.findChild<SpellCheck *>());
        input.show();
        input.setFocus();
        // The text ends with the wrong word, so it must be underlined with the cursor still at its
        // end, without a space typed after it.
        QTest::keyClicks(&input, "Thank you for wating");
        QCOMPARE(Underlined(input), QStringList{"wating"});

        QWidget parent;
        WindowNewCanned *canned =
            WindowNewCanned::ShowWithin(&parent, QStringLiteral("We refnd orders"), nullptr);
        // The text was handed over as the window opened, so this covers text already there, not
        // only typed text.
        QCOMPARE(Underlined(*canned->findChild<QPlainTextEdit *>("txtResponse")), QStringList{"refnd"});
        canned->close();

        WindowPreferences *preferences = WindowPreferences::ShowWithin(&parent, {});
        // Found by its object name, which has to match the one the preferences window gives the
        // box.
        auto *greeting = preferences->findChild<QPlainTextEdit *>("txtnewChat");
        QVERIFY(greeting->findChild<SpellCheck *>());
        // Replaces whatever greeting the window loaded. The placeholder must stay free of an
        // underline while the word beside it gets one.
        greeting->setPlainText(QStringLiteral("Helo %VISITORNAME%"));
        QCOMPARE(Underlined(*greeting), QStringList{"Helo"});
        delete preferences;
    }
};

BRELVO_WIDGET_TEST_MAIN(TestSpellCheck)
#include "test_spellcheck.moc"

/*
 * Drives the text prompt that WindowEnterText::Ask opens: what it shows, how each way out of it
 * answers, and what happens when one prompt follows another. The answer comes through a callback,
 * which the fixture records in given: the text for OK, an empty optional when the prompt ends
 * without one. Tests hold the prompt in a QPointer, which turns null once the prompt is deleted,
 * so they can wait for it to go.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "support/testmain.h"
#include "ui/dialogs/windowentertext.h"

class TestWindowEnterText : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> parent;
    QList<std::optional<QString>> given;

    QPointer<WindowEnterText> Ask(const QString &initial)
    {
        return WindowEnterText::Ask(parent.get(), "Enter The Subject:", initial,
                                    [this](const std::optional<QString> &text) { given << text; });
    }

private Q_SLOTS:
    // Runs before every data row too, so given counts the answers of one row alone. The ampersand
    // in the application name must reach the title as it stands (opensAsASheet).
    void init()
    {
        modGlobals::CreateObjects();
        modGlobals::Globals->AppName = "Brelvo & Co";
        parent = std::make_unique<QWidget>();
        parent->show();
        given.clear();
    }
    void cleanup()
    {
        // A prompt still open when the next test asks would be ended by that Ask and add an empty
        // answer to given. Deleting null, when the prompt has already gone, does nothing.
        delete WindowEnterText::Existing();
        parent.reset();
    }

    void opensAsASheet()
    {
        QPointer<WindowEnterText> w = Ask("Billing");
        QCOMPARE(w->windowTitle(), QString("Brelvo & Co"));
        QCOMPARE(w->windowModality(), Qt::WindowModal);
        QCOMPARE(w->lblDescription()->text(), QString("Enter The Subject:"));
        QCOMPARE(w->txtText()->text(), QString("Billing"));
        QVERIFY(w->btnOK()->isDefault());
        QVERIFY(given.isEmpty());
    }

    void answers_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("typed"); // "-" leaves the field as it is
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("answer"); // "<none>" for Cancel
        // Blanks count as an answer and come back untrimmed, while empty text does not
        // (emptyOkStaysOpen).
        QTest::newRow("blanks returned as they are") << ""
                                                     << "   "
                                                     << "OK"
                                                     << "   ";
        QTest::newRow("unchanged: the initial text") << "Billing"
                                                     << "-"
                                                     << "OK"
                                                     << "Billing";
        // No length limit: a long own canned response comes back whole.
        const QString longText = QString(40000, QLatin1Char('x')) + QStringLiteral("end");
        // 40,003 characters against the 32,767 a QLineEdit takes by default: a cut would lose the
        // closing "end".
        QTest::newRow("longer than a line edit's default limit, initial") << longText << "-"
                                                                          << "OK" << longText;
        QTest::newRow("longer than a line edit's default limit, typed") << "" << longText << "OK" << longText;
        QTest::newRow("cancel") << ""
                                << "typed"
                                << "Cancel"
                                << "<none>";
        QTest::newRow("cancel with an initial text") << "Billing"
                                                     << "-"
                                                     << "Cancel"
                                                     << "<none>";
        // The changed text is dropped with the prompt: neither "x" nor "Billing" comes back.
        QTest::newRow("escape") << "Billing"
                                << "x"
                                << "Escape"
                                << "<none>";
    }
    void answers()
    {
        QFETCH(QString, initial);
        QFETCH(QString, typed);
        QFETCH(QString, button);
        QFETCH(QString, answer);
        modGlobals::Globals->Escape = false;
        QPointer<WindowEnterText> w = Ask(initial);
        if (typed != "-")
            w->txtText()->setText(typed);
        if (button == "OK")
            QTest::mouseClick(w->btnOK(), Qt::LeftButton);
        else if (button == "Cancel")
            QTest::mouseClick(w->btnCancel(), Qt::LeftButton);
        else
            QTest::keyClick(w->txtText(), Qt::Key_Escape);
        QTRY_VERIFY(!w);
        // One answer, not a second one as the prompt closes. A failed QCOMPARE leaves the test, so
        // first() below never meets an empty list.
        QCOMPARE(given.size(), 1);
        QCOMPARE(given.first().value_or("<none>"), answer);
        // The prompt answers through its callback only.
        QVERIFY(!modGlobals::Globals->Escape);
    }

    void emptyOkStaysOpen()
    {
        QPointer<WindowEnterText> w = Ask("");
        QTest::mouseClick(w->btnOK(), Qt::LeftButton);
        // Gives a close that is merely queued the time to happen, so that it would be noticed.
        QTest::qWait(20);
        QVERIFY(w && w->isVisible());
        QVERIFY(given.isEmpty());
    }

    // Activation goes to the parent and back, and processEvents delivers what that queued. Filling
    // the field again on activation would bring "Billing" back.
    void typedTextSurvivesDeactivation()
    {
        QPointer<WindowEnterText> w = Ask("Billing");
        w->txtText()->setText("Typed");
        parent->activateWindow();
        w->activateWindow();
        QApplication::processEvents();
        QCOMPARE(w->txtText()->text(), QString("Typed"));
    }

    // The second Ask answers the first prompt with an empty optional before it returns, hence the
    // count without a wait; the first window itself may go a little later.
    void aNewPromptEndsTheOpenOne()
    {
        QPointer<WindowEnterText> first = Ask("one");
        QPointer<WindowEnterText> second = Ask("two");
        QCOMPARE(given.size(), 1);
        QVERIFY(!given.first());
        QTRY_VERIFY(!first);
        QVERIFY(second && second->isVisible());
    }

    // The callback opens the next prompt while the first is still handling its OK. Closing the
    // first must not take the new one with it, which has to stand there with "for Billing" after w
    // has gone.
    void theNextPromptMayOpenFromTheAnswer()
    {
        QPointer<WindowEnterText> next;
        QPointer<WindowEnterText> w = WindowEnterText::Ask(parent.get(), "Enter The Subject:", "",
                                                           [&](const std::optional<QString> &text) {
                                                               given << text;
                                                               next = Ask("for " + text.value_or(""));
                                                           });
        w->txtText()->setText("Billing");
        QTest::mouseClick(w->btnOK(), Qt::LeftButton);
        QTRY_VERIFY(!w);
        QVERIFY(next && next->isVisible());
        QCOMPARE(next->txtText()->text(), QString("for Billing"));
    }
};

BRELVO_WIDGET_TEST_MAIN(TestWindowEnterText)
#include "test_windowentertext.moc"

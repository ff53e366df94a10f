// A window or box the program opens by itself while the operator types in another window: he types
// on at a person's pace, as it appears and after, and every key goes where he was typing. It takes
// no key in its first second, whoever gives it the keyboard, and stays until he answers it, with a
// click or a key once he has put the keyboard there himself. Offscreen, where the platform
// activates every window shown, the keyboard is handed back; on a desktop with a window manager
// (the desktop lane, desktop_ui_test_windowstacking) the window is never activated at all. A box
// stands over every window; any other window opens behind the window in use, or minimised.
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QWindow>

#include "support/managedwindows.h"
#include "support/messageboxes.h"
#include "support/operatorkeys.h"
#include "support/slowstart.h"
#include "support/testmain.h"
#include "support/windowstack.h"
#include "ui/common/windowstacking.h"

namespace {

// A box whose button answers to its letter, with Alt or without.
QMessageBox *Box(QWidget *parent)
{
    auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("Message"),
                                QStringLiteral("Going down at noon"), QMessageBox::NoButton, parent);
    box->setDefaultButton(box->addButton(QStringLiteral("&Noted"), QMessageBox::AcceptRole));
    return box;
}

// Runs then once, when watched is activated, after the program's own filters have seen it.
class OnActivation : public QObject
{
public:
    OnActivation(QWidget *watched, std::function<void()> then)
        : m_then(std::move(then))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate && m_then)
            std::exchange(m_then, {})();
        return false;
    }

private:
    std::function<void()> m_then;
};

bool UnderAWindowManager()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace

class TestWindowStacking : public QObject
{
    Q_OBJECT

    std::unique_ptr<operatorkeys::TypingWindow> m_typing;
    int m_answered = 0;

    // The operator's window in front, the keyboard in its line.
    bool TypingInFront()
    {
        m_typing = std::make_unique<operatorkeys::TypingWindow>();
        return m_typing->InFront();
    }

    // A box over the window in use that the program raises by itself.
    QMessageBox *BoxByItself(QWidget *fallback)
    {
        QMessageBox *made = nullptr;
        modGlobals::OpenBoxByItself(
            fallback, [&made](QWidget *parent) { return made = Box(parent); },
            [this](QMessageBox *) { ++m_answered; });
        return made;
    }

    // The window manager gives box the keyboard, as on the operator's click or his key that goes
    // to it; it keeps it, and his Return answers it.
    static void AnswerWithReturn(QMessageBox *box)
    {
        box->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), box);
        QTest::qWait(100);
        QCOMPARE(QApplication::activeWindow(), box);
        QVERIFY(operatorkeys::Press(Qt::Key_Return));
    }

private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void init() { m_answered = 0; }
    void cleanup()
    {
        // Answered, so that none comes back.
        DismissAllMessageBoxes();
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w != m_typing.get())
                w->deleteLater();
        }
        m_typing.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Whatever the program opens, a sentence begun goes on in his line, as the window appears and
    // past its first second; the window stands there unanswered, modal over none.
    void keysGoOnWhereHeTypes_data()
    {
        QTest::addColumn<QString>("opened");
        QTest::newRow("a window of its own") << "window";
        QTest::newRow("a box over his window") << "box";
        QTest::newRow("a box over another window") << "box over another";
    }
    void keysGoOnWhereHeTypes()
    {
        QFETCH(QString, opened);
        QWidget other;
        other.setWindowTitle(QStringLiteral("Other"));
        other.resize(300, 200);
        other.show();
        QVERIFY(TypingInFront());
        WindowStack stack;
        QVERIFY(operatorkeys::Type(QStringLiteral("The shop")));

        QPointer<QWidget> shown;
        if (opened == u"window") {
            shown = new QWidget;
            shown->setWindowTitle(QStringLiteral("Its own"));
            shown->resize(300, 150);
            modGlobals::ShowWithoutTakingKeyboard(shown);
        } else if (opened == u"box") {
            shown = BoxByItself(m_typing.get());
            QVERIFY(shown);
            QCOMPARE(shown->parentWidget(), m_typing.get());
        } else {
            shown = Box(&other);
            modGlobals::ShowWithoutTakingKeyboard(shown);
        }
        QVERIFY(shown->isVisible());
        QVERIFY(operatorkeys::Type(QStringLiteral(" opens at nine")));
        QTest::qWait(modGlobals::kKeyboardKeptMs);
        QVERIFY(operatorkeys::Type(QStringLiteral(", sharp")));

        QCOMPARE(m_typing->Input()->text(), QStringLiteral("The shop opens at nine, sharp"));
        QCOMPARE(QApplication::activeWindow(), m_typing.get());
        QVERIFY(shown && shown->isVisible());
        QCOMPARE(shown->windowModality(), Qt::NonModal);
        QCOMPARE(m_answered, 0);
        // Under a window manager it never had the keyboard; offscreen the platform gave it the
        // keyboard, and it went straight back.
        if (UnderAWindowManager())
            QVERIFY(!stack.Activated().contains(shown));
        for (const QPointer<QWidget> &activated : stack.Activated())
            QVERIFY2(activated == shown || activated == m_typing.get(),
                     qPrintable(activated ? activated->windowTitle() : QStringLiteral("(gone)")));
    }

    // Two boxes at once: the second opens as the platform gives the first the keyboard (offscreen;
    // under a window manager the first never has it, and the second comes a moment later). Both
    // leave it in his line.
    void twoBoxesAtOnce()
    {
        QVERIFY(TypingInFront());
        QVERIFY(operatorkeys::Type(QStringLiteral("The shop")));
        QMessageBox *first = BoxByItself(m_typing.get());
        QVERIFY(first);
        QPointer<QMessageBox> second;
        OnActivation secondOpens(first, [&] { second = BoxByItself(m_typing.get()); });
        QTest::qWait(100);
        if (!second)
            second = BoxByItself(m_typing.get());
        QVERIFY(second && second != first);
        QVERIFY(operatorkeys::Type(QStringLiteral(" opens at nine")));
        QTest::qWait(modGlobals::kKeyboardKeptMs);
        QVERIFY(operatorkeys::Type(QStringLiteral(", sharp")));
        QCOMPARE(m_typing->Input()->text(), QStringLiteral("The shop opens at nine, sharp"));
        QCOMPARE(QApplication::activeWindow(), m_typing.get());
        QVERIFY(first->isVisible() && second->isVisible());
        QCOMPARE(m_answered, 0);
    }

    // Keys that reach the box in its first second (a window manager may give a new window the
    // keyboard before it can be handed back; with no window of the program in use the platform's
    // activation stays) go to his line, or nowhere: neither the space, nor Return, nor the letter
    // of its button, with Alt or without, answers it. Just past that second, with the keyboard
    // there, his Return answers it, once.
    void itsFirstSecondTakesNoKey_data()
    {
        QTest::addColumn<bool>("typing");
        QTest::newRow("his window had the keyboard") << true;
        QTest::newRow("no window of the program had it") << false;
    }
    void itsFirstSecondTakesNoKey()
    {
        QFETCH(bool, typing);
        if (typing) {
            QVERIFY(TypingInFront());
            QVERIFY(operatorkeys::Type(QStringLiteral("Going")));
        }
        QElapsedTimer since;
        since.start();
        QPointer<QMessageBox> box = BoxByItself(typing ? m_typing.get() : nullptr);
        QVERIFY(box);
        // With no window of the program in use, the platform's activation stays: offscreen's, or a
        // window manager's that gives every new window the keyboard.
        if (!typing) {
            box->activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), box);
        }
        const auto press = [&box](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
            // An answered box is gone at once.
            if (box)
                QTest::keyClick(box->windowHandle(), key, modifiers);
        };
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_O, Qt::Key_N})
            press(key);
        press(Qt::Key_N, Qt::AltModifier);
        press(Qt::Key_Return);
        QVERIFY(since.elapsed() < modGlobals::kKeyboardKeptMs);
        // Longer than a button pressed by its letter takes to answer.
        QTest::qWait(300);
        QCOMPARE(m_answered, 0);
        QVERIFY(box && box->isVisible());
        // Alt+N too, which his line takes as its letter.
        if (typing)
            QCOMPARE(m_typing->Input()->text(), QStringLiteral("Going onn"));

        QTest::qWait(int(qMax<qint64>(0, modGlobals::kKeyboardKeptMs + 100 - since.elapsed())));
        AnswerWithReturn(box);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(m_answered, 1);
        QTRY_VERIFY(!ShownMessageBox());
        QTest::qWait(100);
        QCOMPARE(m_answered, 1);
        QVERIFY(!ShownMessageBox());
    }

    // A click is his answer at any time: on its button it answers the box; anywhere on it, it puts
    // the keyboard there, even in its first second.
    void aClickIsHisAnswer_data()
    {
        QTest::addColumn<bool>("onTheButton");
        QTest::newRow("a click on its button") << true;
        QTest::newRow("a click on it, then Return") << false;
    }
    void aClickIsHisAnswer()
    {
        QFETCH(bool, onTheButton);
        QVERIFY(TypingInFront());
        QMessageBox *box = BoxByItself(m_typing.get());
        QVERIFY(box);
        QTest::qWait(50);
        if (onTheButton) {
            QTest::mouseClick(box->defaultButton(), Qt::LeftButton);
        } else {
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 5));
            AnswerWithReturn(box);
            if (QTest::currentTestFailed())
                return;
        }
        QTRY_COMPARE(m_answered, 1);
        QTRY_VERIFY(!ShownMessageBox());
        QCOMPARE(m_typing->Input()->text(), QString());
    }

    // A window already open, shown again by the program, comes up with the box over it, under the
    // window the operator types in, which keeps the keyboard.
    void openWindowComesUpUnderTheWindowInUse()
    {
        WindowStack stack;
        QWidget main;
        main.setWindowTitle(QStringLiteral("Main"));
        main.resize(500, 300);
        main.show();
        QMessageBox *notice = Box(&main);
        modGlobals::ShowWithoutTakingKeyboard(notice);
        QVERIFY(TypingInFront());
        QVERIFY(operatorkeys::Type(QStringLiteral("Hel")));
        stack.ClearActivated();

        modGlobals::ShowWithoutTakingKeyboard(&main);
        QVERIFY(operatorkeys::Type(QStringLiteral("lo")));
        QCOMPARE(m_typing->Input()->text(), QStringLiteral("Hello"));
        QCOMPARE(QApplication::activeWindow(), m_typing.get());
        QVERIFY(stack.Activated().isEmpty());
        QVERIFY2(stack.Above(notice, &main) && stack.Top() == m_typing.get(), qPrintable(stack.Names()));
    }

    // A window the program opens by itself that is not a box never covers where he types: it opens
    // behind the window in use (and behind the windows that one stands on), which keeps the keyboard,
    // and asks for his attention; with no window of the program in use it opens minimised, and
    // comes up as it was once he asks for it. A window of the window in use opens beside it, over
    // it. His keys go on where he types all along.
    void aWindowByItselfNeverCoversWhereHeTypes_data()
    {
        QTest::addColumn<QString>("inUse");
        QTest::newRow("his window") << "window";
        QTest::newRow("his window over another") << "over another";
        QTest::newRow("none of the program's") << "none";
        QTest::newRow("his window, which it belongs to") << "its own";
    }
    void aWindowByItselfNeverCoversWhereHeTypes()
    {
        QFETCH(QString, inUse);
        WindowStack stack;
        QWidget main;
        main.setWindowTitle(QStringLiteral("Main"));
        main.resize(600, 400);
        // His window goes with the test, not with the window it stood over.
        const auto release = qScopeGuard([this] {
            if (m_typing)
                m_typing->setParent(nullptr);
        });
        if (inUse != u"none") {
            main.show();
            // The window manager gives a new window the keyboard: this one has it before his.
            QTRY_COMPARE(QApplication::activeWindow(), &main);
            if (inUse == u"over another") {
                m_typing = std::make_unique<operatorkeys::TypingWindow>();
                m_typing->setParent(&main, Qt::Dialog);
            }
            if (!m_typing)
                m_typing = std::make_unique<operatorkeys::TypingWindow>();
            QVERIFY(m_typing->InFront());
            QVERIFY(operatorkeys::Type(QStringLiteral("The shop")));
        }

        auto *shown = new QWidget(inUse == u"its own" ? m_typing.get() : nullptr, Qt::Window);
        shown->setAttribute(Qt::WA_DeleteOnClose);
        shown->setWindowTitle(QStringLiteral("By itself"));
        shown->resize(700, 500);
        modGlobals::ShowWithoutTakingKeyboard(shown);
        QVERIFY(shown->isVisible());
        if (inUse == u"none") {
            QVERIFY(shown->isMinimized());
            if (UnderAWindowManager()) {
                QTRY_VERIFY_WITH_TIMEOUT(managedwindows::Minimised(shown), kStuckMs);
                QTRY_VERIFY(managedwindows::AsksForAttention(shown));
            }
            // He asks for it.
            modGlobals::GiveKeyboard(shown);
            QTRY_COMPARE(QApplication::activeWindow(), shown);
            QVERIFY(!shown->isMinimized());
            if (UnderAWindowManager())
                QTRY_VERIFY(!managedwindows::Minimised(shown));
            return;
        }
        QVERIFY(operatorkeys::Type(QStringLiteral(" opens")));
        QTest::qWait(modGlobals::kKeyboardKeptMs);
        QVERIFY(operatorkeys::Type(QStringLiteral(" at nine")));
        QCOMPARE(m_typing->Input()->text(), QStringLiteral("The shop opens at nine"));
        QCOMPARE(QApplication::activeWindow(), m_typing.get());
        QVERIFY(!shown->isMinimized());
        const bool beside = inUse == u"its own";
        QList<QWidget *> under{m_typing.get()};
        if (inUse == u"over another")
            under << &main;
        for (QWidget *window : under) {
            QVERIFY2(beside ? stack.Above(shown, window) : stack.Above(window, shown),
                     qPrintable(stack.Names()));
            if (UnderAWindowManager()) {
                QTRY_VERIFY_WITH_TIMEOUT(managedwindows::AllManaged(), kStuckMs);
                QTRY_VERIFY2(beside ? managedwindows::StandsAbove(shown, window)
                                    : managedwindows::StandsAbove(window, shown),
                             qPrintable(managedwindows::StackingNames()));
            }
        }
        if (UnderAWindowManager()) {
            QVERIFY(!stack.Activated().contains(shown));
            if (beside)
                QVERIFY(!managedwindows::AsksForAttention(shown));
            else
                QTRY_VERIFY(managedwindows::AsksForAttention(shown));
        }
    }
};

BRELVO_WIDGET_TEST_MAIN(TestWindowStacking)
#include "test_windowstacking.moc"

// The program's pictures: every resource file is registered, every file it lists loads, and every
// toolbar button finds its picture when its window is the first to need one.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QToolBar>

#include "model/modglobals.h"
#include "resources/initresources.h"
#include "support/testmain.h"
#include "ui/canned/windowsuggestedcanned.h"
#include "ui/chat/chattoolbar.h"
#include "ui/main/maintoolbar.h"
#include "ui/tickets/toolticket.h"

namespace {

// The resource paths a .qrc file gives: its prefix and each file's alias (or its own name).
QStringList Listed(const QString &qrcPath)
{
    QFile file(qrcPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    QStringList paths;
    static const QRegularExpression block(
        QString::fromLatin1(R"re(<qresource\s+prefix="([^"]*)"\s*>(.*?)</qresource>)re"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression entry(
        QString::fromLatin1(R"re(<file(?:\s+alias="([^"]*)")?\s*>([^<]*)</file>)re"));
    for (auto b = block.globalMatch(text); b.hasNext();) {
        const auto m = b.next();
        QString prefix = m.captured(1);
        if (!prefix.endsWith(QLatin1Char('/')))
            prefix += QLatin1Char('/');
        for (auto e = entry.globalMatch(m.captured(2)); e.hasNext();) {
            const auto f = e.next();
            paths << QStringLiteral(":") + prefix + (f.captured(1).isEmpty() ? f.captured(2) : f.captured(1));
        }
    }
    return paths;
}

// The buttons of a toolbar whose picture does not load.
QStringList Blank(const QToolBar &bar)
{
    QStringList blank;
    for (QAction *action : bar.actions()) {
        if (action->isSeparator() || action->text().isEmpty() || bar.widgetForAction(action) == nullptr)
            continue;
        if (action->icon().pixmap(24, 24).isNull())
            blank << action->objectName() + QLatin1Char('/') + action->text();
    }
    return blank;
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        modGlobals::CreateObjects();
    }

    // First: nothing has registered the pictures yet, each window must do it for itself.
    void toolbarsFindTheirPictures()
    {
        QWidget chatWindow;
        QPlainTextEdit input(&chatWindow);
        WindowSuggestedCanned &suggestions = WindowSuggestedCanned::Open(&chatWindow, &input);
        QCOMPARE(Blank(*suggestions.ToolbarCanned()), QStringList());
        QVERIFY(!suggestions.miAdd()->icon().pixmap(24, 24).isNull());
        suggestions.close();

        toolChat chat;
        chat.show();
        QCOMPARE(Blank(chat), QStringList());
        toolTicket ticket;
        ticket.show();
        QCOMPARE(Blank(ticket), QStringList());
        toolMain main;
        main.show();
        for (const bool focusOnChats : {false, true}) {
            main.Rebuild(focusOnChats);
            QCOMPARE(Blank(main), QStringList());
        }
    }

    // Every resource file is registered, and everything it lists is there; the pictures load.
    void everyResourceFileLoads()
    {
        InitResources();
        // CTest sets it; by hand: BRELVO_SOURCE_DIR=<checkout> ./ui_test_resources
        QVERIFY2(qEnvironmentVariableIsSet("BRELVO_SOURCE_DIR"), "BRELVO_SOURCE_DIR is not set");
        const QDir dir(qEnvironmentVariable("BRELVO_SOURCE_DIR") + QStringLiteral("/resources"));
        const QStringList files = dir.entryList({QStringLiteral("*.qrc")}, QDir::Files);
        QVERIFY(files.size() >= 7);
        for (const QString &name : files) {
            const QStringList paths = Listed(dir.filePath(name));
            QVERIFY2(!paths.isEmpty(), qPrintable(name));
            for (const QString &path : paths) {
                QVERIFY2(QFile::exists(path), qPrintable(name + QStringLiteral(": ") + path));
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadOnly));
                const QByteArray head = file.read(8);
                if (head.startsWith("\x89PNG"))
                    QVERIFY2(!QImage(path).isNull(), qPrintable(path));
            }
        }
    }
};

BRELVO_WIDGET_TEST_MAIN(TestResources)
#include "test_resources.moc"

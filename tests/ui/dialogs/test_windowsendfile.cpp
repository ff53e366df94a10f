// The Send File sheet: the documents it offers in each mode, what "Send" writes and notes, and the
// upload of a local file (limits, unreadable files, the question, both ways to the server).
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <sys/stat.h>

#include "model/chattingvisitor.h"
#include "model/modglobals.h"
#include "model/sites.h"
#include "model/uploadedfiles.h"
#include "support/chatwindowfixtures.h"
#include "support/testmain.h"
#include "ui/dialogs/windowsendfile.h"

using namespace chatwindowfixtures;
using Result = WebServices::DocumentWriteResult;

namespace {

// Being a QString, it lets the data rows join literals with +, which two plain literals cannot do.
const QString TAB = QStringLiteral("\t");

// The returned pointer refers to the same object the store holds, so a test can watch later
// changes to the entry through it. Names may repeat; the hashed name tells such entries apart.
std::shared_ptr<clsUploadedFile> document(const QString &name, const QString &hashed, const QString &url)
{
    auto file = std::make_shared<clsUploadedFile>();
    file->FileName = name;
    file->HashedFileName = hashed;
    file->URL = url;
    modGlobals::UploadedFiles->Add(file);
    return file;
}

} // namespace

// Two modes run through these tests, chosen by Server2018. When it is set, documents come from
// modGlobals::UploadedFiles and an upload goes through writeDocument, whose answer arrives later.
// When it is not, the names come from the bar-separated list of the chat's site, and an upload is
// a single @UPLOAD command over the session.
class TestWindowSendFile : public QObject
{
    Q_OBJECT

    QWidget *chatWindow = nullptr;
    std::shared_ptr<clsChattingVisitor> chat;
    // The site that the chat's domain leads to. Tests fill its UploadedFiles before Open(),
    // because the sheet takes its rows from there in site mode.
    std::shared_ptr<clsSite> site;
    QStringList sent;
    QStringList messages;
    bool connected = true;
    int newLines = 0;
    // Uploads asked of the store, and their answers still to give.
    QStringList uploads;
    // Runs parallel to uploads: the contents at an index belong to the name at the same index.
    QList<QByteArray> uploaded;
    // Callbacks are kept unrun, so a test decides when the server answers, even after the sheet is
    // gone.
    QList<WebServices::DocumentCallback> answers;
    // Lives as long as the test object, so files stay from one test to the next. File() opens for
    // writing and thereby empties an old file of the same name.
    QTemporaryDir dir;

    // Returns null when there is no chat, which is why the message hook is set conditionally. The
    // hook also keeps real message boxes from appearing; a test that wants one has to call
    // ShowWithin() itself.
    WindowSendFile *Open()
    {
        WindowSendFile::Neighbours n;
        n.send = [this](const QString &c) {
            if (connected)
                sent << c;
            return connected;
        };
        n.showNewLine = [this] { ++newLines; };
        n.writeDocument = [this](const QString &name, const QByteArray &contents,
                                 WebServices::DocumentCallback done) {
            uploads << name;
            uploaded << contents;
            answers << std::move(done);
        };
        WindowSendFile *sheet = WindowSendFile::ShowWithin(chatWindow, chat, n);
        if (sheet)
            sheet->SetShowMessage([this](const QString &m) { messages << m; });
        return sheet;
    }

    QString File(const QString &name, qint64 size)
    {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        // Gives the file its length without writing contents, so even the rows at the
        // ten-million-byte limit stay cheap. The new bytes read as zero, and the file is closed
        // when the function returns.
        file.resize(size);
        return file.fileName();
    }

    QStringList Rows(const WindowSendFile *sheet)
    {
        QStringList rows;
        for (int i = 0; i < sheet->cmboFIles()->count(); ++i)
            rows << sheet->cmboFIles()->itemText(i);
        return rows;
    }

private Q_SLOTS:
    void init()
    {
        modGlobals::CreateObjects();
        g().MyName = QStringLiteral("Eve");
        g().ServerUserName = QStringLiteral("eve");
        addShop();
        site = modGlobals::Sites->SiteFromKey(QStringLiteral("1"));
        chat = addChat(Kind::Own, 1234, QStringLiteral("Ann"), QStringLiteral("U1"));
        chatWindow = new QWidget;
        chatWindow->show();
        sent.clear();
        messages.clear();
        uploads.clear();
        uploaded.clear();
        answers.clear();
        connected = true;
        newLines = 0;
    }
    void cleanup()
    {
        // Takes a sheet that a test left open with it, as the sheet is a child of this window.
        delete chatWindow;
        // Carries out pending deleteLater() calls now, so that no object of this test lives on
        // into the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // ShowWithin() must refuse a null chat instead of showing a sheet with nobody to send to.
    void noSheetWithoutChat()
    {
        chat.reset();
        QVERIFY(!Open());
    }

    // The store gives one row per document in the order they were added, so equal names appear
    // twice. The site's list is split at the bars and its empty parts give no row.
    void fill_data()
    {
        QTest::addColumn<bool>("store");
        QTest::addColumn<QString>("siteList");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("store, duplicates twice")
            << true << "" << QStringList{"Report.pdf", "a.pdf", "Report.pdf"};
        QTest::newRow("site, empty parts") << false << "a.pdf||b.pdf|" << QStringList{"a.pdf", "b.pdf"};
        QTest::newRow("site, empty") << false << "" << QStringList{};
    }
    void fill()
    {
        QFETCH(bool, store);
        QFETCH(QString, siteList);
        QFETCH(QStringList, rows);
        g().Server2018 = store;
        document("Report.pdf", "h1", "http://f/1");
        document("a.pdf", "h2", "http://f/2");
        document("Report.pdf", "h3", "http://f/3");
        site->UploadedFiles = siteList;
        WindowSendFile *sheet = Open();
        QCOMPARE(sheet->windowTitle(), QStringLiteral("Send File"));
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QCOMPARE(Rows(sheet), rows);
        // The first row is preselected; value(0) is an empty string when there are no rows, which
        // matches an empty box.
        QCOMPARE(sheet->cmboFIles()->currentText(), rows.value(0));
        QVERIFY(!sheet->lblUploading()->isVisible());
        // A typed name survives the sheet becoming active again.
        sheet->cmboFIles()->setEditText(QStringLiteral("typed.pdf"));
        // Sending the event directly makes the check independent of whether the window system
        // really activates the window.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(sheet, &activate);
        QCOMPARE(sheet->cmboFIles()->currentText(), QStringLiteral("typed.pdf"));
    }

    void noSiteNoSource()
    {
        g().Server2018 = false;
        // No site has this domain, so in site mode there is no list to fill the box from or to
        // check a name against.
        chat->Domain = QStringLiteral("gone.example");
        WindowSendFile *sheet = Open();
        QVERIFY(Rows(sheet).isEmpty());
        QCOMPARE(sheet->cmboFIles()->currentIndex(), -1);
        sheet->cmboFIles()->setEditText(QStringLiteral("menu.pdf"));
        sheet->btnSend()->click();
        QCOMPARE(messages, QStringList{"Invalid Filename"});
        QVERIFY(sent.isEmpty());
    }

    void send_data()
    {
        QTest::addColumn<bool>("store");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("message");
        QTest::newRow("store, typed in another case")
            << true << "report.PDF"
            << "@DOWNLOAD2:1234" + TAB + "report.PDF" + TAB + "http://f/1"
            << "report.PDF"
            << "";
        QTest::newRow("store, unknown") << true << "menu.pdf"
                                        << ""
                                        << ""
                                        << "Invalid Filename";
        QTest::newRow("site") << false << "menu.pdf"
                              << "@DOWNLOAD:1234:menu.pdf"
                              << "File Sent: menu.pdf"
                              << "";
        // The name is the last part of the command, so a colon inside it goes out unchanged.
        QTest::newRow("site, colon kept") << false << "a:b.pdf"
                                          << "@DOWNLOAD:1234:a:b.pdf"
                                          << "File Sent: a:b.pdf"
                                          << "";
        // Whole entries are compared: "list.pdf" is only the tail of "price-list.pdf" and so is
        // unknown.
        QTest::newRow("site, part of a longer name") << false << "list.pdf"
                                                     << ""
                                                     << ""
                                                     << "Invalid Filename";
        // An empty name is neither sent nor complained about, yet the sheet closes as it does for
        // the other rows.
        QTest::newRow("empty") << false << ""
                               << ""
                               << ""
                               << "";
    }
    void send()
    {
        QFETCH(bool, store);
        QFETCH(QString, typed);
        QFETCH(QString, command);
        QFETCH(QString, line);
        QFETCH(QString, message);
        g().Server2018 = store;
        document("Report.pdf", "h1", "http://f/1");
        document("report.pdf", "h9", "http://f/9");
        site->UploadedFiles = QStringLiteral("price-list.pdf|menu.pdf|a:b.pdf");
        QPointer<WindowSendFile> sheet = Open();
        sheet->cmboFIles()->setEditText(typed);
        sheet->btnSend()->click();
        QCOMPARE(sent, command.isEmpty() ? QStringList() : QStringList{command});
        QCOMPARE(messages, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(chat->ChatSession.ListCount(), line.isEmpty() ? 0 : 1);
        if (!line.isEmpty()) {
            const clsChatLine &l = chat->ChatSession.List.first();
            // Looks for the text inside the line, since a line may hold more than the expected
            // part.
            QCOMPARE(l.ChatText.contains(line), true);
            QCOMPARE(l.OperatorName, QStringLiteral("Eve"));
            QCOMPARE(newLines, 1);
        }
        // Closed after each.
        QTRY_VERIFY(!sheet);
    }

    // The box of an unknown name is the real one: it stands, window-modal, over the chat window
    // after the sheet has gone, in both modes.
    void invalidFilenameOutlivesTheSheet_data()
    {
        QTest::addColumn<bool>("store");
        QTest::newRow("document store") << true;
        QTest::newRow("site's list") << false;
    }
    void invalidFilenameOutlivesTheSheet()
    {
        QFETCH(bool, store);
        g().Server2018 = store;
        site->UploadedFiles = QStringLiteral("price-list.pdf");
        // Built by hand and not through Open(), because Open() would redirect the message into a
        // list and no real box would appear.
        WindowSendFile::Neighbours n;
        n.send = [this](const QString &c) {
            sent << c;
            return true;
        };
        QPointer<WindowSendFile> sheet = WindowSendFile::ShowWithin(chatWindow, chat, n);
        QVERIFY(sheet);
        sheet->cmboFIles()->setEditText(QStringLiteral("menu.pdf"));
        sheet->btnSend()->click();
        QTRY_VERIFY(!sheet);
        // Finishes off the sheet completely. A box that belonged to it would be destroyed here,
        // and the search below would find nothing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QMessageBox *box = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *candidate = qobject_cast<QMessageBox *>(widget); candidate && candidate->isVisible())
                box = candidate;
        }
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Invalid Filename"));
        // This parent is what lets the box outlive the sheet.
        QCOMPARE(box->parentWidget(), chatWindow);
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QVERIFY(sent.isEmpty());
        // Closes the box, so that it does not stay up modally for the tests that follow.
        box->done(0);
    }

    void notConnected_data()
    {
        QTest::addColumn<bool>("store");
        QTest::newRow("store") << true;
        QTest::newRow("site") << false;
    }
    void notConnected()
    {
        QFETCH(bool, store);
        g().Server2018 = store;
        document("menu.pdf", "h1", "http://f/1");
        site->UploadedFiles = QStringLiteral("menu.pdf");
        connected = false;
        WindowSendFile *sheet = Open();
        // No name is typed: the click relies on the preselected first row, menu.pdf, which is
        // known in both modes. The refusal therefore comes from the session and not from the name
        // check.
        sheet->btnSend()->click();
        QCOMPARE(messages, QStringList{"Not Connected"});
        QCOMPARE(chat->ChatSession.ListCount(), 0);
        // The sheet stays open after a refused write, so the operator can try again.
        QVERIFY(sheet->isVisible());
    }

    // The limits are inclusive and count decimal bytes: 10000000 passes in store mode and 10000001
    // does not; in site mode the border lies at 1000000. An empty file is allowed.
    void uploadChecks_data()
    {
        QTest::addColumn<bool>("store");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("message"); // empty: the question comes
        QTest::newRow("store, at the limit") << true << "big.bin" << qint64(10000000) << "";
        QTest::newRow("store, one more")
            << true << "big.bin" << qint64(10000001) << "File Too Large. Files must be less than 10mb";
        QTest::newRow("site, at the limit") << false << "big.bin" << qint64(1000000) << "";
        QTest::newRow("site, one more")
            << false << "big.bin" << qint64(1000001) << "File Too Large. Files must be less than 1mb";
        // A line feed would end the header line of an @UPLOAD command early, and a bar would split
        // the name in a site's list.
        QTest::newRow("LF in the name")
            << true << "a\nb.pdf" << qint64(3) << "File names must not contain control characters or |";
        QTest::newRow("| in the name, site")
            << false << "a|b.pdf" << qint64(3) << "File names must not contain control characters or |";
        QTest::newRow("empty file") << true << "empty.txt" << qint64(0) << "";
    }
    void uploadChecks()
    {
        QFETCH(bool, store);
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(QString, message);
        g().Server2018 = store;
        WindowSendFile *sheet = Open();
        sheet->UploadChosen(File(name, size));
        QCOMPARE(messages, message.isEmpty() ? QStringList() : QStringList{message});
        // A file that fails a check gets its message and no question; one that passes gets exactly
        // one question and no message.
        QCOMPARE(Sheets(sheet).size(), message.isEmpty() ? 1 : 0);
        if (!message.isEmpty())
            return;
        QCOMPARE(Sheets(sheet).first()->text(), QStringLiteral("Upload File ") + name + "?");
        // Cancelled: nothing changed, the sheet open.
        QVERIFY(Answer(sheet, QStringLiteral("Cancel")));
        QVERIFY(chat->ChatSession.UploadingFile.isEmpty());
        QVERIFY(uploads.isEmpty() && sent.isEmpty());
        QVERIFY(sheet->isVisible());
        // Choosing the same file after a cancel must ask again from the start, since the cancel
        // left no state behind.
        sheet->UploadChosen(dir.filePath(name));
        QVERIFY(Answer(sheet, QStringLiteral("Upload File")));
        // Set only once the question is accepted; after the cancel above it was still empty.
        QCOMPARE(chat->ChatSession.UploadingFile, name);
        if (store) {
            QCOMPARE(uploads, QStringList{name});
            QCOMPARE(uploaded.first().size(), size);
        } else {
            QCOMPARE(sent.size(), 1);
            QVERIFY(sent.first().startsWith("@UPLOAD:1:" + name + "\n"));
        }
    }

    void unreadable()
    {
        g().Server2018 = true;
        WindowSendFile *sheet = Open();
        const QString fifo = dir.filePath(QStringLiteral("pipe"));
        // A named pipe exists but is no regular file. Opening one for reading normally blocks
        // until a writer appears, so the sheet has to turn it down without waiting on it.
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        sheet->UploadChosen(fifo);
        QCOMPARE(messages, QStringList{"Unable to read file"});
        // A directory is no file either.
        sheet->UploadChosen(dir.path());
        QCOMPARE(messages.size(), 2);
        QVERIFY(uploads.isEmpty());
        // Nothing chosen, or gone: nothing said.
        sheet->UploadChosen(QString());
        sheet->UploadChosen(dir.filePath(QStringLiteral("missing")));
        QCOMPARE(messages.size(), 2);
    }

    void knownFileAsksOnce_data()
    {
        QTest::addColumn<bool>("store");
        QTest::newRow("store, other case") << true;
        QTest::newRow("site, other case") << false;
    }
    // The known name differs from the chosen one in case alone, "MENU.pdf" against "menu.pdf", and
    // still counts as the same file. The warning takes the place of the usual question, so
    // accepting it starts the upload with no second box.
    void knownFileAsksOnce()
    {
        QFETCH(bool, store);
        g().Server2018 = store;
        document("MENU.pdf", "h1", "http://f/1");
        site->UploadedFiles = QStringLiteral("MENU.pdf");
        WindowSendFile *sheet = Open();
        sheet->UploadChosen(File("menu.pdf", 3));
        QCOMPARE(Sheets(sheet).size(), 1);
        QCOMPARE(Sheets(sheet).first()->text(),
                 QStringLiteral(
                     "This file has already been uploaded to the server. Do you want to upload it again?"));
        QVERIFY(Answer(sheet, QStringLiteral("File Already Uploaded")));
        QVERIFY(Sheets(sheet).isEmpty());
        QCOMPARE(chat->ChatSession.UploadingFile, QStringLiteral("menu.pdf"));
    }

    // Without a site an upload has no destination in this mode, so the refusal comes before any
    // question is asked.
    void siteModeWithoutSite()
    {
        g().Server2018 = false;
        chat->Domain = QStringLiteral("gone.example");
        WindowSendFile *sheet = Open();
        sheet->UploadChosen(File("menu.pdf", 3));
        QCOMPARE(messages, QStringList{"Unable to upload: the site of this chat is not known."});
        QVERIFY(Sheets(sheet).isEmpty());
    }

    void siteModeCommand()
    {
        g().Server2018 = false;
        QPointer<WindowSendFile> sheet = Open();
        QByteArray bytes;
        // The values 0 to 199 include zero, CR, LF and bytes above 127, so a contents path that
        // treats the file as text would be noticed.
        for (int i = 0; i < 200; ++i)
            bytes += char(i);
        QFile file(dir.filePath(QStringLiteral("menu.pdf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing writes out buffered bytes; otherwise the sheet could read a shorter file.
        file.close();
        sheet->UploadChosen(file.fileName());
        QVERIFY(Answer(sheet, QStringLiteral("Upload File")));
        QCOMPARE(sent.size(), 1);
        const QString header = QStringLiteral("@UPLOAD:1:menu.pdf\n");
        QVERIFY(sent.first().startsWith(header));
        const QStringList lines = sent.first().mid(header.size()).split(QStringLiteral("\r\n"));
        // All lines but the last must be full. 200 bytes give 268 Base64 characters, which makes
        // three lines of 76 and one of 40.
        for (int i = 0; i + 1 < lines.size(); ++i)
            QCOMPARE(lines[i].size(), 76);
        QCOMPARE(QByteArray::fromBase64(lines.join(QString()).toLatin1()), bytes);
        QCOMPARE(chat->ChatSession.UploadingFile, QStringLiteral("menu.pdf"));
        QTRY_VERIFY(!sheet);
    }

    // The message column has two uses: it is put into the answer and is also the text expected on
    // screen, so it must be passed on unaltered.
    void storeOutcomes_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("hashed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("command"); // empty: nothing sent
        // The address contains "?" and "&" to show that it enters the command without further
        // escaping.
        QTest::newRow("stored, new") << int(Result::Outcome::Stored) << "http://f/d?f=new&x"
                                     << "new"
                                     << ""
                                     << "@DOWNLOAD2:1234" + TAB + "menu.pdf" + TAB + "http://f/d?f=new&x";
        // The answer says "OLD" while the store holds "old": hashed names are matched regardless
        // of case.
        QTest::newRow("stored, known hash")
            << int(Result::Outcome::Stored) << "http://f/d?f=old"
            << "OLD"
            << ""
            << "@DOWNLOAD2:1234" + TAB + "menu.pdf" + TAB + "http://f/d?f=old";
        QTest::newRow("refused") << int(Result::Outcome::Refused) << ""
                                 << ""
                                 << "Quota exceeded"
                                 << "";
        QTest::newRow("failed") << int(Result::Outcome::Failed) << ""
                                << ""
                                << "Upload failed: the server did not answer."
                                << "";
        QTest::newRow("answer unreadable") << int(Result::Outcome::Unreadable) << ""
                                           << ""
                                           << "Upload failed: the server's answer could not be read."
                                           << "";
    }
    void storeOutcomes()
    {
        QFETCH(int, outcome);
        QFETCH(QString, url);
        QFETCH(QString, hashed);
        QFETCH(QString, message);
        QFETCH(QString, command);
        g().Server2018 = true;
        auto old = document("Old name.pdf", "old", "http://f/old");
        QPointer<WindowSendFile> sheet = Open();
        sheet->UploadChosen(File("menu.pdf", 5));
        QVERIFY(Answer(sheet, QStringLiteral("Upload File")));
        // While the answer is outstanding the label shows and both buttons are off, which keeps a
        // second send or upload from starting.
        QVERIFY(sheet->lblUploading()->isVisible());
        QVERIFY(!sheet->btnSend()->isEnabled() && !sheet->btnUpload()->isEnabled());
        QCOMPARE(answers.size(), 1);
        Result result;
        result.outcome = Result::Outcome(outcome);
        result.url = url;
        result.hashedName = hashed;
        result.message = message;
        answers.first()(result);
        QCOMPARE(messages, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(sent, command.isEmpty() ? QStringList() : QStringList{command});
        if (hashed == u"OLD") {
            // A known hash updates the existing entry in place instead of adding one. It keeps its
            // old name but takes the new address, the size of 5 bytes and the current user. The
            // command still uses the name of the file just chosen.
            QCOMPARE(modGlobals::UploadedFiles->UploadedFilesCount(), 1);
            QCOMPARE(old->FileName, QStringLiteral("Old name.pdf"));
            QCOMPARE(old->URL, url);
            QCOMPARE(old->Size, 5);
            QCOMPARE(old->UploadedByUser, QStringLiteral("eve"));
        } else if (hashed == u"new") {
            const auto added = modGlobals::UploadedFiles->FileForHashedFileName("new");
            QVERIFY(added);
            QCOMPARE(added->FileName, QStringLiteral("menu.pdf"));
            QCOMPARE(chat->ChatSession.List.last().IsLink ||
                         chat->ChatSession.List.last().ChatText.contains(url),
                     true);
        }
        // The sheet closes after every outcome in the table, the unsuccessful ones included.
        QTRY_VERIFY(!sheet);
    }

    // The answer arrives after the sheet has been destroyed, so the callback must not depend on
    // it. The stored document still enters the shared list, because the server now has it, but no
    // command, chat line or message follows.
    void closedWhileUploading()
    {
        g().Server2018 = true;
        QPointer<WindowSendFile> sheet = Open();
        sheet->UploadChosen(File("menu.pdf", 5));
        QVERIFY(Answer(sheet, QStringLiteral("Upload File")));
        sheet->close();
        QTRY_VERIFY(!sheet);
        Result result;
        result.outcome = Result::Outcome::Stored;
        result.url = QStringLiteral("http://f/d?f=late");
        result.hashedName = QStringLiteral("late");
        answers.first()(result);
        QVERIFY(sent.isEmpty());
        QVERIFY(messages.isEmpty());
        QCOMPARE(chat->ChatSession.ListCount(), 0);
        QVERIFY(modGlobals::UploadedFiles->FileForHashedFileName("late"));
    }
};

BRELVO_WIDGET_TEST_MAIN(TestWindowSendFile)
#include "test_windowsendfile.moc"

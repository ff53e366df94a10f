// Takes the README's screenshots of the main window in its two views. The client's own session logs
// in to the fake server, which then sends two sites, their visitors, the operators and a few chats;
// the window is grabbed in the visitors view, switched with the toolbar's "Just Chats" button and
// grabbed again. Run it under a display, e.g.
//   xvfb-run -s "-screen 0 1400x900x24" build/tools/brelvo_screenshots docs
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLayout>
#include <QStandardPaths>
#include <QTextStream>

#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "session/serversession.h"
#include "support/fakeserver.h"
#include "ui/common/lazyhtmlview.h"
#include "ui/common/listbox.h"
#include "ui/lists/visitorgridpanel.h"
#include "ui/main/maincommands.h"
#include "ui/main/mainwindow.h"

namespace {

// Small builders turn plain values into tab-separated records, and main joins records with this
// ESC character into the messages the fake server plays after the login. The window gets its
// contents through the session, not by direct calls, so main has to keep running events until rows
// turn up and painting has caught up. The order in main matters: the server listens first, its
// port goes into the globals, and the window is built from those.
const QString ESC = QString(QChar(27));

// Fields are known by position alone and nothing is escaped, so a tab inside a value would shift
// all the fields after it. Empty fields keep their place.
QString record(const QStringList &fields)
{
    return fields.join(QLatin1Char('\t'));
}

QString site(const QString &key, const QString &name, const QString &domain)
{
    // Thirty empty strings to begin with, so unset positions still produce their tabs. Site "1"
    // starts with its key, name and domain, then two empty fields, then "N", and ends with 24
    // empty ones.
    QStringList f(30);
    f[0] = key;
    f[1] = name;
    f[2] = domain;
    f[5] = QStringLiteral("N");
    return record(f);
}

QString visitor(const QString &key, const QString &host, const QString &page, const QString &browser,
                const QString &system, const QString &place, const QString &referrer, const QString &views)
{
    // The order of these 23 fields is the format, so adding or dropping one moves the rest. The
    // field after the host is its last two dotted parts: "cable-11.isp.example" gives
    // "isp.example".
    return record({key,
                   "41",
                   "1",
                   "0",
                   views,
                   "200",
                   host,
                   host.section('.', -2),
                   "",
                   page,
                   "",
                   "2026-12-14 09:00:00",
                   browser,
                   system,
                   QString(15, QLatin1Char('n')),
                   "",
                   "",
                   "",
                   "",
                   place,
                   referrer,
                   "2026-12-14 08:52:00",
                   "0"});
}

// The connection number ties this record to the chats: a chat whose talkingTo is 7 points at the
// operator built with connection 7. Position 1 and those after the status stay empty.
QString operatorRecord(int connection, const QString &name, const QString &department, int status)
{
    QStringList f(12);
    f[0] = QString::number(connection);
    f[2] = name;
    f[3] = department;
    f[4] = QString::number(status);
    return record(f);
}

QString chat(int connection, const QString &ip, const QString &name, const QString &domain, int seconds,
             int talkingTo, const QString &uid)
{
    return record({QString::number(connection), ip, name, domain, QString::number(seconds),
                   QString::number(talkingTo), "Sales", "English", "", uid, "", "", ""});
}

// Runs the event loop in slices of up to 50 ms until the condition holds or the time is up, so the
// wait can overrun a little. The condition is asked once more at the end, which counts a success
// from the last slice. It is therefore called at least twice and must be harmless to repeat.
bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

void settle(int ms)
{
    // A condition that never holds makes waitFor use up the whole time, with events still being
    // handled.
    waitFor([] { return false; }, ms);
}

} // namespace

int main(int argc, char **argv)
{
    // Nothing here may touch the operator's real settings folder.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QTextStream err(stderr);
    // The folder has to exist already: saving an image doesn't create it, and the run would end
    // with "Could not write".
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs"));

    FakeScript script = FakeScript::FullLogin();
    // Each site gets a message of its own, while visitors, operators and chats each travel as one
    // message with ESC between records and none after the last. The "1:" or "2:" opening a
    // visitor's key repeats the key of its site.
    script.Send(QStringLiteral("@SD:") + site("1", "Garden Shop", "garden-shop.example"))
        .Send(QStringLiteral("@SD:") + site("2", "Travel Blog", "travel-blog.example"))
        .Send(QStringLiteral("@CV:") +
              QStringList{visitor("1:10.0.0.11", "cable-11.isp.example", "/roses/climbing", "Firefox",
                                  "Linux", "Oslo, Norway", "https://search.example/?q=roses", "6"),
                          visitor("1:10.0.0.12", "dsl-12.net.example", "/checkout", "Chrome", "Windows",
                                  "Leeds, United Kingdom", "", "11"),
                          visitor("1:10.0.0.13", "fibre-13.isp.example", "/tools/pruning", "Safari", "macOS",
                                  "Lyon, France", "https://forum.example/t/42", "3"),
                          visitor("1:10.0.0.14", "mobile-14.tel.example", "/", "Chrome", "Android",
                                  "Porto, Portugal", "", "1"),
                          visitor("1:10.0.0.15", "cable-15.isp.example", "/roses", "Firefox", "Windows",
                                  "Graz, Austria", "https://search.example/?q=garden", "4"),
                          visitor("2:10.0.0.21", "dsl-21.net.example", "/japan/kyoto", "Edge", "Windows",
                                  "Boston, United States", "", "2")}
                  .join(ESC))
        .Send(QStringLiteral("@CLIENTS:") + QStringList{operatorRecord(7, "Dana", "Sales", 0),
                                                        operatorRecord(8, "Ravi", "Support", 1),
                                                        operatorRecord(9, "Mei", "Sales", 3)}
                                                .join(ESC))
        .Send(QStringLiteral("@VISITORS:") +
              QStringList{chat(101, "10.0.0.12", "Alex", "garden-shop.example", 45, 0, "c-101"),
                          chat(102, "10.0.0.11", "Sam", "garden-shop.example", 300, 7, "c-102"),
                          chat(103, "10.0.0.21", "Jo", "travel-blog.example", 120, 8, "c-103")}
                  .join(ESC));
    FakeServer server;
    server.SetScript(script);
    if (!server.ListenPlain()) {
        err << "The fake server could not listen." << Qt::endl;
        return 1;
    }

    // Must come before the next line, which dereferences Globals.
    modGlobals::CreateObjects();
    clsGlobals &g = *modGlobals::Globals;
    g.ServerName = QStringLiteral("127.0.0.1");
    // Known only once the server listens, which is why the globals are filled after ListenPlain.
    // ServerUseSSL is false to match that plain listener.
    g.ServerPort = server.Port();
    g.ServerUseSSL = false;
    g.ServerUserName = QStringLiteral("dana");
    g.ServerPassword = QStringLiteral("not-a-real-password");
    g.MyName = QStringLiteral("Dana");
    g.AutoLogin = true;
    g.CurrentGroupBy = 4;
    g.WindowWidth = 1180;
    g.WindowWidthCf = 900;

    MainWindow w;
    w.setGeometry(40, 40, g.WindowWidth, 700);
    // Forces the layout to be worked out now instead of at a later event, so SetupWindow already
    // finds the child widgets sized for the geometry just set.
    w.layout()->invalidate();
    w.layout()->activate();
    w.SetupWindow();
    w.show();
    // Returns at the first row, which may be before the operators and chats have arrived; the
    // settling below gives them time.
    if (!waitFor([&] { return w.VisitorGrid().List()->model()->rowCount() > 0; }, 15000)) {
        err << "No visitors arrived from the fake server." << Qt::endl;
        return 1;
    }
    w.VisitorGrid().List()->setCurrentIndex(w.VisitorGrid().List()->model()->index(1, 0));
    settle(1500);
    const QString visitors = out.filePath(QStringLiteral("screenshot-visitors-view.png"));
    // grab renders the widget as it stands, so the selection and any late records need the
    // settling before it. The image format follows from the .png suffix.
    if (!w.grab().save(visitors)) {
        err << "Could not write " << visitors << Qt::endl;
        return 1;
    }

    w.Commands().RunCommand(QStringLiteral("miFocusOnChats"));
    // The board as the chats model builds it from the chat records the server sent.
    w.HTMLChatsList()->LoadPage(modGlobals::ChattingVisitors->HTML());
    // Switching views and loading the page may leave work queued, so events run for three more
    // seconds before the second grab.
    settle(3000);
    const QString chats = out.filePath(QStringLiteral("screenshot-chats-view.png"));
    if (!w.grab().save(chats)) {
        err << "Could not write " << chats << Qt::endl;
        return 1;
    }
    // The paths go to standard output once both images are written, while failures go to standard
    // error with exit code 1.
    QTextStream(stdout) << visitors << "\n" << chats << Qt::endl;
    w.close();
    return 0;
}

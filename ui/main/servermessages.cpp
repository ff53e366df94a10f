// The one dialog for messages about the server and the connection.
#include <QLabel>
#include <QMessageBox>
#include <QQueue>

#include "core/debugnotes.h"
#include "core/displaytext.h"
#include "ui/main/mainwindow.h"

namespace {

constexpr qsizetype kShownCharacters = DisplayText::kMessageCharacters;
// Messages waiting behind the open box; a server that sends more has the rest noted only.
constexpr qsizetype kWaitingMessages = 50;

// A box lays its whole text out before it shows: a message of megabytes would freeze the client,
// so it shows the start of each text; the whole text goes to the debug notes.
QString Shown(const QString &text)
{
    return DisplayText::Cut(text, kShownCharacters);
}

struct Message
{
    QString message;
    QString explanation;
    std::function<void()> dismissed;
};

// One box at a time: later messages wait in order behind the open one.
class ServerMessageQueue : public QObject
{
public:
    explicit ServerMessageQueue(MainWindow *window)
        : QObject(window)
        , window(window)
    {
        setObjectName(QStringLiteral("ServerMessageQueue"));
    }

    static ServerMessageQueue &Of(MainWindow *window)
    {
        auto *queue = window->findChild<ServerMessageQueue *>(QStringLiteral("ServerMessageQueue"),
                                                              Qt::FindDirectChildrenOnly);
        return queue ? *queue : *new ServerMessageQueue(window);
    }

    void Add(Message m)
    {
        if (m.message.size() > kShownCharacters || m.explanation.size() > kShownCharacters)
            DebugNotes::Record(QStringLiteral("Message From Server (shown cut): ") + m.message +
                               QStringLiteral(" | ") + m.explanation);
        if (!open) {
            Show(std::move(m));
            return;
        }
        if (waiting.size() >= kWaitingMessages) {
            DebugNotes::Record(
                QStringLiteral("Message From Server not shown, %1 already wait: ").arg(waiting.size()) +
                m.message + QStringLiteral(" | ") + m.explanation);
            // What was to follow the message must not wait for a box that never opens.
            if (m.dismissed)
                m.dismissed();
            return;
        }
        waiting.enqueue(std::move(m));
    }

private:
    void Show(Message m)
    {
        open = true;
        // The texts come from the server, or name visitors and operators: shown as written, never
        // as mark-up (a label would otherwise take "<img src=...>" for rich text).
        auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("Message From Server"),
                                    Shown(m.message), QMessageBox::Ok, window);
        box->setTextFormat(Qt::PlainText);
        box->setInformativeText(Shown(m.explanation));
        if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
            label->setTextFormat(Qt::PlainText);
        box->setDefaultButton(QMessageBox::Ok);
        box->setEscapeButton(QMessageBox::Ok);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // Modal within the main window, but the handler that raised it goes on at once: the receive
        // pump must not run nested inside a dialog. What follows the message runs when it is closed.
        box->setWindowModality(Qt::WindowModal);
        connect(box, &QDialog::finished, this, [this, dismissed = std::move(m.dismissed)](int) {
            open = false;
            if (dismissed)
                dismissed();
            if (!open && !waiting.isEmpty())
                Show(waiting.dequeue());
        });
        box->open();
    }

    MainWindow *window;
    bool open = false;
    QQueue<Message> waiting;
};

} // namespace

void MainWindow::DisplayServerMessage(const QString &message, const QString &explanation,
                                      std::function<void()> dismissed)
{
    MakeHtmlViewsSoon();
    ServerMessageQueue::Of(this).Add({message, explanation, std::move(dismissed)});
}

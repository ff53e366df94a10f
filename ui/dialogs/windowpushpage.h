#pragma once
// The sheet in which the operator sends a web address to the visitor of a chat, whose browser then
// opens it. It completes what was typed into an absolute address on the chat's site, sends the
// command that fits the kind of chat, notes the push in the transcript and remembers the address
// (Globals.LinksSent) so that it is offered again for the site. Only a command the session wrote
// counts: otherwise nothing is noted or remembered and the sheet stays open.
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class clsChattingVisitor;

class WindowPushPage : public QDialog
{
    Q_OBJECT
public:
    struct Neighbours
    {
        // The session's send routine: true when it wrote the command.
        std::function<bool(const QString &command)> send;
        // Shows the chat's newest transcript line in the chat window.
        std::function<void()> showNewLine;
    };

    // Opens the one sheet window-modally on parent for the chat; an open sheet is closed first.
    static WindowPushPage *ShowWithin(QWidget *parent, std::shared_ptr<clsChattingVisitor> chat,
                                      Neighbours neighbours);
    static WindowPushPage *Existing();

    // The typed text as the address to push, or nothing when it cannot be one. domain is where a
    // relative address belongs.
    static std::optional<QString> Normalise(const QString &typed, const QString &domain);
    // The push command for the chat: to the operator of an operator chat, whispered in a monitored
    // chat, else to the visitor.
    static QString Command(const clsChattingVisitor &chat, const QString &url);
    // The remembered addresses that belong to the domain, in the order first pushed.
    static QStringList Offered(const QString &linksSent, const QString &domain);
    // linksSent with url added unless it holds it already (trimmed, letter case ignored).
    static QString Remember(const QString &linksSent, const QString &url);
    // The chat's site's domain, or the chat's own when no site matches it.
    static QString DomainOf(const clsChattingVisitor &chat);

    void btnOK_Action();

    // Shows a message titled with the application's name over the sheet, not blocking; tests record.
    void SetShowMessage(std::function<void(const QString &message)> value)
    {
        m_showMessage = std::move(value);
    }

    const std::shared_ptr<clsChattingVisitor> &ThisChat() const { return m_thisChat; }

    QComboBox *cmboPage() const { return m_cmboPage; }
    QPushButton *miPreview() const { return m_miPreview; }
    QPushButton *btnOK() const { return m_btnOK; }

private:
    WindowPushPage(QWidget *parent, std::shared_ptr<clsChattingVisitor> chat, Neighbours neighbours);

    std::shared_ptr<clsChattingVisitor> m_thisChat;
    Neighbours m_neighbours;
    std::function<void(const QString &message)> m_showMessage;
    QLabel *m_label1;
    QComboBox *m_cmboPage;
    QLabel *m_label2;
    QPushButton *m_miPreview;
    QPushButton *m_btnCancel;
    QPushButton *m_btnOK;
};

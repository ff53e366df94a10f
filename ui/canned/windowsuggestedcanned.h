#pragma once
// The suggested-responses window: a narrow floating window beside the chat window with the chat's
// keywords as chips and every canned response below them, the ones holding the keywords first. A
// click on a response puts it, filled in for the chat, into the chat window's input; a click on a
// chip finds the word in the responses.
//
// There is at most one; it is made when first used and deleted when closed, and every opening
// places it beside the chat window again. The chat window drives it (Toggle, Refresh) through its
// SuggestionsHost while the operator wants it; the main window reaches it through
// SuggestedCannedWindow::Fill (ui/canned/suggestedcannedport.h), which the chat window's port answers.
#include <QDateTime>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

#include "model/suggestions.h"

class HtmlView;
class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolBar;
class WebServices;
class SuggestionsHost;
class clsChattingVisitor;

class WindowSuggestedCanned : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int kWidth = 362;
    static constexpr int kHeight = 634;

    // The open window, or nullptr. Never creates one.
    static WindowSuggestedCanned *Existing();
    // The window beside chatWindow, working on its input: made, placed and shown when none is open.
    static WindowSuggestedCanned &Open(QWidget *chatWindow, QPlainTextEdit *chatInput);

    // The chat window's "miCanned": closes the window when it is shown, else opens it on the host's
    // chat (also when the operator closed it by its title bar); the host's wish follows.
    static void Toggle(SuggestionsHost &host);
    // The host's chat changed or got a new line: while the host wants suggestions, the window
    // follows that chat (made again beside it when the operator had closed it).
    static void Refresh(SuggestionsHost &host);

    // Where the window goes beside a chat window (its content geometry) on a screen that wide: 5 to
    // the right of it, pushed back onto the screen but never past its left edge; top and height as
    // the chat window's.
    static QRect Placement(const QRect &chatWindow, int screenWidth, int width = kWidth);

    ~WindowSuggestedCanned() override;

    // The chat whose suggestions are shown; may be null.
    const std::shared_ptr<clsChattingVisitor> &ThisChat() const { return m_thisChat; }
    void SetThisChat(std::shared_ptr<clsChattingVisitor> value) { m_thisChat = std::move(value); }
    // The keywords and scored responses of the last Fill.
    const SuggestedResponses &Suggestions() const { return m_suggestions; }

    // Scores the responses against the search field's words, or the chat's keywords when it is empty,
    // and shows both pages. Nothing without a chat.
    void Fill();

    // The response of a ResponseList entry as it goes into the chat input, filled in for chat.
    static QString InsertionText(const QString &entry, const clsChattingVisitor &chat, const QDateTime &now);

    // The views' link hooks; true: the view does not load the address.
    bool Keywords_CancelLoad(const QString &address);
    bool Responses_CancelLoad(const QString &address);
    void FocusTimer_Action();
    void btnSearch_Action();
    void miAdd_Action();

    // ---- Controls (content coordinates)
    QToolBar *ToolbarCanned() const { return m_toolbarCanned; }
    QAction *miAdd() const { return m_miAdd; }
    QWidget *Content() const { return m_content; }
    HtmlView *Keywords() const { return m_keywords; }
    QLineEdit *txtSearch() const { return m_txtSearch; }
    QPushButton *btnSearch() const { return m_btnSearch; }
    HtmlView *Responses() const { return m_responses; }
    const QTimer &FocusTimer() const { return m_focusTimer; }

    // The last search for a chip's word in the responses: its word, the match shown (1-based) and
    // how many there are.
    struct Found
    {
        QString word;
        int active = 0;
        int count = 0;
        int searches = 0;
    };
    const Found &LastFound() const { return m_found; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WindowSuggestedCanned(QWidget *chatWindow, QPlainTextEdit *chatInput);
    void Event_Open();
    void SizeWindow();
    void FindInResponses(const QString &word);
    void InsertResponse(qsizetype index);

    QPointer<QWidget> m_chatWindow;
    QPointer<QPlainTextEdit> m_chatInput;
    // Where "Add New" files a response: the host's, as the host last opened or refreshed the window.
    WebServices *m_webServices = nullptr;
    Found m_found;
    std::shared_ptr<clsChattingVisitor> m_thisChat;
    SuggestedResponses m_suggestions;
    QToolBar *m_toolbarCanned = nullptr;
    QAction *m_miAdd = nullptr;
    QWidget *m_content = nullptr;
    QFrame *m_roundRectangle1 = nullptr;
    HtmlView *m_keywords = nullptr;
    QFrame *m_separator1 = nullptr;
    QLineEdit *m_txtSearch = nullptr;
    QPushButton *m_btnSearch = nullptr;
    QFrame *m_roundRectangle2 = nullptr;
    HtmlView *m_responses = nullptr;
    QTimer m_focusTimer;
};

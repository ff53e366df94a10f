#pragma once
// The chat history windows as the dispatcher and the main window reach them: the chats list of a
// day, the previous chat viewer and the day summary. One object for the program, made with the main
// window and registered in its wiring; the windows themselves come and go, each made on first use.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "session/dispatchports.h"

class ChatFollowUp;

class ChatHistory : public ChatsListWindow, public PreviousChatWindow, public DaySummaryWindow
{
public:
    using Send = std::function<void(const QString &command)>;

    // send: the main window's send routine; window: the main window, owner of the windows;
    // followUp: the viewer's Email and Raise Ticket.
    ChatHistory(Send send, QWidget *window, ChatFollowUp *followUp);

    // ChatsListWindow: the one chats list window, made when none is open.
    void SetForSite(const std::shared_ptr<clsSite> &site) override;
    void SetForDate(const QDateTime &date) override;
    void RequestData() override;
    void ChatsListReceived(const QString &header, const QString &data) override;

    // PreviousChatWindow: the one viewer, made when none is open; Email and Raise Ticket go to the
    // follow-up.
    void ShowPreviousChat(const QString &header, const QString &data) override;

    // DaySummaryWindow: the one day summary sheet on the main window.
    void ShowDaySummary(const std::shared_ptr<clsSite> &site) override;

private:
    Send m_send;
    QPointer<QWidget> m_window;
    ChatFollowUp *m_followUp;
};

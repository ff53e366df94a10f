/*
 * Declares a toolbar whose actions are all created in its constructor, so the accessors have them
 * ready as soon as it exists.
 */
#pragma once
#include "ui/history/historytoolbar.h"

// The viewer's toolbar: "Email", "Print", "Raise Ticket".
class toolPrevChat : public ItemToolbar
{
    Q_OBJECT
public:
    explicit toolPrevChat(QWidget *parent = nullptr);

    QAction *miEmail() const { return m_miEmail; }
    QAction *miPrint() const { return m_miPrint; }
    QAction *miTicket() const { return m_miTicket; }

private:
    QAction *m_miEmail;
    QAction *m_miPrint;
    QAction *m_miTicket;
    QAction *m_toolItem1;
};

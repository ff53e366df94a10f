#pragma once
// The ticket form's toolbar: "Submit Ticket", a space, a separator and the "Important" toggle. Every
// item carries its name as object name, so the form finds it with modGlobals::ButtonName.
#include <QToolBar>

class QAction;

class toolTicket : public QToolBar
{
    Q_OBJECT
public:
    explicit toolTicket(QWidget *parent = nullptr);

    QAction *miSend() const { return m_miSend; }
    QAction *miImportant() const { return m_miImportant; }

signals:
    // A button was clicked; the toggle has already changed when this arrives.
    void ItemClicked(const QString &name);

private:
    QAction *m_miSend = nullptr;
    QAction *m_toolItem2 = nullptr; // space
    QAction *m_toolItem1 = nullptr; // separator
    QAction *m_miImportant = nullptr;
};

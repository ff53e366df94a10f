#pragma once
// The protocol log, titled "Messages": while the debug setting is on, every command the client sends
// and every command it receives is a row here, with marker rows for connecting and disconnecting.
// There is no log file; this window is the only trace of the protocol.
//
// One window for the program, reached through the class: the first row logged creates it (visible,
// at left 50, top 100), closing it discards every row, and the next row logged starts a fresh one.
#include <QWidget>

#include "ui/main/debuglist.h"

class WindowDebug : public QWidget
{
    Q_OBJECT
public:
    // The open window, created (and shown) when there is none.
    static WindowDebug *Instance();
    // The open window, or nullptr; never creates one.
    static WindowDebug *Existing();
    // Closes the window when one is open (the main window's shut-down).
    static void CloseIfOpen();

    // Shows the window when it is not visible.
    void ShowLog();
    void AddSent(const QString &text, bool select);
    // Received rows are always selected.
    void AddReceived(const QString &text);

    DebugList *ListSent() const { return m_listSent; }
    DebugList *ListIn() const { return m_listIn; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

public:
    ~WindowDebug() override;

private:
    WindowDebug();
    int m_noteListener = -1;
    DebugList *m_listSent;
    DebugList *m_listIn;
};

#pragma once
// Tells the operator, once while the main window lives, that the web engine could not start the
// process that shows pages: the chats board, the chat window's conversation and the visit details
// then stay empty, which nothing else on screen would explain. Each page given up that way stays
// in the debug window's notes.
#include <QObject>
#include <QString>

class MainWindow;

class PageProcessNotice : public QObject
{
    Q_OBJECT
public:
    // Hears of every view of the program (HtmlView::SetPageProcessNotice) from now on.
    explicit PageProcessNotice(MainWindow &window);

    // Whether the operator has been told.
    bool Told() const { return m_told; }

    static QString Title();
    static QString Text();
    // What to do about it.
    static QString Remedy();

private:
    void Tell();

    MainWindow &m_window;
    bool m_told = false;
};

#pragma once
// Tells the operator, once while the main window lives, that the web engine could not start the
// process that shows pages: the chats board, the chat window's conversation and the visit details
// then stay empty, which nothing else on screen would explain. Each page given up that way stays
// in the debug window's notes.
#include <QObject>
#include <QString>

class QWidget;

class PageProcessNotice : public QObject
{
    Q_OBJECT
public:
    // Hears of every view of the program (HtmlView::SetPageProcessNotice) from now on; the box
    // opens over the window in use, or the main window given.
    explicit PageProcessNotice(QWidget &window);

    // Whether the operator has been told.
    bool Told() const { return m_told; }

    static QString Title();
    static QString Text();
    // What to do about it.
    static QString Remedy();

private:
    void Tell();

    QWidget &m_window;
    bool m_told = false;
};

#pragma once
// Tells the operator, once while the main window lives, that the web engine could not start the
// process that shows pages: the chats board, the chat window's conversation and the visit details
// then stay empty, which nothing else on screen would explain. The box names the cause the program
// finds: the limit on its address space when one is set, otherwise the web engine's helper program,
// which cannot run. Each page given up that way stays in the debug window's notes.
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
    // The cause found now and what to do about it: the limit on the program's address space and its
    // size when one is set; otherwise the helper program the web engine runs for its pages (the one
    // QTWEBENGINEPROCESS_PATH names, or the one that comes with the engine) and its package.
    static QString Remedy();
    // Where the web engine looks for its helper program when QTWEBENGINEPROCESS_PATH names none.
    static QString EngineHelper();

private:
    void Tell();

    QWidget &m_window;
    bool m_told = false;
};

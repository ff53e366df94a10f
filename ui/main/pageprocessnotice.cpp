#include "ui/main/pageprocessnotice.h"

#include <QMessageBox>
#include <QWidget>

#include "ui/common/htmlview.h"
#include "ui/common/windowstacking.h"

PageProcessNotice::PageProcessNotice(QWidget &window)
    : QObject(&window)
    , m_window(window)
{
    HtmlView::SetPageProcessNotice(this, [this] { Tell(); });
}

QString PageProcessNotice::Title()
{
    return QStringLiteral("Pages Cannot Be Shown");
}

QString PageProcessNotice::Text()
{
    return QStringLiteral("The chats board, the chat window's conversation and the visit details cannot be "
                          "shown: the web engine could not start the process that shows pages.");
}

QString PageProcessNotice::Remedy()
{
    return QStringLiteral(
        "This happens above all when the program runs under a limit on its address space "
        "(\"ulimit -v\", or LimitAS= in a service): the web engine reserves far more address "
        "space than it uses. Quit the client and start it again without that limit. The "
        "README's section \"When pages cannot be shown\" has the other causes and their "
        "remedies.");
}

void PageProcessNotice::Tell()
{
    // Every page of every view fails the same way until the program starts again: one word is enough.
    if (m_told)
        return;
    m_told = true;
    // It comes when a page fails, whatever the operator is doing: his keys stay where he types.
    modGlobals::OpenBoxByItself(&m_window, [](QWidget *parent) {
        auto *box = new QMessageBox(QMessageBox::Warning, Title(), Text(), QMessageBox::Ok, parent);
        box->setTextFormat(Qt::PlainText);
        box->setInformativeText(Remedy());
        modGlobals::MarkNotice(box);
        return box;
    });
}

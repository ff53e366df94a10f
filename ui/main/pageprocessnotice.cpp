#include "ui/main/pageprocessnotice.h"

#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QWidget>
#include <cmath>
#include <sys/resource.h>

#include "ui/common/htmlview.h"
#include "ui/common/windowstacking.h"

namespace {

// A size of address space as the operator reads it: "20 GB", "1.5 GB", "512 MB".
QString AddressSpace(quint64 bytes)
{
    constexpr quint64 kMB = quint64(1) << 20;
    constexpr quint64 kGB = quint64(1) << 30;
    const bool gigabytes = bytes >= kGB;
    const double size = double(bytes) / double(gigabytes ? kGB : kMB);
    return QString::number(size, 'f', size == std::floor(size) ? 0 : 1) +
           (gigabytes ? QStringLiteral(" GB") : QStringLiteral(" MB"));
}

constexpr QLatin1StringView kSection(" The README's section \"When pages cannot be shown\" has more.");
constexpr QLatin1StringView kPackage("libqt6webenginecore6-bin");

} // namespace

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

QString PageProcessNotice::EngineHelper()
{
    return QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/QtWebEngineProcess");
}

QString PageProcessNotice::Remedy()
{
    // The page processes take the limit the program has; one that is set is the likely cause, as
    // they reserve far more address space than they use.
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        return QStringLiteral("The program runs under a limit of %1 on its address space (\"ulimit -v\" %2, "
                              "or LimitAS= in a service), and the web engine's page processes cannot "
                              "start under it: they reserve far more address space than they use. Quit "
                              "the client and start it again without that limit.")
                   .arg(AddressSpace(limit.rlim_cur))
                   .arg(quint64(limit.rlim_cur) / 1024) +
               kSection;
    }
    // Without a limit, the page processes end as they start: the helper program the engine runs for
    // them cannot run.
    const QString named = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    const QString cause = QStringLiteral("No limit on the program's address space is set: the web engine's "
                                         "helper program cannot run. The web engine runs %1 for its pages");
    if (named.isEmpty()) {
        return cause.arg(EngineHelper()) +
               QStringLiteral(", from the package %1 on Debian: install that package again, then start the "
                              "client again.")
                   .arg(kPackage) +
               kSection;
    }
    return cause.arg(named) +
           QStringLiteral(", as QTWEBENGINEPROCESS_PATH names it: unset that variable (the engine then runs "
                          "its own, %1, from the package %2 on Debian) or have it name a helper program "
                          "that runs, then start the client again.")
               .arg(EngineHelper(), kPackage) +
           kSection;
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
        // It names a path the environment gave: shown as written, never as mark-up.
        if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
            label->setTextFormat(Qt::PlainText);
        modGlobals::MarkNotice(box);
        return box;
    });
}

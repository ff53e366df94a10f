/*
 * Builds the message boxes in one place, MakeBox, and shows them in two ways. Ask opens the box
 * itself and reports the button through a callback, while TellByItself hands a builder to
 * OpenBoxByItself, which supplies the parent. Neither gives its caller an answer as a return
 * value.
 */
#include "ui/common/chatsheets.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "ui/common/windowstacking.h"

namespace ChatSheets {

QString Caption(const QString &text)
{
    QString caption = text;
    // "Save & Close" becomes "Save && Close", which a button shows with a single "&".
    return caption.replace(QLatin1Char('&'), QLatin1String("&&"));
}

namespace {

// The box's icon and texts, every text plain.
QMessageBox *MakeBox(QWidget *parent, Icon icon, const QString &message, const QString &explanation)
{
    auto *box = new QMessageBox(parent);
    box->setIcon(icon == Icon::Stop ? QMessageBox::Critical : QMessageBox::Question);
    box->setTextFormat(Qt::PlainText);
    box->setText(message);
    box->setInformativeText(explanation);
    // The explanation has a label of its own, which setTextFormat above does not reach. Qt creates
    // it in setInformativeText, so the search must come after that call; an empty explanation has
    // no label.
    if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
    return box;
}

} // namespace

void TellByItself(QWidget *window, Icon icon, const QString &message, const QString &explanation)
{
    modGlobals::OpenBoxByItself(window, [icon, message, explanation](QWidget *parent) {
        QMessageBox *box = MakeBox(parent, icon, message, explanation);
        box->setStandardButtons(QMessageBox::Ok);
        return box;
    });
}

QMessageBox *Ask(QWidget *window, Icon icon, const QString &message, const QString &explanation,
                 const QString &action, bool withCancel, std::function<void(bool accepted)> answered)
{
    QMessageBox *box = MakeBox(window, icon, message, explanation);
    // The box deletes itself once closed, so the returned pointer must not be used after that.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QAbstractButton *accept = box->addButton(Caption(action), QMessageBox::AcceptRole);
    if (withCancel)
        box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(qobject_cast<QPushButton *>(accept));
    // Escape without a Cancel button answers like the only button.
    box->setEscapeButton(withCancel ? box->button(QMessageBox::Cancel) : accept);
    QPointer<QAbstractButton> acceptButton(accept);
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, acceptButton, answered = std::move(answered)](int) {
                         // Without the first test, no clicked button and a vanished accept button,
                         // both null, would compare equal and count as accepted.
                         if (answered)
                             answered(box->clickedButton() && box->clickedButton() == acceptButton);
                     });
    box->open();
    return box;
}

} // namespace ChatSheets

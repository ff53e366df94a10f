#include "ui/dialogs/windowentertext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <limits>

#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "ui/common/widgethelpers.h"

namespace {
QPointer<WindowEnterText> thePrompt;
}

WindowEnterText *WindowEnterText::Ask(QWidget *parent, const QString &label, const QString &initialText,
                                      Answer answer)
{
    if (thePrompt)
        thePrompt->reject();
    auto *prompt = new WindowEnterText(parent, std::move(answer));
    thePrompt = prompt;
    // Loaded once: a later activation must not put the initial text back over what was typed.
    prompt->lblDescription->setText(label);
    prompt->txtText->setText(initialText);
    prompt->open();
    return prompt;
}

WindowEnterText *WindowEnterText::Existing()
{
    return thePrompt;
}

WindowEnterText::WindowEnterText(QWidget *parent, Answer answer)
    : QDialog(parent)
    , answer(std::move(answer))
{
    setObjectName(QStringLiteral("WindowEnterText"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    // The sheet's own layout title would show as a window title here.
    setWindowTitle(modGlobals::Globals->AppName);
    modGlobals::KeepOnScreen(this);
    resize(584, 94);

    lblDescription = new QLabel(QStringLiteral("Enter:"), this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setTextFormat(Qt::PlainText);
    txtText = new QLineEdit(this);
    txtText->setObjectName(QStringLiteral("txtText"));
    // No limit: a prompt may carry a whole canned response, and a cut one would be lost silently.
    txtText->setMaxLength(std::numeric_limits<int>::max());
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblDescription);
    layout->addWidget(txtText);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &WindowEnterText::btnOK_Action);
    connect(btnCancel, &QPushButton::clicked, this, &WindowEnterText::btnCancel_Action);
}

void WindowEnterText::btnOK_Action()
{
    const QString text = txtText->text();
    if (text.isEmpty())
        return;
    confirmed = text;
    accept();
}

void WindowEnterText::btnCancel_Action()
{
    reject();
}

void WindowEnterText::done(int result)
{
    QDialog::done(result);
    if (thePrompt == this)
        thePrompt = nullptr;
    // The answer is given once, after the sheet has gone: the caller may open the next prompt in it.
    if (!answer)
        return;
    Answer once = std::move(answer);
    answer = nullptr;
    once(result == QDialog::Accepted ? std::optional<QString>(confirmed) : std::nullopt);
}

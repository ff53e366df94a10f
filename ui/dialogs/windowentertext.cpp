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
    prompt->lblDescription()->setText(label);
    prompt->txtText()->setText(initialText);
    prompt->open();
    return prompt;
}

WindowEnterText *WindowEnterText::Existing()
{
    return thePrompt;
}

WindowEnterText::WindowEnterText(QWidget *parent, Answer answer)
    : QDialog(parent)
    , m_answer(std::move(answer))
{
    setObjectName(QStringLiteral("WindowEnterText"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    // The sheet's own layout title would show as a window title here.
    setWindowTitle(modGlobals::Globals->AppName);
    modGlobals::KeepOnScreen(this);
    resize(584, 94);

    m_lblDescription = new QLabel(QStringLiteral("Enter:"), this);
    m_lblDescription->setObjectName(QStringLiteral("lblDescription"));
    m_lblDescription->setTextFormat(Qt::PlainText);
    m_txtText = new QLineEdit(this);
    m_txtText->setObjectName(QStringLiteral("txtText"));
    // No limit: a prompt may carry a whole canned response, and a cut one would be lost silently.
    m_txtText->setMaxLength(std::numeric_limits<int>::max());
    m_btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnCancel->setAutoDefault(false);
    m_btnOK = new QPushButton(QStringLiteral("OK"), this);
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnOK->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnCancel);
    buttons->addWidget(m_btnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_lblDescription);
    layout->addWidget(m_txtText);
    layout->addLayout(buttons);

    connect(m_btnOK, &QPushButton::clicked, this, &WindowEnterText::btnOK_Action);
    connect(m_btnCancel, &QPushButton::clicked, this, &WindowEnterText::btnCancel_Action);
}

void WindowEnterText::btnOK_Action()
{
    const QString text = m_txtText->text();
    if (text.isEmpty())
        return;
    m_confirmed = text;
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
    if (!m_answer)
        return;
    Answer once = std::move(m_answer);
    m_answer = nullptr;
    once(result == QDialog::Accepted ? std::optional<QString>(m_confirmed) : std::nullopt);
}

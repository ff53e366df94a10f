/*
 * Two text boxes edit the greeting and the transfer text. Load fills them and remembers what they
 * then show; Save passes SaveChanged both that and the present text, so Load has to run first. The
 * greeting is held to its limit by a slot that also runs on Load's own fill.
 */
#include "ui/settings/preferencesdefaultspage.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "model/clsglobals.h"
#include "ui/common/spellcheck.h"
#include "ui/settings/settingsfields.h"

PreferencesDefaultsPage::PreferencesDefaultsPage(QWidget *parent)
    : QWidget(parent)
{
    m_txtnewChat = new QPlainTextEdit(this);
    m_txtnewChat->setObjectName(QStringLiteral("txtnewChat"));
    m_txtnewChat->setTabChangesFocus(true);
    SpellCheck::Attach(m_txtnewChat);
    m_txtTransfers = new QPlainTextEdit(this);
    m_txtTransfers->setObjectName(QStringLiteral("txtTransfers"));
    m_txtTransfers->setTabChangesFocus(true);
    // The text box has no length limit of its own: whatever is typed or pasted is cut here.
    connect(m_txtnewChat, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_txtnewChat->toPlainText();
        if (text.size() <= kGreetingLimit)
            return;
        // Without the blocker, setPlainText would emit textChanged and enter this slot again.
        const QSignalBlocker block(m_txtnewChat);
        m_txtnewChat->setPlainText(text.left(kGreetingLimit));
        m_txtnewChat->moveCursor(QTextCursor::End);
    });

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(20, 10, 20, 10);
    v->addWidget(SettingsFields::Caption(this, QStringLiteral("Default Text For New Chats:")));
    v->addWidget(m_txtnewChat);
    v->addWidget(SettingsFields::Caption(this, QStringLiteral("Default Text For Chat Transfers:")));
    v->addWidget(m_txtTransfers);
}

void PreferencesDefaultsPage::Load(const clsGlobals &g)
{
    m_txtnewChat->setPlainText(g.Greeting);
    m_txtTransfers->setPlainText(g.TransferText);
    // Read back from the box, which may have been cut: a stored greeting of 600 characters is
    // remembered as the 500 shown, so an untouched box leaves the 600 in the settings.
    m_greeting = m_txtnewChat->toPlainText();
    m_transfers = m_txtTransfers->toPlainText();
}

void PreferencesDefaultsPage::Save(clsGlobals &g)
{
    SettingsFields::SaveChanged(m_txtnewChat->toPlainText(), m_greeting, g.Greeting);
    SettingsFields::SaveChanged(m_txtTransfers->toPlainText(), m_transfers, g.TransferText);
}

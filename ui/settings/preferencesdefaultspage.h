#pragma once
// The Defaults page of the preferences: the texts a new chat and a chat transfer start with.
#include <QWidget>

class QPlainTextEdit;
class clsGlobals;

class PreferencesDefaultsPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kGreetingLimit = 500;

    explicit PreferencesDefaultsPage(QWidget *parent = nullptr);

    void Load(const clsGlobals &settings);
    // Writes only the texts the operator changed since Load.
    void Save(clsGlobals &settings);

private:
    QPlainTextEdit *m_txtnewChat;
    QPlainTextEdit *m_txtTransfers;
    QString m_greeting;
    QString m_transfers;
};

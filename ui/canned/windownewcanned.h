#pragma once
// The window in which the operator files the text being written in a chat as a new canned response
// under a subject. OK files it at once among the server's canned responses held by the client and,
// when the server offers web services, adds it on the server; the identifier the service gives is
// stored on the response, and the window closes when the service has answered.
#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <functional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class WebServices;

class WindowNewCanned : public QDialog
{
    Q_OBJECT
public:
    // Shows the one window within parent, not modal, with responseText in its response field. A
    // window already open keeps its subject list and subject text; only the response text is replaced.
    static WindowNewCanned *ShowWithin(QWidget *parent, const QString &responseText, WebServices *services);
    // The open window, or nullptr; never creates one.
    static WindowNewCanned *Existing();

    void SetResponseText(const QString &text);
    // Where the response is filed on the server; null: it stays with this client.
    WebServices *Services() const;
    void btnOK_Action();

    // Shows a message titled with the application's name over the window, not blocking; tests
    // record instead.
    void SetShowMessage(std::function<void(const QString &message)> value)
    {
        m_showMessage = std::move(value);
    }

    QComboBox *txtSubject() const { return m_txtSubject; }
    QPlainTextEdit *txtResponse() const { return m_txtResponse; }
    QPushButton *btnCancel() const { return m_btnCancel; }
    QPushButton *btnOK() const { return m_btnOK; }

    // True while the service has not answered an OK.
    bool Waiting() const { return m_waiting; }

    static inline const QString kNotSaved = QStringLiteral(
        "The canned response could not be saved on the server. It is available until you log out.");

private:
    WindowNewCanned(QWidget *parent, WebServices *services);

    QPointer<WebServices> m_services;
    bool m_waiting = false;
    bool m_leaving = false;
    std::function<void(const QString &message)> m_showMessage;
    QLabel *m_lblSubject;
    QComboBox *m_txtSubject;
    QLabel *m_lblResponse;
    QPlainTextEdit *m_txtResponse;
    QPushButton *m_btnCancel;
    QPushButton *m_btnOK;
};

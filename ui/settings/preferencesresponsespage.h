#pragma once
// The Responses page of the preferences: the operator's own canned responses, subjects on the left
// and the chosen subject's responses on the right. They are edited in place, in the list the
// settings hold (Globals.MyCannedResponses), and written with the settings file.
#include <QWidget>
#include <functional>
#include <memory>

class QListWidget;
class QPushButton;
class clsChatCannedResponses;
class clsGlobals;

class PreferencesResponsesPage : public QWidget
{
    Q_OBJECT
public:
    // showMessage tells the operator why a typed text was refused.
    explicit PreferencesResponsesPage(std::function<void(const QString &message)> showMessage,
                                      QWidget *parent = nullptr);

    // Shows the settings' own responses; the settings must hold a list (it may be empty).
    void Load(const clsGlobals &settings);
    // The window has closed: a prompt still open changes nothing any more.
    void StopEditing();

    void listSubjects_Change();
    void listSubjects_DoubleClick();
    void listResponses_DoubleClick();
    void btnAddSubject_Action();
    void btnDeleteSubject_Action();
    void btnAddResponse_Action();
    void btnDeleteResponse_Action();

signals:
    // A subject or response was added, changed or deleted in the settings' list.
    void Changed();

private:
    void FillCannedList();
    void FillResponseList(int position);
    // Asks for a text with the prompt; a refused text reopens the prompt with it.
    void AskText(const QString &label, const QString &initial, bool isSubject,
                 std::function<void(const QString &answer)> then);

    QListWidget *m_listSubjects;
    QListWidget *m_listResponses;
    QPushButton *m_btnAddSubject;
    QPushButton *m_btnDeleteSubject;
    QPushButton *m_btnAddResponse;
    QPushButton *m_btnDeleteResponse;

    std::function<void(const QString &)> m_showMessage;
    std::shared_ptr<clsChatCannedResponses> m_mine;
    bool m_stopped = false;
};

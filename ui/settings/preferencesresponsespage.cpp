/*
 * Two linked lists edit canned responses: the left one shows the subjects, the right one the
 * responses of the selected subject. List rows match positions in the model, and the handlers rely
 * on that to find what was clicked. Edits go straight into m_mine when a prompt is answered or a
 * delete button is pressed, then the lists are refilled and Changed is emitted. Prompts report
 * back through a callback, so AskText first checks that the page still exists and still accepts
 * edits. FillCannedList rebuilds both lists, FillResponseList just the right one.
 */
#include "ui/settings/preferencesresponsespage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include "model/chatcannedresponses.h"
#include "model/clsglobals.h"
#include "ui/dialogs/windowentertext.h"
#include "ui/settings/settingsfields.h"

namespace {

// Rows 30 high, so a subject or response reads as a row, not a line of text.
class RowsOf30 : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The width stays that of the text, so long responses can still be scrolled sideways.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), 30};
    }
};

const QString kSubjectRefused = QStringLiteral("Subjects cannot contain | or tab characters.");
const QString kResponseRefused = QStringLiteral("Responses cannot contain tab characters.");

QListWidget *rowList(QWidget *parent, const char *name)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setUniformItemSizes(true);
    // A view does not own its delegate; having the list as parent is what gets it deleted.
    list->setItemDelegate(new RowsOf30(list));
    return list;
}

QPushButton *smallButton(QWidget *parent, const char *name, const char *caption)
{
    auto *b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedSize(30, 20);
    b->setAutoDefault(false);
    return b;
}

// Returns -1 when nothing is selected, which the handlers treat as nothing to do and the fill
// methods as no row to restore.
int selectedRow(const QListWidget *list)
{
    const QList<QListWidgetItem *> items = list->selectedItems();
    return items.isEmpty() ? -1 : list->row(items.first());
}

// A row outside the list, -1 included, clears both the selection and the current item. The add
// handlers use this to make the next refill choose the last row.
void selectRow(QListWidget *list, int row)
{
    if (row >= 0 && row < list->count()) {
        list->setCurrentRow(row);
    } else {
        list->clearSelection();
        list->setCurrentItem(nullptr);
    }
}

} // namespace

// showMessage must hold a callable: it is called without a check when a text is refused, and an
// empty std::function would throw.
PreferencesResponsesPage::PreferencesResponsesPage(std::function<void(const QString &)> showMessage,
                                                   QWidget *parent)
    : QWidget(parent)
    , m_showMessage(std::move(showMessage))
{
    using SettingsFields::Caption;
    m_listSubjects = rowList(this, "listSubjects");
    m_listSubjects->setFixedWidth(158);
    m_listResponses = rowList(this, "listResponses");
    m_btnAddSubject = smallButton(this, "btnAddSubject", "+");
    m_btnDeleteSubject = smallButton(this, "btnDeleteSubject", "-");
    m_btnAddResponse = smallButton(this, "btnAddResponse", "+");
    m_btnDeleteResponse = smallButton(this, "btnDeleteResponse", "-");

    auto *grid = new QGridLayout(this);
    grid->addWidget(Caption(this, QStringLiteral("Subjects:")), 0, 0);
    grid->addWidget(Caption(this, QStringLiteral("Responses:")), 0, 1);
    grid->addWidget(m_listSubjects, 1, 0);
    grid->addWidget(m_listResponses, 1, 1);
    auto *left = new QHBoxLayout;
    left->addWidget(m_btnAddSubject);
    left->addWidget(m_btnDeleteSubject);
    left->addStretch(1);
    auto *right = new QHBoxLayout;
    right->addWidget(m_btnAddResponse);
    right->addWidget(m_btnDeleteResponse);
    right->addStretch(1);
    grid->addLayout(left, 2, 0);
    grid->addLayout(right, 2, 1);
    grid->setColumnStretch(1, 1);

    connect(m_listSubjects, &QListWidget::itemSelectionChanged, this,
            &PreferencesResponsesPage::listSubjects_Change);
    connect(m_listSubjects, &QListWidget::itemDoubleClicked, this,
            &PreferencesResponsesPage::listSubjects_DoubleClick);
    connect(m_listResponses, &QListWidget::itemDoubleClicked, this,
            &PreferencesResponsesPage::listResponses_DoubleClick);
    connect(m_btnAddSubject, &QPushButton::clicked, this, &PreferencesResponsesPage::btnAddSubject_Action);
    connect(m_btnDeleteSubject, &QPushButton::clicked, this,
            &PreferencesResponsesPage::btnDeleteSubject_Action);
    connect(m_btnAddResponse, &QPushButton::clicked, this, &PreferencesResponsesPage::btnAddResponse_Action);
    connect(m_btnDeleteResponse, &QPushButton::clicked, this,
            &PreferencesResponsesPage::btnDeleteResponse_Action);
}

void PreferencesResponsesPage::Load(const clsGlobals &settings)
{
    m_mine = settings.MyCannedResponses;
    FillCannedList();
}

// An open prompt is not closed by this; its answer is dropped when it arrives.
void PreferencesResponsesPage::StopEditing()
{
    m_stopped = true;
}

void PreferencesResponsesPage::AskText(const QString &label, const QString &initial, bool isSubject,
                                       std::function<void(const QString &answer)> then)
{
    QPointer<PreferencesResponsesPage> self(this);
    // On the window, as the sheet it is, not on the page inside it.
    WindowEnterText::Ask(
        window(), label, initial,
        [self, label, isSubject, then = std::move(then)](const std::optional<QString> &text) {
            // The page may be gone by the time the answer comes, and the callers' callbacks hold a
            // bare this, so this check has to come before then is called. An absent text means
            // there is no answer to apply.
            if (!self || self->m_stopped || !text)
                return;
            // The saved form separates entries by TAB and subject from response by
            // the first "|": such a text would not come back as entered.
            const bool refused =
                text->contains(QLatin1Char('\t')) || (isSubject && text->contains(QLatin1Char('|')));
            // A subject "Refund|VAT" with the response "Hello" would be read back as the subject
            // "Refund" with the response "VAT|Hello". A response may contain | because only the
            // first one divides. The prompt opens again with the refused text, so nothing has to
            // be retyped, and the next answer goes through the same checks.
            if (refused) {
                self->AskText(label, *text, isSubject, then);
                self->m_showMessage(isSubject ? kSubjectRefused : kResponseRefused);
                return;
            }
            then(*text);
        });
}

void PreferencesResponsesPage::FillCannedList()
{
    // Clearing and reselecting would otherwise run listSubjects_Change in the middle of the
    // refill. With the signals blocked, the response list has to be filled by the explicit call at
    // the end.
    const QSignalBlocker block(m_listSubjects);
    // Read before clear, which discards the selection.
    int remembered = selectedRow(m_listSubjects);
    m_listSubjects->clear();
    m_listResponses->clear();
    if (m_mine) {
        // A null entry still gets an empty row, so that rows and model positions do not shift
        // against each other.
        for (const auto &subject : m_mine->Subjects)
            m_listSubjects->addItem(subject ? subject->Subject : QString());
    }
    if (m_listSubjects->count() == 0)
        return;
    // With no earlier selection the last subject is chosen. Otherwise the same row number is:
    // after row 1 of three is deleted, row 1 is the former third subject. After row 2 is deleted
    // that row no longer exists, so nothing is selected and the responses stay empty.
    if (remembered < 0)
        remembered = m_listSubjects->count() - 1;
    selectRow(m_listSubjects, remembered);
    if (remembered < m_listSubjects->count())
        FillResponseList(remembered + 1);
}

// The position counts from 1, so callers pass the row plus one. A position outside the model
// returns before the clear and leaves the list as it is.
void PreferencesResponsesPage::FillResponseList(int position)
{
    if (position < 1 || !m_mine || position > m_mine->SubjectsCount())
        return;
    const int remembered = selectedRow(m_listResponses);
    m_listResponses->clear();
    const auto &subject = m_mine->Subjects[size_t(position - 1)];
    for (const auto &response : subject->Responses)
        m_listResponses->addItem(response ? response->Response : QString());
    if (m_listResponses->count() == 0)
        return;
    // When another subject is picked, the row number carries over: row 1 stays row 1, while row 5
    // in a list of two selects nothing.
    selectRow(m_listResponses, remembered < 0 ? m_listResponses->count() - 1 : remembered);
}

void PreferencesResponsesPage::listSubjects_Change()
{
    const int row = selectedRow(m_listSubjects);
    if (row >= 0)
        FillResponseList(row + 1);
}

void PreferencesResponsesPage::btnAddSubject_Action()
{
    if (!m_mine)
        return;
    AskText(QStringLiteral("Enter The Subject:"), QString(), true, [this](const QString &answer) {
        m_mine->AddSubject(answer);
        // Without this the refill would return to the subject selected before. With it, adding to
        // three subjects while row 0 is selected ends on row 3.
        selectRow(m_listSubjects, -1);
        FillCannedList();
        emit Changed();
    });
}

void PreferencesResponsesPage::btnDeleteSubject_Action()
{
    const int row = selectedRow(m_listSubjects);
    if (!m_mine || row < 0 || row >= m_mine->SubjectsCount())
        return;
    // The subject's responses leave the model with it, and there is no prompt before this happens.
    m_mine->Subjects.erase(m_mine->Subjects.begin() + row);
    FillCannedList();
    emit Changed();
}

void PreferencesResponsesPage::listSubjects_DoubleClick()
{
    const int row = selectedRow(m_listSubjects);
    if (!m_mine || row < 0 || row >= m_mine->SubjectsCount())
        return;
    // By position: once two subjects read the same ignoring case, a search by text finds the wrong one.
    const std::shared_ptr<clsChatCannedSubject> subject = m_mine->Subjects[size_t(row)];
    // The callback holds the shared pointer, so the subject outlives the prompt and the answer
    // reaches the same object even if rows have moved meanwhile.
    AskText(QStringLiteral("Edit Subject:"), subject->Subject, true, [this, subject](const QString &answer) {
        subject->Subject = answer;
        FillCannedList();
        emit Changed();
    });
}

void PreferencesResponsesPage::btnAddResponse_Action()
{
    const int row = selectedRow(m_listSubjects);
    if (!m_mine || row < 0 || row >= m_mine->SubjectsCount())
        return;
    const std::shared_ptr<clsChatCannedSubject> subject = m_mine->Subjects[size_t(row)];
    AskText(QStringLiteral("Enter The Response:"), QString(), false, [this, subject](const QString &answer) {
        subject->AddResponse(answer);
        selectRow(m_listResponses, -1);
        // The subject row is kept, but this empties the response list before its selection is
        // read, so the last response ends up selected.
        FillCannedList();
        emit Changed();
    });
}

void PreferencesResponsesPage::btnDeleteResponse_Action()
{
    const int row = selectedRow(m_listSubjects);
    const int responseRow = selectedRow(m_listResponses);
    if (!m_mine || row < 0 || row >= m_mine->SubjectsCount() || responseRow < 0)
        return;
    clsChatCannedSubject &subject = *m_mine->Subjects[size_t(row)];
    if (responseRow >= subject.ResponsesCount())
        return;
    subject.Responses.erase(subject.Responses.begin() + responseRow);
    // The selection moves to the last response and not to a neighbour: deleting row 1 of five
    // selects row 3 of the four left.
    FillCannedList();
    emit Changed();
}

void PreferencesResponsesPage::listResponses_DoubleClick()
{
    const int row = selectedRow(m_listSubjects);
    const int responseRow = selectedRow(m_listResponses);
    if (!m_mine || row < 0 || row >= m_mine->SubjectsCount() || responseRow < 0)
        return;
    const std::shared_ptr<clsChatCannedSubject> subject = m_mine->Subjects[size_t(row)];
    if (responseRow >= subject->ResponsesCount())
        return;
    const std::shared_ptr<clsChatCannedResponse> response = subject->Responses[size_t(responseRow)];
    AskText(QStringLiteral("Edit Response:"), response->Response, false,
            [this, row, response](const QString &answer) {
                response->Response = answer;
                // Only the right list is refilled, which keeps the edited response selected;
                // FillCannedList would jump to the last one. The row dates from when the prompt
                // opened, and FillResponseList checks it against the model as it is now.
                FillResponseList(row + 1);
                emit Changed();
            });
}

/*
 * Lets the operator pick or type a document the server holds and writes the command that sends it,
 * or uploads a local file first. Send runs SendFile and SendDocument, whose result decides whether
 * the sheet closes. An upload passes UploadChosen's checks and a question before Upload, where the
 * modes part: a site's file leaves as one command, while a store document waits for
 * writeDocument's answer, which Uploaded records and sends. The sheet deletes itself on closing,
 * so callbacks that may come late hold it by QPointer.
 */
#include "ui/dialogs/windowsendfile.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "core/debugnotes.h"
#include "core/extensionmethods.h"
#include "model/chattingvisitor.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/site.h"
#include "model/uploadedfiles.h"
#include "ui/common/chatsheets.h"
#include "ui/common/widgethelpers.h"

namespace {

// Turns null by itself once the closed sheet is deleted, so Existing hands out no dangling
// pointer.
QPointer<WindowSendFile> theSheet;

clsGlobals &G()
{
    return *modGlobals::Globals;
}

bool Store()
{
    return G().Server2018;
}

// A control character would cut the command or the envelope; "|" separates a site's list.
bool BadName(const QString &name, bool store)
{
    // A line feed would end the "@UPLOAD" header early, as the contents follow the first one, and
    // a tab separates the fields of "@DOWNLOAD2". "a|b.txt" is refused for a site, whose list
    // would later split it into "a" and "b.txt", but accepted in the store.
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || (!store && c == QLatin1Char('|')))
            return true;
    }
    return false;
}

// The stored document in the documents list: the entry of its hashed name brought up to date, or a new one.
std::shared_ptr<clsUploadedFile> RecordDocument(const QString &name, qint64 size,
                                                const WebServices::DocumentWriteResult &result)
{
    auto &files = modGlobals::UploadedFiles;
    if (!files)
        return nullptr;
    // Matched by hashed name, not by file name, so two documents with equal file names stay
    // separate entries. An entry found this way keeps its own FileName; only uploader, size and
    // address are renewed. The result is null only when there is no documents list.
    auto file = files->FileForHashedFileName(result.hashedName);
    if (!file) {
        file = std::make_shared<clsUploadedFile>();
        file->HashedFileName = result.hashedName;
        file->FileName = name;
        files->Add(file);
    }
    file->UploadedByUser = G().ServerUserName;
    file->Size = size;
    file->URL = result.url;
    return file;
}

} // namespace

WindowSendFile *WindowSendFile::ShowWithin(QWidget *parent, std::shared_ptr<clsChattingVisitor> chat,
                                           Neighbours neighbours)
{
    if (!chat)
        return nullptr;
    // Closing only schedules the old sheet's deletion, so it still exists while the new one is
    // built; from the next assignment on, theSheet means the new one.
    if (theSheet)
        theSheet->close();
    theSheet = new WindowSendFile(parent, std::move(chat), std::move(neighbours));
    theSheet->open();
    return theSheet;
}

WindowSendFile *WindowSendFile::Existing()
{
    return theSheet;
}

WindowSendFile::WindowSendFile(QWidget *parent, std::shared_ptr<clsChattingVisitor> chat,
                               Neighbours neighbours)
    : QDialog(parent)
    , m_thisChat(std::move(chat))
    , m_neighbours(std::move(neighbours))
{
    setObjectName(QStringLiteral("WindowSendFile"));
    // Holds for accept and reject too. The deletion waits for the event loop, which is why
    // Uploaded may still use members after accept.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("Send File"));
    modGlobals::KeepOnScreen(this);
    resize(590, 117);

    m_label1 = new QLabel(QStringLiteral("Send File:"), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_cmboFIles = new QComboBox(this);
    m_cmboFIles->setObjectName(QStringLiteral("cmboFIles"));
    m_cmboFIles->setEditable(true);
    // Enter must not add typed text to the list, and the default completer would finish a typed
    // name into a listed one, so that another document than the one meant could be sent.
    m_cmboFIles->setInsertPolicy(QComboBox::NoInsert);
    m_cmboFIles->setCompleter(nullptr);
    m_cmboFIles->setMinimumWidth(480);
    m_btnUpload = new QPushButton(QStringLiteral("Upload New File"), this);
    m_btnUpload->setObjectName(QStringLiteral("btnUpload"));
    // With autoDefault on, this button would take over Enter while it has the focus; Enter stays
    // with Send.
    m_btnUpload->setAutoDefault(false);
    m_btnSend = new QPushButton(QStringLiteral("Send"), this);
    m_btnSend->setObjectName(QStringLiteral("btnSend"));
    m_btnSend->setDefault(true);
    m_btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnCancel->setAutoDefault(false);
    m_lblUploading = new QLabel(QStringLiteral("Uploading..."), this);
    m_lblUploading->setObjectName(QStringLiteral("lblUploading"));
    m_lblUploading->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_btnUpload);
    buttons->addStretch(1);
    buttons->addWidget(m_btnCancel);
    buttons->addWidget(m_btnSend);
    auto *layout = new QGridLayout(this);
    layout->addWidget(m_label1, 0, 0);
    layout->addWidget(m_cmboFIles, 0, 1);
    layout->addLayout(buttons, 1, 0, 1, 2);
    layout->addWidget(m_lblUploading, 2, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    setTabOrder(m_cmboFIles, m_btnUpload);
    setTabOrder(m_btnUpload, m_btnSend);
    setTabOrder(m_btnSend, m_btnCancel);

    m_showMessage = [this](const QString &message) {
        // A message the sheet closes after, or one that comes after it closed, stands over the chat
        // window: as the sheet's child it would go with the sheet before anyone saw it.
        const bool overWindow = m_closingWithMessage || !isVisible();
        QWidget *over = overWindow && parentWidget() ? parentWidget() : static_cast<QWidget *>(this);
        auto *box = new QMessageBox(QMessageBox::NoIcon, G().AppName, message, QMessageBox::Ok, over);
        // The text can hold a file name or the server's own message; left to detection, markup in
        // it would be rendered instead of shown.
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        box->open();
    };
    m_chooseFile = [this](std::function<void(const QString &path)> chosen) {
        auto *dialog = new QFileDialog(this, QStringLiteral("Upload New File"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFile);
        connect(dialog, &QFileDialog::fileSelected, this, [chosen](const QString &path) { chosen(path); });
        dialog->open();
    };

    connect(m_btnSend, &QPushButton::clicked, this, &WindowSendFile::btnSend_Action);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_btnUpload, &QPushButton::clicked, this, &WindowSendFile::btnUpload_Action);

    // Filled once, when shown: refilling at each activation would put row 0 over a typed name.
    FillCombo();
}

QStringList WindowSendFile::Documents() const
{
    // Empty parts are dropped: a site list of "a.pdf||b.pdf" gives two names. A chat without a
    // site, or a store without a documents list, gives an empty list.
    QStringList names;
    if (Store()) {
        if (modGlobals::UploadedFiles) {
            for (const auto &file : modGlobals::UploadedFiles->List())
                names << file->FileName;
        }
    } else if (const auto site = m_thisChat ? m_thisChat->Site() : nullptr) {
        names = site->UploadedFiles.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    }
    return names;
}

void WindowSendFile::FillCombo()
{
    m_cmboFIles->clear();
    m_cmboFIles->addItems(Documents());
    if (m_cmboFIles->count() > 0) {
        m_cmboFIles->setCurrentIndex(0);
    } else {
        m_cmboFIles->setCurrentIndex(-1);
        m_cmboFIles->setEditText(QString());
    }
}

// The result tells btnSend_Action whether to close the sheet, not whether anything was sent: an
// empty name, a missing chat and an unknown name all give true. Only a command that could not be
// written gives false and keeps the sheet open for another try.
bool WindowSendFile::SendFile()
{
    const QString name = m_cmboFIles->currentText();
    if (name.isEmpty() || !m_thisChat)
        return true;
    if (Store()) {
        const auto doc =
            modGlobals::UploadedFiles ? modGlobals::UploadedFiles->FileForFileName(name) : nullptr;
        if (!doc) {
            InvalidFilename();
            return true;
        }
        return SendDocument(name, true, doc->URL);
    } else {
        // A whole entry of the site's list: a name inside a longer one is not a stored file.
        const auto site = m_thisChat->Site();
        if (!site || !site->HasUploadedFile(name)) {
            InvalidFilename();
            return true;
        }
        return SendDocument(name, false, QString());
    }
}

void WindowSendFile::InvalidFilename()
{
    // The sheet closes once the box is up: the box stands over the chat window, not the sheet.
    m_closingWithMessage = true;
    m_showMessage(QStringLiteral("Invalid Filename"));
}

bool WindowSendFile::SendDocument(const QString &name, bool store, const QString &url)
{
    const QString conn = ExtensionMethods::ToString(m_thisChat->Connection);
    // For a connection that reads 7 and the name a.pdf, a site gives "@DOWNLOAD:7:a.pdf"; the
    // store gives "@DOWNLOAD2:7", a.pdf and the address, separated by tabs.
    const QString command =
        !store ? QStringLiteral("@DOWNLOAD:") + conn + QLatin1Char(':') + name
               : QStringLiteral("@DOWNLOAD2:") + conn + QLatin1Char('\t') + name + QLatin1Char('\t') + url;
    if (!m_neighbours.send || !m_neighbours.send(command)) {
        m_showMessage(QStringLiteral("Not Connected"));
        return false;
    }
    if (!store)
        m_thisChat->ChatSession.AddLineFromOperator(QStringLiteral("File Sent: ") + name, G().MyName);
    else
        m_thisChat->ChatSession.AddLinkFromOperator(url, G().MyName, name);
    // Optional, unlike send: a missing send routine counts as not connected, a missing showNewLine
    // only leaves the window as it is.
    if (m_neighbours.showNewLine)
        m_neighbours.showNewLine();
    return true;
}

void WindowSendFile::btnSend_Action()
{
    if (SendFile())
        accept();
}

void WindowSendFile::btnUpload_Action()
{
    QPointer<WindowSendFile> self(this);
    m_chooseFile([self](const QString &path) {
        if (self)
            self->UploadChosen(path);
    });
}

// Decides only which question UploadChosen asks, the one about replacing or the one about a new
// file; the upload itself is the same.
bool WindowSendFile::Known(const QString &name) const
{
    if (Store())
        return modGlobals::UploadedFiles && modGlobals::UploadedFiles->FileForFileName(name);
    const auto site = m_thisChat ? m_thisChat->Site() : nullptr;
    return site && site->HasUploadedFile(name);
}

void WindowSendFile::UploadChosen(const QString &path)
{
    if (path.isEmpty() || !m_thisChat)
        return;
    const QFileInfo info(path);
    if (!info.exists())
        return;
    const QString name = info.fileName();
    const bool store = Store();
    // A file of exactly the limit passes: 1000000 bytes go to a site, 1000001 do not. The message
    // spells the limits out as text, so a changed constant needs its wording changed too.
    const qint64 limit = store ? kStoreLimit : kSiteLimit;
    if (info.size() > limit) {
        m_showMessage(QStringLiteral("File Too Large. Files must be less than ") +
                      (store ? QStringLiteral("10mb") : QStringLiteral("1mb")));
        return;
    }
    // Only a regular file: a pipe or a device would never end.
    if (!info.isFile() || !info.isReadable()) {
        m_showMessage(QStringLiteral("Unable to read file"));
        return;
    }
    if (BadName(name, store)) {
        m_showMessage(QStringLiteral("File names must not contain control characters or |"));
        return;
    }
    // Upload needs the site's key for its command; checking here spares the operator a question
    // whose yes could lead nowhere.
    if (!store && !m_thisChat->Site()) {
        m_showMessage(QStringLiteral("Unable to upload: the site of this chat is not known."));
        return;
    }

    const bool known = Known(name);
    QPointer<WindowSendFile> self(this);
    // Runs with the answer to the question, when time has passed: the sheet may be gone and the
    // file changed, so the file is opened only now and its size checked again.
    auto go = [self, path, name, limit](bool accepted) {
        if (!self || !accepted || !self->m_thisChat)
            return;
        QFile file(path);
        QByteArray contents;
        // At most one byte past the limit: a file that grew meanwhile is refused, not read whole.
        if (!file.open(QIODevice::ReadOnly) ||
            (contents = file.read(limit + 1), file.error() != QFile::NoError)) {
            self->m_showMessage(QStringLiteral("Unable to read file"));
            return;
        }
        // The read stops at limit + 1 bytes, so a larger result means the file is too long,
        // whatever its real size: for a site, 1000001 bytes read are enough to refuse it.
        if (contents.size() > limit) {
            self->m_showMessage(QStringLiteral("File Too Large"));
            return;
        }
        self->Upload(name, contents);
    };
    if (known)
        ChatSheets::Ask(
            this, ChatSheets::Icon::Question,
            QStringLiteral("This file has already been uploaded to the server. Do you want to upload "
                           "it again?"),
            QStringLiteral("If you upload again the existing file will be replaced."),
            QStringLiteral("File Already Uploaded"), true, go);
    else
        ChatSheets::Ask(
            this, ChatSheets::Icon::Question, QStringLiteral("Upload File ") + name + QLatin1Char('?'),
            QStringLiteral("This file will be uploaded to the ") + G().AppName +
                QStringLiteral(" server allowing you to send the file to visitors during chat session."),
            QStringLiteral("Upload File"), true, go);
}

void WindowSendFile::Upload(const QString &name, const QByteArray &contents)
{
    // How the server's "@UPLOADED" finds the chat the file is for.
    m_thisChat->ChatSession.UploadingFile = name;
    if (!Store()) {
        // Looked up again, because the site may have gone while the question was open.
        const auto site = m_thisChat->Site();
        if (!site) {
            m_showMessage(QStringLiteral("Unable to upload: the site of this chat is not known."));
            return;
        }
        // The first line is "@UPLOAD:", the site key, ":" and the name; everything after the line
        // feed is the contents in Base64. No transcript line is added here, as the document has
        // not been sent to the visitor yet.
        const QString command = QStringLiteral("@UPLOAD:") + site->SiteKey + QLatin1Char(':') + name +
                                QLatin1Char('\n') + WebServices::Base64Lines(contents);
        if (!m_neighbours.send || !m_neighbours.send(command)) {
            m_showMessage(QStringLiteral("Not Connected"));
            return;
        }
        accept();
        return;
    }
    // Comes before the write, because done may run at once, as it does below when there is no
    // writer. Set afterwards, it would undo the SetBusy(false) in Uploaded and leave the buttons
    // disabled.
    SetBusy(true);
    QPointer<WindowSendFile> self(this);
    const qint64 size = contents.size();
    // Captures the name and size by value, since the answer can come long after Upload has
    // returned. Escape still closes a busy sheet although Cancel is disabled, so self can be null
    // by then.
    auto done = [self, name, size](const WebServices::DocumentWriteResult &result) {
        if (!self) {
            // The server holds it all the same: the documents list says so, nothing is sent.
            if (result.outcome == WebServices::DocumentWriteResult::Outcome::Stored) {
                RecordDocument(name, size, result);
                DebugNotes::Record(QStringLiteral("Document stored after its Send File sheet closed: ") +
                                   name);
            }
            return;
        }
        self->Uploaded(name, size, result);
    };
    if (m_neighbours.writeDocument)
        m_neighbours.writeDocument(name, contents, done);
    else
        done({});
}

void WindowSendFile::Uploaded(const QString &name, qint64 size,
                              const WebServices::DocumentWriteResult &result)
{
    SetBusy(false);
    using Outcome = WebServices::DocumentWriteResult::Outcome;
    if (result.outcome != Outcome::Stored) {
        // Closing first makes the sheet invisible, and m_showMessage then puts the box over the
        // parent window. The other way round the box would vanish with the sheet. An outcome that
        // is neither Refused nor Unreadable is reported as no answer.
        accept();
        m_showMessage(result.outcome == Outcome::Refused      ? result.message
                      : result.outcome == Outcome::Unreadable ? kAnswerUnreadable
                                                              : kNoAnswer);
        return;
    }
    const auto file = RecordDocument(name, size, result);
    // If the send below fails, the sheet stays open with the new name in the box, and Send can try
    // it again.
    m_cmboFIles->setEditText(name);
    // The document just stored, even when an older one has the same name or its entry another.
    if (!file || SendDocument(name, true, file->URL))
        accept();
}

void WindowSendFile::SetBusy(bool busy)
{
    // The name box stays usable during an upload, but Enter does nothing there because the default
    // button is disabled.
    m_lblUploading->setVisible(busy);
    for (QPushButton *button : {m_btnUpload, m_btnSend, m_btnCancel})
        button->setEnabled(!busy);
}

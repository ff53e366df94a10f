#pragma once
// The sheet in which the operator sends a document to the visitor of a chat: one the server holds
// already (picked or typed), or a new local file uploaded first. A 2018 server keeps documents in
// its store (the documents list, each with its address; the upload goes to the web service); an
// older one keeps a "|" list of names per site (the upload goes through the connection and the
// server's "@UPLOADED" later sends it). The mode is read afresh at every step.
//
// Only a command the session wrote counts: otherwise no transcript line, "Not Connected", and the
// sheet stays open. The document-store upload is asynchronous; a sheet closed meanwhile hears
// nothing of it.
#include <QDialog>
#include <functional>
#include <memory>

#include "session/webservices.h"

class QComboBox;
class QLabel;
class QPushButton;
class clsChattingVisitor;

class WindowSendFile : public QDialog
{
    Q_OBJECT
public:
    struct Neighbours
    {
        // The session's send routine: true when it wrote the command.
        std::function<bool(const QString &command)> send;
        // Shows the chat's newest transcript line in the chat window.
        std::function<void()> showNewLine;
        // The document-store upload (WebServices::DocumentWrite); its callback runs exactly once.
        std::function<void(const QString &fileName, const QByteArray &contents,
                           WebServices::DocumentCallback done)>
            writeDocument;
    };

    // Opens the one sheet window-modally on parent for the chat; an open sheet is closed first.
    // No chat, no sheet.
    static WindowSendFile *ShowWithin(QWidget *parent, std::shared_ptr<clsChattingVisitor> chat,
                                      Neighbours neighbours);
    static WindowSendFile *Existing();

    static constexpr qint64 kStoreLimit = 10000000;
    static constexpr qint64 kSiteLimit = 1000000;

    // What a document-store upload that was not stored says: no answer at all, or an answer in
    // which no result could be read.
    static inline const QString kNoAnswer = QStringLiteral("Upload failed: the server did not answer.");
    static inline const QString kAnswerUnreadable =
        QStringLiteral("Upload failed: the server's answer could not be read.");

    // The documents the list offers in the current mode, in order, equal names kept.
    QStringList Documents() const;
    void FillCombo();
    // Sends the document named by the box's text; true when a command was written.
    bool SendFile();
    void btnSend_Action();
    // Asks for a local file, then UploadChosen.
    void btnUpload_Action();
    // The upload of that file: checks, the question, then the upload of the mode.
    void UploadChosen(const QString &path);

    // Message boxes over the sheet, not blocking; tests record.
    void SetShowMessage(std::function<void(const QString &message)> value)
    {
        m_showMessage = std::move(value);
    }
    // The open-file dialog; answers the chosen path, or an empty one. Tests replace it.
    void SetChooseFile(std::function<void(std::function<void(const QString &path)> chosen)> value)
    {
        m_chooseFile = std::move(value);
    }

    const std::shared_ptr<clsChattingVisitor> &ThisChat() const { return m_thisChat; }

    QComboBox *cmboFIles() const { return m_cmboFIles; }
    QPushButton *btnUpload() const { return m_btnUpload; }
    QPushButton *btnSend() const { return m_btnSend; }
    QLabel *lblUploading() const { return m_lblUploading; }

private:
    WindowSendFile(QWidget *parent, std::shared_ptr<clsChattingVisitor> chat, Neighbours neighbours);
    // The name counts as known: the documents list (store) or the site's list (whole entries).
    bool Known(const QString &name) const;
    // The command for the document (its address in the store), then its transcript line; false when
    // nothing was written.
    bool SendDocument(const QString &name, bool store, const QString &url);
    // The box for a name that is no stored document; the sheet closes after it.
    void InvalidFilename();
    void Upload(const QString &name, const QByteArray &contents);
    void Uploaded(const QString &name, qint64 size, const WebServices::DocumentWriteResult &result);
    void SetBusy(bool busy);

    std::shared_ptr<clsChattingVisitor> m_thisChat;
    Neighbours m_neighbours;
    bool m_closingWithMessage = false;
    std::function<void(const QString &message)> m_showMessage;
    std::function<void(std::function<void(const QString &path)> chosen)> m_chooseFile;
    QLabel *m_label1;
    QComboBox *m_cmboFIles;
    QPushButton *m_btnUpload;
    QPushButton *m_btnSend;
    QPushButton *m_btnCancel;
    QLabel *m_lblUploading;
};

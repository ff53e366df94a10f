#pragma once
// The index of the documents stored on the server (uploaded by operators, or by visitors during
// chats) that an operator can send to a visitor. Lives for the whole run.
#include <QList>
#include <QString>
#include <memory>

#include "model/records.h"
#include "model/uploadedfile.h"

class clsUploadedFiles
{
public:
    // Rebuilds the list from the reply of the document-list service.
    void UpdateFromXML(const QString &xml);
    // The first document whose file name equals `name`, letter case ignored; nullptr when none does.
    std::shared_ptr<clsUploadedFile> FileForFileName(const QString &name) const;
    // Appends the document, also when an equal one is listed already.
    void Add(std::shared_ptr<clsUploadedFile> file);
    // The first document whose hashed name equals `name`, letter case ignored; nullptr when none does.
    std::shared_ptr<clsUploadedFile> FileForHashedFileName(const QString &name) const;
    // Updates, or adds, the one document of a reply of the document-details service and returns
    // it. nullptr, and nothing changed, for an empty reply or one that names no document.
    std::shared_ptr<clsUploadedFile> UpdateSingleFile(const QString &xml);

    // The documents in list order. Position k here is the list's element k + 1.
    const QList<std::shared_ptr<clsUploadedFile>> &List() const { return m_list; }
    qint64 UploadedFilesCount() const { return m_list.size(); }
    // Element `index` of the list, counted from 1; nullptr outside 1..UploadedFilesCount().
    std::shared_ptr<clsUploadedFile> Item(qint64 index) const { return itemAt(m_list, index); }

private:
    QList<std::shared_ptr<clsUploadedFile>> m_list;
};

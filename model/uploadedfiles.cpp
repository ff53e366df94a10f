#include "model/uploadedfiles.h"

#include "core/clsxml.h"
#include "core/debugnotes.h"
#include "model/records.h"

namespace {

const QString kDocument = QStringLiteral("clsDocument");

// The fields of one document as the service writes them; "Dated" and "LastAccessed" are not kept.
struct DocumentFields
{
    QString FileName;
    QString HashedFileName;
    QString URL;
    qint64 Size = 0;
    QString CreatedByUser;
    QString VisitorName;
    bool VisitorUploaded = false;
    qint64 SiteKey = 0;
};

// Each field is looked for from the start of the reader's text, so a service that writes the
// children in another order loses none of them.
DocumentFields readDocument(const QString &text)
{
    clsXML reader(text);
    reader.UniqueTags = true;
    DocumentFields d;
    d.FileName = reader.ExtractTag(QStringLiteral("FileName"));
    d.HashedFileName = reader.ExtractTag(QStringLiteral("HashedFileName"));
    d.URL = reader.ExtractTag(QStringLiteral("URL"));
    d.Size = reader.ExtractNumeric(QStringLiteral("Size"));
    d.CreatedByUser = reader.ExtractTag(QStringLiteral("CreatedByUser"));
    d.VisitorName = reader.ExtractTag(QStringLiteral("VisitorName"));
    d.VisitorUploaded = reader.ExtractBoolean(QStringLiteral("VisitorUploaded"));
    d.SiteKey = reader.ExtractNumeric(QStringLiteral("SiteKey"));
    return d;
}

void setDetails(clsUploadedFile &file, const DocumentFields &d)
{
    file.URL = d.URL;
    file.Size = d.Size;
    file.UploadedByUser = d.CreatedByUser;
    file.UploadedByVisitorName = d.VisitorName;
    file.UploadedByVisitor = d.VisitorUploaded;
    file.SiteKey = d.SiteKey;
}

} // namespace

void clsUploadedFiles::UpdateFromXML(const QString &xml)
{
    m_list.clear();

    for (const QString &content : xmlElements(xml, kDocument, QStringLiteral("Document list"))) {
        const DocumentFields d = readDocument(content);
        auto file = std::make_shared<clsUploadedFile>();
        file->FileName = d.FileName;
        file->HashedFileName = d.HashedFileName;
        setDetails(*file, d);
        Add(file);
    }
}

std::shared_ptr<clsUploadedFile> clsUploadedFiles::FileForFileName(const QString &name) const
{
    for (const auto &file : m_list) {
        if (file->FileName.compare(name, Qt::CaseInsensitive) == 0)
            return file;
    }
    return nullptr;
}

void clsUploadedFiles::Add(std::shared_ptr<clsUploadedFile> file)
{
    if (file)
        m_list.append(std::move(file));
}

std::shared_ptr<clsUploadedFile> clsUploadedFiles::FileForHashedFileName(const QString &name) const
{
    for (const auto &file : m_list) {
        if (file->HashedFileName.compare(name, Qt::CaseInsensitive) == 0)
            return file;
    }
    return nullptr;
}

std::shared_ptr<clsUploadedFile> clsUploadedFiles::UpdateSingleFile(const QString &xml)
{
    if (xml.isEmpty())
        return nullptr;
    const DocumentFields d = readDocument(xml);
    if (d.HashedFileName.isEmpty()) {
        // An error page or an empty answer names no document; taking it would update the
        // nameless entry or list a phantom one.
        DebugNotes::Record(
            QStringLiteral("Document details: the reply names no document: %1").arg(xml.left(80)));
        return nullptr;
    }
    std::shared_ptr<clsUploadedFile> file = FileForHashedFileName(d.HashedFileName);
    if (!file) {
        file = std::make_shared<clsUploadedFile>();
        file->FileName = d.FileName;
        file->HashedFileName = d.HashedFileName;
        Add(file);
    }
    setDetails(*file, d);
    return file;
}

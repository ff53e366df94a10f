#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

class clsSite;

// The pages, form fields and place of one visit, as the last visit-detail record brought them,
// plus the lines that arrived live after it. Owned by a visitor or by a chat.
class clsVisitDetail
{
public:
    bool Received = false;
    // Set by the owner's handler before each Update; rows that need the site are left out without it.
    std::shared_ptr<clsSite> Site;
    // Live page lines (time TAB status TAB page CR) since the record.
    QString NewPages;
    QStringList Fields;
    QStringList Pages;
    QStringList FormFields;
    QString Country;
    QString City;
    QString Region;
    QString Organization;
    QString Lattitude;
    QString Longitude;
    // Null when the record's start date could not be read.
    QDateTime StartDate;
    // Live form-field lines (form TAB field TAB value CR) since the record.
    QString NewFormFields;
    // The visitor's latest page; the chat window joins it to the site's domain for co-browsing.
    QString LastPage;

    // The whole page, empty while no record has been applied. Building it sets LastPage (through
    // PagesTable), which the chat window relies on.
    QString HTML();
    QString PagesTable();
    QString FormFieldsTable() const;

    // One label/value row; empty when the value is blank.
    static QString Line(const QString &label, const QString &value);
    // One label/link row. Only http and https addresses become links: a referrer is the visitor's
    // own text and must not be able to run script in the operator's view.
    static QString Link(const QString &label, const QString &address, const QString &text);

    // Applies one "@VISITDETAIL"/"@VISITDETAILCHAT" record. The record is parsed aside and taken
    // over whole; missing parts and fields read as empty (and are noted for the debug window).
    // Empty data changes nothing.
    void Update(const QString &data);

private:
    QString field(int index) const;
};

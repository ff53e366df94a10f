#pragma once
// The error-report dialog and its follow-up messages, as message boxes that open without blocking.
#include <QPointer>
#include <QWidget>

#include "program/errorreport.h"

class ErrorReportDialogs : public ErrorReportView
{
public:
    // parent: the window the boxes belong to (the main window once it exists); may be null.
    explicit ErrorReportDialogs(QWidget *parent = nullptr);
    void SetParent(QWidget *parent) { m_parent = parent; }

    void ShowReportDialog(const Dialog &dialog, std::function<void(bool send)> answer) override;
    void ShowMessage(const QString &message, const QString &explanation) override;

private:
    QPointer<QWidget> m_parent;
};

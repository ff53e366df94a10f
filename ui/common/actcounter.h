#pragma once
// Counts the operator's acts in the client: every key press and every press of a mouse button, in
// any of its windows, seen by an application event filter before the widget it is for. A release
// is no new act, and neither is anything the program does by itself.
#include <QObject>

#include "session/chatports.h"

class ActCounter : public QObject, public OperatorActs
{
    Q_OBJECT
public:
    // Counts from now on, for its own life.
    explicit ActCounter(QObject *parent = nullptr);
    ~ActCounter() override;

    quint64 Count() const override { return m_count; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    quint64 m_count = 0;
};

#pragma once
#include <QObject>

class AutoAway;

// Tells AutoAway about key and mouse input in any window of the application; install it on the
// application object. It only watches: every event goes on to its window unchanged.
class ActivityFilter : public QObject
{
    Q_OBJECT
public:
    explicit ActivityFilter(AutoAway &autoAway, QObject *parent = nullptr);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AutoAway &m_autoAway;
};

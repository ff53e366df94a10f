/*
 * Keeps a count and, on each change, sends it as a D-Bus launcher signal and then emits
 * countChanged, while Title builds the numbered window title.
 */
#include "platform/badge.h"

#include <QDBusMessage>
#include <QVariantMap>

#include "platform/desktopbus.h"
#include "platform/desktopid.h"

Badge::Badge(QObject *parent)
    : Badge(DesktopBus::Session(), parent)
{}

Badge::Badge(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{}

void Badge::SetCount(int n)
{
    // Clamping comes before the comparison, so going from 0 to -3 sends and emits nothing.
    n = qMax(0, n);
    if (n == count)
        return;
    count = n;
    // Without a bus the count is still stored and countChanged still emitted.
    if (m_bus.isConnected()) {
        QDBusMessage update = QDBusMessage::createSignal(
            QStringLiteral("/com/canonical/unity/launcherentry/") + DesktopId::Name(),
            QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
        QVariantMap properties;
        properties.insert(QStringLiteral("count"), qint64(n));
        properties.insert(QStringLiteral("count-visible"), n > 0);
        update << DesktopId::ApplicationUri() << properties;
        m_bus.send(update);
    }
    emit countChanged(n);
}

QString Badge::Title(const QString &title, int n)
{
    if (n <= 0)
        return title;
    return QLatin1Char('(') + QString::number(n) + QStringLiteral(") ") + title;
}

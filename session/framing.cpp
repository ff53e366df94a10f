#include "session/framing.h"

#include "core/textescape.h"

namespace {
const QString kMask = QStringLiteral("********");
const QString kLogin = QStringLiteral("@LOGIN:");
const QString kChangePassword = QStringLiteral("@CHANGEPASSWORD:");
} // namespace

QList<QByteArray> FrameSplitter::Feed(const QByteArray &bytes)
{
    QList<QByteArray> frames;
    const qsizetype lastNul = bytes.lastIndexOf('\0');
    if (lastNul < 0) {
        tail.append(bytes);
        return frames;
    }
    QByteArray complete = tail;
    complete.append(bytes.constData(), lastNul);
    tail = bytes.mid(lastNul + 1);

    qsizetype start = 0;
    while (start <= complete.size()) {
        qsizetype end = complete.indexOf('\0', start);
        if (end < 0)
            end = complete.size();
        if (end > start)
            frames.append(complete.mid(start, end - start));
        start = end + 1;
    }
    return frames;
}

namespace Framing {

QByteArray EncodeCommand(const QString &command, bool base64, bool *nulRemoved)
{
    QString text = command;
    const bool hadNul = text.contains(QChar(0));
    if (hadNul)
        text.remove(QChar(0));
    if (nulRemoved)
        *nulRemoved = hadNul;

    QByteArray wire = TextEscape::UEncodeClient(text).toUtf8();
    if (base64)
        wire = wire.toBase64();
    wire.append('\0');
    return wire;
}

QString MaskForDebug(const QString &command)
{
    if (command.startsWith(kLogin, Qt::CaseInsensitive)) {
        QStringList fields = command.mid(kLogin.size()).split(QLatin1Char('\t'));
        // The authentication string is the first field, the password the ninth.
        for (int i : {0, 8}) {
            if (i < fields.size() && !fields[i].isEmpty())
                fields[i] = kMask;
        }
        return command.left(kLogin.size()) + fields.join(QLatin1Char('\t'));
    }
    if (command.startsWith(kChangePassword, Qt::CaseInsensitive)) {
        const QString rest = command.mid(kChangePassword.size());
        const qsizetype colon = rest.indexOf(QLatin1Char(':'));
        if (colon < 0)
            return command;
        // Nothing but separators after the user name: no password to hide.
        const QStringView secrets = QStringView(rest).mid(colon + 1);
        if (secrets.count(QLatin1Char(':')) == secrets.size())
            return command;
        return command.left(kChangePassword.size()) + rest.left(colon + 1) + kMask;
    }
    return command;
}

} // namespace Framing

#include "session/dispatcher.h"

#include "core/extensionmethods.h"
#include "core/modglobals.h"
#include "core/textescape.h"

void ServerDispatcher::Route(const QString &word, Handler handler)
{
    routes.insert(word.trimmed().toUpper(), std::move(handler));
}

void ServerDispatcher::OnSessionEnded(std::function<void()> hook)
{
    sessionEndedHooks.push_back(std::move(hook));
}

void ServerDispatcher::ProcessServerData(const QByteArray &frame)
{
    const Command command = Split(Decode(frame, modGlobals::Globals->ServerBase64));
    const auto it = routes.constFind(command.word);
    if (it != routes.constEnd())
        it.value()(command.header, command.data);
}

void ServerDispatcher::SessionEnded()
{
    for (const auto &hook : sessionEndedHooks)
        hook();
}

QString ServerDispatcher::Decode(const QByteArray &frame, bool base64)
{
    const QString text = QString::fromUtf8(base64 ? QByteArray::fromBase64(frame) : frame);
    if (text.startsWith(QChar(2)))
        return TextEscape::UDecodeClient(text);
    return text;
}

ServerDispatcher::Command ServerDispatcher::Split(const QString &text)
{
    Command c;
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        c.word = text.toUpper().trimmed();
        c.data = text;
        return c;
    }
    c.word = text.left(colon).toUpper().trimmed();
    const QString rest = text.mid(colon + 1);
    const qsizetype lf = rest.indexOf(QLatin1Char('\n'));
    if (lf < 0) {
        c.data = rest;
        return c;
    }
    const QString candidate = rest.left(lf);
    if (ExtensionMethods::ContainsControlCharacter(candidate)) {
        c.data = rest;
    } else {
        c.header = candidate;
        c.data = rest.mid(lf + 1);
    }
    return c;
}

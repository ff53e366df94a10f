// Runs the fake chat server by hand. It prints its port (and, with TLS, the certificate's
// fingerprint), plays the opening of a session for every client and prints what the client sends,
// with passwords masked.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTextStream>

#include "session/certificatepins.h"
#include "session/framing.h"
#include "support/fakeserver.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("brelvo_fakeserver"));

    QCommandLineParser cli;
    cli.setApplicationDescription(
        QStringLiteral("A scripted fake chat server for trying the client by hand."));
    cli.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port to listen on (0: any free port)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption tls(QStringLiteral("tls"), QStringLiteral("Speak TLS (with --cert/--key, or a "
                                                                       "self-signed certificate made now)."));
    const QCommandLineOption cert(QStringLiteral("cert"), QStringLiteral("PEM certificate for TLS."),
                                  QStringLiteral("file"));
    const QCommandLineOption key(QStringLiteral("key"), QStringLiteral("PEM private key for TLS."),
                                 QStringLiteral("file"));
    const QCommandLineOption shortOpening(QStringLiteral("short"),
                                          QStringLiteral("Send \"@CONNECTED\" right after \"@HELLO\", "
                                                         "without waiting for a login."));
    const QCommandLineOption dropAfter(
        QStringLiteral("drop-after"),
        QStringLiteral("Close every connection this many ms after the opening."), QStringLiteral("ms"));
    cli.addOptions({port, tls, cert, key, shortOpening, dropAfter});
    cli.process(app);

    QTextStream out(stdout);
    FakeScript script = cli.isSet(shortOpening) ? FakeScript::Opening() : FakeScript::FullLogin();
    if (cli.isSet(dropAfter))
        script.Pause(cli.value(dropAfter).toInt()).Close();

    FakeServer server;
    server.SetScript(script);
    QTemporaryDir certFolder;
    bool listening = false;
    QString certFile = cli.value(cert);
    QString keyFile = cli.value(key);
    if (cli.isSet(tls)) {
        if (certFile.isEmpty() || keyFile.isEmpty()) {
            QString error;
            if (!FakeServer::GenerateCertificate(certFolder.path(), QStringLiteral("localhost"), &certFile,
                                                 &keyFile, &error)) {
                out << "Could not make a certificate with openssl: " << error << Qt::endl;
                return 1;
            }
        }
        listening = server.ListenTls(certFile, keyFile, quint16(cli.value(port).toUInt()));
        QFile f(certFile);
        if (f.open(QIODevice::ReadOnly))
            out << "Certificate SHA-256 fingerprint: "
                << CertificatePins::Fingerprint(QSslCertificate(f.readAll(), QSsl::Pem)) << Qt::endl;
    } else {
        listening = server.ListenPlain(quint16(cli.value(port).toUInt()));
    }
    if (!listening) {
        out << "Could not listen on port " << cli.value(port) << Qt::endl;
        return 1;
    }
    out << "Listening on 127.0.0.1:" << server.Port() << (cli.isSet(tls) ? " (TLS)" : " (plain)") << Qt::endl;

    QObject::connect(&server, &FakeServer::connectionAccepted, &server,
                     [&out](int c) { out << "[" << c << "] connected" << Qt::endl; });
    QObject::connect(&server, &FakeServer::connectionClosed, &server,
                     [&out](int c) { out << "[" << c << "] closed" << Qt::endl; });
    QObject::connect(&server, &FakeServer::commandReceived, &server, [&out](int c, const QString &command) {
        out << "[" << c << "] <- " << Framing::MaskForDebug(command) << Qt::endl;
    });
    return app.exec();
}

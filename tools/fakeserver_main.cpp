// Runs the fake chat server by hand. It prints its port (and, with TLS, the certificate's
// fingerprint), plays the opening of a session for every client and prints what the client sends,
// with passwords masked.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTextStream>

#include "core/textescape.h"
#include "session/certificatepins.h"
#include "session/framing.h"
#include "support/fakeserver.h"
#include "support/journeyscripts.h"

// Options choose a script, the script goes to the server, and the server then listens and reports
// back through three signals until the event loop ends. The script has to be finished, closing
// steps included, before SetScript hands it over. Listening comes before the connects, but clients
// can be served only once app.exec runs. An unknown journey exits with 2, and a failed certificate
// or a port that can't be opened exits with 1.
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
    const QCommandLineOption journey(
        QStringLiteral("journey"),
        QStringLiteral("Play an operator journey of the tests (%1) over TLS instead of the opening alone.")
            .arg(journeys::Names().join(QStringLiteral(", "))),
        QStringLiteral("name"));
    cli.addOptions({port, tls, cert, key, shortOpening, dropAfter, journey});
    cli.process(app);

    // Declared before the server because the lambdas below hold it by reference: locals are
    // destroyed in reverse order, so the stream outlives the server that calls them.
    QTextStream out(stdout);
    FakeScript script = cli.isSet(shortOpening) ? FakeScript::Opening() : FakeScript::FullLogin();
    // A journey implies TLS even without --tls, so it also needs a certificate, given or made
    // below.
    const bool speakTls = cli.isSet(tls) || cli.isSet(journey);
    if (cli.isSet(journey) && !journeys::ByName(cli.value(journey), QDate::currentDate(), &script)) {
        QTextStream(stderr) << "Unknown journey: " << cli.value(journey) << Qt::endl;
        // showHelp prints the usage and ends the process with code 2, so nothing below runs with
        // an unknown journey.
        cli.showHelp(2);
    }
    // Appended after whichever script was chosen: --drop-after 5000 adds a pause of 5000 and then
    // a close to its end.
    if (cli.isSet(dropAfter))
        script.Pause(cli.value(dropAfter).toInt()).Close();

    FakeServer server;
    server.SetScript(script);
    // Holds a generated certificate and key. The folder is deleted when this object goes, so it
    // lives in main's own scope and not inside the TLS branch.
    QTemporaryDir certFolder;
    bool listening = false;
    QString certFile = cli.value(cert);
    QString keyFile = cli.value(key);
    if (speakTls) {
        // A certificate is of use only with its key, so giving just one of the two counts as
        // giving neither and a new pair is made.
        if (certFile.isEmpty() || keyFile.isEmpty()) {
            QString error;
            if (!FakeServer::GenerateCertificate(certFolder.path(), QStringLiteral("localhost"), &certFile,
                                                 &keyFile, &error)) {
                out << "Could not make a certificate with openssl: " << error << Qt::endl;
                return 1;
            }
        }
        listening = server.ListenTls(certFile, keyFile, quint16(cli.value(port).toUInt()));
        // Read back from the file so that one path serves both a given and a generated
        // certificate. If it can't be opened, just the fingerprint line is left out.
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
    // The port is asked of the server, since the option may have been 0. Qt::endl flushes, so a
    // program reading this through a pipe sees it at once.
    out << "Listening on 127.0.0.1:" << server.Port() << (speakTls ? " (TLS)" : " (plain)") << Qt::endl;

    QObject::connect(&server, &FakeServer::connectionAccepted, &server,
                     [&out](int c) { out << "[" << c << "] connected" << Qt::endl; });
    QObject::connect(&server, &FakeServer::connectionClosed, &server,
                     [&out](int c) { out << "[" << c << "] closed" << Qt::endl; });
    // Decoding comes first and masking last, so the mask works on the same text that is printed.
    QObject::connect(&server, &FakeServer::commandReceived, &server, [&out](int c, const QString &command) {
        // Text beyond ASCII comes escaped; it is shown as the server reads it.
        out << "[" << c << "] <- " << Framing::MaskForDebug(TextEscape::UDecodeClient(command)) << Qt::endl;
    });
    return app.exec();
}

// Cutting the received stream into frames, the bytes of an outgoing command, the debug row's
// masking, socket error texts, the split of a received command and the certificate pins.
#include <QRandomGenerator>

#include "core/textescape.h"
#include "session/certificatepins.h"
#include "session/dispatcher.h"
#include "session/framing.h"
#include "session/socketerrors.h"
#include "support/testmain.h"

using Reads = QList<QByteArray>;
Q_DECLARE_METATYPE(Reads)

class TestFraming : public QObject
{
    Q_OBJECT

private slots:
    void splitter_data()
    {
        QTest::addColumn<Reads>("reads");
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<QByteArray>("pending");

        QTest::newRow("one read ending at a NUL")
            << Reads{QByteArray("@A\0@B:x\0", 8)} << QStringList{"@A", "@B:x"} << QByteArray();
        QTest::newRow("two and a half, then the rest")
            << Reads{QByteArray("@A\0@B\0@C", 8), QByteArray("D\0", 2)} << QStringList{"@A", "@B", "@CD"}
            << QByteArray();
        QTest::newRow("complete frames go at once, the tail waits")
            << Reads{QByteArray("@A\0@B\0@HAL", 10)} << QStringList{"@A", "@B"} << QByteArray("@HAL");
        QTest::newRow("one byte per read")
            << Reads{"@", "A", QByteArray(1, '\0'), "@", "B", QByteArray(1, '\0')} << QStringList{"@A", "@B"}
            << QByteArray();
        QTest::newRow("empty frames are skipped")
            << Reads{QByteArray("\0\0@A\0\0@B\0", 9)} << QStringList{"@A", "@B"} << QByteArray();
        QTest::newRow("no NUL at all") << Reads{"@A", "BC"} << QStringList{} << QByteArray("@ABC");
        QTest::newRow("empty read") << Reads{QByteArray()} << QStringList{} << QByteArray();
    }

    void splitter()
    {
        QFETCH(Reads, reads);
        QFETCH(QStringList, frames);
        QFETCH(QByteArray, pending);
        FrameSplitter s;
        QStringList got;
        for (const QByteArray &r : reads) {
            for (const QByteArray &f : s.Feed(r))
                got.append(QString::fromUtf8(f));
        }
        QCOMPARE(got, frames);
        QCOMPARE(s.Pending(), pending);
    }

    void splitterClearDropsTheTail()
    {
        FrameSplitter s;
        s.Feed("@HALF");
        s.Clear();
        const auto frames = s.Feed(QByteArray("@TLSHELLO\0", 10));
        QCOMPARE(frames, (QList<QByteArray>{"@TLSHELLO"}));
    }

    void encode_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("base64");
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<bool>("nulRemoved");

        QTest::newRow("plain") << "@NOENCRYPTION" << false << QByteArray("@NOENCRYPTION\0", 14) << false;
        QTest::newRow("Base64") << "@CONNECTED" << true << QByteArray("QENPTk5FQ1RFRA==\0", 17) << false;
        QTest::newRow("non-ASCII escaped") << "@MSG:\u00e9" << false
                                           << QByteArray("\x02"
                                                         "0040004D00530047003A00E9\0",
                                                         26)
                                           << false;
        QTest::newRow("emoji as two units") << "\U0001F600" << false
                                            << QByteArray("\x02"
                                                          "D83DDE00\0",
                                                          10)
                                            << false;
        QTest::newRow("empty") << "" << true << QByteArray(1, '\0') << false;
        QTest::newRow("NUL removed before Base64")
            << QStringLiteral("@GET") + QChar(0) << true << QByteArray("QEdFVA==\0", 9) << true;
    }

    void encode()
    {
        QFETCH(QString, command);
        QFETCH(bool, base64);
        QFETCH(QByteArray, wire);
        QFETCH(bool, nulRemoved);
        bool removed = !nulRemoved;
        QCOMPARE(Framing::EncodeCommand(command, base64, &removed), wire);
        QCOMPARE(removed, nulRemoved);
    }

    void mask_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("row");

        QTest::newRow("login: auth string and password")
            << "@LOGIN:AUTH\tuser\tname\tdept\ten\t0\tsms\tkey\tpass\t1"
            << "@LOGIN:********\tuser\tname\tdept\ten\t0\tsms\tkey\t********\t1";
        QTest::newRow("short login line") << "@LOGIN:AUTH\tuser"
                                          << "@LOGIN:********\tuser";
        QTest::newRow("login word in other case") << "@login:AUTH"
                                                  << "@login:********";
        QTest::newRow("password change") << "@CHANGEPASSWORD:user:old:new"
                                         << "@CHANGEPASSWORD:user:********";
        QTest::newRow("password change with a colon in the password") << "@CHANGEPASSWORD:user:o:ld:new"
                                                                      << "@CHANGEPASSWORD:user:********";
        QTest::newRow("login: empty fields stay empty") << "@LOGIN:\tuser\tname\tdept\ten\t0\tsms\tkey\t\t1"
                                                        << "@LOGIN:\tuser\tname\tdept\ten\t0\tsms\tkey\t\t1";
        QTest::newRow("password change without passwords") << "@CHANGEPASSWORD:user::"
                                                           << "@CHANGEPASSWORD:user::";
        QTest::newRow("other commands unchanged") << "@STATUS:3"
                                                  << "@STATUS:3";
    }

    void mask()
    {
        QFETCH(QString, command);
        QFETCH(QString, row);
        QCOMPARE(Framing::MaskForDebug(command), row);
    }

    void errorText_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "No Error";
        QTest::newRow("100") << 100 << "Driver Error";
        QTest::newRow("102") << 102 << "Lost Connection";
        QTest::newRow("103 names the server") << 103 << "Could Not Resolve chat.example";
        QTest::newRow("105") << 105 << "Address In Use";
        QTest::newRow("106") << 106 << "Invalid State";
        QTest::newRow("107") << 107 << "Invalid Port";
        QTest::newRow("108") << 108 << "Out Of Memory";
        QTest::newRow("64") << 64 << "Host Is Down";
        QTest::newRow("65") << 65 << "No Route To Host";
        QTest::newRow("unknown 7") << 7 << "7";
        QTest::newRow("unknown 101") << 101 << "101";
    }

    void errorText()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(SocketErrors::Describe(code, QStringLiteral("chat.example")), text);
    }

    void errorCodes_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("code");
        QTest::newRow("remote closed") << int(QAbstractSocket::RemoteHostClosedError) << 102;
        QTest::newRow("network failed: lost") << int(QAbstractSocket::NetworkError) << 102;
        QTest::newRow("probes unanswered: lost") << int(QAbstractSocket::SocketTimeoutError) << 102;
        QTest::newRow("host not found") << int(QAbstractSocket::HostNotFoundError) << 103;
        QTest::newRow("address in use") << int(QAbstractSocket::AddressInUseError) << 105;
        QTest::newRow("refused: Qt's text") << int(QAbstractSocket::ConnectionRefusedError) << -1;
        QTest::newRow("TLS handshake: Qt's text") << int(QAbstractSocket::SslHandshakeFailedError) << -1;
    }

    void errorCodes()
    {
        QFETCH(int, error);
        QFETCH(int, code);
        QCOMPARE(SocketErrors::CodeFor(QAbstractSocket::SocketError(error)), code);
    }

    void split_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("data");
        QTest::newRow("word alone") << " @connected "
                                    << "@CONNECTED"
                                    << ""
                                    << " @connected ";
        QTest::newRow("word and data") << "@STATUS:3"
                                       << "@STATUS"
                                       << ""
                                       << "3";
        QTest::newRow("header and data") << "@MSG:Title\nBody"
                                         << "@MSG"
                                         << "Title"
                                         << "Body";
        QTest::newRow("control character: no header") << "@ERROR:a\r\nb"
                                                      << "@ERROR"
                                                      << ""
                                                      << "a\r\nb";
    }

    void split()
    {
        QFETCH(QString, frame);
        QFETCH(QString, word);
        QFETCH(QString, header);
        QFETCH(QString, data);
        const auto c = ServerDispatcher::Split(frame);
        QCOMPARE(c.word, word);
        QCOMPARE(c.header, header);
        QCOMPARE(c.data, data);
    }

    void decode()
    {
        QCOMPARE(ServerDispatcher::Decode("QENPTk5FQ1RFRA==", true), QStringLiteral("@CONNECTED"));
        QCOMPARE(ServerDispatcher::Decode("\x02"
                                          "0040004D00530047003A00E9",
                                          false),
                 QStringLiteral("@MSG:\u00e9"));
        // Escaped text inside Base64 is unescaped after decoding.
        QCOMPARE(ServerDispatcher::Decode(QByteArray("\x02"
                                                     "00400041")
                                              .toBase64(),
                                          true),
                 QStringLiteral("@A"));
    }

    // The one-pass decoder must give exactly what the plain steps give (Base64, UTF-8, escape)
    // for any bytes a server or the network may deliver, also across its internal pieces.
    void decodeMatchesTheStepsOneByOne_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("base64");

        const QString big = QStringLiteral("@CV:") + QString(9000, QLatin1Char('x')) +
                            QStringLiteral("caf\u00e9\tM\u00fcnchen \U0001F600 end");
        const QByteArray escaped = TextEscape::UEncodeClient(big).toUtf8();
        QTest::newRow("escaped, many pieces") << escaped.toBase64() << true;
        QTest::newRow("escaped, many pieces, not Base64") << escaped << false;
        QTest::newRow("escaped in lower case, with zero groups")
            << QByteArray(escaped).toLower().insert(4001, "0000").insert(9001, "00000000").toBase64() << true;
        QTest::newRow("7-bit, many pieces") << big.toLatin1().replace('\xe9', 'e').toBase64() << true;
        QTest::newRow("UTF-8 not escaped") << big.toUtf8().toBase64() << true;
        QTest::newRow("UTF-8 not escaped, not Base64") << big.toUtf8() << false;
        QTest::newRow("line ends and padding inside the Base64")
            << QByteArray(escaped.toBase64()).insert(7, "\r\n").insert(20001, "==").insert(30, '*') << true;
        QTest::newRow("escape with a byte above 127") << QByteArray("\x02"
                                                                    "0041\xc3\xa9"
                                                                    "0042")
                                                             .toBase64()
                                                      << true;
        QTest::newRow("escape with lower-case and broken groups")
            << QByteArray("\x02"
                          "00e9004x0000D83DDE00D83D0041DE0000")
                   .toBase64()
            << true;
        QTest::newRow("short last group") << QByteArray("\x02"
                                                        "004100E")
                                                 .toBase64()
                                          << true;
        QTest::newRow("marker only") << QByteArray("\x02").toBase64() << true;
        QTest::newRow("only characters outside the alphabet") << QByteArray("!!==\n") << true;
        QTest::newRow("bits left over") << QByteArray("QUJD"
                                                      "RA")
                                        << true;
    }

    void decodeMatchesTheStepsOneByOne()
    {
        QFETCH(QByteArray, frame);
        QFETCH(bool, base64);
        const auto steps = [](const QByteArray &f, bool b64) {
            const QString text = QString::fromUtf8(b64 ? QByteArray::fromBase64(f) : f);
            return text.startsWith(QChar(2)) ? TextEscape::UDecodeClient(text) : text;
        };
        QCOMPARE(ServerDispatcher::Decode(frame, base64), steps(frame, base64));

        // Damage at random places: dropped, doubled and foreign bytes, cut ends.
        QRandomGenerator random(frame.size());
        for (int round = 0; round < 200; ++round) {
            QByteArray damaged = frame;
            for (int hurt = 0; hurt < 3 && !damaged.isEmpty(); ++hurt) {
                const qsizetype at = random.bounded(damaged.size());
                switch (random.bounded(4)) {
                case 0:
                    damaged.remove(at, 1 + random.bounded(3));
                    break;
                case 1:
                    damaged.insert(at, damaged.mid(at, 2));
                    break;
                case 2:
                    damaged[at] = char(random.bounded(256));
                    break;
                default:
                    damaged.truncate(at);
                }
            }
            if (damaged.isEmpty())
                continue;
            QCOMPARE(ServerDispatcher::Decode(damaged, base64), steps(damaged, base64));
        }
    }

    void pins()
    {
        QString pins = CertificatePins::WithPin({}, QStringLiteral("Chat.Example"), QStringLiteral("AA:BB"));
        pins = CertificatePins::WithPin(pins, QStringLiteral("other.example"), QStringLiteral("CC:DD"));
        QCOMPARE(CertificatePins::PinFor(pins, QStringLiteral("chat.example")), QStringLiteral("AA:BB"));
        QCOMPARE(CertificatePins::PinFor(pins, QStringLiteral("OTHER.example")), QStringLiteral("CC:DD"));
        QCOMPARE(CertificatePins::PinFor(pins, QStringLiteral("third.example")), QString());

        // A new certificate trusted for a server replaces its old pin.
        pins = CertificatePins::WithPin(pins, QStringLiteral("chat.example"), QStringLiteral("EE:FF"));
        QCOMPARE(CertificatePins::PinFor(pins, QStringLiteral("chat.example")), QStringLiteral("EE:FF"));
        QCOMPARE(pins.count(QStringLiteral("chat.example")), 1);
    }
};

BRELVO_TEST_MAIN(TestFraming)
#include "test_framing.moc"

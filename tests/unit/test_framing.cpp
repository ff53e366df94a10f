// Cutting the received stream into frames, the bytes of an outgoing command, the debug row's
// masking, socket error texts, the split of a received command and the certificate pins.
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <sys/mman.h>

#include "core/textescape.h"
#include "session/certificatepins.h"
#include "session/dispatcher.h"
#include "session/framing.h"
#include "session/serversession.h"
#include "session/socketerrors.h"
#include "support/addressspacelimit.h"
#include "support/testmain.h"

using Reads = QList<QByteArray>;
Q_DECLARE_METATYPE(Reads)

namespace {
// A list of 20,000 short visitor records, seven-bit.
QString visitorList()
{
    QString list = QStringLiteral("@CV:");
    for (int i = 0; i < 20000; ++i)
        list += QStringLiteral("1:10.0.%1.%2\t%3\thttps://shop.example/item-%2<title>Item %2</title>\x1b")
                    .arg(i >> 8)
                    .arg(i & 255)
                    .arg(i);
    return list;
}
} // namespace

class TestFraming : public QObject
{
    Q_OBJECT

private slots:
    // A text of megabytes starts on a huge page and grows as a mapping of whole huge pages: one of any
    // other length lies across them, and every growth would break the pages written so far into
    // small ones, each a fault again when the list is read. First of all, while the allocator has no
    // room that earlier tests freed, which a text would grow in instead; the allocator's mapping
    // threshold is fixed, so that the blocks freed here are unmapped and leave it none either.
    void largeTextLiesOnHugePages()
    {
        constexpr quintptr kHugePage = 2 * 1024 * 1024;
        void *probe =
            mmap(nullptr, 2 * kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        QVERIFY(probe != MAP_FAILED);
        const bool placed = reinterpret_cast<quintptr>(probe) % kHugePage == 0;
        munmap(probe, 2 * kHugePage);
        if (!placed)
            QSKIP("This system does not place a mapping of whole huge pages on one.");
        // An allocator of a sanitizer's takes no such setting and lays out its blocks its own way.
        if (mallopt(M_MMAP_THRESHOLD, 256 * 1024) != 1)
            QSKIP("The allocator is not the system's own.");

        const QString list = visitorList().repeated(3) + QStringLiteral("Troms\u00f8");
        QByteArray wire = Framing::EncodeCommand(list, true);
        wire.chop(1);
        FrameReceiver session;
        Framing::FrameDecoder decoder(true, session.TextUnitsAtMost());
        constexpr qsizetype kRead = 256 * 1024;
        for (qsizetype at = 0; at < wire.size(); at += kRead)
            decoder.Feed(QByteArrayView(wire).sliced(at, std::min(kRead, wire.size() - at)));
        const QString text = decoder.Finish();
        QVERIFY(text == list);

        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const auto at = reinterpret_cast<quintptr>(text.constData());
        quintptr start = 0;
        for (const QByteArray &line : maps.readAll().split('\n')) {
            const QList<QByteArray> range = line.left(line.indexOf(' ')).split('-');
            if (range.size() == 2 && range[0].toULongLong(nullptr, 16) <= at &&
                at < range[1].toULongLong(nullptr, 16))
                start = quintptr(range[0].toULongLong(nullptr, 16));
        }
        QVERIFY(start != 0);
        QCOMPARE(start % kHugePage, quintptr(0));
    }

    // These two come next, while the allocator holds no blocks that earlier tests freed: a limit on
    // the address space then shows what the decoder itself maps.

    // A frame that cannot be taken takes no more memory than its bound: decoded as it arrives, its
    // text stops at the limit; kept as wire bytes behind a handler that waits, its text is counted
    // before it is made, and one beyond the limit never has it made; where the memory for the text
    // runs out first, the frame is refused for that, and nothing throws. The address space may grow
    // by only the headroom while the frame's text would be made.
    void frameThatCannotBeTakenStopsAtItsBound_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("ended");
        QTest::addColumn<qint64>("limitMB");
        QTest::addColumn<int>("wireMB");
        QTest::addColumn<int>("headroomMB");
        QTest::addColumn<bool>("noMemory");
        // Seven-bit text before the login: two bytes of text for each byte on the wire, so that a
        // 24 MB frame passes a 32 MB limit as text only.
        QTest::newRow("decoded as it arrives") << false << false << qint64(32) << 24 << 40 << false;
        QTest::newRow("kept behind a wait, then decoded as it arrives")
            << true << false << qint64(32) << 24 << 8 << false;
        QTest::newRow("kept behind a wait, ended") << true << true << qint64(32) << 24 << 8 << false;
        QTest::newRow("no memory for the text") << false << false << qint64(512) << 96 << 48 << true;
    }
    void frameThatCannotBeTakenStopsAtItsBound()
    {
        if (!kAllocationsMayFail)
            QSKIP("allocations end the process instead of failing in this build");
        QFETCH(bool, kept);
        QFETCH(bool, ended);
        QFETCH(qint64, limitMB);
        QFETCH(int, wireMB);
        QFETCH(int, headroomMB);
        QFETCH(bool, noMemory);
        constexpr qsizetype kRead = 256 * 1024;
        const QByteArray read(kRead, 'x');
        FrameReceiver receiver;
        receiver.SetLimit(limitMB * 1024 * 1024);
        QList<ReceivedFrame> frames;
        const int reads = wireMB * 1024 * 1024 / kRead;
        if (kept) {
            // A handler waits: the bytes are kept as they come.
            for (int i = 0; i < reads; ++i)
                receiver.Feed(read, frames, false, false);
            if (ended)
                receiver.Feed(QByteArray(1, '\0'), frames, false, false);
            QVERIFY(!receiver.PendingBeyondLimit());
        }
        const AddressSpaceLimit scarce(qint64(headroomMB) * 1024 * 1024);
        QVERIFY(scarce.Active());
        bool beyond = false, outOfMemory = false;
        if (kept && ended) {
            QCOMPARE(frames.size(), 1);
            QVERIFY(receiver.TextMayGoBeyond(frames[0]));
            receiver.DecodeKept(frames[0], false);
            QVERIFY(frames[0].wire.isEmpty());
            QVERIFY(frames[0].text.isEmpty());
            beyond = receiver.BeyondLimit(frames[0]);
            outOfMemory = FrameReceiver::OutOfMemory(frames[0]);
        } else {
            // The handler is done (or there was none): the frame is decoded as it arrives.
            for (int i = 0; i < (kept ? 1 : reads) && !beyond && !outOfMemory; ++i) {
                receiver.Feed(read, frames, true, false);
                beyond = receiver.PendingBeyondLimit();
                outOfMemory = receiver.PendingOutOfMemory();
            }
            QVERIFY(frames.isEmpty());
        }
        QCOMPARE(outOfMemory, noMemory);
        QCOMPARE(beyond, !noMemory);
        // Nothing more is taken from a session that is ending; a new one starts clean.
        receiver.Clear();
        QVERIFY(!receiver.PendingBeyondLimit() && !receiver.PendingOutOfMemory());
    }

    // A frame decoded as it arrives has its text grown with what the frame has shown, not sized for
    // the session's whole limit: where the address space may grow by far less than the limit (a
    // limit on it, strict overcommit), a frame of megabytes still fits, read as the session reads.
    void textGrowsWithTheFrame_data()
    {
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<bool>("base64");
        QTest::addColumn<QString>("text");
        const QString list = visitorList();
        const QString accented = list + QStringLiteral("Troms\u00f8");
        QTest::newRow("escaped, then Base64") << Framing::EncodeCommand(accented, true) << true << accented;
        QTest::newRow("seven-bit, Base64") << Framing::EncodeCommand(list, true) << true << list;
        QTest::newRow("seven-bit, before the login") << Framing::EncodeCommand(list, false) << false << list;
    }
    void textGrowsWithTheFrame()
    {
        if (!kAllocationsMayFail)
            QSKIP("allocations end the process instead of failing in this build");
        QFETCH(QByteArray, wire);
        QFETCH(bool, base64);
        QFETCH(QString, text);
        FrameReceiver receiver;
        receiver.SetLimit(ServerSession::Timings{}.maxFrameBytes);
        QList<ReceivedFrame> frames;
        {
            const AddressSpaceLimit scarce(8 * text.size() + 16 * 1024 * 1024);
            QVERIFY(scarce.Active());
            for (qsizetype at = 0; at < wire.size(); at += 256 * 1024)
                receiver.Feed(
                    QByteArrayView(wire).sliced(at, std::min<qsizetype>(256 * 1024, wire.size() - at)),
                    frames, true, base64);
        }
        QVERIFY(!receiver.PendingOutOfMemory());
        QCOMPARE(frames.size(), 1);
        QVERIFY(frames[0].decoded);
        QVERIFY(frames[0].text == text);
    }

    // The text's memory follows the frame: made small, grown by half again at a time as the frame
    // shows more (a few dozen reservations for megabytes, none much larger than the text), and
    // never sized for the session's whole limit, not even for a frame that passes it.
    void textReservedAsTheFrameShowsIt_data()
    {
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<bool>("base64");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<qsizetype>("textUnits");
        const qint64 session = ServerSession::Timings{}.maxFrameBytes;
        const QString list = visitorList();
        const QString accented = list + QStringLiteral("Troms\u00f8");
        QTest::newRow("list of 20,000, escaped, then Base64")
            << Framing::EncodeCommand(accented, true) << true << session << accented.size();
        QTest::newRow("list of 20,000, seven-bit, before the login")
            << Framing::EncodeCommand(list, false) << false << session << list.size();
        const QString small = QStringLiteral("@MSG:") + QString(70 * 1024, QLatin1Char('a'));
        QTest::newRow("one read") << Framing::EncodeCommand(small, true) << true << session << small.size();
        // 6 MB of text against a limit of 4 MB (2 MB of text): it stops at its bound.
        QTest::newRow("beyond a small limit")
            << QByteArray(3 * 1024 * 1024, 'x') << false << qint64(4 * 1024 * 1024) << qsizetype(-1);
    }
    void textReservedAsTheFrameShowsIt()
    {
        QFETCH(QByteArray, wire);
        QFETCH(bool, base64);
        QFETCH(qint64, limit);
        QFETCH(qsizetype, textUnits);
        if (wire.endsWith('\0'))
            wire.chop(1);
        FrameReceiver session;
        session.SetLimit(limit);
        const qsizetype bound = session.TextUnitsAtMost();
        Framing::FrameDecoder decoder(base64, bound);
        constexpr qsizetype kRead = 256 * 1024;
        for (qsizetype at = 0; at < wire.size(); at += kRead)
            decoder.Feed(QByteArrayView(wire).sliced(at, std::min(kRead, wire.size() - at)));
        const QString text = decoder.Finish();
        const Framing::FrameDecoder::Reservations made = decoder.TextReservations();
        // One step of decoding writes at most a 64 KB block's units past the text so far.
        constexpr qsizetype kStep = 64 * 1024 + 64;
        const qsizetype reached = textUnits >= 0 ? textUnits : bound;
        if (textUnits >= 0) {
            QCOMPARE(decoder.Stopped(), Framing::DecodeStop::None);
            QCOMPARE(text.size(), textUnits);
        } else {
            QCOMPARE(decoder.Stopped(), Framing::DecodeStop::Beyond);
            QVERIFY(text.isEmpty());
        }
        QVERIFY2(made.first <= kStep, qPrintable(QString::number(made.first)));
        QVERIFY2(made.largest <= std::min(reached * 3 / 2, bound) + kStep,
                 qPrintable(QStringLiteral("%1 units for %2").arg(made.largest).arg(reached)));
        // From 4,096 units, half again at a time.
        int steps = 1;
        for (double size = 4096; size < double(reached); size *= 1.5)
            ++steps;
        QVERIFY2(made.count <= steps + 1, qPrintable(QStringLiteral("%1 reservations").arg(made.count)));
    }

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
        // A byte-order mark inside the frame is a character (two marks, two characters); only one
        // at the frame's very start is dropped.
        QTest::newRow("byte-order mark inside an escape") << QByteArray("\x02"
                                                                        "0041\xef\xbb\xbf"
                                                                        "0042")
                                                                 .toBase64()
                                                          << true;
        QTest::newRow("byte-order marks after 7-bit text") << QByteArray("@MSG:a\xef\xbb\xbf\xef\xbb\xbf"
                                                                         "b")
                                                           << false;
        QTest::newRow("byte-order mark at the frame's start") << QByteArray("\xef\xbb\xbf@MSG:b") << false;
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

    // The pump decodes a large frame while it arrives, in the pieces the socket hands over; every
    // Base64 and group decoder this processor runs must give exactly what the one-shot steps give,
    // for any bytes and any cut: escaped and raw text, surrogates, damaged escapes and Base64.
    void decodeAsItArrivesMatchesOneShot()
    {
        const auto steps = [](const QByteArray &f, bool b64) {
            const QString text = QString::fromUtf8(b64 ? QByteArray::fromBase64(f) : f);
            return text.startsWith(QChar(2)) ? TextEscape::UDecodeClient(text) : text;
        };
        QRandomGenerator random(48);
        const auto randomText = [&random](qsizetype length) {
            QString text;
            text.reserve(length + 1);
            while (text.size() < length) {
                switch (random.bounded(12)) {
                case 0:
                    text += QChar(char16_t(0x80 + random.bounded(0x780)));
                    break;
                case 1:
                    text += QStringLiteral("\U0001F600");
                    break;
                case 2:
                    // A surrogate half on its own.
                    text += QChar(char16_t(0xD800 + random.bounded(0x800)));
                    break;
                case 3:
                    text += QChar(char16_t(0x800 + random.bounded(0xD000)));
                    break;
                case 4:
                    text += QChar(char16_t(QList<char16_t>{9, 10, 13, 27, 2}[random.bounded(5)]));
                    break;
                default:
                    text += QChar(char16_t(32 + random.bounded(95)));
                }
            }
            return text;
        };
        const auto damage = [&random](QByteArray &bytes, int hurts) {
            static const QByteArray foreign("=\r\n*\xc3\xa9\xef\xbb\xbf\xff\x80 gZ");
            for (int hurt = 0; hurt < hurts && !bytes.isEmpty(); ++hurt) {
                const qsizetype at = random.bounded(bytes.size());
                switch (random.bounded(4)) {
                case 0:
                    bytes.remove(at, 1 + random.bounded(3));
                    break;
                case 1:
                    bytes.insert(at, foreign.mid(random.bounded(foreign.size()), 1 + random.bounded(3)));
                    break;
                case 2:
                    bytes[at] = char(random.bounded(256));
                    break;
                default:
                    bytes.truncate(at + random.bounded(bytes.size() - at + 1));
                }
            }
        };

        const QList<Framing::Base64Kernel> kernels = Framing::AvailableBase64Kernels();
        const QList<TextEscape::GroupKernel> groupKernels = TextEscape::AvailableGroupKernels();
        FrameReceiver session;
        session.SetLimit(ServerSession::Timings{}.maxFrameBytes);
        for (int n = 0; n < 3000; ++n) {
            // Mostly short frames, some beyond the decoder's internal blocks.
            const qsizetype length = n % 50 == 0 ? 20000 + random.bounded(60000) : random.bounded(600);
            QString text = (n % 3 ? QStringLiteral("@CV:") : QString()) + randomText(length);
            const int kind = random.bounded(5);
            QByteArray bytes;
            if (kind == 0)
                bytes = text.toUtf8();
            else if (kind == 1)
                bytes = text.toLatin1();
            else
                bytes = TextEscape::UEncodeClient(text + QStringLiteral("\u00e9")).toUtf8();
            if (kind == 3) {
                bytes = bytes.toLower();
                damage(bytes, 1 + random.bounded(4));
            }
            const bool base64 = random.bounded(4) != 0;
            if (base64) {
                bytes = bytes.toBase64();
                if (kind == 4 || random.bounded(3) == 0)
                    damage(bytes, 1 + random.bounded(4));
            }
            const QString expected = steps(bytes, base64);

            const Framing::Base64Kernel kernel = kernels[n % kernels.size()];
            const TextEscape::GroupKernel groupKernel =
                groupKernels[n / kernels.size() % groupKernels.size()];
            Framing::UseBase64Kernel(kernel);
            TextEscape::UseGroupKernel(groupKernel);
            // Every piece in memory of exactly its size, as a socket's read may be: a kernel that
            // reads past a piece's end reads past an allocation, which the address sanitizer sees.
            const auto exactCopy = [](QByteArrayView from) {
                auto copy = std::make_unique<char[]>(size_t(from.size()));
                std::memcpy(copy.get(), from.data(), size_t(from.size()));
                return copy;
            };
            // Bounded as the session bounds a frame it decodes while it arrives, not at all as a
            // whole frame is decoded, or just below or at the text's length: the decoder stops
            // exactly when the text passes its bound.
            qsizetype bound = -1;
            switch (n % 4) {
            case 0:
                bound = session.TextUnitsAtMost();
                break;
            case 2:
                bound = std::max<qsizetype>(0, expected.size() - 1 - random.bounded(3));
                break;
            case 3:
                bound = expected.size() + random.bounded(3);
                break;
            }
            const bool beyond = bound >= 0 && expected.size() > bound;
            Framing::FrameDecoder decoder(base64, bound);
            const qsizetype largest = random.bounded(3) == 0 ? 8 : 70000;
            // Every other frame has its text taken as it comes, a part at a time: what was taken and
            // what Finish gives make the whole text, and the bound counts the part taken.
            const bool taking = n % 2 == 1;
            QString taken;
            for (qsizetype at = 0; at < bytes.size();) {
                const qsizetype size = std::min(bytes.size() - at, 1 + qsizetype(random.bounded(largest)));
                const auto piece = exactCopy(QByteArrayView(bytes).sliced(at, size));
                decoder.Feed(QByteArrayView(piece.get(), size));
                at += size;
                if (taking) {
                    const QStringView made = decoder.Text();
                    const qsizetype take = random.bounded(made.size() + 1);
                    taken += made.left(take);
                    decoder.Drop(take);
                }
            }
            const QString rest = decoder.Finish();
            const QString streamed = beyond ? rest : taken + rest;
            const auto whole = exactCopy(bytes);
            const QString oneShot = Framing::DecodeFrame(QByteArrayView(whole.get(), bytes.size()), base64);
            // Counted without the text: exactly its length, or more where bytes above 127 wait to
            // be read as UTF-8 (counted as one unit each).
            const qsizetype counted =
                Framing::CountTextUnits(QByteArrayView(whole.get(), bytes.size()), base64);
            const QByteArray raw = base64 ? QByteArray::fromBase64(bytes) : bytes;
            const bool sevenBit = std::all_of(raw.begin(), raw.end(), [](char c) { return uchar(c) < 128; });
            if ((beyond ? !streamed.isEmpty() || decoder.Stopped() != Framing::DecodeStop::Beyond
                        : streamed != expected || decoder.Stopped() != Framing::DecodeStop::None) ||
                oneShot != expected || (sevenBit ? counted != expected.size() : counted < expected.size()))
                QFAIL(qPrintable(
                    QStringLiteral("frame %1 (kind %2, Base64 %3, decoder %4, groups %5, bound %6) decodes "
                                   "differently")
                        .arg(n)
                        .arg(kind)
                        .arg(base64)
                        .arg(int(kernel))
                        .arg(int(groupKernel))
                        .arg(bound)));
        }
        Framing::UseBase64Kernel(kernels.last());
        TextEscape::UseGroupKernel(groupKernels.last());
    }

    // The pump's splitter hands a large frame over as its text once the frames before it are
    // handled; small frames, and large ones behind unhandled frames, keep their wire bytes.
    void receiverDecodesLargeFramesOnceTheQueueIsEmpty()
    {
        const QString big = QStringLiteral("@CV:") + QString(300000, QChar(0x00e9)) +
                            QStringLiteral("\x1b"
                                           "end");
        const QByteArray bigWire = Framing::EncodeCommand(big, true);
        const QByteArray smallWire = Framing::EncodeCommand(QStringLiteral("@ER:1:10.0.0.1"), true);
        QCOMPARE_GE(bigWire.size(), 4 * FrameReceiver::kDecodeAsItArrives);

        FrameReceiver receiver;
        QList<ReceivedFrame> frames;
        // The small frame and the start of the large one in one read: the small one is not
        // handled yet, so the large one waits as bytes.
        const QByteArray first = smallWire + bigWire.left(2 * FrameReceiver::kDecodeAsItArrives);
        receiver.Feed(first, frames, true, true);
        QCOMPARE(frames.size(), 1);
        QVERIFY(!receiver.Decoding());
        QCOMPARE(receiver.PendingSize(), 2 * FrameReceiver::kDecodeAsItArrives);
        frames.clear();
        // Handled: the next read starts decoding, and the wire bytes go.
        for (qsizetype at = 2 * FrameReceiver::kDecodeAsItArrives; at < bigWire.size(); at += 7001) {
            receiver.Feed(bigWire.mid(at, 7001) + (at + 7001 >= bigWire.size() ? smallWire : QByteArray()),
                          frames, true, true);
            if (frames.isEmpty()) {
                QVERIFY(receiver.Decoding());
                QVERIFY(receiver.Pending().isEmpty());
                QCOMPARE(receiver.PendingSize(), at + std::min<qsizetype>(7001, bigWire.size() - at));
            }
        }
        QCOMPARE(frames.size(), 2);
        QVERIFY(frames[0].decoded);
        QCOMPARE(frames[0].text, big);
        QVERIFY(!frames[1].decoded);
        QCOMPARE(frames[1].wire, smallWire.chopped(1));
        QCOMPARE(receiver.PendingSize(), 0);

        // Not allowed to decode (a handler is running): the bytes are kept, the frame comes whole.
        frames.clear();
        for (qsizetype at = 0; at < bigWire.size(); at += 65536)
            receiver.Feed(bigWire.mid(at, 65536), frames, false, true);
        QCOMPARE(frames.size(), 1);
        QVERIFY(!frames[0].decoded);
        QCOMPARE(Framing::DecodeFrame(frames[0].wire, true), big);

        // A dropped connection drops the frame being decoded.
        frames.clear();
        receiver.Feed(bigWire.left(bigWire.size() / 2), frames, true, true);
        QVERIFY(receiver.Decoding());
        receiver.Clear();
        QVERIFY(!receiver.Decoding());
        receiver.Feed(smallWire, frames, true, true);
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames[0].wire, smallWire.chopped(1));
    }

    // A frame its handler takes as it arrives: the stream is opened with the frame's start and takes
    // parts of the text as they come, copied or keeping the memory they are in; the frame, once
    // whole, carries the stream and the rest. The limit counts the text taken, and a connection that
    // drops lets go of the stream.
    void receiverHandsALargeFrameToItsStream()
    {
        struct Taking : FrameStream
        {
            Taking(QString &into, int &streams, qsizetype most, bool keepsMemory = false)
                : taken(into)
                , alive(streams)
                , step(most)
                , keeps(keepsMemory)
            {
                ++alive;
            }
            ~Taking() override { --alive; }
            qsizetype Take(QStringView text) override
            {
                const qsizetype n = std::min(step, text.size());
                taken += text.left(n);
                return n;
            }
            qsizetype Keep(QString &memory, qsizetype length) override
            {
                if (!keeps)
                    return FrameStream::Keep(memory, length);
                const qsizetype n = std::min(step, length);
                if (n == 0)
                    return 0;
                taken += QStringView(memory).left(n);
                // The text goes on in other memory, as large or larger, the rest at its start and
                // anything after it.
                QString next(memory.size() + (++kept % 2) * 1000, QChar(u'#'));
                std::copy(memory.cbegin() + n, memory.cbegin() + length, next.begin());
                memory = std::move(next);
                return n;
            }
            void Finish(QStringView) override {}
            QString &taken;
            int &alive;
            qsizetype step;
            bool keeps;
            int kept = 0;
        };
        const QString big = QStringLiteral("@CV:") + QString(300000, QChar(0x00e9)) +
                            QStringLiteral("\x1b"
                                           "end");
        const QByteArray bigWire = Framing::EncodeCommand(big, true);
        const QByteArray smallWire = Framing::EncodeCommand(QStringLiteral("@ER:1:10.0.0.1"), true);
        const auto feed = [](FrameReceiver &receiver, const QByteArray &wire, QList<ReceivedFrame> &frames,
                             bool base64 = true) {
            for (qsizetype at = 0; at < wire.size() && !receiver.PendingBeyondLimit(); at += 7001)
                receiver.Feed(wire.mid(at, 7001), frames, true, base64);
        };
        // Nothing taken, a little at a time, everything at once; copied and kept.
        for (const qsizetype step : {qsizetype(0), qsizetype(1000), std::numeric_limits<qsizetype>::max()})
            for (const bool keeps : {false, true}) {
                QString taken, start;
                int alive = 0;
                FrameReceiver receiver;
                receiver.SetLimit(ServerSession::Timings{}.maxFrameBytes);
                receiver.SetStreamOpener([&](QStringView text) {
                    start = text.toString();
                    return std::make_unique<Taking>(taken, alive, step, keeps);
                });
                QList<ReceivedFrame> frames;
                feed(receiver, bigWire + smallWire, frames);
                QCOMPARE(frames.size(), 2);
                QVERIFY(frames[0].stream);
                QVERIFY(frames[0].decoded);
                QCOMPARE_GE(start.size(), 4);
                QVERIFY(big.startsWith(start));
                QCOMPARE(taken + frames[0].text, big);
                // Taking everything, only the last read's text is left for the end.
                if (step == 0)
                    QCOMPARE(frames[0].text, big);
                else if (step > big.size())
                    QCOMPARE_LT(frames[0].text.size(), 7001);
                QVERIFY(!frames[1].stream);
                QCOMPARE(frames[1].wire, smallWire.chopped(1));
                frames.clear();
                QCOMPARE(alive, 0);
            }

        // Plain text twice the limit allows as text, within it on the wire: taken as it comes, it
        // still ends at the limit.
        QString taken;
        int alive = 0;
        QList<ReceivedFrame> frames;
        for (const bool keeps : {false, true}) {
            taken.clear();
            FrameReceiver bounded;
            bounded.SetLimit(700000);
            bounded.SetStreamOpener([&](QStringView) {
                return std::make_unique<Taking>(taken, alive, std::numeric_limits<qsizetype>::max(), keeps);
            });
            feed(bounded, QByteArray(600000, 'a') + '\0', frames, false);
            QVERIFY(bounded.PendingBeyondLimit());
            QVERIFY(frames.isEmpty());
            QCOMPARE_LE(taken.size(), bounded.TextUnitsAtMost());
            QCOMPARE_GT(taken.size(), 0);
            bounded.Clear();
            QCOMPARE(alive, 0);
        }

        // A dropped connection drops the stream of the frame on its way.
        FrameReceiver dropped;
        dropped.SetStreamOpener([&](QStringView) { return std::make_unique<Taking>(taken, alive, 10); });
        feed(dropped, bigWire.left(bigWire.size() / 2), frames);
        QVERIFY(dropped.Decoding());
        QCOMPARE(alive, 1);
        dropped.Clear();
        QCOMPARE(alive, 0);
    }

    // A full list of 100,000 visitors, escaped because a name is not ASCII and then Base64 (some
    // 175 MB on the wire, 33 million characters), stays within the session's frame limit on the
    // wire and as text, read in the socket's pieces. The wire is made a thousand records at a time
    // and never held whole.
    void fullListOf100000WithinTheSessionsLimit()
    {
        FrameReceiver receiver;
        receiver.SetLimit(ServerSession::Timings{}.maxFrameBytes);
        QList<ReceivedFrame> frames;
        QString expected = QStringLiteral("@CV:");
        QByteArray escaped("\x02");
        escaped.reserve(2 * 1024 * 1024);
        expected.reserve(34 * 1000 * 1000);
        qsizetype wireBytes = 0;
        const auto hex = [](QStringView text, QByteArray &out) {
            static constexpr char digits[] = "0123456789ABCDEF";
            const qsizetype from = out.size();
            out.resize(from + 4 * text.size());
            char *to = out.data() + from;
            for (const QChar c : text) {
                const char16_t u = c.unicode();
                *to++ = digits[u >> 12];
                *to++ = digits[(u >> 8) & 15];
                *to++ = digits[(u >> 4) & 15];
                *to++ = digits[u & 15];
            }
        };
        const auto send = [&](bool last) {
            const qsizetype whole = last ? escaped.size() : escaped.size() / 3 * 3;
            QByteArray wire = escaped.left(whole).toBase64();
            escaped.remove(0, whole);
            if (last)
                wire += '\0';
            wireBytes += wire.size();
            for (qsizetype at = 0; at < wire.size(); at += 256 * 1024) {
                receiver.Feed(
                    QByteArrayView(wire).sliced(at, std::min<qsizetype>(256 * 1024, wire.size() - at)),
                    frames, true, true);
                if (receiver.PendingBeyondLimit())
                    return false;
            }
            return true;
        };
        hex(expected, escaped);
        for (int i = 0; i < 100000; ++i) {
            const QString record =
                QStringLiteral(
                    "1:10.%1.%2.%3\t%4\t1\t0\t3\t200\thost-%4.dsl.isp.example.net\tisp.example.net\t"
                    "%5\thttps://shop.garden-example.com/garden/roses/item-%4?utm_source=news"
                    "<title>Climbing Roses %4 | Garden Shop</title>\tProducts\t2026-12-14 09:10:11\t"
                    "Chrome 131.0\tWindows 11\tnnnnnnnnnnnnnnn\t\t\t\t\tNorway - Troms\u00f8\t"
                    "https://www.search-example.com/search?q=roses&hl=en\t2026-12-14 09:00:10\t0")
                    .arg(i >> 16)
                    .arg((i >> 8) & 255)
                    .arg(i & 255)
                    .arg(1000000 + i)
                    .arg(i % 11 ? QString() : QStringLiteral("user%1").arg(i));
            const QString piece = i ? QChar(27) + record : record;
            expected += piece;
            hex(piece, escaped);
            if (i % 1000 == 999)
                QVERIFY(send(false));
        }
        QVERIFY(send(true));
        QCOMPARE_GE(wireBytes, 150 * 1024 * 1024);
        QCOMPARE(frames.size(), 1);
        QVERIFY(frames[0].decoded);
        QCOMPARE(frames[0].wireSize, wireBytes - 1);
        QVERIFY(!receiver.BeyondLimit(frames[0]));
        QVERIFY(frames[0].text == expected);
    }

    void pins()
    {
        // Fingerprints as the client writes them: 32 hex pairs.
        const auto fingerprint = [](const QString &pair) {
            return QStringList(32, pair).join(QLatin1Char(':'));
        };
        const QString ab = fingerprint(QStringLiteral("AB")), cd = fingerprint(QStringLiteral("CD"));
        const QString ef = fingerprint(QStringLiteral("EF"));
        QString pins = CertificatePins::WithPin({}, QStringLiteral("Chat.Example"), 9011, ab);
        pins = CertificatePins::WithPin(pins, QStringLiteral("other.example"), 9011, cd);
        QCOMPARE(CertificatePins::PinFor(pins, QStringLiteral("chat.example"), 9011), ab);
        QCOMPARE(CertificatePins::PinFor(pins, QStringLiteral("OTHER.example"), 9011), cd);
        QCOMPARE(CertificatePins::PinFor(pins, QStringLiteral("third.example"), 9011), QString());

        // A new certificate trusted for a server replaces its old pin.
        pins = CertificatePins::WithPin(pins, QStringLiteral("chat.example"), 9011, ef);
        QCOMPARE(CertificatePins::PinFor(pins, QStringLiteral("chat.example"), 9011), ef);
        QCOMPARE(pins.count(QStringLiteral("chat.example")), 1);
    }
};

BRELVO_TEST_MAIN(TestFraming)
#include "test_framing.moc"

/*
 * Unit tests for clsGlobals, together with the program-wide objects that modGlobals::CreateObjects
 * builds. Most are table-driven: QtTest runs a slot ending in _data first, then runs the slot of
 * the same name once per row, fetching the columns by name. Tests that need an instance make their
 * own clsGlobals, so rights, keys and names set in one do not reach another; the creation test
 * reads the shared modGlobals pointers instead. The key test plays the sending side with OpenSSL
 * and lets clsGlobals decode the result.
 */
#include <QtTest>

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include "core/stopwords.h"
#include "core/textchars.h"
#include "model/chatcannedresponses.h"
#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/operators.h"
#include "model/sites.h"
#include "model/skills.h"
#include "model/uploadedfiles.h"
#include "model/visitors.h"
#include "support/testmain.h"

class TestClsGlobals : public QObject
{
    Q_OBJECT
private slots:
    void cbool_data();
    void cbool();
    void setRights_data();
    void setRights();
    void vdate_data();
    void vdate();
    void versionAndPageTexts();
    void programObjectsAfterCreate();
    void keyPairDecodes();
    void greetingFor_data();
    void greetingFor();
};

// Only the whole text counts, after outer blanks and tabs are dropped and letter case is ignored.
// So "  yes " is true, while "yess" and "True!" are false, and numbers such as 1 and -1 are false
// too.
void TestClsGlobals::cbool_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("true any case") << "TrUe" << true;
    QTest::newRow("yes with blanks") << "  yes " << true;
    QTest::newRow("single Y") << "Y" << true;
    QTest::newRow("tab around y") << "\ty\t" << true;
    QTest::newRow("one is not true") << "1" << false;
    QTest::newRow("minus one") << "-1" << false;
    QTest::newRow("on") << "on" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("yess") << "yess" << false;
    QTest::newRow("True inside text") << "True!" << false;
}

void TestClsGlobals::cbool()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(clsGlobals::CBool(text), expected);
}

// Flags in rights order, as a 14-character Y/N picture, plus Admin.
static QString rightsPicture(const clsGlobals &g)
{
    // The array order is the position order of the rights text: element 0 answers to its first
    // character, element 13 to its fourteenth. Swapping two entries would make the expected
    // pictures below disagree with SetRights.
    const bool flags[] = {g.CanEditProperties,       g.CanViewReports,    g.CanViewSummary,
                          g.CanEditLocalSettings,    g.CanChat,           g.CanInvite,
                          g.CanRespondToMissedChats, g.CanChatToOtherOps, g.CanTrain,
                          g.CanChangeName,           g.CanPublish,        g.CanSeeOtherDepts,
                          g.CanTransferOtherDepts,   g.CanSeeTickets};
    QString s;
    for (bool f : flags)
        s += f ? QLatin1Char('Y') : QLatin1Char('N');
    // Admin has no position of its own in the rights text, so it is appended as a word and one
    // comparison covers it along with the flags.
    return s + (g.Admin ? QStringLiteral(" admin") : QStringLiteral(" -"));
}

void TestClsGlobals::setRights_data()
{
    QTest::addColumn<bool>("adminBefore");
    QTest::addColumn<QString>("rights");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty grants all") << false << ""
                                      << "YYYYYYYYYYYYYY admin";
    QTest::newRow("all N clears, Admin stays false") << false << "NNNNNNNNNNNNNN"
                                                     << "NNNNNNNNNNNNNN -";
    QTest::newRow("all N never clears Admin") << true << "NNNNNNNNNNNNNN"
                                              << "NNNNNNNNNNNNNN admin";
    QTest::newRow("S counts as granted and sets Admin") << false << "YYYYYYYYYYYYYS"
                                                        << "YYYYYYYYYYYYYY admin";
    // The flags stop at position 14, but an S beyond them still sets Admin, here with every flag
    // denied.
    QTest::newRow("S after position 14") << false << "NNNNNNNNNNNNNNS"
                                         << "NNNNNNNNNNNNNN admin";
    QTest::newRow("lower-case n and s") << false << "nnnnnnnnnnnnns"
                                        << "NNNNNNNNNNNNNY admin";
    // Only an N denies, so positions missing from a short text count as granted. Admin stays off
    // because flags it needs are among the first five.
    QTest::newRow("five characters grant 6 to 14") << false << "NNNNN"
                                                   << "NNNNNYYYYYYYYY -";
    // The seven are positions 1 to 4, 9, 12 and 13. With all of them granted Admin is set without
    // any S; the next row drops position 9 and Admin stays false.
    QTest::newRow("admin needs all seven") << false << "YYYYNNNNYNNYYN"
                                           << "YYYYNNNNYNNYYN admin";
    QTest::newRow("one of seven missing") << false << "YYYYNNNNNNNYYN"
                                          << "YYYYNNNNNNNYYN -";
}

void TestClsGlobals::setRights()
{
    QFETCH(bool, adminBefore);
    QFETCH(QString, rights);
    QFETCH(QString, expected);
    clsGlobals g;
    // Set before the call, so the rows can show that SetRights raises Admin but does not take it
    // away.
    g.Admin = adminBefore;
    g.SetRights(rights);
    QCOMPARE(rightsPicture(g), expected);
}

void TestClsGlobals::vdate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("sql date-time") << "2015-01-01 12:00:00" << QDateTime(QDate(2015, 1, 1), QTime(12, 0));
    // A text without a time means midnight. The leap day is accepted, while 30 February below is
    // invalid and does not roll over into March.
    QTest::newRow("sql date only") << "2020-02-29" << QDateTime(QDate(2020, 2, 29), QTime(0, 0));
    QTest::newRow("malformed is invalid") << "yesterday at noon" << QDateTime();
    QTest::newRow("no such day") << "2019-02-30" << QDateTime();
}

void TestClsGlobals::vdate()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    QCOMPARE(clsGlobals::VDate(text), expected);
    // The time text must be empty exactly when the date is invalid, so midnight still has to give
    // some text.
    QCOMPARE(clsGlobals::VTimeString(text).isEmpty(), !expected.isValid());
}

void TestClsGlobals::versionAndPageTexts()
{
    // The clock is read again for the comparison, so the two moments may differ slightly; less
    // than 5 seconds either way passes.
    QVERIFY(qAbs(clsGlobals::VDate(QString()).secsTo(QDateTime::currentDateTime())) < 5);
    QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"))
                .match(clsGlobals::BuildNumber())
                .hasMatch());
    QCOMPARE(clsGlobals::WebDocType(), QStringLiteral("<!DOCTYPE html>") + modGlobals::EOL);
    QCOMPARE(clsGlobals::WebFont(), QStringLiteral("Helvetica Neue"));
}

void TestClsGlobals::programObjectsAfterCreate()
{
    modGlobals::CreateObjects();
    // A failed QVERIFY leaves the test function, so Globals is not dereferenced below when it is
    // null.
    QVERIFY(modGlobals::Globals && modGlobals::Sites && modGlobals::Visitors &&
            modGlobals::ChattingVisitors && modGlobals::Operators && modGlobals::CannedResponses &&
            modGlobals::SkillGroups && modGlobals::UploadedFiles);
    QCOMPARE(modGlobals::vbEscape, QString(QChar(27)));
    QCOMPARE(modGlobals::StopWordsAlpha.size(), 28);

    // Values at creation, before any settings are loaded.
    const clsGlobals &g = *modGlobals::Globals;
    QCOMPARE(g.ServerPort, 8011);
    QCOMPARE(g.ServerPortSSL, 0);
    QCOMPARE(g.ServerUseSSL, false);
    QCOMPARE(g.ServerAuthString, QStringLiteral("QAMRULEXT"));
    QCOMPARE(g.AppName, QStringLiteral("Brelvo"));
    QCOMPARE(QList<int>({g.WindowTop, g.WindowLeft, g.WindowHeight, g.WindowWidth, g.WindowWidthCf}),
             QList<int>({200, 200, 620, 1180, 0}));
    QCOMPARE(g.VisitDetailWidth, 800);
    QVERIFY(!g.MyCannedResponses);
    // A new object starts without these rights, unlike one given an empty rights text, which
    // grants everything.
    QVERIFY(!g.CanChat && !g.Admin && !g.PublicKeyCreated);
}

void TestClsGlobals::keyPairDecodes()
{
    clsGlobals g;
    g.CreatePublicKey();
    QVERIFY(g.PublicKeyCreated);
    QVERIFY(!g.PrivateKey.contains(QLatin1Char('\n')));

    const QByteArray der = QByteArray::fromBase64(g.PublicKey.toLatin1());
    // d2i_PUBKEY moves the pointer past what it has read, so it gets a separate variable; der must
    // stay alive while it parses.
    const auto *p = reinterpret_cast<const unsigned char *>(der.constData());
    EVP_PKEY *pub = d2i_PUBKEY(nullptr, &p, der.size());
    QVERIFY(pub);
    QCOMPARE(EVP_PKEY_get_bits(pub), 2048);
    EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new(pub, nullptr);
    QVERIFY(EVP_PKEY_encrypt_init(ctx) > 0);
    // The padding can be set only after encrypt_init, and it has to match what DecodeRSA expects.
    QVERIFY(EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_OAEP_PADDING) > 0);
    // The accented letter takes two bytes in UTF-8, so 8 characters become 9 bytes and the round
    // trip also checks the text encoding.
    const QByteArray plain = QStringLiteral("secret é").toUtf8();
    size_t len = 0;
    const auto *in = reinterpret_cast<const unsigned char *>(plain.constData());
    // With no output buffer the call only stores the needed size in len, 256 bytes for a 2048-bit
    // key. The second call takes len as the buffer's capacity and overwrites it with the length
    // written.
    QVERIFY(EVP_PKEY_encrypt(ctx, nullptr, &len, in, size_t(plain.size())) > 0);
    QByteArray cipher(int(len), Qt::Uninitialized);
    QVERIFY(EVP_PKEY_encrypt(ctx, reinterpret_cast<unsigned char *>(cipher.data()), &len, in,
                             size_t(plain.size())) > 0);
    cipher.truncate(int(len));
    EVP_PKEY_CTX_free(ctx);
    EVP_PKEY_free(pub);

    QCOMPARE(g.DecodeRSA(QString::fromLatin1(cipher.toBase64())), QStringLiteral("secret é"));
    // Input that was not encrypted for this key gives an empty string.
    QCOMPARE(g.DecodeRSA(QStringLiteral("bm90IGNpcGhlcg==")), QString());
    // The key pair belongs to the instance: a fresh object that never called CreatePublicKey
    // cannot read the same cipher.
    QCOMPARE(clsGlobals().DecodeRSA(QString::fromLatin1(cipher.toBase64())), QString());
}

// The greeting put into a new chat's input: the visitor's and the operator's names, as they stand.
void TestClsGlobals::greetingFor_data()
{
    QTest::addColumn<QString>("greeting");
    QTest::addColumn<QString>("visitor");
    QTest::addColumn<QString>("expected");
    QTest::newRow("both names, any letter case") << "Hi %name%, %MyName% here"
                                                 << "Ann"
                                                 << "Hi Ann, Eve here";
    // Inserted names are not searched for placeholders again. Replacing %NAME% first and %MYNAME%
    // afterwards over the whole text would wrongly give "Hi Eve & <b>, Eve here". Markup
    // characters are not escaped either.
    QTest::newRow("a name holding a placeholder stays") << "Hi %NAME%, %MYNAME% here"
                                                        << "%MYNAME% & <b>"
                                                        << "Hi %MYNAME% & <b>, Eve here";
    // Each occurrence of a known placeholder is replaced, and an unknown one is left as written.
    QTest::newRow("other placeholders stay") << "%DATE%: %NAME%%NAME%"
                                             << "Bo"
                                             << "%DATE%: BoBo";
    QTest::newRow("no placeholder") << "Welcome"
                                    << "Ann"
                                    << "Welcome";
}

void TestClsGlobals::greetingFor()
{
    QFETCH(QString, greeting);
    QFETCH(QString, visitor);
    clsGlobals g;
    g.Greeting = greeting;
    g.MyName = QStringLiteral("Eve");
    // QTEST fetches the "expected" column itself, so it needs no QFETCH above.
    QTEST(g.GreetingFor(visitor), "expected");
}

BRELVO_TEST_MAIN(TestClsGlobals)
#include "test_clsglobals.moc"

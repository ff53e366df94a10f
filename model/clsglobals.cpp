#include "model/clsglobals.h"

#include <QLocale>

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include "core/numbers.h"
#include "core/textchars.h"
#include "core/textescape.h"
#include "model/canned.h"
#include "model/modglobals.h"
#include "platform/credentialstore.h"

clsGlobals::clsGlobals() = default;
clsGlobals::~clsGlobals() = default;

void clsGlobals::SetCredentialStore(std::shared_ptr<CredentialStore> store)
{
    credentials = std::move(store);
}

bool clsGlobals::CBool(const QString &text)
{
    return isTrueText(text);
}

QString clsGlobals::BoolToString(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QDateTime clsGlobals::VDate(const QString &text)
{
    if (text.isEmpty())
        return QDateTime::currentDateTime();
    if (text.contains(QLatin1Char(' ')))
        return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return day.isValid() ? QDateTime(day, QTime(0, 0)) : QDateTime();
}

QString clsGlobals::VTimeString(const QString &text)
{
    const QDateTime when = VDate(text);
    if (!when.isValid())
        return QString();
    return QLocale::system().toString(when.time(), QLocale::ShortFormat);
}

void clsGlobals::SetRights(const QString &rights)
{
    bool *const flags[] = {&CanEditProperties,       &CanViewReports,    &CanViewSummary,
                           &CanEditLocalSettings,    &CanChat,           &CanInvite,
                           &CanRespondToMissedChats, &CanChatToOtherOps, &CanTrain,
                           &CanChangeName,           &CanPublish,        &CanSeeOtherDepts,
                           &CanTransferOtherDepts,   &CanSeeTickets};
    for (int i = 0; i < 14; ++i)
        *flags[i] = i >= rights.size() || rights.at(i).toUpper() != QLatin1Char('N');

    if (CanEditLocalSettings && CanEditProperties && CanTrain && CanTransferOtherDepts && CanSeeOtherDepts &&
        CanViewReports && CanViewSummary)
        Admin = true;
    if (rights.contains(QLatin1Char('S'), Qt::CaseInsensitive))
        Admin = true;
}

QString clsGlobals::UEncodeClient(const QString &text)
{
    return TextEscape::UEncodeClient(text);
}

QString clsGlobals::UDecodeClient(const QString &text)
{
    return TextEscape::UDecodeClient(text);
}

QString clsGlobals::BuildNumber()
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(VersionMajor)
        .arg(VersionMinor)
        .arg(VersionBugFix)
        .arg(VersionNonRelease);
}

QString clsGlobals::WebFont()
{
    return QStringLiteral("Helvetica Neue");
}

QString clsGlobals::WebDocType()
{
    return QStringLiteral("<!DOCTYPE html>") + modGlobals::EOL;
}

namespace {

struct PkeyFree
{
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
struct PkeyCtxFree
{
    void operator()(EVP_PKEY_CTX *c) const { EVP_PKEY_CTX_free(c); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;

QByteArray derOf(EVP_PKEY *key, bool privatePart)
{
    unsigned char *buffer = nullptr;
    const int len = privatePart ? i2d_PrivateKey(key, &buffer) : i2d_PUBKEY(key, &buffer);
    if (len <= 0)
        return QByteArray();
    QByteArray der(reinterpret_cast<const char *>(buffer), len);
    OPENSSL_free(buffer);
    return der;
}

} // namespace

std::optional<clsGlobals::KeyPair> clsGlobals::GenerateKeyPair()
{
    PkeyPtr key(EVP_RSA_gen(2048));
    if (!key)
        return std::nullopt;
    const QByteArray priv = derOf(key.get(), true);
    const QByteArray pub = derOf(key.get(), false);
    if (priv.isEmpty() || pub.isEmpty())
        return std::nullopt;
    return KeyPair{QString::fromLatin1(priv.toBase64()), QString::fromLatin1(pub.toBase64())};
}

void clsGlobals::SetKeyPair(const KeyPair &pair)
{
    PrivateKey = pair.privateKey;
    PublicKey = pair.publicKey;
    PublicKeyCreated = true;
}

void clsGlobals::CreatePublicKey()
{
    if (const auto pair = GenerateKeyPair())
        SetKeyPair(*pair);
}

QString clsGlobals::DecodeRSA(const QString &text) const
{
    if (PrivateKey.isEmpty())
        return QString();
    const QByteArray der = QByteArray::fromBase64(PrivateKey.toLatin1());
    const auto *p = reinterpret_cast<const unsigned char *>(der.constData());
    PkeyPtr key(d2i_AutoPrivateKey(nullptr, &p, der.size()));
    if (!key)
        return QString();
    const QByteArray cipher = QByteArray::fromBase64(text.toLatin1());
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
    if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) <= 0)
        return QString();
    const auto *in = reinterpret_cast<const unsigned char *>(cipher.constData());
    size_t outLen = 0;
    if (EVP_PKEY_decrypt(ctx.get(), nullptr, &outLen, in, size_t(cipher.size())) <= 0)
        return QString();
    QByteArray plain(int(outLen), Qt::Uninitialized);
    if (EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()), &outLen, in,
                         size_t(cipher.size())) <= 0)
        return QString();
    plain.truncate(int(outLen));
    return QString::fromUtf8(plain);
}

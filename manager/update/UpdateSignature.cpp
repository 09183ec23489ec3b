/*
 * Signs files and checks their signatures with libsodium. Signing and verifying both read the file
 * through hashFile, so a change to that step alters what existing signatures are checked against.
 * Inside, keys and signatures are raw bytes; encode and decodeKey convert them from and to base64
 * at the edges. The operations that call libsodium initialise it first, so callers need no set-up
 * call.
 */
#include "manager/update/UpdateSignature.h"

#include <QFile>
#include <sodium.h>

namespace UpdateSignature {
namespace {

// The header gives the sizes as plain numbers without including sodium.h; a mismatch with the
// library stops the build here, before a buffer could be too short.
static_assert(kPublicKeyBytes == crypto_sign_PUBLICKEYBYTES);
static_assert(kSecretKeyBytes == crypto_sign_SECRETKEYBYTES);
static_assert(kSignatureBytes == crypto_sign_BYTES);

constexpr qint64 kChunk = 64 * 1024;

void initialise()
{
    // Idempotent and safe to repeat; it only fails when no source of randomness exists.
    if (sodium_init() < 0)
        qFatal("libsodium cannot be initialised");
}

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

// Feeds the whole file into the signing state; "" or the reason it could not be read.
QString hashFile(const QString &path, crypto_sign_state *state)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Die Datei „%1“ kann nicht gelesen werden: %2")
            .arg(path, file.errorString());
    crypto_sign_init(state);
    QByteArray buffer(kChunk, Qt::Uninitialized);
    for (;;) {
        // Zero means the end of the file, a negative count a read error. Only the n bytes just
        // read are hashed, since the last piece may be shorter than the buffer.
        const qint64 n = file.read(buffer.data(), kChunk);
        if (n < 0)
            return QStringLiteral("Die Datei „%1“ kann nicht gelesen werden: %2")
                .arg(path, file.errorString());
        if (n == 0)
            return {};
        crypto_sign_update(state, bytes(buffer), static_cast<unsigned long long>(n));
    }
}

} // namespace

KeyPair makeKeyPair()
{
    initialise();
    KeyPair pair{QByteArray(kPublicKeyBytes, '\0'), QByteArray(kSecretKeyBytes, '\0')};
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(pair.publicKey.data()),
                        reinterpret_cast<unsigned char *>(pair.secretKey.data()));
    return pair;
}

QByteArray publicKeyOf(const QByteArray &secretKey)
{
    initialise();
    // libsodium gets a bare pointer without a length and expects a full 64-byte key behind it.
    if (secretKey.size() != kSecretKeyBytes)
        return {};
    QByteArray publicKey(kPublicKeyBytes, '\0');
    crypto_sign_ed25519_sk_to_pk(reinterpret_cast<unsigned char *>(publicKey.data()),
                                 bytes(secretKey));
    return publicKey;
}

QByteArray encode(const QByteArray &raw)
{
    return raw.toBase64();
}

QByteArray decodeKey(const QString &text, int size)
{
    // Characters outside Latin-1 become '?', which is not base64, so they fail the decoding. A
    // 32-byte key is 44 characters of text, a 64-byte key or signature 88.
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != size)
        return {};
    return decoded.decoded;
}

std::optional<QByteArray> signFile(const QString &path, const QByteArray &secretKey, QString *error)
{
    initialise();
    if (secretKey.size() != kSecretKeyBytes) {
        if (error)
            *error = QStringLiteral("Der geheime Schlüssel ist ungültig.");
        return std::nullopt;
    }
    crypto_sign_state state;
    const QString problem = hashFile(path, &state);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return std::nullopt;
    }
    QByteArray signature(kSignatureBytes, '\0');
    crypto_sign_final_create(&state, reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                             bytes(secretKey));
    // 88 characters and a line break, 89 bytes in all; decodeKey trims the break again.
    return encode(signature) + '\n';
}

QString verifyFile(const QString &path, const QByteArray &signatureText,
                   const QByteArray &publicKey)
{
    initialise();
    if (publicKey.size() != kPublicKeyBytes)
        return QStringLiteral("Der Schlüssel zur Prüfung ist ungültig.");
    const QByteArray signature =
        decodeKey(QString::fromLatin1(signatureText.left(1024)), kSignatureBytes);
    // At most 1024 bytes are decoded, and a longer text is refused even when its first part
    // decodes.
    if (signature.isEmpty() || signatureText.size() > 1024)
        return QStringLiteral("Die Signatur ist unlesbar.");
    crypto_sign_state state;
    const QString problem = hashFile(path, &state);
    if (!problem.isEmpty())
        return problem;
    if (crypto_sign_final_verify(&state, bytes(signature), bytes(publicKey)) != 0)
        return QStringLiteral("Die Signatur passt nicht zur Datei oder stammt nicht vom "
                              "Herausgeber.");
    return {};
}

} // namespace UpdateSignature

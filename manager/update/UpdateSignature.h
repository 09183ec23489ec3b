#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Detached Ed25519 signatures of setup files (the pre-hashed variant, so that a file of any size
// is read in pieces). The publisher signs with the secret key (korvane-sign); the manager runs a
// downloaded setup file only when its signature checks out against the pinned public key.
// Keys and signatures travel as base64 text.
namespace UpdateSignature {

constexpr int kPublicKeyBytes = 32;
constexpr int kSecretKeyBytes = 64;
constexpr int kSignatureBytes = 64;

struct KeyPair {
    QByteArray publicKey; // raw bytes
    QByteArray secretKey;
};
KeyPair makeKeyPair();
// The public half of a secret key (it is kept inside the secret key).
QByteArray publicKeyOf(const QByteArray &secretKey);

QByteArray encode(const QByteArray &raw);
// The raw bytes of a base64 text (surrounding blanks and line breaks allowed), or empty when the
// text is not base64 of exactly `bytes` bytes.
QByteArray decodeKey(const QString &text, int bytes);

// The signature file's text for the file at `path`; nullopt with a reason when it can't be read.
std::optional<QByteArray> signFile(const QString &path, const QByteArray &secretKey,
                                   QString *error);

// "" when `signatureText` (the signature file's content) is a valid signature of the file at
// `path` by `publicKey`; otherwise a German reason.
QString verifyFile(const QString &path, const QByteArray &signatureText,
                   const QByteArray &publicKey);

} // namespace UpdateSignature

#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// Where updates come from and whose signature they must carry: the server's base URL and the
// publisher's public key, as set (see shared/Setting).
struct UpdateSource {
    QString baseUrl;
    QString publicKey; // base64 of the 32-byte Ed25519 public key

    static UpdateSource fromSettings();

    // No base URL set: nothing is ever asked of any server.
    bool hasServer() const { return !baseUrl.isEmpty(); }
    // "" when the base URL can be asked (plain or secure HTTP with a host), else a German reason.
    QString serverProblem() const;
    // "" when the public key is usable, else a German reason.
    QString keyProblem() const;
    // The decoded public key; empty while keyProblem() is not "".
    QByteArray key() const;

    QUrl versionUrl() const;
    QUrl setupUrl() const;
    static QUrl signatureUrl(const QUrl &setupUrl);
};

// korvane-sign: the publisher's tool for online updates. It makes the key pair (the public key
// goes into the clubs' setting UpdatePublicKey, the secret key stays with the publisher) and
// writes the signature file that must lie beside every published setup file.
#include "manager/update/UpdateSignature.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <cstdio>

namespace {

// Returns exit code 1, so a command can end with `return fail(...)`; wrong usage ends with 2 in
// main.
int fail(const QString &text)
{
    std::fprintf(stderr, "korvane-sign: %s\n", qPrintable(text));
    return 1;
}

void say(const QString &text)
{
    std::fprintf(stdout, "%s\n", qPrintable(text));
}

// An empty result means failure, and `error` is then set. It is written without a null check, so
// callers must pass a string.
QByteArray readSecretKey(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("„%1“ kann nicht gelesen werden: %2").arg(path, file.errorString());
        return {};
    }
    // The expected text is 88 base64 characters and a line break, well within 4096 bytes. A read
    // that fails gives an empty text and ends in the message below.
    const QByteArray key = UpdateSignature::decodeKey(QString::fromLatin1(file.read(4096)),
                                                      UpdateSignature::kSecretKeyBytes);
    if (key.isEmpty())
        *error = QStringLiteral("„%1“ enthält keinen geheimen Schlüssel.").arg(path);
    return key;
}

// Saves the secret half first and prints the public half only after that succeeded, so no setting
// line appears for a key that was not saved. The file is created with read and write permission
// for its owner only.
int keygen(const QString &keyFile)
{
    const UpdateSignature::KeyPair pair = UpdateSignature::makeKeyPair();
    QFile file(keyFile);
    // Never overwrites a key: a lost secret key means the clubs' setting must change.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(QStringLiteral("„%1“ kann nicht neu angelegt werden: %2")
                        .arg(keyFile, file.errorString()));
    // The explicit flush brings errors of buffered writing, such as a full disk, to light here;
    // closing in the destructor would not report them.
    if (file.write(UpdateSignature::encode(pair.secretKey) + '\n') < 0 || !file.flush())
        return fail(QStringLiteral("„%1“ kann nicht geschrieben werden: %2")
                        .arg(keyFile, file.errorString()));
    say(QStringLiteral("UpdatePublicKey=") +
        QString::fromLatin1(UpdateSignature::encode(pair.publicKey)));
    return 0;
}

// Prints the same line as keygen, worked out from the saved secret key, so a lost setting needs no
// new pair.
int publicKey(const QString &keyFile)
{
    QString error;
    const QByteArray secret = readSecretKey(keyFile, &error);
    if (secret.isEmpty())
        return fail(error);
    say(QStringLiteral("UpdatePublicKey=") +
        QString::fromLatin1(UpdateSignature::encode(UpdateSignature::publicKeyOf(secret))));
    return 0;
}

int sign(const QString &keyFile, const QString &setupFile)
{
    QString error;
    const QByteArray secret = readSecretKey(keyFile, &error);
    if (secret.isEmpty())
        return fail(error);
    const auto signature = UpdateSignature::signFile(setupFile, secret, &error);
    if (!signature)
        return fail(error);
    const QString sigFile = setupFile + QStringLiteral(".sig");
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write
    // leaves an earlier .sig as it was.
    QSaveFile out(sigFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(*signature) < 0 || !out.commit())
        return fail(QStringLiteral("„%1“ kann nicht geschrieben werden: %2")
                        .arg(sigFile, out.errorString()));
    say(QStringLiteral("%1 geschrieben").arg(sigFile));
    return 0;
}

int verify(const QString &publicKeyText, const QString &setupFile)
{
    // The public key itself is the argument here, while the other commands take the path of the
    // secret key file.
    const QByteArray key =
        UpdateSignature::decodeKey(publicKeyText, UpdateSignature::kPublicKeyBytes);
    if (key.isEmpty())
        return fail(QStringLiteral("Das ist kein öffentlicher Schlüssel."));
    const QString sigFile = setupFile + QStringLiteral(".sig");
    QFile sig(sigFile);
    if (!sig.open(QIODevice::ReadOnly))
        return fail(
            QStringLiteral("„%1“ kann nicht gelesen werden: %2").arg(sigFile, sig.errorString()));
    // Reading up to 4096 bytes lets verifyFile see that a signature file is over its limit of 1024
    // and refuse it, which a read cut at 1024 would hide.
    const QString problem = UpdateSignature::verifyFile(setupFile, sig.read(4096), key);
    if (!problem.isEmpty())
        return fail(problem);
    say(QStringLiteral("Signatur in Ordnung"));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvane-sign"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Schlüssel und Signaturen für das Onlineupdate von Korvane.\n\n"
        "  keygen SCHLÜSSELDATEI         neues Schlüsselpaar; der öffentliche Schlüssel wird\n"
        "                                ausgegeben, der geheime in die Datei geschrieben\n"
        "  pubkey SCHLÜSSELDATEI         gibt den öffentlichen Schlüssel erneut aus\n"
        "  sign SCHLÜSSELDATEI SETUP     schreibt SETUP.sig\n"
        "  verify ÖFFENTLICH SETUP       prüft SETUP mit SETUP.sig"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("befehl"),
                                 QStringLiteral("keygen, pubkey, sign oder verify"));
    // process() handles --help and unknown options itself and ends the program for them.
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    // value(0) gives an empty string when there is no argument, which matches no command and leads
    // to the help text. The sizes below count the command too, so `sign` with its two files makes
    // 3.
    const QString command = args.value(0);
    if (command == QLatin1String("keygen") && args.size() == 2)
        return keygen(args.at(1));
    if (command == QLatin1String("pubkey") && args.size() == 2)
        return publicKey(args.at(1));
    if (command == QLatin1String("sign") && args.size() == 3)
        return sign(args.at(1), args.at(2));
    if (command == QLatin1String("verify") && args.size() == 3)
        return verify(args.at(1), args.at(2));
    std::fprintf(stderr, "%s", qPrintable(parser.helpText()));
    return 2;
}

/*
 * Turns the update settings into the addresses to ask and the key to check with. The address
 * builders do not test the base URL themselves, so serverProblem should come back empty before
 * their results are used; likewise key is empty whenever keyProblem reports something.
 */
#include "manager/update/UpdateSource.h"

#include "manager/update/UpdateSignature.h"
#include "manager/update/UpdateStarter.h"
#include "shared/Setting.h"

namespace {

QUrl below(const QString &baseUrl, const QString &path)
{
    QString base = baseUrl;
    // A base ending in "updates//" joins to "updates/Korvane/Ver.txt", because the path brings its
    // own slash.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + path, QUrl::StrictMode);
}

} // namespace

UpdateSource UpdateSource::fromSettings()
{
    return {Setting::updateUrl(), Setting::updatePublicKey()};
}

QString UpdateSource::serverProblem() const
{
    if (!hasServer())
        return QStringLiteral("Es ist kein Update-Server eingestellt (UpdateUrl).");
    const QUrl url(baseUrl, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // below() appends the path as text, so after a query or fragment it would land in that part
    // instead of the path.
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.hasQuery() ||
        url.hasFragment())
        return QStringLiteral("Die Adresse des Update-Servers „%1“ ist ungültig (UpdateUrl).")
            .arg(baseUrl);
    return {};
}

QString UpdateSource::keyProblem() const
{
    if (publicKey.isEmpty())
        return QStringLiteral("Es ist kein Schlüssel zur Prüfung von Updates eingestellt "
                              "(UpdatePublicKey).");
    if (UpdateSignature::decodeKey(publicKey, UpdateSignature::kPublicKeyBytes).isEmpty())
        return QStringLiteral("Der Schlüssel zur Prüfung von Updates ist ungültig "
                              "(UpdatePublicKey).");
    return {};
}

QByteArray UpdateSource::key() const
{
    return UpdateSignature::decodeKey(publicKey, UpdateSignature::kPublicKeyBytes);
}

QUrl UpdateSource::versionUrl() const
{
    return below(baseUrl, QStringLiteral("/Korvane/Ver.txt"));
}

QUrl UpdateSource::setupUrl() const
{
    return below(baseUrl, QStringLiteral("/Korvane/") + UpdateStarter::setupFileName());
}

QUrl UpdateSource::signatureUrl(const QUrl &setupUrl)
{
    // Changing the path rather than the whole text keeps a query, if there is one, behind the
    // added ending.
    QUrl url = setupUrl;
    url.setPath(url.path() + QStringLiteral(".sig"));
    return url;
}

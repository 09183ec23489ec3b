/*
 * Checks, stores and loads the club's logo and footer line for printed pages. setLogo takes only a
 * file that logoProblem accepts, copies it into the settings folder and then records its name.
 * load follows that name through logoPath and readLogo to an image at print size, which it keeps
 * for later calls. readLogo runs the checks again, since the stored file can change or vanish
 * after it was chosen.
 */
#include "manager/core/printlook/PrintLook.h"

#include "shared/Setting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

namespace PrintLookStore {
namespace {

constexpr qreal kPrintDpi = 300;

bool isSvg(const QString &path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0;
}

bool isPng(const QString &path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0;
}

// The size a logo is kept at: its box at print resolution, the aspect of the picture.
QSize printSize(const QSizeF &natural)
{
    // Millimetres to pixels at 25.4 mm per inch: 30 × 20 mm become about 354 × 236 pixels.
    const QSizeF box = kLogoBox * (kPrintDpi / 25.4);
    // A 1000 × 1000 picture gives 236 × 236. The lower limit matters for very thin pictures: 4000
    // × 1 would otherwise round to a height of 0.
    return natural.scaled(box, Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
}

// The picture's own size in pixels; empty when the file is no picture of its kind.
QSize naturalSize(const QString &path)
{
    if (isSvg(path)) {
        QSvgRenderer svg(path);
        return svg.isValid() ? svg.defaultSize() : QSize();
    }
    // The size is queried without decoding the picture, so the limit on its sides can be applied
    // before the pixels are read.
    QImageReader reader(path, "png");
    return reader.canRead() ? reader.size() : QSize();
}

} // namespace

QString logoProblem(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return QStringLiteral("Die Datei „%1“ gibt es nicht.").arg(info.fileName());
    if (!isPng(path) && !isSvg(path))
        return QStringLiteral("Das Vereinslogo muss eine PNG- oder SVG-Datei sein.");
    // The file's size is tested before its content is opened, so a huge file is turned away
    // without being parsed.
    if (info.size() > kMaxLogoBytes)
        return QStringLiteral("Das Vereinslogo ist größer als 5 MB.");
    const QSize size = naturalSize(path);
    if (size.isEmpty())
        return QStringLiteral("„%1“ ist kein lesbares Bild.").arg(info.fileName());
    if (size.width() > kMaxLogoSide || size.height() > kMaxLogoSide)
        return QStringLiteral("Das Vereinslogo ist größer als 4000 Pixel an einer Seite (%1 × %2).")
            .arg(size.width())
            .arg(size.height());
    return {};
}

QImage readLogo(const QString &path)
{
    if (!logoProblem(path).isEmpty())
        return {};
    if (isSvg(path)) {
        QSvgRenderer svg(path);
        // An SVG is drawn directly at print size, so a small default size does not make it
        // blurred.
        QImage image(printSize(svg.defaultSize()), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels; without this, parts the drawing leaves open would
        // show them.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        svg.render(&painter);
        return image;
    }
    QImageReader reader(path, "png");
    // A PNG of 200 × 100 would fit the box at 354 × 177, which is larger, so it is read unscaled.
    const QSize natural = reader.size();
    const QSize wanted = printSize(natural);
    // Larger pictures are shrunk once here; smaller ones print as they are.
    if (wanted.width() < natural.width())
        reader.setScaledSize(wanted);
    return reader.read();
}

QString logoPath()
{
    const QString name = Setting::value(kLogoKey, nullptr, QString());
    // Directories in the setting are dropped, so just a file name is looked up in the folder. The
    // folder's text has to end with a separator, as the name is appended directly.
    return name.isEmpty() ? QString() : Setting::folder() + QFileInfo(name).fileName();
}

PrintLook load(QString *problem)
{
    PrintLook look;
    look.footerLine = footerLine();
    const QString path = logoPath();
    if (!path.isEmpty()) {
        // Every preview loads the look: a logo read before is taken again while its file is the
        // same, instead of being decoded and scaled anew.
        struct Cached {
            QString path;
            QDateTime modified;
            qint64 size = -1;
            QImage logo;
        };
        // A failed read is kept as well, as a null image: an unchanged unreadable file is not
        // decoded again, yet its problem is reported on every call. A missing file is tried anew
        // each time.
        static Cached cached;
        const QFileInfo info(path);
        if (cached.path != path || cached.modified != info.lastModified() ||
            cached.size != info.size() || !info.exists())
            cached = {path, info.lastModified(), info.size(), readLogo(path)};
        look.logo = cached.logo;
        if (look.logo.isNull() && problem)
            *problem = QStringLiteral("Das Vereinslogo „%1“ fehlt oder ist nicht lesbar; es wird "
                                      "nicht gedruckt.")
                           .arg(QDir::toNativeSeparators(path));
    }
    return look;
}

bool setLogo(const QString &path, QString *error)
{
    if (const QString problem = logoProblem(path); !problem.isEmpty()) {
        *error = problem;
        return false;
    }
    const QString name = kLogoKey + (isSvg(path) ? QStringLiteral(".svg") : QStringLiteral(".png"));
    const QString target = Setting::folder() + name;
    QDir().mkpath(Setting::folder());
    // When the chosen file is the stored logo itself, copying is skipped; removing the target
    // would delete the source.
    if (QFileInfo(path).canonicalFilePath() != QFileInfo(target).canonicalFilePath()) {
        const QString part = target + QStringLiteral(".teil");
        // QFile::copy does not overwrite, so a leftover from an interrupted attempt would block
        // this one.
        QFile::remove(part);
        // The copy is completed under a temporary name first, so a failed copy leaves the old logo
        // untouched. The target is removed only then, because the rename does not replace an
        // existing file.
        if (!QFile::copy(path, part) || (QFile::exists(target) && !QFile::remove(target)) ||
            !QFile::rename(part, target)) {
            QFile::remove(part);
            *error = QStringLiteral("Das Vereinslogo kann nicht in „%1“ abgelegt werden.")
                         .arg(QDir::toNativeSeparators(Setting::folder()));
            return false;
        }
    }
    // A logo of the other kind is no longer used.
    const QString other = Setting::folder() + kLogoKey +
                          (isSvg(path) ? QStringLiteral(".png") : QStringLiteral(".svg"));
    QFile::remove(other);
    // Recorded after the file is in place, so a failed copy leaves the setting as it was.
    Setting::store(kLogoKey, name);
    return true;
}

void removeLogo()
{
    // The path comes from the setting, so the file has to be removed before the setting is
    // cleared.
    if (const QString path = logoPath(); !path.isEmpty())
        QFile::remove(path);
    Setting::store(kLogoKey, QString());
}

void setFooterLine(const QString &line)
{
    QString oneLine = line;
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
    // Runs of white space shrink to one blank and the ends are trimmed: "A", a line break and "B"
    // become "A B".
    Setting::store(kFooterKey, oneLine.simplified());
}

QString footerLine()
{
    return Setting::value(kFooterKey, nullptr, QString());
}

} // namespace PrintLookStore

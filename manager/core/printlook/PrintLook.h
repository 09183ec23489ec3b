#pragma once

#include <QDateTime>
#include <QImage>
#include <QSizeF>
#include <QString>

// "Druckbild": the club's own look on its printed pages, a logo and a footer line (sponsors, say),
// chosen once and kept in the configuration folder: the logo as a file there, the line and the
// logo's file name in the settings file. Without them pages carry neither.
struct PrintLook {
    QImage logo;        // scaled for print; null without a logo
    QString footerLine; // empty without a line
    QDateTime printedAt = QDateTime::currentDateTime();
};

namespace PrintLookStore {

inline const QString kLogoKey = QStringLiteral("Vereinslogo");
inline const QString kFooterKey = QStringLiteral("Fusszeile");

// Limits of a logo file.
inline constexpr qint64 kMaxLogoBytes = 5 * 1024 * 1024;
inline constexpr int kMaxLogoSide = 4000;

// The box a logo is printed into, in millimetres; a logo is kept at this size at 300 dpi.
inline constexpr QSizeF kLogoBox{30, 20};

// The look as the settings hold it. When a logo is named but cannot be read any more (the file
// was removed), `problem` gets a German sentence for the status bar and the look has no logo.
PrintLook load(QString *problem = nullptr);

// Why `path` cannot be a logo ("" when it can): not a PNG or SVG file, not an image, larger than
// 5 MB or 4,000 pixels on a side. German, for a message box.
QString logoProblem(const QString &path);
// Reads a logo file scaled for its box; null when it is no usable logo.
QImage readLogo(const QString &path);

// Copies `path` into the configuration folder as the logo; false with a German `error`.
bool setLogo(const QString &path, QString *error);
// No logo any more; its file is removed.
void removeLogo();
// The logo file in use, "" for none.
QString logoPath();
// The footer line, kept on one line.
void setFooterLine(const QString &line);
QString footerLine();

} // namespace PrintLookStore

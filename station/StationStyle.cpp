#include "station/StationStyle.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QStyleFactory>

#include <map>

namespace StationStyle {

namespace {

// The pictures of Qt's common style named `stem` followed by a size ("toolbar-ext-h-8.png" …),
// read as PNG only. A picture added to an icon by file name is read with the format guessed,
// and guessing asks every image-format plugin installed, so it loads them all (GIF, ICO, JPEG,
// SVG with Qt's SVG library): the station shows no picture of those formats.
QIcon commonStylePngs(const QString &stem)
{
    const QDir images(QStringLiteral(":/qt-project.org/styles/commonstyle/images"));
    const QRegularExpression name(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(stem) + QStringLiteral("([0-9]+)\\.png")));
    // Smallest first, as the common style adds them.
    std::map<int, QString> bySize;
    for (const QString &file : images.entryList(QDir::Files)) {
        if (const QRegularExpressionMatch match = name.match(file); match.hasMatch())
            bySize.emplace(match.captured(1).toInt(), images.filePath(file));
    }
    QIcon icon;
    for (const auto &[size, path] : bySize) {
        QImageReader reader(path, "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

// Fusion as the station uses it: it looks the same, and the extension buttons' icons (the menu
// bar asks for one when it is made) are read from the same pictures without loading the
// image-format plugins, unless an icon theme is set.
class LeanFusion : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option,
                       const QWidget *widget) const override
    {
        const bool rtl =
            option ? option->direction == Qt::RightToLeft : QGuiApplication::isRightToLeft();
        QString stem;
        // An icon theme may bring pictures of its own: Fusion's way then.
        if (QIcon::themeName().isEmpty()) {
            if (icon == SP_ToolBarHorizontalExtensionButton)
                stem =
                    rtl ? QStringLiteral("toolbar-ext-h-rtl-") : QStringLiteral("toolbar-ext-h-");
            else if (icon == SP_ToolBarVerticalExtensionButton)
                stem = QStringLiteral("toolbar-ext-v-");
        }
        const QIcon pngs = stem.isEmpty() ? QIcon() : commonStylePngs(stem);
        return pngs.isNull() ? QProxyStyle::standardIcon(icon, option, widget) : pngs;
    }
};

} // namespace

QPalette warmPalette()
{
    const QColor sand(0xEA, 0xDF, 0xC8);
    const QColor dune(0xDD, 0xCC, 0xAA);
    const QColor cream(0xFF, 0xFB, 0xF2);
    const QColor bark(0x3B, 0x2F, 0x22);
    const QColor clay(0xB0, 0x5A, 0x2A);

    QPalette p;
    p.setColor(QPalette::Window, sand);
    p.setColor(QPalette::WindowText, bark);
    p.setColor(QPalette::Base, cream);
    p.setColor(QPalette::AlternateBase, QColor(0xF4, 0xEC, 0xDC));
    p.setColor(QPalette::ToolTipBase, cream);
    p.setColor(QPalette::ToolTipText, bark);
    p.setColor(QPalette::PlaceholderText, QColor(0x8A, 0x7A, 0x66));
    p.setColor(QPalette::Text, bark);
    p.setColor(QPalette::Button, dune);
    p.setColor(QPalette::ButtonText, bark);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, QColor(0xF7, 0xF0, 0xE1));
    p.setColor(QPalette::Midlight, QColor(0xEE, 0xE4, 0xCF));
    p.setColor(QPalette::Mid, QColor(0xB8, 0xA6, 0x86));
    p.setColor(QPalette::Dark, QColor(0x8C, 0x7A, 0x5E));
    p.setColor(QPalette::Shadow, QColor(0x4A, 0x3E, 0x30));
    p.setColor(QPalette::Highlight, clay);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, clay);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, QColor(0x9A, 0x8C, 0x78));
    }
    return p;
}

QStyle *create()
{
    return new LeanFusion(QStyleFactory::create(QStringLiteral("Fusion")));
}

void apply(QApplication &app)
{
    QApplication::setStyle(create());
    app.setPalette(warmPalette());
}

} // namespace StationStyle

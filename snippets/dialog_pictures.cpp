/*
 * Paints two pictures in code with QPainter, each on its own pixmap that starts out transparent.
 * The two functions share only the constants above them, and both need a running QGuiApplication
 * because they work on QPixmap.
 */
#include "snippets/dialog_pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace tolvari {

namespace {
constexpr int kIconSize = 16;
constexpr QSize kLogoSize{220, 36};
const QColor kFolderFill{0xF5, 0xC8, 0x3C};
const QColor kFolderEdge{0x9A, 0x74, 0x10};
const QColor kLogoInk{0x1F, 0x4E, 0x79};
const QColor kLogoAccent{0xE0, 0x8A, 0x1E};
constexpr const char* kLogoText = "Tolvari";
} // namespace

QIcon FolderIcon()
{
    QPixmap picture(kIconSize, kIconSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kFolderEdge, 1));
    painter.setBrush(kFolderFill.darker(110));
    // The tab is painted before the body, which then covers its lower part: the tab reaches from y
    // 2.5 to 5.5 and the body begins at 4.5.
    painter.drawRoundedRect(QRectF(1.5, 2.5, 6, 3), 1, 1); // the tab
    painter.setBrush(kFolderFill);
    painter.drawRoundedRect(QRectF(1.5, 4.5, 13, 9), 1, 1);
    return QIcon(picture);
}

QPixmap LogoPicture()
{
    QPixmap picture(kLogoSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // A small basket beside the name.
    painter.setPen(QPen(kLogoAccent, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath basket;
    basket.moveTo(4, 8);
    basket.lineTo(9, 8);
    basket.lineTo(13, 24);
    basket.lineTo(30, 24);
    basket.lineTo(33, 13);
    basket.lineTo(11, 13);
    painter.drawPath(basket);
    // The brush is set only after the outline is drawn, since drawPath would otherwise fill the
    // open basket.
    painter.setBrush(kLogoAccent);
    painter.drawEllipse(QPointF(15, 30), 2, 2);
    painter.drawEllipse(QPointF(28, 30), 2, 2);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(22);
    painter.setFont(font);
    painter.setPen(kLogoInk);
    // The text starts at x 42, clear of the basket's right end at 33, and has 220 - 42 = 178
    // pixels.
    painter.drawText(QRect(42, 0, kLogoSize.width() - 42, kLogoSize.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, kLogoText);
    return picture;
}

} // namespace tolvari

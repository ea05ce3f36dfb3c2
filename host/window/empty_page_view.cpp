#include "host/window/empty_page_view.h"

#include <QPainter>
#include <QScrollBar>

namespace fphost {

namespace {

// The source editor's look, empty: its line numbers are as wide as this text, beside a symbol
// margin; its text is scrollable this far across; its margins have this colour.
constexpr const char* kLineNumbersWidth = "00000";
constexpr int kSymbolMarginWidth = 16;
constexpr int kScrollWidth = 2000;
constexpr QRgb kMarginColour = 0xe0e0e0;
constexpr const char* kFirstLineNumber = "1";
// The editor leaves this room on either side of its text, and right of a line number.
constexpr int kTextPadding = 1;
constexpr int kNumberPadding = 3;

} // namespace

EmptyPageView::EmptyPageView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEnabled(false);
}

int EmptyPageView::marginsWidth() const
{
    return fontMetrics().horizontalAdvance(QString::fromLatin1(kLineNumbersWidth)) + kSymbolMarginWidth;
}

void EmptyPageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    const int textWidth = viewport()->width() - marginsWidth() - 2 * kTextPadding;
    horizontalScrollBar()->setRange(0, std::max(0, kScrollWidth - textWidth));
    horizontalScrollBar()->setPageStep(textWidth);
}

void EmptyPageView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    painter.fillRect(area, palette().color(QPalette::Disabled, QPalette::Base));
    const int numbersWidth = fontMetrics().horizontalAdvance(QString::fromLatin1(kLineNumbersWidth));
    painter.fillRect(QRect(0, 0, marginsWidth(), area.height()), QColor(kMarginColour));
    painter.setPen(palette().color(QPalette::Active, QPalette::Text));
    painter.drawText(QRect(0, 0, numbersWidth - kNumberPadding, fontMetrics().height()), Qt::AlignRight | Qt::AlignTop,
                     QString::fromLatin1(kFirstLineNumber));
}

} // namespace fphost

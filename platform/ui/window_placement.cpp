#include "platform/ui/window_placement.h"

#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <array>

namespace fp::ui {

namespace {

QPointer<QWidget>& hostWindowSlot()
{
    static QPointer<QWidget> window;
    return window;
}

// The same size moved the least so that it lies on the screen (its top left corner when it
// is larger than the screen).
QRect keptOnScreen(QRect place, const QRect& screen)
{
    const int x = std::max(screen.left(), std::min(place.left(), screen.right() - place.width() + 1));
    const int y = std::max(screen.top(), std::min(place.top(), screen.bottom() - place.height() + 1));
    place.moveTopLeft(QPoint(x, y));
    return place;
}

// Right of, left of, below and above `asking`, aligned with its top or left edge.
std::array<QRect, 4> sidesOf(const QRect& asking, const QSize& size)
{
    return {QRect(QPoint(asking.right() + 1, asking.top()), size),
            QRect(QPoint(asking.left() - size.width(), asking.top()), size),
            QRect(QPoint(asking.left(), asking.bottom() + 1), size),
            QRect(QPoint(asking.left(), asking.top() - size.height()), size)};
}

} // namespace

QRect placeBeside(const QRect& asking, const QRect& keepClear, const QSize& size, const QRect& screen)
{
    for (const QRect& side : sidesOf(asking, size))
        if (screen.contains(side) && !side.intersects(keepClear))
            return side;
    for (const QRect& side : sidesOf(asking, size)) {
        const QRect place = keptOnScreen(side, screen);
        if (!place.intersects(keepClear))
            return place;
    }
    return keptOnScreen(sidesOf(asking, size)[0], screen);
}

void setHostWindow(QWidget* window)
{
    hostWindowSlot() = window;
}

QWidget* hostWindow()
{
    return hostWindowSlot().data();
}

QRect centredOn(const QRect& owner, const QSize& size, const QRect& screen)
{
    QRect place(QPoint(0, 0), size);
    place.moveCenter(owner.center());
    return keptOnScreen(place, screen);
}

void centreOnHostWindow(QWidget& dialog)
{
    const QWidget* owner = hostWindow();
    if (!owner)
        return;
    // A dialog not shown yet has no frame: its size is the laid-out one (as showing would make
    // it), without the frame's edges.
    if (!dialog.testAttribute(Qt::WA_Resized))
        dialog.adjustSize();
    const QSize size = dialog.isVisible() ? dialog.frameGeometry().size() : dialog.size();
    dialog.move(centredOn(owner->frameGeometry(), size, owner->screen()->availableGeometry()).topLeft());
}

} // namespace fp::ui

#pragma once
// Where a window opens beside the window that asked for it.
#include <QRect>
#include <QSize>

class QWidget;

namespace fp::ui {

// The host's main window, over which dialogs open; nullptr when there is none (no host, or
// it has closed).
void setHostWindow(QWidget* window);
QWidget* hostWindow();

// The frame of a window of `size` centred on `owner` (the owner's frame), moved the least
// to lie inside `screen` (the available area of the owner's screen).
QRect centredOn(const QRect& owner, const QSize& size, const QRect& screen);
// Moves `dialog` to the centre of the host's main window; leaves it where it is without one.
void centreOnHostWindow(QWidget& dialog);

// The frame of a window of `size` beside `asking` (the asking window's frame), inside
// `screen` (the available area of the asking window's screen) and clear of `keepClear` (the
// asking control, on the desktop): right of the asking window, else left of it, below or
// above it; where none has room, the first of those that pushed onto the screen still leaves
// the control clear. When none does, the window goes right of the asking window, pushed
// onto the screen.
QRect placeBeside(const QRect& asking, const QRect& keepClear, const QSize& size, const QRect& screen);

} // namespace fp::ui

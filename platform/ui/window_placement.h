#pragma once
// Where a window opens beside the window that asked for it.
#include <QRect>
#include <QSize>

namespace fp::ui {

// The frame of a window of `size` beside `asking` (the asking window's frame), inside
// `screen` (the available area of the asking window's screen) and clear of `keepClear` (the
// asking control, on the desktop): right of the asking window, else left of it, below or
// above it; where none has room, the first of those that pushed onto the screen still leaves
// the control clear. When none does, the window goes right of the asking window, pushed
// onto the screen.
QRect placeBeside(const QRect& asking, const QRect& keepClear, const QSize& size, const QRect& screen);

} // namespace fp::ui

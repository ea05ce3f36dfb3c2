#pragma once
// What every form builds its controls with: the system's texts (UTF-8) as Qt text, and
// controls that carry their form's control names ("Command4", "Text2"), by which the
// automation mode and the picker's caller table address them.
#include <QLabel>
#include <QPushButton>
#include <QString>

#include <string>

namespace tolvari {

// What a screen reader announces for the product logo of the dialogs.
inline constexpr const char* kLogoName = "Tolvari logo";

inline QString qs(const char* text)
{
    return QString::fromUtf8(text);
}

inline QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

template <typename Control>
Control* named(Control* control, const char* name)
{
    control->setObjectName(qs(name));
    return control;
}

inline QPushButton* newButton(QWidget* parent, const char* name, const char* caption)
{
    return named(new QPushButton(qs(caption), parent), name);
}

inline QLabel* newLabel(QWidget* parent, const char* name, const char* caption)
{
    return named(new QLabel(qs(caption), parent), name);
}

} // namespace tolvari

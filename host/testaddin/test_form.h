#pragma once
// frmTestForm: one control of every kind the automation knows; each event appends
// "<procedure>:<value>" as a line to Label1.
#include "platform/ui/keyed_tree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

class TestForm : public QWidget {
public:
    TestForm();

private:
    void log(const QString& line);

    QLineEdit* Text1;
    QLineEdit* Text2;
    QCheckBox* Check1;
    QGroupBox* Frame1;
    QRadioButton* Option1;
    QRadioButton* Option2;
    QComboBox* Combo1;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command3;
    QPushButton* Command4;
    QLabel* Label1;
    QLabel* Label2;
    fp::ui::ImageList images_;
    fp::ui::KeyedTree* Tree1;
};

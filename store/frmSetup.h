#pragma once
// The Store Properties dialog: connects the open web to the store service and writes its
// store properties file and settings.
#include "addin_runtime/controls.h"
#include "addin_runtime/form_registry.h"
#include "store/store_properties.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace tolvari {

class frmSetup : public AddinForm {
    Q_OBJECT
public:
    frmSetup();
    void Form_Load() override;

    QGroupBox* Frame1;
    QGroupBox* Frame2;
    QGroupBox* Frame3;
    QGroupBox* Frame4;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label9;
    QLabel* Label10;
    QLineEdit* Text1;
    QLineEdit* Text2;
    QLineEdit* Text4;
    QCheckBox* Check1;
    QCheckBox* Check2;
    QCheckBox* Check3;
    QRadioButton* Option1;
    QRadioButton* Option2;
    QRadioButton* Option3;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command3;
    QPushButton* Command4;
    QPushButton* Command5;
    QPushButton* Command6;
    QPushButton* Command7;
    QPushButton* Command8;
    QPushButton* Command9;
    QLabel* Image1;
    CommonDialog CD1;
    HotLink SSHotLink1;

private:
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    void Command7_Click();
    void Command8_Click();
    void Command9_Click();

    void createControls();
    void layOutControls();
    void connectEvents();
    void chooseItemFileType(const std::string& typeName);
    std::string chosenItemFileType() const;
    store::StoreProperties typedProperties() const;
    bool refusedForFile(const store::StoreProperties& typed);
    void updateStoreProperties(const store::StoreProperties& typed);
    void openWithHotLink(const std::string& address);
};

} // namespace tolvari

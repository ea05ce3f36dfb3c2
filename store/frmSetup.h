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

#include <optional>
#include <string>

namespace tolvari {

class frmSetup : public AddinForm {
    Q_OBJECT
public:
    frmSetup();
    void Form_Load() override;

    QGroupBox* Frame1; // holds the three groups below
    QGroupBox* Frame2; // connection details, left upper group
    QGroupBox* Frame3; // item file setup, left lower group
    QGroupBox* Frame4; // connect item file, right-hand group
    QLabel* Label1;    // step 1, beside the sign-up button
    QLabel* Label2;    // step 2, the merchant ID
    QLabel* Label3;    // the password
    QLabel* Label4;    // step 3, download the item file
    QLabel* Label5;    // step 4, edit the item file
    QLabel* Label6;    // step 5, upload the item file
    QLabel* Label7;    // step 6, log in
    QLabel* Label8;    // hidden; receives the item file path on opening
    QLabel* Label9;    // heads the item file box
    QLabel* Label10;   // heads the three separator options
    QLineEdit* Text1;  // merchant ID
    QLineEdit* Text2;  // password, every character shown as "*"
    QLineEdit* Text4;  // item file path, typed or browsed
    QCheckBox* Check1; // save the password in the properties file and the settings
    QCheckBox* Check2; // remove-headers flag
    QCheckBox* Check3; // remove-quotes flag
    QRadioButton* Option1; // item file type Tab
    QRadioButton* Option2; // item file type Semicolon
    QRadioButton* Option3; // item file type Comma
    QPushButton* Command1; // sign-up page
    QPushButton* Command2; // the dialog's help page
    QPushButton* Command3; // item file download page, for the typed ID and password
    QPushButton* Command4; // help page on editing the item file
    QPushButton* Command5; // item file upload page, for the typed ID and password
    QPushButton* Command6; // administration login, for the typed ID and password
    QPushButton* Command7; // browse for the item file
    QPushButton* Command8; // Cancel: hides the dialog, nothing written
    QPushButton* Command9; // Update Store Properties: saves and closes; the default button
    QLabel* Image1;        // the product logo
    CommonDialog CD1;      // the item file's open dialog
    HotLink SSHotLink1;    // opens the store service pages of steps 3, 5 and 6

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
    // Gives the merchant ID the web had when the one written differs from it.
    std::optional<std::string> updateStoreProperties(const store::StoreProperties& typed);
    void openWithHotLink(const std::string& address);
};

} // namespace tolvari

/*
 * Builds a dialog that edits the merchant ID, password and item file settings of the open web, and
 * writes them to the web's store properties file and settings section. The constructor makes, lays
 * out and connects the widgets once; Form_Load then refills them from the settings section named
 * by the web's URL. An update gathers the boxes into one StoreProperties value, checks it, writes
 * the file, adds it to the web and only then saves the settings that mirror the file. addinState()
 * carries the item file, its type and a password that was not saved beyond the dialog.
 */
#include "store/frmSetup.h"

#include "addin_runtime/addin_state.h"
#include "addin_runtime/frmTemp.h"
#include "addin_runtime/merchant_id_change.h"
#include "addin_runtime/messages.h"
#include "addin_runtime/setting_values.h"
#include "addin_runtime/store_service.h"
#include "addin_runtime/widgets.h"
#include "platform/errors.h"
#include "store/properties_file.h"
#include "store/store_settings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPixmap>
#include <QVBoxLayout>

#include <exception>

namespace tolvari {

namespace {

constexpr const char* kFormName = "frmSetup";
constexpr const char* kCaption = "Tolvari Store Properties";

constexpr const char* kFrame1 = "Store Properties ";
constexpr const char* kFrame2 = "Connection Details ";
constexpr const char* kFrame3 = "Item File Setup";
constexpr const char* kFrame4 = "Connect Item File ";
constexpr const char* kLabel1 = "Step 1: No merchant ID yet?  Click here:";
constexpr const char* kLabel2 = "Step 2: Enter Merchant ID";
constexpr const char* kLabel3 = "Enter Password";
constexpr const char* kLabel4 = "Step 3: Download Item File";
constexpr const char* kLabel5 = "Step 4: Edit Item File";
constexpr const char* kLabel6 = "Step 5: Upload Item File";
constexpr const char* kLabel7 = "Step 6: Login to Tolvari";
constexpr const char* kLabel9 = "Select Item File";
constexpr const char* kLabel10 = "Item File element separator";
// In button and check box captions "&" makes the next letter an Alt shortcut: "&Browse" answers to
// Alt+B.
constexpr const char* kCheck1 = "&Save";
constexpr const char* kCheck2 = "Remove &Header Line (first line)";
constexpr const char* kCheck3 = "&Remove Quotes";
constexpr const char* kCommand1 = "&Sign-Up";
constexpr const char* kCommand2 = "&Help";
constexpr const char* kCommand3 = "&Download";
constexpr const char* kCommand4 = "Help";
constexpr const char* kCommand5 = "&Upload";
constexpr const char* kCommand6 = "&Login";
constexpr const char* kCommand7 = "&Browse";
constexpr const char* kCommand8 = "&Cancel";
constexpr const char* kCommand9 = "Update Store &Properties";

constexpr const char* kSetupHelp = "\\help\\setup.htm";
constexpr const char* kItemFileHelp = "\\help\\Item File QuickHelp.htm";
constexpr const char* kLogoPicture = "/icons/logo.png";
// Caption and pattern alternate between the bars, so each pattern must directly follow its own
// caption.
constexpr const char* kItemFileFilter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*|";

constexpr const char* kUpdateFailed = "An error occured.  Please try again.";
// The web's URL and a full stop are appended to this, hence the blank at the end.
constexpr const char* kSavedFor = "Store properties saved for ";

constexpr int kTextBoxWidth = 180;
// Every character of the password shows as "*" (code 42).
constexpr const char* kPasswordMask = "QLineEdit { lineedit-password-character: 42; }";

// Gives the box's content as UTF-8, untrimmed; the conversion to the file's single-byte text comes
// later, when the working copy is written.
std::string text(const QLineEdit* box)
{
    return box->text().toStdString();
}


} // namespace

// The order matters: the control pointers hold nothing usable until createControls() has run, and
// the other two steps dereference them. No stored values are read here; that is left to Form_Load.
frmSetup::frmSetup() : AddinForm(kFormName)
{
    setWindowTitle(qs(kCaption));
    createControls();
    layOutControls();
    connectEvents();
}

void frmSetup::createControls()
{
    // The frames, boxes and options are created without a parent; the layouts in layOutControls()
    // adopt them, and from then on the dialog deletes them with itself.
    Frame1 = named(new QGroupBox(qs(kFrame1)), "Frame1");
    Frame2 = named(new QGroupBox(qs(kFrame2)), "Frame2");
    Frame3 = named(new QGroupBox(qs(kFrame3)), "Frame3");
    Frame4 = named(new QGroupBox(qs(kFrame4)), "Frame4");
    Label1 = newLabel(this, "Label1", kLabel1);
    Label2 = newLabel(this, "Label2", kLabel2);
    Label3 = newLabel(this, "Label3", kLabel3);
    Label4 = newLabel(this, "Label4", kLabel4);
    Label5 = newLabel(this, "Label5", kLabel5);
    Label6 = newLabel(this, "Label6", kLabel6);
    Label7 = newLabel(this, "Label7", kLabel7);
    Label8 = newLabel(this, "Label8", "");
    Label8->hide();
    Label9 = newLabel(this, "Label9", kLabel9);
    Label10 = newLabel(this, "Label10", kLabel10);
    Text1 = named(new QLineEdit, "Text1");
    Text2 = named(new QLineEdit, "Text2");
    Text2->setEchoMode(QLineEdit::Password);
    Text2->setStyleSheet(qs(kPasswordMask));
    Text4 = named(new QLineEdit, "Text4");
    Check1 = named(new QCheckBox(qs(kCheck1)), "Check1");
    Check2 = named(new QCheckBox(qs(kCheck2)), "Check2");
    Check3 = named(new QCheckBox(qs(kCheck3)), "Check3");
    // Auto-exclusive within Frame4: none is chosen until the first opening chooses one.
    Option1 = named(new QRadioButton(qs(store::kTypeTab)), "Option1");
    // The captions are the same constants that are stored as the item file type, so changing one
    // changes both what is shown and what is saved.
    Option2 = named(new QRadioButton(qs(store::kTypeSemicolon)), "Option2");
    Option3 = named(new QRadioButton(qs(store::kTypeComma)), "Option3");
    Command1 = newButton(this, "Command1", kCommand1);
    Command2 = newButton(this, "Command2", kCommand2);
    Command3 = newButton(this, "Command3", kCommand3);
    Command4 = newButton(this, "Command4", kCommand4);
    Command5 = newButton(this, "Command5", kCommand5);
    Command6 = newButton(this, "Command6", kCommand6);
    Command7 = newButton(this, "Command7", kCommand7);
    Command8 = newButton(this, "Command8", kCommand8);
    Command9 = newButton(this, "Command9", kCommand9);
    // Enter runs the update unless the focus is on another button, which Enter then presses.
    Command9->setDefault(true);
    Image1 = named(new QLabel, "Image1");
    // A missing picture gives a null pixmap, which leaves the label blank rather than failing.
    Image1->setPixmap(QPixmap(qs(InstallFolder() + kLogoPicture)));
    Image1->setAccessibleName(qs(kLogoName));
    // Each field is announced by its label's text.
    Label2->setBuddy(Text1);
    Label3->setBuddy(Text2);
    Label9->setBuddy(Text4);
}

void frmSetup::layOutControls()
{
    auto* connection = new QGridLayout(Frame2);
    connection->addWidget(Label1, 0, 0);
    connection->addWidget(Command1, 0, 1, Qt::AlignLeft);
    connection->addWidget(Label2, 1, 0);
    connection->addWidget(Text1, 1, 1);
    connection->addWidget(Label3, 2, 0);
    connection->addWidget(Text2, 2, 1);
    connection->addWidget(Check1, 3, 1);
    connection->setColumnStretch(1, 1);
    for (auto* box : {Text1, Text2, Text4})
        box->setMinimumWidth(kTextBoxWidth);

    auto* itemSetup = new QGridLayout(Frame3);
    // Label and button numbers are offset by one here: Label4 belongs to Command3, and so on to
    // Label7 with Command6.
    const std::pair<QLabel*, QPushButton*> steps[] = {
        {Label4, Command3}, {Label5, Command4}, {Label6, Command5}, {Label7, Command6}};
    int row = 0;
    for (const auto& [caption, command] : steps) {
        itemSetup->addWidget(caption, row, 0);
        // The row moves on only after the button is placed, so caption and button share a row:
        // Label4 and Command3 in row 0, Label7 and Command6 in row 3.
        itemSetup->addWidget(command, row++, 1);
    }
    itemSetup->setColumnStretch(0, 1);

    auto* itemFile = new QVBoxLayout(Frame4);
    itemFile->addWidget(Label10);
    // Adding the options to this layout gives them Frame4 as their common parent, which is what
    // makes checking one clear the others.
    for (auto* option : {Option1, Option2, Option3})
        itemFile->addWidget(option);
    itemFile->addSpacing(8);
    itemFile->addWidget(Label9);
    auto* browse = new QHBoxLayout;
    browse->addWidget(Text4, 1);
    browse->addWidget(Command7);
    itemFile->addLayout(browse);
    itemFile->addWidget(Check3);
    itemFile->addWidget(Check2);
    itemFile->addWidget(Label8);
    itemFile->addStretch(1);
    itemFile->addWidget(Image1, 0, Qt::AlignRight | Qt::AlignBottom);

    auto* leftColumn = new QVBoxLayout;
    leftColumn->addWidget(Frame2);
    leftColumn->addWidget(Frame3);
    auto* groups = new QHBoxLayout(Frame1);
    groups->addLayout(leftColumn, 3);
    groups->addWidget(Frame4, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command2);
    buttons->addStretch(1);
    buttons->addWidget(Command8);
    buttons->addWidget(Command9);

    auto* whole = new QVBoxLayout(this);
    whole->addWidget(Frame1);
    whole->addLayout(buttons);

    // Through the steps in their order, then the item file, then the dialog's own buttons.
    QWidget* const order[] = {Command1, Text1,   Text2,   Check1,  Command3, Command4,
                              Command5, Command6, Option1, Option2, Option3,  Text4,
                              Command7, Check3,  Check2,  Command2, Command8, Command9};
    // Links each widget to the one before it, so 18 widgets take 17 calls, the first being
    // Command1 to Text1. It must follow the layouts, because setTabOrder needs both widgets in the
    // same window.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void frmSetup::connectEvents()
{
    // A button missing from this table would do nothing when pressed, since nothing else connects
    // the clicks.
    const std::pair<QPushButton*, void (frmSetup::*)()> handlers[] = {
        {Command1, &frmSetup::Command1_Click}, {Command2, &frmSetup::Command2_Click},
        {Command3, &frmSetup::Command3_Click}, {Command4, &frmSetup::Command4_Click},
        {Command5, &frmSetup::Command5_Click}, {Command6, &frmSetup::Command6_Click},
        {Command7, &frmSetup::Command7_Click}, {Command8, &frmSetup::Command8_Click},
        {Command9, &frmSetup::Command9_Click}};
    // An error ends the event procedure and is shown; it must not reach the host's event loop.
    for (const auto& [command, handler] : handlers)
        connect(command, &QPushButton::clicked, this,
                [this, handler = handler] { RunReportingErrors([&] { (this->*handler)(); }); });
}

// Runs on each opening, not once per dialog: closing only hides the form, so text from an earlier,
// perhaps cancelled, opening is still in the boxes. They are cleared first because the code below
// fills them only from values that are not empty.
void frmSetup::Form_Load()
{
    Text1->clear();
    Text2->clear();
    Text4->clear();

    // updateStoreProperties() writes under the same URL, so both must keep using it as the section
    // name or saved values would not be found again.
    const auto section = OpenWeb()->Url();
    const auto itemFile = store::ReadItemFileSettings(section, FlagReading::TickBox);
    Check2->setChecked(itemFile.RemoveHeaders);
    Check3->setChecked(itemFile.RemoveQuotes);

    auto& state = addinState();
    const auto merchantId = store::ReadMerchantId(section, store::MerchantIdReading::Trimmed);
    const auto storedPassword = store::ReadStoredPassword(section);
    state.Password = store::ReadPasswordOrUnsaved(section);
    // With no type stored yet, Tab is taken, so a web's first opening has an option chosen.
    state.ItemFileType = itemFile.ItemFileType.empty() ? store::kTypeTab : itemFile.ItemFileType;
    state.ItemFile = itemFile.ItemFile;

    if (!merchantId.empty())
        Text1->setText(qs(merchantId));
    if (!state.Password.empty())
        Text2->setText(qs(state.Password));
    // The tick follows the stored password alone, not the text in the box. A password that was
    // left unsaved can therefore fill the box while "Save" stays clear.
    Check1->setChecked(!storedPassword.empty());
    chooseItemFileType(state.ItemFileType);
    if (!state.ItemFile.empty()) {
        Label8->setText(qs(state.ItemFile));
        Text4->setText(Label8->text());
    }
    // Every opening starts at the merchant ID, not on the button last used.
    Text1->setFocus(Qt::OtherFocusReason);
}

// Compares the name exactly. A name that matches none of the three leaves the options as they are,
// and if none is checked chosenItemFileType() then reads Tab.
void frmSetup::chooseItemFileType(const std::string& typeName)
{
    const std::pair<const char*, QRadioButton*> choices[] = {
        {store::kTypeTab, Option1}, {store::kTypeSemicolon, Option2}, {store::kTypeComma, Option3}};
    for (const auto& [name, option] : choices)
        if (typeName == name)
            option->setChecked(true);
}

// Option1 needs no test of its own: Tab is the answer both when it is checked and when no option
// is.
std::string frmSetup::chosenItemFileType() const
{
    if (Option2->isChecked())
        return store::kTypeSemicolon;
    if (Option3->isChecked())
        return store::kTypeComma;
    return store::kTypeTab;
}

void frmSetup::Command1_Click()
{
    OpenAddress(SignUpAddress(StoreBase(), ReferralValue()));
}

void frmSetup::Command2_Click()
{
    OpenAddress(HelpPath(kSetupHelp));
}

// Takes the ID and password from the boxes at the moment of the click, so this step works before
// the properties have been saved. The upload and login buttons do the same.
void frmSetup::Command3_Click()
{
    openWithHotLink(ItemDownloadAddress(StoreBase(), text(Text1), text(Text2)));
}

void frmSetup::Command4_Click()
{
    OpenAddress(HelpPath(kItemFileHelp));
}

void frmSetup::Command5_Click()
{
    openWithHotLink(ItemUploadAddress(StoreBase(), text(Text1), text(Text2)));
}

void frmSetup::Command6_Click()
{
    openWithHotLink(AdminAddress(StoreBase(), text(Text1), text(Text2)));
}

// One link object serves three buttons, so the address has to be set before each click; otherwise
// the page of the previous button would open.
void frmSetup::openWithHotLink(const std::string& address)
{
    SSHotLink1.setLinkAddress(address);
    SSHotLink1.DoClick();
}

void frmSetup::Command7_Click()
{
    CD1.Filter = kItemFileFilter;
    // When the file dialog returns false, the path already in the box stays. A chosen path reaches
    // the add-in state and the file only through Command9_Click.
    if (CD1.ShowOpen())
        Text4->setText(qs(CD1.FileName));
}

void frmSetup::Command8_Click()
{
    // The form object lives on with its edits; the next Form_Load overwrites them.
    hide();
}

// Takes one snapshot of the controls, so that the check, the file and the settings all work on the
// same values. Blanks around the merchant ID are kept here and trimmed only for comparison.
store::StoreProperties frmSetup::typedProperties() const
{
    store::StoreProperties typed;
    typed.MerchantId = text(Text1);
    typed.Password = text(Text2);
    typed.ItemFile = text(Text4);
    typed.ItemFileType = chosenItemFileType();
    typed.RemoveHeaders = TickSetting(Check2->isChecked());
    typed.RemoveQuotes = TickSetting(Check3->isChecked());
    return typed;
}

void frmSetup::Command9_Click()
{
    const auto typed = typedProperties();
    // Stays empty when the ID is unchanged or the update throws, and then MerchantIdChanged is not
    // called.
    std::optional<std::string> replacedId;
    try {
        // This return skips hide(), which is how a refused value keeps the dialog open.
        if (refusedForFile(typed))
            return;
        replacedId = updateStoreProperties(typed);
        hostApplication()->setStatusBar(kSavedFor + OpenWeb()->Url() + ".");
    } catch (const std::exception&) {
        ShowStop(kUpdateFailed, kErrorTitle);
    }
    // Reached after success and after a reported failure alike.
    hide();
    // Runs outside the try block, so an error raised here is reported by the wrapper in
    // connectEvents() and not as a failed update.
    if (replacedId)
        MerchantIdChanged(*replacedId, TrimBlanks(typed.MerchantId));
}

// A value the properties file cannot hold is refused before anything is written, and the
// dialog stays open so that the merchant can change it.
bool frmSetup::refusedForFile(const store::StoreProperties& typed)
{
    // The state of "Save" is passed along because a password that will not be written cannot be a
    // reason for refusal.
    const auto refusal = store::refusalFor(typed, Check1->isChecked(), ScramblerKey());
    if (!refusal)
        return false;
    ShowStop(*refusal, kAppTitle);
    return true;
}

// Order is the point of this method: read the old ID, queue the flags, write the file and add it
// to the web, then save the values that mirror the file. If the file step throws, the section
// keeps its former ID, password and item file, in line with the file the web had.
std::optional<std::string> frmSetup::updateStoreProperties(const store::StoreProperties& typed)
{
    auto web = OpenWeb();
    // Must be read before the new ID is set below, or there would be nothing left to compare with.
    const auto webHadId = store::ReadMerchantId(web->Url(), store::MerchantIdReading::Trimmed);
    // One commit for the whole update; what was set before a failure is still written.
    store::SectionUpdate settings(web->Url());
    // The two flags have no line in the properties file, so they are queued first and do not
    // depend on its success.
    settings.set(store::kKeyRemoveHeaders, typed.RemoveHeaders)
        .set(store::kKeyRemoveQuotes, typed.RemoveQuotes);

    auto& state = addinState();
    state.ItemFile = typed.ItemFile;
    state.ItemFileType = typed.ItemFileType;

    const bool save = Check1->isChecked();
    try {
        // Held across both the write and the add, so that no other holder of the lock can replace
        // the working copy before it has reached the web.
        const store::WorkingCopyLock lock;
        store::writeWorkingCopy(lock, typed, save, ScramblerKey());
        // Without "Save" the password is kept in memory only; with it the memory copy is emptied,
        // since file and settings now hold it.
        state.UnsavedPassword = save ? std::string() : typed.Password;
        store::addWorkingCopyToWeb(lock, *web);
    } catch (...) {
        // Writes the flags queued above, then passes the error on to Command9_Click, which shows
        // the message.
        settings.commit();
        throw;
    }

    settings.set(store::kKeyUserName, typed.MerchantId)
        .setPassword(save ? typed.Password : std::string())
        .set(store::kKeyItemFile, typed.ItemFile)
        .set(store::kKeyItemFileType, typed.ItemFileType)
        .commit();
    // A stored "10442" and a typed " 10442 " count as the same ID. A web that had no ID gives an
    // empty string, not nullopt, so its first ID is still reported as a change.
    if (TrimBlanks(typed.MerchantId) == webHadId)
        return std::nullopt;
    return webHadId;
}

// Registers the class under its name, so that form("frmSetup") can find the dialog.
TOLVARI_REGISTER_FORM(frmSetup)

} // namespace tolvari

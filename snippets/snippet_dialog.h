#pragma once
// What the snippet dialogs share: the operations every dialog calls, and SnippetDialog, the
// base form with the common controls, the remembered image fields, OK, Cancel and Help.
#include "addin_runtime/form_registry.h"
#include "snippets/snippet_reader.h"

#include <functional>
#include <optional>
#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tolvari {

// The settings section of the open web: its Url. Raises fp::HostError when no web is open.
std::string OpenWebSection();
// The open web's merchant ID without leading and trailing blanks ("" when absent).
std::string ReadMerchantId();
// The prefix followed by a number from 0 to 9999, drawn from a generator seeded now.
std::string NewImageName(const std::string& prefix);
// The browse action: ticks the dialog's Use Image box, names the dialog and its field in the
// picker request and shows the picker beside the dialog.
void RequestImage(const std::string& formName, const std::string& fieldName);
// The values of the snippet of that kind that the active page's selection is exactly; or that holds
// the caret or selection, which then becomes that whole snippet.
std::optional<SnippetValues> SelectedSnippet(SnippetKind kind);
// Pastes the text at the insertion point of the active page; on failure tells the user and
// gives false.
bool InsertSnippet(const std::string& html);

// What OK builds a snippet from, besides the dialog's own fields.
struct SnippetContext {
    std::string base;       // store service base address
    std::string merchantId;
    std::string imageName;  // empty for a dialog without image name
};

// The constants that set one snippet dialog apart.
struct SnippetDialogTraits {
    const char* formName;
    const char* caption;
    const char* helpPage;    // under the install folder, with a leading backslash
    SnippetKind kind;        // the snippet it builds, and the image name prefix of a link
};

class SnippetDialog : public AddinForm {
    Q_OBJECT
public:
    // Restores the remembered fields of the open web.
    void Form_Load() override;
    void Command4_Click(); // OK
    void Command5_Click(); // Cancel
    void Command6_Click(); // Help

    QCheckBox* const Check1;
    QPushButton* const Command4;
    QPushButton* const Command5;
    QPushButton* const Command6;
    QLabel* const Image1;
    // Shown while the dialog edits the snippet selected on the page.
    QLabel* const Label9;

protected:
    explicit SnippetDialog(const SnippetDialogTraits& traits);

    // Rows of the dialog, top to bottom, between the logo and the buttons. A row whose
    // labelName is nullptr has no label.
    std::pair<QLabel*, QLineEdit*> addTextRow(const char* labelName, const char* caption,
                                              const char* fieldName, const char* text = "");
    // A text row with a browse button that asks the picker for this field.
    std::tuple<QLabel*, QLineEdit*, QPushButton*> addImageRow(const char* labelName,
                                                              const char* caption,
                                                              const char* fieldName,
                                                              const char* buttonName);
    // A control right of the last row's field (a browse button, a list of choices).
    void addBesideLastRow(QWidget* control);
    // A list of fixed choices right of the last row's field, with no entry chosen.
    QComboBox* addChoicesBesideLastRow(const char* name, std::initializer_list<const char*> entries);
    // A control across the whole row (the Use Image box, a list, a row of buttons).
    void addWideRow(QWidget* control);
    void addButtonRow(std::initializer_list<QPushButton*> buttons);
    QFrame* addLine(const char* name);

    // The image fields remembered per web, in the order OK writes them (the first one is the
    // field the image form needs), then the key of the Use Image box.
    void rememberFields(std::vector<std::pair<const char*, QLineEdit*>> imageFields,
                        const char* tickKey);

    // Add To Cart's product check; false stops OK before anything is written.
    virtual bool readyForOk() { return true; }
    virtual std::string textForm(const SnippetContext& context) const = 0;
    virtual std::string imageForm(const SnippetContext& context) const = 0;

    static std::string textOf(const QLineEdit* field);
    static void setTextOf(QLineEdit* field, const std::string& text);

    // Tab order follows the rows, then OK, Cancel and Help; the focus opens in the first text box.
    void showEvent(QShowEvent* event) override;

    void restoreRemembered(const std::string& section);
    // The remembered fields, then, when the page's selection is a snippet of this dialog,
    // the values of that snippet.
    void loadFields(const std::string& section);
    // Puts the values of a snippet this dialog built into its fields (Use Image is set already).
    virtual void fillFrom(const SnippetValues& snippet) = 0;

private:
    void writeRemembered(const std::string& section);
    void ok();

    const SnippetDialogTraits& traits_;
    QGridLayout* rows_;
    std::vector<std::pair<const char*, QLineEdit*>> imageFields_;
    const char* tickKey_ = nullptr;
};

} // namespace tolvari

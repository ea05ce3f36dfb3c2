/*
 * Carries a snippet dialog from loading to the paste into the active page. Loading restores the
 * image fields and the tick remembered for the open web, then lets a snippet found at the page's
 * selection overwrite them. That snippet becomes the selection, so the later paste replaces it
 * rather than adding a second one. OK checks, remembers the fields, has the derived dialog build
 * the text or image form, pastes it and unloads the form if the paste succeeded. The image picker
 * learns its target from the shared picker request, as a form name and a field name rather than
 * pointers.
 */
#include "snippets/snippet_dialog.h"

#include "addin_runtime/addin_state.h"
#include "addin_runtime/frmTemp.h"
#include "addin_runtime/messages.h"
#include "addin_runtime/setting_values.h"
#include "addin_runtime/store_service.h"
#include "addin_runtime/widgets.h"
#include "platform/errors.h"
#include "platform/name_text.h"
#include "platform/objectmodel.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "platform/ui/window_placement.h"
#include "snippets/dialog_pictures.h"
#include "snippets/snippet_html.h"
#include "store/store_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvari {

namespace {

constexpr const char* kInsertFailed =
    "An error occured!  Please be sure you are working in Normal View.";
constexpr const char* kSelectImageFirst = "Please select an image first.";
constexpr const char* kPickerForm = "frmFolderList";
constexpr const char* kTickBoxName = "Check1";
constexpr const char* kOkCaption = "&OK";
constexpr const char* kCancelCaption = "&Cancel";
constexpr const char* kHelpCaption = "&Help";
constexpr const char* kUseImageCaption = "Use &Image";
constexpr const char* kBrowseTip = "Choose an image from the web";
constexpr int kDialogMinimumWidth = 380;
constexpr const char* kReplacesSelection = "OK will replace the selected snippet.";

std::string otherMerchantIdNote(const std::string& snippetId, const std::string& webId)
{
    return std::string(kReplacesSelection) + " The selected snippet carries the merchant ID " + snippetId +
           "; OK builds it with this web's merchant ID " + webId + ".";
}

// The picker opens beside the asking dialog, on its screen, leaving the field it fills in view.
void placeBesideCaller(QWidget& picker, const QWidget& caller, const QWidget& field)
{
    // A widget's own position is relative to its parent. The field is mapped to screen coordinates
    // so that it can be compared with the dialog's frame and the screen's available area.
    const QRect fieldArea(field.mapToGlobal(QPoint(0, 0)), field.size());
    const QRect place = fp::ui::placeBeside(caller.frameGeometry(), fieldArea, picker.frameGeometry().size(),
                                            caller.screen()->availableGeometry());
    picker.move(place.topLeft());
}

QLabel* newLogo(QWidget* parent)
{
    auto* logo = named(new QLabel(parent), "Image1");
    logo->setPixmap(LogoPicture());
    logo->setAccessibleName(qs(kLogoName));
    return logo;
}

} // namespace

// ---- Shared operations ----------------------------------------------------------------

std::string OpenWebSection()
{
    return OpenWeb()->Url();
}

std::string ReadMerchantId()
{
    return store::ReadMerchantId(OpenWebSection(), store::MerchantIdReading::Trimmed);
}

std::string NewImageName(const std::string& prefix)
{
    fp::RandomGenerator generator;
    generator.Randomize(fp::clock().secondsSinceMidnight());
    return ImageNameFor(prefix, generator.Rnd());
}

void RequestImage(const std::string& formName, const std::string& fieldName)
{
    auto& request = addinState().Picker;
    request.FromLocalFile = 0;
    // Without a caller the tick and the placement are skipped, but the request is still filled in
    // and the picker still shown. Ticking the box matters because ok() builds the image form just
    // when Check1 is checked; a picked image would otherwise go unused.
    auto* caller = existingForm(formName);
    if (caller)
        if (auto* useImage = caller->findChild<QCheckBox*>(qs(kTickBoxName)))
            useImage->setChecked(true);
    // The request is complete before the picker is fetched and shown, so it can be read from the
    // moment the picker appears.
    request.CallerForm = formName;
    request.CallerField = fieldName;
    auto& picker = form(kPickerForm);
    if (caller)
        if (const auto* field = caller->findChild<QLineEdit*>(qs(fieldName)))
            placeBesideCaller(picker, *caller, *field);
    picker.show();
    picker.raise();
}

// The dialog's snippet that holds the caret or selection, made the selection whole. A caret at a
// snippet's edge is beside it, not in it: the caret after a snippet just inserted inserts another.
std::optional<SnippetValues> SelectSnippetAround(const SnippetReader& reader, SnippetKind kind,
                                                 const fp::TextRange& range, std::size_t length)
{
    const auto page = hostApplication()->ActiveDocument()->createTextRange();
    const std::size_t start = range.pageOffset();
    // Offsets count within the page's HTML text. For a snippet from 10 to 50, a caret at 11 to 49
    // is inside it, while 10 and 50 are its edges. A selection of 5 characters at 10 lies within
    // it, since 15 <= 50; one at 48 does not, since 53 > 50. The first snippet that fits ends the
    // search.
    for (const auto& found : reader.find(page->htmlText()))
        if (found.kind == kind && (length == 0 ? found.begin < start && start < found.end
                                              : found.begin <= start && start + length <= found.end)) {
            // Widens the selection to the whole snippet, so that InsertSnippet, which pastes over
            // the current selection, replaces it completely.
            page->select(found.begin, found.end);
            return found.values;
        }
    return std::nullopt;
}

std::optional<SnippetValues> SelectedSnippet(SnippetKind kind)
{
    try {
        const auto selection = hostApplication()->ActiveDocument()->selection();
        const auto range = std::dynamic_pointer_cast<fp::TextRange>(selection->createRange());
        // The selection's range need not be a text range; the cast then gives null and there is no
        // snippet to edit.
        if (!range)
            return std::nullopt;
        const std::string selected = range->htmlText();
        const SnippetReader reader(StoreBase());
        // A selection that reads as exactly one snippet is used as it stands, without touching the
        // page's selection. A bare caret has no text to read and goes straight to the search
        // around it, as does a selection that covers part of a snippet.
        if (auto exact = selected.empty() ? std::nullopt : reader.read(kind, selected))
            return exact;
        return SelectSnippetAround(reader, kind, *range, selected.size());
    } catch (const fp::HostError&) {
        return std::nullopt; // no page open, or none in a view of its text: nothing is selected
    }
}

bool InsertSnippet(const std::string& html)
{
    try {
        const auto document = hostApplication()->ActiveDocument();
        // A missing document, a missing selection and a range that is not text all end as a null
        // range. They fall through to the same message as an exception, and the false result makes
        // ok() keep the dialog open.
        const auto selection = document ? document->selection() : nullptr;
        const auto range =
            selection ? std::dynamic_pointer_cast<fp::TextRange>(selection->createRange()) : nullptr;
        if (range) {
            range->pasteHTML(html);
            return true;
        }
    } catch (const std::exception&) {
        // Every failure of the insertion takes the one message below.
    }
    ShowStop(kInsertFailed, kAppTitle);
    return false;
}

// ---- SnippetDialog --------------------------------------------------------------------

SnippetDialog::SnippetDialog(const SnippetDialogTraits& traits)
    : AddinForm(traits.formName),
      Check1(named(new QCheckBox(qs(kUseImageCaption), this), kTickBoxName)),
      Command4(newButton(this, "Command4", kOkCaption)),
      Command5(newButton(this, "Command5", kCancelCaption)),
      Command6(newButton(this, "Command6", kHelpCaption)),
      Image1(newLogo(this)),
      Label9(newLabel(this, "Label9", "")),
      traits_(traits),
      rows_(new QGridLayout)
{
    // The traits are kept by reference, so a derived dialog must pass an object that outlives it.
    setWindowTitle(qs(traits.caption));
    setMinimumWidth(kDialogMinimumWidth);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (auto* button : {Command4, Command5, Command6})
        buttons->addWidget(button);
    auto* page = new QVBoxLayout(this);
    page->addWidget(Image1);
    // The note naming both merchant IDs is far longer than the dialog is wide, so the label wraps.
    // It stays hidden until loadFields finds a snippet.
    Label9->setWordWrap(true);
    Label9->hide();
    page->addWidget(Label9);
    // The grid was created without a parent; adding it here gives it to the page layout, which
    // owns it from now on. It is still empty, and the rows added later appear in this place.
    page->addLayout(rows_);
    page->addStretch();
    page->addLayout(buttons);
    Command4->setDefault(true);
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
}

std::pair<QLabel*, QLineEdit*> SnippetDialog::addTextRow(const char* labelName, const char* caption,
                                                         const char* fieldName, const char* text)
{
    auto* field = named(new QLineEdit(qs(text), this), fieldName);
    // Read before the field is added, because adding makes the grid grow, and the label must land
    // in the same row. Qt counts one row in an empty grid, so the first field goes to row 1 and
    // row 0 stays empty.
    const int row = rows_->rowCount();
    rows_->addWidget(field, row, 1);
    if (!labelName)
        return {nullptr, field};
    auto* label = newLabel(this, labelName, caption);
    // The buddy lets the mnemonic in the label's caption move the focus to the field.
    label->setBuddy(field);
    rows_->addWidget(label, row, 0);
    return {label, field};
}

std::tuple<QLabel*, QLineEdit*, QPushButton*> SnippetDialog::addImageRow(const char* labelName,
                                                                         const char* caption,
                                                                         const char* fieldName,
                                                                         const char* buttonName)
{
    auto [label, field] = addTextRow(labelName, caption, fieldName);
    auto* browse = named(new QPushButton(this), buttonName);
    browse->setIcon(FolderIcon());
    browse->setToolTip(qs(kBrowseTip));
    // In a Qt dialog an auto-default button takes Enter while it has the focus. Switched off here,
    // Enter stays with OK, the default button.
    browse->setAutoDefault(false);
    // Stays the picture's size when a list of choices widens the column.
    browse->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Must follow addTextRow directly: the button goes to whichever row is last at this moment.
    addBesideLastRow(browse);
    // The connection keeps the fieldName pointer, not a copy of the text, so the name must live as
    // long as the dialog, as a string literal does.
    connect(browse, &QPushButton::clicked, this, [this, fieldName] {
        RunReportingErrors([this, fieldName] { RequestImage(traits_.formName, fieldName); });
    });
    return {label, field, browse};
}

void SnippetDialog::addBesideLastRow(QWidget* control)
{
    rows_->addWidget(control, rows_->rowCount() - 1, 2);
}

QComboBox* SnippetDialog::addChoicesBesideLastRow(const char* name,
                                                  std::initializer_list<const char*> entries)
{
    auto* list = named(new QComboBox(this), name);
    for (const char* entry : entries)
        list->addItem(qs(entry));
    // Qt makes the first entry current when it is added to an empty list, so the choice is cleared
    // after filling, not before.
    list->setCurrentIndex(-1);
    addBesideLastRow(list);
    return list;
}

void SnippetDialog::addWideRow(QWidget* control)
{
    // Spans the three columns: label, field and the control beside the field.
    rows_->addWidget(control, rows_->rowCount(), 0, 1, 3);
}

void SnippetDialog::addButtonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    for (auto* button : buttons) {
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    row->addStretch();
    // The row enters the grid as a nested layout and not as a widget, which is why showEvent has
    // to descend into layouts to find these buttons.
    rows_->addLayout(row, rows_->rowCount(), 0, 1, 3);
}

QFrame* SnippetDialog::addLine(const char* name)
{
    auto* line = named(new QFrame(this), name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    addWideRow(line);
    return line;
}

void SnippetDialog::rememberFields(std::vector<std::pair<const char*, QLineEdit*>> imageFields,
                                   const char* tickKey)
{
    // A derived dialog must call this with at least one field before it is loaded or confirmed.
    // The tick key is null until then, and ok() takes the first entry as the image that the image
    // form needs.
    imageFields_ = std::move(imageFields);
    tickKey_ = tickKey;
}

std::string SnippetDialog::textOf(const QLineEdit* field)
{
    // An image field may hold a file name that is not UTF-8, picked from the web.
    return fp::bytesFromText(field->text());
}

void SnippetDialog::setTextOf(QLineEdit* field, const std::string& text)
{
    // Expects UTF-8. Remembered image names, which may be other bytes, are restored through
    // fp::textFromBytes instead.
    field->setText(QString::fromStdString(text));
}

void SnippetDialog::showEvent(QShowEvent* event)
{
    // The order is gathered from the grid, row by row and left to right, because Qt's default tab
    // order follows the creation of the widgets and not their place. Labels and lines take no
    // focus and are left out. The lambda receives itself as self, since a lambda cannot call
    // itself by name.
    std::vector<QWidget*> order;
    const auto collect = [&order](QLayoutItem* item, const auto& self) -> void {
        if (!item)
            return;
        // A row across the columns is found at each of them.
        auto* widget = item->widget();
        if (widget && widget->focusPolicy() != Qt::NoFocus &&
            std::find(order.begin(), order.end(), widget) == order.end())
            order.push_back(widget);
        if (auto* inner = item->layout())
            for (int i = 0; i < inner->count(); ++i)
                self(inner->itemAt(i), self);
    };
    for (int row = 0; row < rows_->rowCount(); ++row)
        for (int column = 0; column < rows_->columnCount(); ++column)
            collect(rows_->itemAtPosition(row, column), collect);
    // These three stand in a layout outside the grid, so the walk above does not meet them.
    order.insert(order.end(), {Command4, Command5, Command6});
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    // The author types at once: the focus opens in the first text box, not on OK.
    const auto firstTextBox = std::find_if(order.begin(), order.end(), [](QWidget* widget) {
        return qobject_cast<QLineEdit*>(widget) != nullptr;
    });
    if (firstTextBox != order.end())
        (*firstTextBox)->setFocus(Qt::OtherFocusReason);
    AddinForm::showEvent(event);
}

void SnippetDialog::Form_Load()
{
    RunReportingErrors([this] { loadFields(OpenWebSection()); });
}

void SnippetDialog::loadFields(const std::string& section)
{
    // The remembered values come first so that those of a selected snippet win. Without a selected
    // snippet they stay as restored, and the note is hidden again in case an earlier load had
    // shown it.
    restoreRemembered(section);
    const auto snippet = SelectedSnippet(traits_.kind);
    Label9->setVisible(snippet.has_value());
    if (!snippet)
        return;
    Check1->setChecked(snippet->imageForm);
    fillFrom(*snippet);
    // The ID found in the snippet serves the note alone; ok() reads the web's ID again and builds
    // with that. When the two differ, the user is told before OK changes it.
    const std::string webId = ReadMerchantId();
    Label9->setText(qs(snippet->merchantId == webId ? kReplacesSelection
                                                    : otherMerchantIdNote(snippet->merchantId, webId)));
}

void SnippetDialog::restoreRemembered(const std::string& section)
{
    fp::Settings settings;
    // An absent key yields the empty default and so clears the field, which makes repeated loads
    // give the same result. Fields outside this list, such as a link text, keep what was typed.
    // The conversion from bytes is the counterpart of textOf, so names that are not UTF-8 survive
    // being saved and restored.
    for (const auto& [key, field] : imageFields_)
        field->setText(fp::textFromBytes(settings.GetSetting(kAppName, section, key, "")));
    Check1->setChecked(TickFromSetting(settings.GetSetting(kAppName, section, tickKey_, "0")));
}

void SnippetDialog::writeRemembered(const std::string& section)
{
    // Gathered first and saved in one call: the image fields in the order they were registered,
    // then the tick.
    std::vector<std::pair<std::string, std::string>> remembered;
    for (const auto& [key, field] : imageFields_)
        remembered.emplace_back(key, textOf(field));
    remembered.emplace_back(tickKey_, TickSetting(Check1->isChecked()));
    fp::Settings().SaveSettings(kAppName, section, remembered);
}

void SnippetDialog::Command4_Click()
{
    RunReportingErrors([this] { ok(); });
}

void SnippetDialog::ok()
{
    if (!readyForOk())
        return;
    // Comes before the image check and the paste, so the fields are remembered even when one of
    // these stops OK.
    writeRemembered(OpenWebSection());
    SnippetContext context{StoreBase(), ReadMerchantId(), {}};
    // A kind without a prefix gives null, and the image name then stays empty.
    if (const char* prefix = ImagePrefixOf(traits_.kind))
        context.imageName = NewImageName(prefix);
    std::string snippet;
    if (!Check1->isChecked()) {
        snippet = textForm(context);
    } else {
        QLineEdit* image = imageFields_.front().second;
        // The image form cannot do without its first image. The dialog stays open with the focus
        // in that field, and nothing is pasted.
        if (image->text().isEmpty()) {
            ShowStop(kSelectImageFirst, kAppTitle);
            image->setFocus();
            return;
        }
        snippet = imageForm(context);
    }
    // After a failed paste the form stays loaded, so the user can place the caret elsewhere and
    // try again without typing anew.
    if (InsertSnippet(snippet))
        unloadForm(traits_.formName);
}

void SnippetDialog::Command5_Click()
{
    // Hides the form without unloading it or saving anything, unlike OK after a successful paste.
    hide();
}

void SnippetDialog::Command6_Click()
{
    RunReportingErrors([this] { OpenAddress(HelpPath(traits_.helpPage)); });
}

} // namespace tolvari

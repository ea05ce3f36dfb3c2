/*
 * Builds the form in its constructor: the controls with their object names, then the layouts that
 * take them in, then the connections that write each event to Label1 through log. Two buttons act
 * on the form itself, one deleting it and one hiding it.
 */
#include "host/testaddin/test_form.h"

#include <QPixmap>
#include <QVBoxLayout>

namespace {

QIcon swatch(Qt::GlobalColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// The object name is how a control can be found from outside, so it matches the member's name.
template <typename Widget, typename... Args>
Widget* named(const char* name, Args&&... args)
{
    auto* widget = new Widget(std::forward<Args>(args)...);
    widget->setObjectName(name);
    return widget;
}

} // namespace

TestForm::TestForm()
{
    setObjectName("frmTestForm");
    setWindowTitle("Test Form");
    Text1 = named<QLineEdit>("Text1");
    Text2 = named<QLineEdit>("Text2");
    Text2->setEchoMode(QLineEdit::Password);
    Check1 = named<QCheckBox>("Check1", "&Bold");
    Frame1 = named<QGroupBox>("Frame1", "Size");
    Option1 = named<QRadioButton>("Option1", "&Small");
    Option2 = named<QRadioButton>("Option2", "&Large");
    Option1->setChecked(true);
    Combo1 = named<QComboBox>("Combo1");
    Combo1->addItems({"Tab", "Semicolon", "Comma"});
    Command1 = named<QPushButton>("Command1", "&Echo");
    Command2 = named<QPushButton>("Command2", "&Never");
    // Stays disabled, so a click on it has no effect.
    Command2->setEnabled(false);
    Command3 = named<QPushButton>("Command3", "&Unload");
    Command4 = named<QPushButton>("Command4", "&Hide");
    Label1 = named<QLabel>("Label1");
    Label2 = named<QLabel>("Label2", "hidden label");
    Label2->setVisible(false);
    images_.add("root", swatch(Qt::blue));
    images_.add("folder", swatch(Qt::yellow));
    images_.add("ofolder", swatch(Qt::darkYellow));
    images_.add("file", swatch(Qt::gray));
    Tree1 = named<fp::ui::KeyedTree>("Tree1");
    Tree1->setImageList(&images_);
    // A parent has to be added before the nodes that name its key.
    Tree1->addNode({}, "R", "web", "root");
    Tree1->addNode("R", "R/a", "a", "folder", "ofolder");
    Tree1->addNode("R/a", "R/a/x.gif", "x.gif", "file");
    // A node without a key, beside the keyed ones.
    Tree1->addNode("R", std::nullopt, "index.htm", "file");
    Tree1->findByKey("R")->setExpanded(true);

    // Radio buttons exclude each other within one parent, which the frame becomes through its
    // layout.
    auto* frameLayout = new QVBoxLayout(Frame1);
    frameLayout->addWidget(Option1);
    frameLayout->addWidget(Option2);
    // The controls were made without a parent; adding them here makes them children of the form,
    // which then deletes them.
    auto* layout = new QVBoxLayout(this);
    for (QWidget* widget : std::initializer_list<QWidget*>{Text1, Text2, Check1, Frame1, Combo1, Command1, Command2,
                                                           Command3, Command4, Label1, Label2, Tree1})
        layout->addWidget(widget);

    // textEdited comes from typing and not from setText, so text set by code is not logged.
    connect(Text1, &QLineEdit::textEdited, this, [this](const QString& text) { log("Text1_Change:" + text); });
    // The state is logged as a number: Check1_Click:1 once ticked, Check1_Click:0 once cleared.
    connect(Check1, &QCheckBox::clicked, this, [this] { log(QString("Check1_Click:%1").arg(Check1->isChecked())); });
    connect(Option2, &QRadioButton::clicked, this, [this] { log("Option2_Click"); });
    connect(Combo1, &QComboBox::activated, this, [this](int index) { log(QString("Combo1_Click:%1").arg(index)); });
    connect(Command1, &QPushButton::clicked, this, [this] {
        log("Command1_Click:" + Text1->text());
        Text2->setFocus();
    });
    // The form goes when control is back in the event loop, after the click has been handled.
    // Command4 merely hides it, which keeps its log.
    connect(Command3, &QPushButton::clicked, this, [this] { deleteLater(); });
    connect(Command4, &QPushButton::clicked, this, [this] { hide(); });
    connect(Tree1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        log("Tree1_NodeClick:" + Tree1->fullPath(item));
    });
}

void TestForm::log(const QString& line)
{
    // The first line goes in without a line break before it.
    Label1->setText(Label1->text().isEmpty() ? line : Label1->text() + "\n" + line);
}

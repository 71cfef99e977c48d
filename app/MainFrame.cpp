/*
 * Builds the widget tree of the main window in one constructor run: the main tab control with its
 * five pages, the start page with toolbar and stacked panels, and the editor page split into an
 * editor area and message tabs. Small helpers create pages, menu actions, tool buttons and form
 * captions, giving them a built-in text and, where there is one, the number of a language text.
 * TForm1 addresses the main pages and the start panels by index, so the order in which they are
 * added here matters. The widgets hang in Qt's parent tree, which owns them; the struct keeps
 * plain pointers.
 */
#include "app/MainFrame.h"

#include "compiler/BuildErrorGrid.h"
#include "core/Localise.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The page is created without a parent because addTab takes it over. Its tab index is the number
// of pages added before it, so moving a call of this helper changes the index.
QWidget* page(QTabWidget* tabs, const char* name, int textId, const char* design)
{
    auto* w = new QWidget;
    w->setObjectName(QLatin1String(name));
    core::setTextId(w, textId);
    tabs->addTab(w, QLatin1String(design));
    return w;
}

QAction* action(QMenu* menu, const char* name, int textId, const char* design, QKeySequence shortcut = {})
{
    auto* a = new QAction(QLatin1String(design), menu);
    a->setObjectName(QLatin1String(name));
    core::setTextId(a, textId);
    // The default argument is an empty sequence, which leaves the action without a shortcut.
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    menu->addAction(a);
    return a;
}

QToolButton* button(QWidget* parent, const char* name, int textId, const char* design)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(QLatin1String(design));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A textId of 0 means that the button has no language text, as for the "?" and "Help" buttons;
    // they keep the text given here.
    if (textId)
        core::setTextId(b, textId);
    return b;
}

QLabel* caption(QWidget* parent, int textId, const char* design)
{
    auto* l = new QLabel(QLatin1String(design), parent);
    core::setTextId(l, textId);
    return l;
}

} // namespace

MainFrame::MainFrame(QWidget* parent)
{
    root = new QWidget(parent);
    root->setObjectName(QStringLiteral("frame"));
    auto* rootLayout = new QVBoxLayout(root);
    rootLayout->setContentsMargins(0, 0, 0, 0);

    AdvOfficePager1 = new QTabWidget(root);
    AdvOfficePager1->setObjectName(QStringLiteral("AdvOfficePager1"));
    rootLayout->addWidget(AdvOfficePager1);
    // The five calls must follow the order of MainFrame::Page. The object numbers do not:
    // AdvOfficePage9 is added fourth and gets index 3 (OperandPage), AdvOfficePage8 is added fifth
    // and gets index 4 (SimulationPage).
    AdvOfficePage1 = page(AdvOfficePager1, "AdvOfficePage1", 1, "Start");
    AdvOfficePage2 = page(AdvOfficePager1, "AdvOfficePage2", 2, "Ladder Editor");
    AdvOfficePage3 = page(AdvOfficePager1, "AdvOfficePage3", 3, "Developer");
    AdvOfficePage9 = page(AdvOfficePager1, "AdvOfficePage9", 201, "Operand Table");
    AdvOfficePage8 = page(AdvOfficePager1, "AdvOfficePage8", 483, "Simulation");
    // Hiding a tab keeps its index, so the enum stays valid for the pages after it.
    // TForm1::setSimulationAvailable can show the simulation tab later; it must therefore exist
    // from the start.
    AdvOfficePager1->setTabVisible(DeveloperPage, false);
    AdvOfficePager1->setTabVisible(SimulationPage, false);

    // Start page: toolbar, then the two panels at one place.
    auto* startLayout = new QVBoxLayout(AdvOfficePage1);
    auto* toolbar = new QHBoxLayout;
    startLayout->addLayout(toolbar);
    projectsButton = button(AdvOfficePage1, "AdvGlowButtonProje", 158, "Project");
    projectMenu = new QMenu(projectsButton);
    projectMenu->setObjectName(QStringLiteral("ProjeMenu"));
    Sonalmprojeler1 = action(projectMenu, "Sonalmprojeler1", 159, "Recent Projects");
    Yeniproje1 = action(projectMenu, "Yeniproje1", 160, "New Project", QKeySequence(QStringLiteral("Ctrl+N")));
    Projeac1 = action(projectMenu, "Projeac1", 161, "Open Project", QKeySequence(QStringLiteral("Ctrl+O")));
    Kaydet1 = action(projectMenu, "Kaydet1", 496, "Save", QKeySequence(QStringLiteral("Ctrl+S")));
    Farklikaydet1 = action(projectMenu, "Farklikaydet1", 371, "Save As");
    PLCdenyukle1 = action(projectMenu, "PLCdenyukle1", 162, "Upload from PLC");
    Projezellikleri1 = action(projectMenu, "Projezellikleri1", 163, "Project Properties");
    Sonprojeac1 = action(projectMenu, "Sonprojeac1", 586, "Reopen Last Working Copy");
    projectMenu->addSeparator();
    Uploadetkin1 = action(projectMenu, "Uploadetkin1", 516, "upload etkin");
    // A checkable action flips its own mark before it emits triggered. TForm1::connectFrame relies
    // on that and flips the mark back before it runs the command.
    Uploadetkin1->setCheckable(true);
    projectsButton->setMenu(projectMenu);
    projectsButton->setPopupMode(QToolButton::InstantPopup);
    toolbar->addWidget(projectsButton);

    programButton = button(AdvOfficePage1, "AdvGlowButtonProgram", 164, "Program");
    programMenu = new QMenu(programButton);
    programMenu->setObjectName(QStringLiteral("ProgramMenu"));
    Firmwarekontrol1 = action(programMenu, "Firmwarekontrol1", 169, "PLC Firmware Version Check");
    Firmwaredosya1 = action(programMenu, "Firmwaredosya1", 720, "PLC Firmware from File");
    Hakkinda1 = action(programMenu, "Hakkinda1", 170, "About");
    Programdili1 = action(programMenu, "Programdili1", 282, "Language");
    programButton->setMenu(programMenu);
    programButton->setPopupMode(QToolButton::InstantPopup);
    toolbar->addWidget(programButton);

    closeButton = button(AdvOfficePage1, "AdvGlowButtonKapat", 165, "Close");
    toolbar->addWidget(closeButton);
    toolbar->addStretch(1);
    AdvGlowButton39 = button(AdvOfficePage1, "AdvGlowButton39", 0, "?");
    AdvGlowButton38 = button(AdvOfficePage1, "AdvGlowButton38", 0, "Help");
    toolbar->addWidget(AdvGlowButton39);
    toolbar->addWidget(AdvGlowButton38);

    // The stack shows one panel at a time, chosen by index: the recent list is added first and is
    // 0, the properties panel is 1. TForm1 switches with these numbers.
    startPanels = new QStackedWidget(AdvOfficePage1);
    startPanels->setObjectName(QStringLiteral("startPanels"));
    startLayout->addWidget(startPanels, 1);

    auto* recentScroll = new QScrollArea(startPanels);
    HTMLabel1 = new QLabel;
    HTMLabel1->setObjectName(QStringLiteral("HTMLabel1"));
    HTMLabel1->setTextFormat(Qt::RichText);
    HTMLabel1->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // Links can be followed by mouse and keyboard. As the label is not set to open links itself, a
    // click arrives as linkActivated, which TForm1 handles.
    HTMLabel1->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    recentScroll->setWidget(HTMLabel1);
    // The label grows with the scroll area, so its top-left alignment places a short list in the
    // corner of the whole area.
    recentScroll->setWidgetResizable(true);
    startPanels->addWidget(recentScroll);

    propertiesPanel = new QWidget(startPanels);
    propertiesPanel->setObjectName(QStringLiteral("propertiesPanel"));
    auto* form = new QFormLayout(propertiesPanel);
    fileLocation = new QLabel(propertiesPanel);
    fileLocation->setObjectName(QStringLiteral("fileLocation"));
    // Plain text keeps characters of a path such as & or < from being read as markup, which a
    // label's automatic format could do.
    fileLocation->setTextFormat(Qt::PlainText);
    form->addRow(caption(propertiesPanel, 172, "File Location"), fileLocation);
    DBEdit1 = new QLineEdit(propertiesPanel);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    // The limit holds for typed text and for text set by the program: a longer value read from the
    // project is cut to 255 characters in the field.
    DBEdit1->setMaxLength(255);
    form->addRow(caption(propertiesPanel, 175, "Project Name"), DBEdit1);
    DBEdit2 = new QLineEdit(propertiesPanel);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBEdit2->setMaxLength(250);
    form->addRow(caption(propertiesPanel, 173, "Author"), DBEdit2);
    createdField = new QLineEdit(propertiesPanel);
    createdField->setObjectName(QStringLiteral("DBEditOlustur"));
    // Read-only, since the date is filled in from the project; the same holds for the revision
    // date and the revision number below.
    createdField->setReadOnly(true);
    form->addRow(caption(propertiesPanel, 176, "Created On"), createdField);
    revisedField = new QLineEdit(propertiesPanel);
    revisedField->setObjectName(QStringLiteral("DBEditSonRevizyon"));
    revisedField->setReadOnly(true);
    form->addRow(caption(propertiesPanel, 177, "Last Revised On"), revisedField);
    revisionField = new QLineEdit(propertiesPanel);
    revisionField->setObjectName(QStringLiteral("DBEditRevizyon"));
    revisionField->setReadOnly(true);
    form->addRow(caption(propertiesPanel, 178, "Revision"), revisionField);
    DBMemo1 = new QPlainTextEdit(propertiesPanel);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    form->addRow(caption(propertiesPanel, 179, "Notes"), DBMemo1);
    DBEdit3 = new QLineEdit(propertiesPanel);
    DBEdit3->setObjectName(QStringLiteral("DBEdit3"));
    // The stored password is cut to the same 10 characters in TForm1::loadProjectProperties; the
    // two numbers belong together.
    DBEdit3->setMaxLength(10);
    // The echo mode changes what is drawn, not the content: text() still returns the characters,
    // and these are what gets stored.
    DBEdit3->setEchoMode(QLineEdit::Password);
    form->addRow(caption(propertiesPanel, 180, "Upload Password"), DBEdit3);
    AdvOfficeCheckBox1 = new QCheckBox(QStringLiteral("Show characters"), propertiesPanel);
    AdvOfficeCheckBox1->setObjectName(QStringLiteral("AdvOfficeCheckBox1"));
    core::setTextId(AdvOfficeCheckBox1, 585);
    // The empty label puts the check box in the field column, directly under the password it
    // belongs to.
    form->addRow(QString(), AdvOfficeCheckBox1);
    startPanels->addWidget(propertiesPanel);

    // Editor page: the editor's area and, below it, the message area.
    auto* editorLayout = new QVBoxLayout(AdvOfficePage2);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Vertical, AdvOfficePage2);
    editorLayout->addWidget(split);
    editorArea = new QWidget(split);
    editorArea->setObjectName(QStringLiteral("editorArea"));
    split->addWidget(editorArea);
    AdvOfficePager2 = new QTabWidget(split);
    AdvOfficePager2->setObjectName(QStringLiteral("AdvOfficePager2"));
    split->addWidget(AdvOfficePager2);
    // The stretch factors divide the height when the window is resized: of 500 extra pixels about
    // 400 go to the editor area and 100 to the message tabs.
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    // TForm1 selects the status and error pages by their widget pointers, so the order of these
    // three tabs affects only how they appear.
    AdvOfficePage5 = page(AdvOfficePager2, "AdvOfficePage5", 202, "Find Results");
    AdvOfficePage6 = page(AdvOfficePager2, "AdvOfficePage6", 203, "Status");
    AdvOfficePage7 = page(AdvOfficePager2, "AdvOfficePage7", 434, "Build Errors");
    auto* logLayout = new QVBoxLayout(AdvOfficePage6);
    logLayout->setContentsMargins(0, 0, 0, 0);
    Memo1 = new QPlainTextEdit(AdvOfficePage6);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // The user cannot type here; lines come from TForm1::MesajYaz, which appends them.
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    logLayout->addWidget(Memo1);
    auto* errorLayout = new QVBoxLayout(AdvOfficePage7);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    AdvStringGrid1 = new compiler::BuildErrorGrid(AdvOfficePage7);
    AdvStringGrid1->setObjectName(QStringLiteral("AdvStringGrid1"));
    errorLayout->addWidget(AdvStringGrid1);
}

/*
 * Builds and runs a modal dialog that shows a rack of modules on top, a catalogue of modules to
 * add at the lower left, and tabbed settings pages for the selected module beside it. The rack
 * grid is also the selection state: hidden and visible cells in its current column supply the
 * model and slot that the handlers pass to hw_. Edits go from a grid callback to hw_, and where
 * the shown page may have changed it is read again. TabloRefresh must therefore run before
 * SeciliModulGoster, which picks the page by the selected model. Database errors raised in
 * callbacks end in safely.
 */
#include "hwconfig/Tfrm_konfig.h"

#include "core/TDM1.h"
#include "hwconfig/ConfigGrid.h"
#include "platform/db/Database.h"
#include "platform/prompts/Prompts.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using core::TXT;

namespace hwconfig {

namespace {

// Column 0 is a margin, column 1 holds slot 0, and slots 1 to 16 take the odd columns 3 to 33 with
// narrow spacers between them. Slot 16 gives 2 * 16 + 1 = 33, the last of the 34 columns, so more
// slots need more columns here and a wider range check in TabloRefresh.
constexpr int kRackColumns = 34;
// The model row is hidden from the user but carries the number that selectedModel reads back, so
// it has to be filled together with the visible rows.
constexpr int kRackPictureRow = 0, kRackNameRow = 1, kRackSlotRow = 2, kRackModelRow = 3;
inline int rackColumn(int slot) { return slot == 0 ? 1 : 2 * slot + 1; }

// Indexed by page number, in step with kGridColumns and the page constants. A new page needs an
// entry at the same position in both tables and in the captions array of firstShow.
const char* const kGridNames[kPageCount] = {
    "AdvStringGrid3", "AdvStringGrid4", "AdvStringGrid5", "AdvStringGrid6", "AdvStringGrid7",
    "AdvStringGrid8", "AdvStringGrid15", "AdvStringGrid9", "AdvStringGrid10", "AdvStringGrid11",
    "AdvStringGrid12", "AdvStringGrid13", "AdvStringGrid14", "AdvStringGrid16"};
// The counts include columns the user does not see: the first three pages have 4 columns but 3
// headers, the fourth being the hidden key that a label edit is stored under.
const int kGridColumns[kPageCount] = {4, 4, 4, 10, 7, 9, 9, 4, 4, 4, 4, 11, 4, 9};

// The group captions of the catalogue list, written upwards.
class RotatedCaption : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Column 0 is drawn by hand, the others by the base class. Moving the origin to the bottom
    // left corner and turning by -90 degrees makes x run up the cell and y run to the right, which
    // is why the text rectangle takes the cell's height as its width. A cell 28 wide and 120 high
    // gets a text area of 120 by 28.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() != 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The translation, rotation and font must not reach the cells painted next with the same
        // painter, hence the save and restore pair.
        painter->save();
        painter->fillRect(option.rect, option.palette.button());
        painter->translate(option.rect.left(), option.rect.bottom());
        painter->rotate(-90);
        QFont f = option.font;
        f.setBold(true);
        painter->setFont(f);
        painter->drawText(QRect(0, 0, option.rect.height(), option.rect.width()), Qt::AlignCenter, index.data().toString());
        painter->restore();
    }
};

} // namespace

// With CustomizeWindowHint only the hints listed here are applied, so the title bar comes without
// a close button. FormCreate builds the widgets without reading the project; that waits until the
// dialog is shown.
Tfrm_konfig::Tfrm_konfig(core::TDM1& dm, platform::Prompts& prompts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), dm_(dm), prompts_(prompts), hw_(dm, prompts)
{
    FormCreate();
}

// Runs a handler and turns a db::Error into a message box. Other exception types pass through. The
// work done before the throw is not rolled back here.
void Tfrm_konfig::safely(const std::function<void()>& f)
{
    try {
        f();
    } catch (const db::Error& e) {
        // The refresh methods set a wait cursor and take it off only at their normal end, so an
        // exception would leave it on while the message is shown. With no override cursor set,
        // this call does nothing.
        QApplication::restoreOverrideCursor();
        prompts_.message(e.message(), platform::Prompts::Icon::Error);
    }
}

// ---- Creation -------------------------------------------------------------------------------

QWidget* Tfrm_konfig::pageWidget(int page, ConfigGrid* grid, QWidget* extra)
{
    // The layout gives the grid and the optional extra row a parent, and addTab later takes over
    // the page, so none of them is deleted by hand.
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(2, 2, 2, 2);
    l->addWidget(grid, 1);
    if (extra)
        l->addWidget(extra);
    // From here on the grid is reached through its page number. The loops in FormCreate and the
    // refresh methods rely on every slot of grids being filled before they run.
    grids[page] = grid;
    return w;
}

// Creates the widgets once and wires the callbacks. The order matters: the pages must exist before
// callbacks are attached to them, and the callbacks must be attached before the loop near the end
// wraps them in error handling. Most texts set here are replaced by firstShow.
void Tfrm_konfig::FormCreate()
{
    setObjectName(QStringLiteral("frm_konfig"));
    setFixedSize(994, 589);
    setModal(true);

    AdvStringGrid1 = new QTableWidget(4, kRackColumns, this);
    AdvStringGrid1->setObjectName(QStringLiteral("AdvStringGrid1"));
    AdvStringGrid1->horizontalHeader()->hide();
    AdvStringGrid1->verticalHeader()->hide();
    AdvStringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvStringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // As large as the picture cell of slot 0, which is 100 wide and 170 high; the icon size is an
    // upper limit, so pictures in the 50-pixel columns are drawn smaller.
    AdvStringGrid1->setIconSize(QSize(100, 170));
    AdvStringGrid1->setFixedHeight(243);
    AdvStringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AdvStringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Widths follow the layout of rackColumn: a margin of 10, then 100 for slot 0, then pairs of a
    // 5-pixel spacer and a 50-pixel slot.
    for (int c = 0; c < kRackColumns; ++c)
        AdvStringGrid1->setColumnWidth(c, c == 0 ? 10 : c == 1 ? 100 : (c % 2 == 0 ? 5 : 50));
    connect(AdvStringGrid1, &QTableWidget::cellClicked, this, [this](int r, int c) { safely([&] { AdvStringGrid1ClickCell(r, c); }); });

    AdvGlowButton2 = new QPushButton(this);
    AdvGlowButton2->setObjectName(QStringLiteral("AdvGlowButton2"));
    AdvGlowButton1 = new QPushButton(this);
    AdvGlowButton1->setObjectName(QStringLiteral("AdvGlowButton1"));
    AdvGlowButton3 = new QPushButton(this);
    AdvGlowButton3->setObjectName(QStringLiteral("AdvGlowButton3"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter pressed while
    // working in a grid could then trigger one of them.
    for (QPushButton* b : {AdvGlowButton1, AdvGlowButton2, AdvGlowButton3})
        b->setAutoDefault(false);
    connect(AdvGlowButton1, &QPushButton::clicked, this, [this] { safely([this] { AdvGlowButton1Click(); }); });
    connect(AdvGlowButton2, &QPushButton::clicked, this, [this] { AdvGlowButton2Click(); });
    connect(AdvGlowButton3, &QPushButton::clicked, this, [this] { safely([this] { AdvGlowButton3Click(); }); });

    AdvStringGrid2 = new QTableWidget(0, 4, this);
    AdvStringGrid2->setObjectName(QStringLiteral("AdvStringGrid2"));
    AdvStringGrid2->horizontalHeader()->hide();
    AdvStringGrid2->verticalHeader()->hide();
    AdvStringGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvStringGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    AdvStringGrid2->setSelectionMode(QAbstractItemView::SingleSelection);
    AdvStringGrid2->setWordWrap(true);
    AdvStringGrid2->setItemDelegateForColumn(0, new RotatedCaption(AdvStringGrid2));
    AdvStringGrid2->setColumnWidth(0, 28);
    AdvStringGrid2->setColumnWidth(1, 90);
    AdvStringGrid2->setColumnWidth(2, 235);
    // Holds the model id as text. It is not shown, but AdvGlowButton1Click reads it to know which
    // module to add.
    AdvStringGrid2->setColumnHidden(3, true);

    auto* left = new QWidget(this);
    left->setFixedWidth(377);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(AdvGlowButton2);
    buttons->addWidget(AdvGlowButton1);
    buttons->addWidget(AdvGlowButton3);
    leftLayout->addLayout(buttons);
    leftLayout->addWidget(AdvStringGrid2, 1);

    AdvPanel2 = new QFrame(this);
    AdvPanel2->setObjectName(QStringLiteral("AdvPanel2"));
    AdvPanel2->setFrameShape(QFrame::StyledPanel);
    Label1 = new QLabel(AdvPanel2);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    AdvOfficePager1 = new QTabWidget(AdvPanel2);
    AdvOfficePager1->setObjectName(QStringLiteral("AdvOfficePager1"));
    auto* panelLayout = new QVBoxLayout(AdvPanel2);
    panelLayout->addWidget(Label1);
    panelLayout->addWidget(AdvOfficePager1, 1);

    // The pages, in the pager's index order.
    auto revision = [this](QComboBox*& box, const char* name, const QStringList& entries, int caption) {
        auto* w = new QWidget;
        auto* l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        // The label is kept in a member because its text is set only on the first show.
        revisionCaptions_[caption] = new QLabel(w);
        box = new QComboBox(w);
        box->setObjectName(QString::fromLatin1(name));
        box->addItems(entries);
        l->addWidget(revisionCaptions_[caption]);
        l->addWidget(box);
        l->addStretch(1);
        return w;
    };
    QWidget* tcRevision = revision(AdvComboBox1, "AdvComboBox1",
                                   {QStringLiteral("HWR:R02 / SWR:V02"), QStringLiteral("HWR:R02 / SWR:V03")}, 0);
    QWidget* ptRevision = revision(AdvComboBox3, "AdvComboBox3", {QStringLiteral("HWR:R01 / SWR:V01")}, 1);
    auto* lcModel = new QWidget;
    {
        auto* l = new QHBoxLayout(lcModel);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new QLabel(QStringLiteral("Modül üretim modeli"), lcModel));
        AdvComboBox2 = new QComboBox(lcModel);
        AdvComboBox2->setObjectName(QStringLiteral("AdvComboBox2"));
        AdvComboBox2->addItem(QStringLiteral("HWR:R01 / SWR:V01"));
        l->addWidget(AdvComboBox2);
        l->addStretch(1);
    }
    // Tabs are added in page number order, so a tab index and a page number are the same thing
    // everywhere else in this class. Inserting a tab elsewhere would break that.
    for (int p = 0; p < kPageCount; ++p) {
        auto* grid = new ConfigGrid(QString::fromLatin1(kGridNames[p]), kGridColumns[p]);
        QWidget* extra = p == kThermocouplePage ? tcRevision : p == kPtPage ? ptRevision : p == kLoadCellPage ? lcModel : nullptr;
        AdvOfficePager1->addTab(pageWidget(p, grid, extra), QString());
    }
    // The activated signal is sent for a choice by the user, not for setCurrentIndex. That lets
    // channelRefresh set the box from stored data without writing it back and calling itself
    // again.
    connect(AdvComboBox1, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        safely([&] {
            hw_.AdvComboBox1DropUp(selectedSlot(), index);
            channelRefresh(kThermocouple);
        });
    });
    connect(AdvComboBox3, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        safely([&] {
            hw_.AdvComboBox3DropUp(selectedSlot(), index);
            channelRefresh(kPt);
        });
    });

    // Digital pages: the label column only.
    for (int p : {kDigitalInputs, kDigitalOutputs, kNumeric}) {
        ConfigGrid* g = grids[p];
        g->setHeaders({QStringLiteral("Opr"), QStringLiteral("Adres"), QStringLiteral("Açiklama")});
        g->setColumnHidden(3, true);
        g->setColumnWidth(2, 300);
        g->canEdit = [](int, int column) { return column == 2; };
        // The row's key is taken from hidden column 3, where IOTabloRefresh put it. One label
        // affects no other cell, so the cell is set directly and the page is not read again.
        // Returning false refuses the edit.
        g->commit = [this, g](int row, int, const QString& value) {
            if (!hw_.storeDigitalLabel(g->cell(row, 3), value))
                return false;
            g->setCell(row, 2, value);
            return true;
        };
    }

    // Analog pages.
    for (int grid : {0, 1}) {
        ConfigGrid* g = grids[grid == 0 ? kAnalogInputs : kAnalogOutputs];
        // Asks with analog_, the page data cached by the last analogRefresh, so the answer is only
        // as current as that cache. The number grid tells the two pages apart: 0 for inputs, 1 for
        // outputs.
        g->canEdit = [this, grid](int row, int column) { return hw_.analogCanEdit(analog_, grid, row, column); };
        // Only column 1, the type, offers a list; an empty list for the other columns means there
        // is nothing to choose from.
        g->choices = [](int, int column) {
            QStringList list;
            if (column == 1)
                for (const AnalogType& t : analogTypes())
                    list << QString::fromLatin1(t.text);
            return list;
        };
        g->commit = [this, grid](int row, int column, const QString& value) {
            const int model = selectedModel();
            const Edit e = hw_.analogEdit(model, selectedSlot(), grid, row, column, value);
            // An accepted edit can change other cells and what may be edited, so the page is
            // loaded again, which also renews analog_. The model was read before the edit and is
            // reused here.
            if (e.accepted)
                analogRefresh(model);
            return e.accepted;
        };
    }
    grids[kAnalogInputs]->setHeaders({QStringLiteral("Kanal"), QStringLiteral("Tip"), QStringLiteral("Operand"),
                                      QStringLiteral("Adres"), QStringLiteral("Etiket"), QStringLiteral("Filtre"),
                                      QStringLiteral(" Min"), QStringLiteral(" Max"), QStringLiteral("Alarm Rölesi MB[]")});
    grids[kAnalogOutputs]->setHeaders({QStringLiteral("Kanal"), QStringLiteral("Tip"), QStringLiteral("Operand"),
                                       QStringLiteral("Adres"), QStringLiteral("Etiket"), QStringLiteral("Min"),
                                       QStringLiteral("Max")});

    // Thermocouple, PT and universal channel pages.
    for (int p : {kThermocouplePage, kPtPage, kUniversalPage}) {
        ConfigGrid* g = grids[p];
        // The model is fixed per page only for the list of types: the universal page offers the
        // kUniversal4 types whichever model it shows. Editing and storing ask for the selected
        // model at the time of the call.
        const int model = p == kThermocouplePage ? kThermocouple : p == kPtPage ? kPt : kUniversal4;
        g->checkColumn = 8;
        // Four placeholder rows, channels 0 to 3, which channelRefresh replaces with the stored
        // data.
        g->setDataRows({{QStringLiteral("0"), QString(), QStringLiteral("MI")}, {QStringLiteral("1"), QString(), QStringLiteral("MI")},
                        {QStringLiteral("2"), QString(), QStringLiteral("MI")}, {QStringLiteral("3"), QString(), QStringLiteral("MI")}});
        g->canEdit = [this](int row, int column) { return hw_.channelCanEdit(selectedModel(), selectedSlot(), row, column); };
        g->choices = [this, model](int, int column) {
            QStringList list;
            if (column == 1)
                for (const ChannelType& t : channelTypes(model))
                    list << hw_.text(t.text);
            return list;
        };
        g->commit = [this](int row, int column, const QString& value) {
            const int m = selectedModel();
            const Edit e = hw_.channelEdit(m, selectedSlot(), row, column, value);
            if (e.accepted)
                channelRefresh(m);
            return e.accepted;
        };
        // The switch decides whether the channel's PID tab exists, so the whole module is
        // refreshed: channelRefresh hides the tabs and shows again those whose switch is on.
        g->checkToggled = [this](int row, bool checked) {
            const int m = selectedModel();
            hw_.channelPidSwitch(m, selectedSlot(), row, checked);
            channelRefresh(m);
        };
    }
    grids[kAnalogInputs]->setDataRows({{QStringLiteral("0"), QString(), QStringLiteral("MI")},
                                       {QStringLiteral("1"), QString(), QStringLiteral("MI")},
                                       {QStringLiteral("2"), QString(), QStringLiteral("MI")},
                                       {QStringLiteral("3"), QString(), QStringLiteral("MI")}});

    // PID pages.
    for (int c = 0; c < 4; ++c) {
        ConfigGrid* g = grids[kPid0 + c];
        g->setHeaders({QStringLiteral("Tip"), QStringLiteral("Operand"), QStringLiteral("Adres"), QStringLiteral("Etiket")});
        g->setColumnWidth(0, 180);
        g->setColumnWidth(3, 220);
        // Row 0 is the header, so parameter n sits in row n + 1 and row 1 reads
        // pidParameters()[0]. The range test comes before the lookup and keeps the index inside
        // the list. The address column is editable without regard to the row.
        g->canEdit = [](int row, int column) {
            // Constants ("#") have no operand to label.
            return column == 2 || (column == 3 && row >= 1 && row <= kPidParameterCount &&
                                   QLatin1String(pidParameters()[row - 1].area) != QLatin1String("#"));
        };
        g->commit = [this, c](int row, int column, const QString& value) {
            const int m = selectedModel();
            const QString cls = moduleClass(m);
            // The fifth argument of the grid edit is counted from 6 in hundreds: c = 0 passes 600
            // and c = 3 passes 900. pidRefresh uses the same base, 6 + channel, without the
            // factor, so the two must change together.
            const Edit e = hw_.PIDGridCellsChanged(cls, selectedSlot(), 100 * (6 + c), row, column, value);
            if (e.accepted)
                pidRefresh(m, c, hw_.channelPage(m, selectedSlot()).pidRows);
            return e.accepted;
        };
    }

    // Load-cell pages.
    {
        ConfigGrid* g = grids[kLoadCellPage];
        g->canEdit = [this](int row, int column) { return hw_.loadCellCanEdit(selectedModel(), selectedSlot(), row, column); };
        g->choices = [this](int, int column) {
            return column == 1 ? QStringList{hw_.text(TXT(782)), hw_.text(TXT(781))} : QStringList();
        };
        g->commit = [this](int row, int column, const QString& value) {
            const int m = selectedModel();
            const Edit e = hw_.loadCellEdit(m, selectedSlot(), row, column, value);
            if (e.accepted)
                loadCellRefresh(m);
            return e.accepted;
        };
        grids[kLoadCellCh1]->canEdit = [](int, int) { return false; };
    }

    // A failure of the project database reaches the user as a message, never the event loop.
    for (ConfigGrid* g : grids) {
        if (g->commit) {
            // The wrapper needs its own copy, since the member is overwritten on the next line;
            // calling g->commit from inside would call the wrapper itself without end.
            auto commit = g->commit;
            g->commit = [this, commit](int row, int column, const QString& value) {
                // Stays false when the store throws, so after the message the grid is told that
                // the edit was refused.
                bool accepted = false;
                safely([&] { accepted = commit(row, column, value); });
                return accepted;
            };
        }
        // Grids without a callback are left without one, so a test for an empty callback keeps its
        // meaning.
        if (g->checkToggled) {
            auto toggled = g->checkToggled;
            g->checkToggled = [this, toggled](int row, bool checked) { safely([&] { toggled(row, checked); }); };
        }
    }

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    top->addWidget(AdvStringGrid1);
    // The left panel keeps its place whether or not a module page is shown beside it.
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(left, 0, Qt::AlignLeft);
    bottom->addWidget(AdvPanel2, 1);
    top->addLayout(bottom, 1);
    // The page keeps its room while hidden, so the buttons and the list stay where a second
    // click expects them.
    QSizePolicy panelPolicy = AdvPanel2->sizePolicy();
    panelPolicy.setRetainSizeWhenHidden(true);
    AdvPanel2->setSizePolicy(panelPolicy);
    AdvPanel2->hide();
}

// ---- Showing ---------------------------------------------------------------------------------

void Tfrm_konfig::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    safely([this] { FormShow(); });
}

// Does the work that needs the language texts and the catalogue, once per dialog. FormShow clears
// the flag only after this returns, so if a database error cuts it short, the next show starts it
// again from the beginning.
void Tfrm_konfig::firstShow()
{
    revisionCaptions_[0]->setText(hw_.text(TXT(770)));
    revisionCaptions_[1]->setText(hw_.text(TXT(770)));
    const QStringList digital{hw_.text(TXT(206)), hw_.text(TXT(207)), hw_.text(TXT(208))};
    for (int p : {kDigitalInputs, kDigitalOutputs, kNumeric})
        grids[p]->setHeaders(digital);
    grids[kAnalogInputs]->setHeaders({hw_.text(TXT(614)), hw_.text(TXT(615)), hw_.text(TXT(616)), hw_.text(TXT(617)),
                                      hw_.text(TXT(618)), hw_.text(TXT(619)), hw_.text(TXT(703)), hw_.text(TXT(704)),
                                      hw_.text(TXT(702))});
    // Operand and address share one caption here. The header list still names each column, so
    // positions in it match the grid's columns and not the merged captions.
    grids[kAnalogInputs]->mergeHeader(2, 3);
    grids[kAnalogInputs]->mergeHeader(8, 9);
    grids[kAnalogOutputs]->setHeaders({hw_.text(TXT(614)), hw_.text(TXT(615)), hw_.text(TXT(616)), hw_.text(TXT(617)),
                                       hw_.text(TXT(618))});
    grids[kAnalogOutputs]->mergeHeader(2, 3);
    for (int p : {kThermocouplePage, kPtPage, kUniversalPage}) {
        grids[p]->setHeaders({hw_.text(TXT(614)), hw_.text(TXT(615)), hw_.text(TXT(779)), hw_.text(TXT(617)), hw_.text(TXT(618)),
                              hw_.text(TXT(619)), hw_.text(TXT(724)), hw_.text(TXT(725)), hw_.text(TXT(725))});
        grids[p]->mergeHeader(6, 7);
        grids[p]->mergeHeader(2, 3);
    }
    // PID rows start with just the name and area of each parameter, in the order of
    // pidParameters(). The edit test in FormCreate maps a row back to its parameter by that order.
    std::vector<QStringList> pidRows;
    for (const PidParameter& p : pidParameters())
        pidRows.push_back({hw_.text(p.name), QString::fromLatin1(p.area)});
    for (int c = 0; c < 4; ++c) {
        grids[kPid0 + c]->setHeaders({hw_.text(TXT(615)), hw_.text(TXT(616)), hw_.text(TXT(617)), hw_.text(TXT(618))});
        grids[kPid0 + c]->setDataRows(pidRows);
    }
    grids[kLoadCellPage]->setHeaders({hw_.text(TXT(614)), hw_.text(TXT(780)), hw_.text(TXT(753)), hw_.text(TXT(754)),
                                      hw_.text(TXT(755)), hw_.text(TXT(756)), hw_.text(TXT(756)), hw_.text(TXT(618)),
                                      hw_.text(TXT(757)), hw_.text(TXT(757)), hw_.text(TXT(618))});
    grids[kLoadCellPage]->mergeHeader(5, 7);
    grids[kLoadCellPage]->mergeHeader(8, 10);
    grids[kLoadCellCh1]->setHeaders({hw_.text(TXT(615)), hw_.text(TXT(616)), hw_.text(TXT(617)), hw_.text(TXT(618))});
    grids[kLoadCellCh1]->setDataRows({{hw_.text(TXT(752)), QStringLiteral("#")}, {hw_.text(TXT(753)), QStringLiteral("#")},
                                      {hw_.text(TXT(754)), QStringLiteral("#")}, {hw_.text(TXT(755)), QStringLiteral("#")},
                                      {hw_.text(TXT(756)), QStringLiteral("MI")}, {hw_.text(TXT(757)), QStringLiteral("MI")}});

    AdvGlowButton2->setText(hw_.text(TXT(165)));
    AdvGlowButton1->setText(hw_.text(TXT(316)));
    AdvGlowButton3->setText(hw_.text(TXT(315)));
    setWindowTitle(dm_.language.hint(TXT(314)));

    // Entries follow the page numbers. The last two have no text id and get fixed captions after
    // the loop.
    const core::TextId captions[kPageCount] = {TXT(500), TXT(501), TXT(502), TXT(620), TXT(621), TXT(629), TXT(794),
                                               TXT(726), TXT(727), TXT(728), TXT(729), TXT(758), {}, {}};
    for (int p = 0; p < kPageCount; ++p) {
        AdvOfficePager1->setTabText(p, captions[p].id ? hw_.text(captions[p]) : QString());
        // Tabs start hidden; the refresh methods show the ones that suit the selected module.
        AdvOfficePager1->setTabVisible(p, false);
    }
    AdvOfficePager1->setTabText(kLoadCellCh1, QStringLiteral("Ch 1"));
    AdvOfficePager1->setTabText(kUniversalPage, QStringLiteral("Kanallar"));

    // The catalogue list: CPU modules, then expansion modules.
    AdvStringGrid2->clearContents();
    // Empties the list before filling it, so a repeated run after a failure does not list models
    // twice.
    AdvStringGrid2->setRowCount(0);
    std::vector<CatalogueModel> models = hw_.catalogue();
    int row = 0;
    // Two passes over the same list group the models whatever order they come in, with tip 0
    // first. A model with another tip value is not listed.
    for (int tip : {0, 1}) {
        const int first = row;
        for (const CatalogueModel& m : models) {
            if (m.tip != tip)
                continue;
            AdvStringGrid2->insertRow(row);
            AdvStringGrid2->setItem(row, 0, new QTableWidgetItem(tip == 0 ? QStringLiteral("CPU Modül") : QStringLiteral("Ext. Modül")));
            AdvStringGrid2->setItem(row, 1, new QTableWidgetItem(m.name));
            AdvStringGrid2->setItem(row, 2, new QTableWidgetItem(m.description));
            AdvStringGrid2->setItem(row, 3, new QTableWidgetItem(QString::number(m.id)));
            ++row;
        }
        // Joins the group's caption cells into one tall cell for the rotated text. With three
        // models of tip 0 the span covers rows 0 to 2, and the second group starts with first = 3.
        // A single row needs no span.
        if (row - first > 1)
            AdvStringGrid2->setSpan(first, 0, row - first, 1);
    }
    AdvStringGrid2->resizeRowsToContents();
    // Selects the first model, so that the add button has a row to work with from the start.
    if (row > 0)
        AdvStringGrid2->setCurrentCell(0, 1);
}

// Prepares the texts once, then rebuilds the rack and shows the selected module. The rack comes
// first because the module page is chosen from its cells.
void Tfrm_konfig::FormShow()
{
    if (firstShow_) {
        firstShow();
        firstShow_ = false;
    }
    if (!dm_.D1.isOpen()) {   // no project: nothing to show
        AdvStringGrid1->clearContents();
        AdvPanel2->hide();
        return;
    }
    try {
        hw_.ensureIndexes();
    } catch (const db::Error&) {
        // A read-only copy still shows; the lookups are only slower.
    }
    TabloRefresh();
    SeciliModulGoster();
}

// Rebuilds the rack from hw_ and restores the selected column. It does not touch the module page,
// so callers follow it with SeciliModulGoster.
void Tfrm_konfig::TabloRefresh()
{
    // The selected column stays selected: clearing the cells resets the grid's current cell.
    const int selected = AdvStringGrid1->currentColumn();
    AdvStringGrid1->setUpdatesEnabled(false);
    AdvStringGrid1->clearContents();
    const int heights[4] = {170, 25, 25, 0};
    for (int r = 0; r < 4; ++r)
        AdvStringGrid1->setRowHeight(r, heights[r]);
    AdvStringGrid1->setRowHidden(kRackModelRow, true);
    // Looks up a model by id for its name and picture. If an id occurs twice, emplace keeps the
    // first entry.
    std::map<int, CatalogueModel> catalogue;
    for (CatalogueModel& m : hw_.catalogue())
        catalogue.emplace(m.id, m);
    for (const RackModule& m : hw_.rack()) {
        // Slots outside 0 to 16 have no column: slot 17 would map to column 35 of a grid that ends
        // at 33.
        if (m.slot < 0 || m.slot > 16)
            continue;
        const int col = rackColumn(m.slot);
        auto found = catalogue.find(m.model);
        auto* picture = new QTableWidgetItem;
        if (found != catalogue.end()) {
            QPixmap pixmap;
            // If the picture data can't be decoded, the cell stays without an image and the module
            // is still shown and selectable.
            if (pixmap.loadFromData(found->second.picture))
                picture->setData(Qt::DecorationRole, pixmap);
        }
        AdvStringGrid1->setItem(kRackPictureRow, col, picture);
        // A model that is not in the catalogue appears under its number, so a rack entry does not
        // vanish from view.
        auto* name = new QTableWidgetItem(found == catalogue.end() ? QString::number(m.model) : found->second.name);
        name->setToolTip(name->text());
        if (m.slot > 0) {   // a 50-pixel column
            QFont small = name->font();
            small.setPointSize(7);
            name->setFont(small);
        }
        AdvStringGrid1->setItem(kRackNameRow, col, name);
        // Slot 0 gets an empty text. setTitle uses that to leave out the slot, and selectedSlot
        // still returns 0 because an empty string converts to 0.
        AdvStringGrid1->setItem(kRackSlotRow, col, new QTableWidgetItem(m.slot == 0 ? QString() : QString::number(m.slot)));
        AdvStringGrid1->setItem(kRackModelRow, col, new QTableWidgetItem(QString::number(m.model)));
    }
    // The column is restored even if its module is gone. Its cells are then empty, selectedModel
    // returns 0 and the panel is hidden.
    if (selected >= 0 && AdvStringGrid1->currentColumn() != selected)
        AdvStringGrid1->setCurrentCell(kRackNameRow, selected);
    AdvStringGrid1->setUpdatesEnabled(true);
}

// Returns 0 when no column is current or the column has no module, as with the spacers. Callers
// treat 0 as no module.
int Tfrm_konfig::selectedModel() const
{
    const QTableWidgetItem* it = AdvStringGrid1->item(kRackModelRow, AdvStringGrid1->currentColumn());
    return it ? it->text().toInt() : 0;
}

// Returns 0 both for slot 0 and for an empty column, so it can't tell whether a module is there;
// check selectedModel for that.
int Tfrm_konfig::selectedSlot() const
{
    const QTableWidgetItem* it = AdvStringGrid1->item(kRackSlotRow, AdvStringGrid1->currentColumn());
    return it ? it->text().toInt() : 0;
}

// Joins the name and slot from the rack cells: a module named X in slot 3 gives "X Slot 3", one in
// slot 0 just "X".
void Tfrm_konfig::setTitle()
{
    const QTableWidgetItem* name = AdvStringGrid1->item(kRackNameRow, AdvStringGrid1->currentColumn());
    const QTableWidgetItem* slot = AdvStringGrid1->item(kRackSlotRow, AdvStringGrid1->currentColumn());
    QString title = name ? name->text() : QString();
    if (slot && !slot->text().isEmpty())
        title += QStringLiteral(" Slot ") + slot->text();
    Label1->setText(title);
}

// Shows exactly the given tabs. All are hidden first so that none is left from the module shown
// before, and the front tab is set last because hiding and showing tabs can move the current one.
// The front page should be among the given pages.
void Tfrm_konfig::showPages(std::initializer_list<int> pages, int front)
{
    AdvPanel2->show();
    setTitle();
    for (int p = 0; p < kPageCount; ++p)
        AdvOfficePager1->setTabVisible(p, false);
    for (int p : pages)
        AdvOfficePager1->setTabVisible(p, true);
    AdvOfficePager1->setCurrentIndex(front);
}

// Chooses the refresh method by the kind of the selected model. Anything that is not analog,
// channel or load cell goes to IOTabloRefresh, which also checks for an empty column.
void Tfrm_konfig::SeciliModulGoster()
{
    const int model = selectedModel();
    if (isAnalog(model))
        analogRefresh(model);
    else if (isChannelModule(model))
        channelRefresh(model);
    else if (isLoadCell(model))
        loadCellRefresh(model);
    else
        IOTabloRefresh();
}

// Fills the three digital pages and shows those that have rows. With no module selected it hides
// the panel instead.
void Tfrm_konfig::IOTabloRefresh()
{
    const int model = selectedModel();
    if (!model) {
        AdvPanel2->hide();
        return;
    }
    const IoPages pages = hw_.IOTabloRefresh(model, selectedSlot());
    AdvPanel2->show();
    setTitle();
    for (int p = 0; p < kPageCount; ++p)
        AdvOfficePager1->setTabVisible(p, false);
    // The order matches page numbers 0, 1 and 2, as the loop uses one index for both the list and
    // the grid.
    const std::vector<IoRow>* lists[3] = {&pages.inputs, &pages.outputs, &pages.numeric};
    for (int p = 0; p < 3; ++p) {
        std::vector<QStringList> rows;
        for (const IoRow& r : *lists[p])
            rows.push_back({r.area, r.address, r.label, r.key});
        grids[p]->setDataRows(rows);
        if (!rows.empty()) {
            AdvOfficePager1->setTabVisible(p, true);
            // Each filled page takes the front in turn, so the last one wins: with inputs and
            // outputs but no numeric rows, the outputs tab is in front.
            AdvOfficePager1->setCurrentIndex(p);
        }
    }
}

// Loads the page into analog_ before touching the tabs, so a failed read leaves the old page up.
// The member is kept because the edit test of both analog grids needs it later. Callers run it
// under safely, which clears the wait cursor on an error.
void Tfrm_konfig::analogRefresh(int model)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    analog_ = hw_.analogPage(model, selectedSlot());
    if (model == kAnalog4In2Out)
        showPages({kAnalogInputs, kAnalogOutputs}, kAnalogInputs);
    else if (model == kAnalog2Out)
        showPages({kAnalogOutputs}, kAnalogOutputs);
    else
        showPages({kAnalogInputs}, kAnalogInputs);
    if (analog_.inputs)
        grids[kAnalogInputs]->setDataRows(analog_.in);
    if (analog_.outputs)
        grids[kAnalogOutputs]->setDataRows(analog_.out);
    QApplication::restoreOverrideCursor();
}

// Any model other than kThermocouple and kPt is sent to the universal page. channelRefresh makes
// the same choice for the tab, and the two must agree.
ConfigGrid* Tfrm_konfig::channelGrid(int model) const
{
    return grids[model == kThermocouple ? kThermocouplePage : model == kPt ? kPtPage : kUniversalPage];
}

// Reloads the channel page, its PID switches and the PID pages that are switched on. The data is
// read before the tabs change. It ends with the channel page in front, so it suits a change of
// module or channel but not an edit on a PID page.
void Tfrm_konfig::channelRefresh(int model)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int page = model == kThermocouple ? kThermocouplePage : model == kPt ? kPtPage : kUniversalPage;
    const ChannelPageData data = hw_.channelPage(model, selectedSlot());
    showPages({page}, page);
    ConfigGrid* g = channelGrid(model);
    g->setDataRows(data.rows);
    for (int c = 0; c < int(data.pid.size()); ++c) {
        // Channel c sits in grid row c + 1, below the header. Only the value 1 opens the PID tab
        // for that channel.
        g->setCheck(c + 1, data.pid[c]);
        if (data.pid[c] == 1) {
            AdvOfficePager1->setTabVisible(kPid0 + c, true);
            pidRefresh(model, c, data.pidRows);
        }
    }
    g->updateFlags();
    if (model == kThermocouple)
        AdvComboBox1->setCurrentIndex(qBound(0, data.revision, AdvComboBox1->count() - 1));
    else if (model == kPt)
        AdvComboBox3->setCurrentIndex(qBound(0, data.revision, AdvComboBox3->count() - 1));
    AdvOfficePager1->setCurrentIndex(page);
    QApplication::restoreOverrideCursor();
}

// Fills one channel's PID page and shows its first rows parameters. The loop sets every parameter
// row, so rows hidden by an earlier, smaller count appear again; with rows = 5, rows 1 to 5 are
// visible and the rest hidden. Header row 0 is left alone.
void Tfrm_konfig::pidRefresh(int model, int channel, int rows)
{
    ConfigGrid* g = grids[kPid0 + channel];
    const PidPageData data = hw_.pidPage(moduleClass(model), selectedSlot(), 6 + channel);
    g->setDataRows(data.rows);
    for (int r = 1; r <= kPidParameterCount; ++r)
        g->setRowHidden(r, r > rows);
}

// Reads the data first, so an error leaves the tabs as they were.
void Tfrm_konfig::loadCellRefresh(int model)
{
    const LoadCellPageData data = hw_.loadCellPage(model, selectedSlot());
    showPages({kLoadCellPage}, kLoadCellPage);
    grids[kLoadCellPage]->setDataRows(data.rows);
}

// ---- Rack column and buttons ---------------------------------------------------------------

void Tfrm_konfig::AdvStringGrid1ClickCell(int, int column)
{
    // Moves the selection to the clicked column when the grid has not done so, because the refresh
    // reads the current column and not the argument. A click on a spacer finds no module and hides
    // the panel.
    if (AdvStringGrid1->currentColumn() != column)
        AdvStringGrid1->setCurrentCell(kRackNameRow, column);
    SeciliModulGoster();
}

void Tfrm_konfig::AdvGlowButton1Click()
{
    const int row = AdvStringGrid2->currentRow();
    // Without a selected row an empty id is passed on, and hw_ decides what to do with it. The
    // rack is drawn again whatever the outcome.
    const QTableWidgetItem* id = row >= 0 ? AdvStringGrid2->item(row, 3) : nullptr;
    hw_.secilimoduluekle(id ? id->text() : QString());
    TabloRefresh();
    SeciliModulGoster();
}

void Tfrm_konfig::AdvGlowButton2Click() { accept(); }

void Tfrm_konfig::AdvGlowButton3Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Model and slot are copied to strings from the cells before the rack is rebuilt, since
    // TabloRefresh deletes these items. An empty column gives two empty strings; slot 0 gives a
    // model with an empty slot.
    const int column = AdvStringGrid1->currentColumn();
    const QTableWidgetItem* model = AdvStringGrid1->item(kRackModelRow, column);
    const QTableWidgetItem* slot = AdvStringGrid1->item(kRackSlotRow, column);
    QApplication::restoreOverrideCursor();   // the confirmation is asked with the normal cursor
    hw_.secilimodulsil(model ? model->text() : QString(), slot ? slot->text() : QString());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The same column stays selected after the refresh. If it no longer holds a module,
    // SeciliModulGoster hides the panel.
    TabloRefresh();
    SeciliModulGoster();
    QApplication::restoreOverrideCursor();
}

} // namespace hwconfig

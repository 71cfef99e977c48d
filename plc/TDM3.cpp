/*
 * Runs the simulation page: rack panels built from the module tables, a tabbed grid of watched
 * operands, and the start toggle. Database rows decide which widgets exist; bindPanels and
 * bindGrid then resolve their operands to offsets in the shared block, so the periodic refresh
 * just reads bytes and updates what changed. The bindings hold raw widget and item pointers, so
 * code that rebuilds panels or grid rows has to drop and rebuild them. filling_ and signal
 * blockers keep the page's own changes from being handled as user edits.
 */
#include "plc/TDM3.h"

#include "plc/OperandValues.h"
#include "plc/SimulationRun.h"
#include "plc/TCPU73.h"

#include "core/TDM1.h"
#include "core/Texts.h"
#include "platform/prompts/Prompts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>
#include <optional>

namespace plc {

namespace {

// CPU models and their I/O: DI, DO, analog inputs, analog outputs.
struct CpuIo { const char* model; int di, dO, ai, ao; };
// ModulTazele compares these names exactly, case included, with MODELAD. A CPU whose model is not
// listed gets no panel.
constexpr CpuIo kCpuIo[] = {
    {"PX-73R", 8, 6, 1, 1}, {"PX-73RT", 8, 6, 1, 1}, {"PX-72R", 8, 6, 1, 1}, {"PX-72RT", 8, 6, 1, 1},
    {"PX-71R", 8, 6, 0, 0}, {"PX-71RT", 8, 6, 0, 0}, {"PX-83T", 8, 8, 1, 1}, {"PX-82T", 8, 8, 1, 1},
    {"PX-81T", 8, 8, 0, 0},
};

// Analog and thermocouple modules: builder arguments.
struct AnalogKind { int id, ai, ao, selector; };
// Id 20 gives 4 inputs and 2 outputs, id 23 gives 4 inputs read with selector 1. The selector
// picks the CPUMODEL value and the key prefix in AnalogPanelKur. A module id not listed here is
// built as a digital panel.
constexpr AnalogKind kAnalogKinds[] = {{20, 4, 2, 0}, {21, 0, 2, 0}, {22, 4, 0, 0}, {23, 4, 0, 1}};

// The order is shared with the header labels in localise and the cells array in watchsorgu; change
// all three together. The key, area and TIP columns are hidden but carry the data that storing,
// binding and editing rely on. Columns is the count.
enum Column { KeyColumn = 0, NameColumn, AddressColumn, ValueColumn, LabelColumn, AreaColumn, TipColumn, Columns };

QToolButton* button(QWidget* parent, const char* name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// On a missing, empty or non-numeric cell the result is false and *out keeps its value, so a
// caller's default stands.
bool isInteger(const QTableWidgetItem* item, int* out = nullptr)
{
    if (!item || item->text().isEmpty())
        return false;
    bool ok = false;
    const int v = item->text().toInt(&ok);
    if (ok && out)
        *out = v;
    return ok;
}

} // namespace

// Widgets are created once here; panels, tabs and rows come later with enterPage. The page is the
// QObject parent, so this object goes when the page does. localise has to run last, as it needs
// the buttons and the grid.
TDM3::TDM3(core::TDM1& dm, SimulationRun& run, platform::Prompts& prompts, QWidget* page)
    : QObject(page), page_(page), dm_(dm), store_(dm.D1), run_(run), prompts_(prompts)
{
    auto* row = new QHBoxLayout(page);
    // The left side is as wide as its buttons and grid columns need for their texts.
    auto* left = new QWidget(page);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QGridLayout;
    AdvGlowButton24 = button(left, "AdvGlowButton24");
    AdvGlowButton24->setCheckable(true);
    AdvGlowButton9 = button(left, "AdvGlowButton9");
    AdvGlowButton18 = button(left, "AdvGlowButton18");
    AdvGlowButton30 = button(left, "AdvGlowButton30");
    AdvGlowButton28 = button(left, "AdvGlowButton28");
    AdvGlowButton29 = button(left, "AdvGlowButton29");
    spinner = new QProgressBar(left);
    spinner->setObjectName(QStringLiteral("simulationSpinner"));
    // Range 0 to 1 with value 0 shows an idle, empty bar. siminit switches to range 0 to 0, which
    // Qt draws as a moving busy bar.
    spinner->setRange(0, 1);
    spinner->setValue(0);
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(60);
    // The start toggle, its spinner and the row buttons above the list buttons.
    buttons->addWidget(AdvGlowButton24, 0, 0);
    buttons->addWidget(spinner, 0, 1);
    buttons->addWidget(AdvGlowButton28, 0, 2);
    buttons->addWidget(AdvGlowButton29, 0, 3);
    buttons->addWidget(AdvGlowButton9, 1, 0);
    buttons->addWidget(AdvGlowButton18, 1, 1);
    buttons->addWidget(AdvGlowButton30, 1, 2);
    buttons->setColumnStretch(4, 1);
    // A button is never narrower than its caption.
    for (QToolButton* b : {AdvGlowButton24, AdvGlowButton9, AdvGlowButton18, AdvGlowButton30, AdvGlowButton28, AdvGlowButton29})
        b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    leftLayout->addLayout(buttons);
    AdvTabSet1 = new QTabBar(left);
    AdvTabSet1->setObjectName(QStringLiteral("AdvTabSet1"));
    leftLayout->addWidget(AdvTabSet1);
    DBGrid_Simulasyon = new QTableWidget(0, Columns, left);
    DBGrid_Simulasyon->setObjectName(QStringLiteral("DBGrid_Simulasyon"));
    DBGrid_Simulasyon->verticalHeader()->setDefaultSectionSize(22);
    DBGrid_Simulasyon->verticalHeader()->hide();
    DBGrid_Simulasyon->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid_Simulasyon->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int c : {int(KeyColumn), int(AreaColumn), int(TipColumn)})
        DBGrid_Simulasyon->setColumnHidden(c, true);
    DBGrid_Simulasyon->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    leftLayout->addWidget(DBGrid_Simulasyon, 1);
    row->addWidget(left);

    panelArea = new QScrollArea(page);
    panelArea->setObjectName(QStringLiteral("panelArea"));
    // The host has no layout, because each panel computes its own position from its place in the
    // rack.
    panelHost = new QWidget;
    panelHost->setObjectName(QStringLiteral("panelHost"));
    panelHost->setMinimumSize(1040, 645);
    panelArea->setWidget(panelHost);
    row->addWidget(panelArea, 1);

    connect(AdvGlowButton24, &QToolButton::clicked, this, [this] { siminit(); });
    connect(AdvGlowButton9, &QToolButton::clicked, this, [this] { TabEkle(); });
    connect(AdvGlowButton18, &QToolButton::clicked, this, [this] { TabSil(); });
    connect(AdvGlowButton30, &QToolButton::clicked, this, [this] { Tabisimver(); });
    connect(AdvGlowButton28, &QToolButton::clicked, this, [this] { SimSatrEkle(); });
    connect(AdvGlowButton29, &QToolButton::clicked, this, [this] { SimSatrSil(); });
    // Adding and removing tabs also emits currentChanged. Without the guard the grid would be
    // reloaded from a half-built tab bar.
    connect(AdvTabSet1, &QTabBar::currentChanged, this, [this] {
        if (!filling_)
            AdvTabSet1Changed();
    });
    connect(DBGrid_Simulasyon, &QTableWidget::cellClicked, this, [this](int r, int c) { Listeclick(r, c); });
    // Edits of the name and the address are the ones stored. The handler sees the code's own
    // setText calls too, unless they run under filling_ or a blocker.
    connect(DBGrid_Simulasyon, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!filling_ && (item->column() == NameColumn || item->column() == AddressColumn))
            storeRow(item->row());
    });
    localise();
}

TDM3::~TDM3() = default;

QString TDM3::text(int id) const { return dm_.language.caption(core::TextId{id}); }

void TDM3::localise()
{
    const std::pair<QToolButton*, int> captions[] = {{AdvGlowButton24, 488}, {AdvGlowButton9, 485}, {AdvGlowButton18, 486},
                                                     {AdvGlowButton30, 487}, {AdvGlowButton28, 489}, {AdvGlowButton29, 490}};
    for (const auto& [b, id] : captions) {
        b->setText(text(id));
        b->setToolTip(dm_.language.hint(core::TextId{id}));
    }
    // The empty strings stand for the hidden columns and keep the visible captions aligned with
    // Column.
    DBGrid_Simulasyon->setHorizontalHeaderLabels(
        {QString(), text(491), text(492), text(493), text(494), QString(), QString()});
}

// ---- Panels -------------------------------------------------------------------------------

std::vector<TCPU73*> TDM3::panels() const
{
    // TCPU73 has no Q_OBJECT macro, so qobject_cast cannot be used for it; the same holds for
    // LedButton in bindPanels.
    std::vector<TCPU73*> out;
    for (QObject* c : panelHost->children())
        if (auto* p = dynamic_cast<TCPU73*>(c))
            out.push_back(p);
    return out;
}

void TDM3::destroyPanels()
{
    // The bindings point at children of the panels and must go first. The loop below works on a
    // copy, since deleting a panel changes the host's list of children.
    bindings_.clear();
    std::vector<TCPU73*> all = panels();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        delete *it;
}

namespace {

// Shares 1000 pixels among the rack rows, kept between 62 and 130: 3 rows give 130 (333 capped), 8
// rows give 125, 20 rows give 62 (50 raised). Zero rows avoid the division and give 130.
int panelWidth(int rows)
{
    const int w = rows > 0 ? std::min(130, 1000 / rows) : 130;
    return std::max(62, w);
}

} // namespace

void TDM3::DijitalPanelKur(const QString& title, int k, int DI, int DO, int AI, int AO)
{
    // Each panel's left edge is computed from its own width times its position, so the panels of
    // one rack have to share one width. It is therefore taken from the row count, not from the
    // panel's content.
    const int rows = dm_.D1.scalar(QStringLiteral("SELECT count(*) FROM MODULLER")).toInt();
    auto* p = new TCPU73(k, panelWidth(rows), title, panelHost);
    p->hooks.simulating = [this] { return run_.SimulasyonAcik(); };
    // The flag is raised before the write, so the page refresh that comes next skips once.
    p->hooks.write = [this](int area, int element, const QString& value) {
        run_.PanelYaziliyor = true;
        run_.SimDegerYaz(area, element, value);
    };
    p->hooks.notRunning = [this] { prompts_.message(text(495)); };
    // Each rack position owns a range of 16 addresses: position 1 starts at 0, position 3 at 32,
    // so its 8 inputs are 32 to 39. Inputs and outputs start at the same number but lie in
    // different areas, 4 and 3.
    const int b = 16 * (k - 1);
    auto label = [this](int tip, int n) {
        return dm_.D1
            .scalar(QStringLiteral("SELECT DESCRIPTION FROM OPRDESCLISTE WHERE OPRTIPID = ? AND ADRES = ? ORDER BY rowid LIMIT 1"),
                    {tip, n})
            .toString();
    };
    for (int i = 0; i < DI; ++i)
        p->addDigitalInput(b + i, label(4, b + i));
    for (int i = 0; i < DO; ++i)
        p->addDigitalOutput(b + i, label(3, b + i));
    // The tag is fixed, 1 for an input and 0 for an output, so several channels would share one
    // operand. The CPU table has at most one of each.
    for (int i = 0; i < AI; ++i)
        p->addAnalogInput(1, 1000, text(508), false);
    for (int i = 0; i < AO; ++i)
        p->addAnalogOutput(0, text(510));
    p->show();
    // Rebinds the whole rack, not just this panel, so bindings_ is complete after each panel
    // added.
    bindPanels();
}

// Takes AO before AI, the reverse of DijitalPanelKur. Both are plain ints, so swapped arguments
// would compile unnoticed.
void TDM3::AnalogPanelKur(const QString& title, int k, int selector, int AO, int AI)
{
    const int rows = dm_.D1.scalar(QStringLiteral("SELECT count(*) FROM MODULLER")).toInt();
    auto* p = new TCPU73(k, panelWidth(rows), title, panelHost);
    p->hooks.simulating = [this] { return run_.SimulasyonAcik(); };
    p->hooks.write = [this](int area, int element, const QString& value) {
        run_.PanelYaziliyor = true;
        run_.SimDegerYaz(area, element, value);
    };
    p->hooks.notRunning = [this] { prompts_.message(text(495)); };
    // The settings rows name the module by its number after the CPU: the first module has k = 2
    // and is looked up with USED = 1.
    const int m = k - 1;
    std::map<QString, int> address;   // MODULIDSRT -> ADRES, the first row of each
    db::Query q(dm_.D1, QStringLiteral("SELECT MODULIDSRT, ADRES FROM OPRDESCLISTE WHERE CPUMODEL = ? AND USED = ? "
                                       "ORDER BY rowid"));
    q.open({selector == 0 ? QStringLiteral("2") : QStringLiteral("3"), m});
    for (const db::Row& r : q.rows())
        address.emplace(r.asString(QStringLiteral("MODULIDSRT")), r.asInteger(QStringLiteral("ADRES")));
    // Input keys are the prefix plus the channel: 50 to 53 with selector 0, 60 to 63 otherwise.
    const QString prefix = selector == 0 ? QStringLiteral("5") : QStringLiteral("6");
    // A channel whose settings row is missing gets no control.
    for (int i = 0; i < AI; ++i)
        if (auto it = address.find(prefix + QString::number(i)); it != address.end())
            p->addAnalogInput(it->second + 2000, 16384, text(508), true);
    // Output channels follow four input numbers, so the two outputs have keys 54 and 55, even for
    // a module without inputs. The added 2000 marks the tag as MI: address 12 becomes tag 2012.
    for (int i = 0; i < AO; ++i)
        if (auto it = address.find(QStringLiteral("5") + QString::number(i + 4)); it != address.end())
            p->addAnalogOutput(it->second + 2000, text(510));
    p->show();
    bindPanels();
}

// Rebuilds the whole rack. Modules are numbered in slot order without gaps: slots 0, 2 and 5 give
// the CPU at position 1 and "Modul 1" and "Modul 2" at positions 2 and 3. Position 1 stays
// reserved for the CPU, even when it gets no panel.
void TDM3::ModulTazele()
{
    destroyPanels();
    std::map<int, QString> models;
    db::Query list(dm_.s1, QStringLiteral("SELECT MODELID, MODELAD FROM ModulList ORDER BY rowid"));
    list.open();
    for (const db::Row& r : list.rows())
        models.emplace(r.asInteger(QStringLiteral("MODELID")), r.asString(QStringLiteral("MODELAD")));
    db::Query rack(dm_.D1, QStringLiteral("SELECT SLOTNO, MODULID FROM MODULLER ORDER BY SLOTNO, rowid"));
    rack.open();
    int n = 0;
    bool cpuDone = false;
    for (const db::Row& r : rack.rows()) {
        const int slot = r.asInteger(QStringLiteral("SLOTNO"));
        const int id = r.asInteger(QStringLiteral("MODULID"));
        if (slot == 0) {
            // Just the first row of slot 0 counts. cpuDone is set before the model lookup, so a
            // second row is ignored even if the first has an unknown model.
            if (cpuDone)
                continue;
            cpuDone = true;
            const auto m = models.find(id);
            if (m == models.end())
                continue;
            for (const CpuIo& c : kCpuIo)
                if (m->second == QLatin1String(c.model))
                    DijitalPanelKur(text(509), 1, c.di, c.dO, c.ai, c.ao);
            continue;
        }
        ++n;
        const QString title = QStringLiteral("Modul ") + QString::number(n);
        bool analog = false;
        for (const AnalogKind& a : kAnalogKinds)
            if (a.id == id) {
                AnalogPanelKur(title, n + 1, a.selector, a.ao, a.ai);
                analog = true;
            }
        // Any id outside kAnalogKinds gets 8 inputs and 8 outputs.
        if (!analog)
            DijitalPanelKur(title, n + 1, 8, 8, 0, 0);
    }
}

namespace {

// Uses the default block size instead of the mapped block, so bindings can be made before a
// simulation has started. An unreadable area or an element out of range gives offset -1, which
// boundValue turns into an empty text.
std::pair<int, int> place(int area, int element)   // offset and size
{
    const core::OperandArea* a = readableArea(area);
    return {a ? simOffset(area, element) : -1, a ? a->size : 0};
}

} // namespace

QString TDM3::boundValue(int area, int offset, int size) const
{
    // The buffer limits an element to 4 bytes. The size 0 that place gives for an unknown area
    // comes with offset -1 and is refused before the read.
    char bytes[4];
    if (offset < 0 || !run_.block().read(std::size_t(offset), bytes, size))
        return QString();
    return valueText(area, bytes);
}

void TDM3::bindPanels()
{
    bindings_.clear();
    // Undoes the tag coding: tag 5 is area 9, element 5; tag 2012 is area 1, element 12.
    auto operand = [](int tag) { return tag < 2000 ? std::pair{9, tag} : std::pair{1, tag - 2000}; };
    for (TCPU73* p : panels()) {
        for (QObject* rowObject : p->children()) {
            auto* row = qobject_cast<QFrame*>(rowObject);
            if (!row)
                continue;
            for (QObject* c : row->children()) {
                if (auto* led = dynamic_cast<LedButton*>(c)) {
                    // The lamp colour decides the area, lime for inputs (4) and red for outputs
                    // (3). A button in another colour stays unbound, so changing these colours
                    // changes what is read.
                    const int area = led->onColour() == kLime ? 4 : led->onColour() == kRed ? 3 : 0;
                    if (area != 0) {
                        const auto [offset, size] = place(area, tagOf(led));
                        bindings_.push_back({Binding::Led, led, area, offset, size});
                    }
                } else if (auto* slider = qobject_cast<QSlider*>(c)) {
                    const auto [area, element] = operand(tagOf(slider));
                    const auto [offset, size] = place(area, element);
                    bindings_.push_back({Binding::Slider, slider, area, offset, size});
                } else if (auto* label = qobject_cast<QLabel*>(c)) {
                    const auto [area, element] = operand(tagOf(label));
                    const auto [offset, size] = place(area, element);
                    // Labels are told apart by their look: the "AI :" prefix marks a slider's
                    // readout and white text an output value, while the rest are captions. The
                    // refresh writes the prefix back each time, so a later bindPanels still
                    // recognises the label.
                    if (label->text().startsWith(QLatin1String("AI :")))
                        bindings_.push_back({Binding::AiLabel, label, area, offset, size});
                    else if (label->palette().color(QPalette::WindowText) == QColor(255, 255, 255))
                        bindings_.push_back({Binding::ValueLabel, label, area, offset, size});
                }
            }
        }
    }
}

void TDM3::bindGrid()
{
    // Has to run after rows are rebuilt or a row's operand changes, because both the item pointer
    // and the offset are stored. Rows without a numeric area or address are left out.
    gridBindings_.clear();
    for (int r = 0; r < DBGrid_Simulasyon->rowCount(); ++r) {
        int area = 0, element = 0;
        if (isInteger(DBGrid_Simulasyon->item(r, AreaColumn), &area) &&
            isInteger(DBGrid_Simulasyon->item(r, AddressColumn), &element) && DBGrid_Simulasyon->item(r, ValueColumn)) {
            const auto [offset, size] = place(area, element);
            gridBindings_.push_back({DBGrid_Simulasyon->item(r, ValueColumn), area, offset, size});
        }
    }
}

// Runs at the page timer's pace, so a widget is touched only when its value differs from what it
// shows. The casts rely on bindPanels having stored the matching widget type with each kind.
void TDM3::PLCLinkTazele_window3()
{
    for (const Binding& b : bindings_) {
        const QString v = boundValue(b.area, b.offset, b.size);
        switch (b.kind) {
        case Binding::Led: {
            auto* led = static_cast<LedButton*>(b.widget);
            const bool on = v != QLatin1String("0");
            if (led->isChecked() != on) {
                const QSignalBlocker block(led);
                led->setChecked(on);
            }
            break;
        }
        case Binding::Slider: {
            auto* slider = static_cast<QSlider*>(b.widget);
            const int value = v.toInt();
            if (slider->value() != value) {
                // Blocked because setValue emits valueChanged, which would treat the refreshed
                // value as a move by the user. An empty reading converts to 0.
                const QSignalBlocker block(slider);
                slider->setValue(value);
            }
            break;
        }
        case Binding::AiLabel: {
            auto* label = static_cast<QLabel*>(b.widget);
            const QString shown = QStringLiteral("AI :") + v;
            if (label->text() != shown)
                label->setText(shown);
            break;
        }
        case Binding::ValueLabel: {
            auto* label = static_cast<QLabel*>(b.widget);
            if (label->text() != v)
                label->setText(v);
            break;
        }
        }
    }
    // Keeps itemChanged from firing for refreshed cells. The table's model is not blocked, so the
    // view still repaints.
    const QSignalBlocker block(DBGrid_Simulasyon);
    for (const GridBinding& g : gridBindings_) {
        const QString v = boundValue(g.area, g.offset, g.size);
        if (g.cell->text() != v)
            g.cell->setText(v);
    }
}

// ---- Start toggle -------------------------------------------------------------------------

void TDM3::siminit()
{
    // The click has already flipped the checkable button, so the run's state decides, not the
    // button's. Both outcomes then set the button explicitly, which also takes back the check
    // after a failed start.
    if (run_.SimulasyonAcik()) {
        run_.stop();
        stopped();
        return;
    }
    if (!run_.start(SimulationRun::Loop::Page)) {
        stopped();
        return;
    }
    spinner->setRange(0, 0);   // turns while the simulation runs
    const QSignalBlocker block(AdvGlowButton24);
    AdvGlowButton24->setChecked(true);
}

void TDM3::stopped()
{
    // An editor left open would write its next value over the link instead.
    if (hooks.closeValueEditor)
        hooks.closeValueEditor();
    spinner->setRange(0, 1);
    spinner->setValue(0);
    {
        const QSignalBlocker block(AdvGlowButton24);
        AdvGlowButton24->setChecked(false);
    }
    // Blanks the values in the grid; the controls on the panels keep the state they last showed.
    const QSignalBlocker block(DBGrid_Simulasyon);
    for (int r = 0; r < DBGrid_Simulasyon->rowCount(); ++r)
        if (QTableWidgetItem* cell = DBGrid_Simulasyon->item(r, ValueColumn))
            cell->setText(QString());
}

// ---- Watch lists --------------------------------------------------------------------------

void TDM3::enterPage()
{
    // The order matters: watchsorgu reads the current tab, so the tabs must exist, and
    // etiketupdate fills rows that watchsorgu has created. Selecting tab 0 under filling_ avoids
    // loading the grid twice.
    ModulTazele();
    buildTabs();
    {
        filling_ = true;
        AdvTabSet1->setCurrentIndex(0);
        filling_ = false;
    }
    watchsorgu();
    etiketupdate();
}

void TDM3::buildTabs()
{
    filling_ = true;
    // The selection is kept by position, not by list key. Since filling_ mutes the tab signal, a
    // caller has to run watchsorgu afterwards to bring the grid into line.
    const int current = AdvTabSet1->currentIndex();
    while (AdvTabSet1->count() > 0)
        AdvTabSet1->removeTab(AdvTabSet1->count() - 1);
    for (const WatchList& l : store_.lists())
        AdvTabSet1->addTab(l.name);
    if (current >= 0 && current < AdvTabSet1->count())
        AdvTabSet1->setCurrentIndex(current);
    filling_ = false;
}

void TDM3::watchsorgu()
{
    // An empty tab bar reports -1, taken here as 0. Tab n stands for the nth entry of
    // store_.lists(), the order in which buildTabs added them; with no such entry the active list
    // becomes 0.
    const int index = std::max(0, AdvTabSet1->currentIndex());
    const QList<WatchList> lists = store_.lists();
    AktifListeNo = index < lists.size() ? lists[index].key : 0;
    std::map<int, std::pair<QString, int>> areas;   // KEYID -> OPRAD, TIP
    db::Query types(dm_.s1, QStringLiteral("SELECT KEYID, OPRAD, TIP FROM oprliste ORDER BY rowid"));
    types.open();
    for (const db::Row& r : types.rows())
        areas.emplace(r.asInteger(QStringLiteral("KEYID")),
                      std::make_pair(r.asString(QStringLiteral("OPRAD")), r.asInteger(QStringLiteral("TIP"))));
    filling_ = true;
    const QSignalBlocker block(DBGrid_Simulasyon);
    // Cleared before the rows go, because setRowCount(0) deletes the items the bindings point to.
    gridBindings_.clear();
    DBGrid_Simulasyon->setRowCount(0);
    for (const WatchRow& r : store_.rows(AktifListeNo)) {
        const int row = DBGrid_Simulasyon->rowCount();
        DBGrid_Simulasyon->insertRow(row);
        const int area = r.area;
        const auto a = areas.find(area);
        // In Column order. Rowid 7 in area 4 at address 12 gives "7", the name, "12", two blanks,
        // "4" and the TIP. An area missing from oprliste keeps its number but has an empty name
        // and TIP. The blanks are filled by the refresh and by etiketupdate.
        const QString cells[Columns] = {QString::number(r.rowid),
                                        a != areas.end() ? a->second.first : QString(),
                                        r.address ? QString::number(*r.address) : QString(),
                                        QString(),
                                        QString(),
                                        QString::number(area),
                                        a != areas.end() ? QString::number(a->second.second) : QString()};
        for (int c = 0; c < Columns; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Values are changed through the editor opened by Listeclick, not by typing in the
            // cell.
            if (c != NameColumn && c != AddressColumn)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            DBGrid_Simulasyon->setItem(row, c, item);
        }
    }
    filling_ = false;
    bindGrid();
}

void TDM3::etiketupdate()
{
    const QSignalBlocker block(DBGrid_Simulasyon);
    for (int r = 0; r < DBGrid_Simulasyon->rowCount(); ++r) {
        int area = 0, element = 0;
        QTableWidgetItem* cell = DBGrid_Simulasyon->item(r, LabelColumn);
        if (!cell || !isInteger(DBGrid_Simulasyon->item(r, AreaColumn), &area) ||
            !isInteger(DBGrid_Simulasyon->item(r, AddressColumn), &element))
            continue;
        cell->setText(store_.anyModelLabel(area, element));
    }
}

void TDM3::TabEkle()
{
    store_.addList();
    // Restores the tab index, so the selection stays at its position instead of jumping to the
    // added list.
    buildTabs();
    watchsorgu();
}

void TDM3::TabSil()
{
    if (prompts_.question(text(388), platform::Prompts::Buttons::OkCancel, platform::Prompts::Icon::Question, text(359)) != platform::Prompts::Answer::Ok)
        return;
    if (!store_.deleteList(AktifListeNo))
        return;   // the last list stays
    // Qt selects a neighbouring tab on removal and signals it. The signal is muted and the grid is
    // reloaded once below, from the new index.
    filling_ = true;
    AdvTabSet1->removeTab(AdvTabSet1->currentIndex());
    filling_ = false;
    watchsorgu();
    etiketupdate();
}

void TDM3::Tabisimver()
{
    QString current;
    for (const WatchList& l : store_.lists())
        if (l.key == AktifListeNo)
            current = l.name;
    const std::optional<QString> name = prompts_.inputText(text(280), text(281), current);
    // Cancelling writes the present name again, so it leaves the name as it was, apart from the
    // cut to 255 characters.
    store_.renameList(AktifListeNo, (name ? *name : current).left(255));
    buildTabs();
    watchsorgu();
}

void TDM3::SimSatrEkle()
{
    // Nothing while a cell of the grid is being edited.
    if (QWidget* f = QApplication::focusWidget(); f && f != DBGrid_Simulasyon && DBGrid_Simulasyon->isAncestorOf(f))
        return;
    // The selected row serves as the pattern for the new one, or the last row when none is
    // selected. An empty grid passes no pattern, and a blank address is passed as 0.
    std::optional<WatchRow> from;
    int current = DBGrid_Simulasyon->currentRow();
    if (current < 0)
        current = DBGrid_Simulasyon->rowCount() - 1;
    if (current >= 0) {
        WatchRow r;
        int address = 0;
        isInteger(DBGrid_Simulasyon->item(current, AreaColumn), &r.area);
        isInteger(DBGrid_Simulasyon->item(current, AddressColumn), &address);
        r.address = address;
        from = r;
    }
    // WATCHID is the current list's (the before-post stamp).
    store_.addRow(AktifListeNo, from);
    watchsorgu();
    // Makes the last row current, so the next press takes it as the pattern.
    DBGrid_Simulasyon->setCurrentCell(DBGrid_Simulasyon->rowCount() - 1, NameColumn);
    etiketupdate();
}

void TDM3::SimSatrSil()
{
    const int current = DBGrid_Simulasyon->currentRow();
    int key = 0;
    if (current < 0 || !isInteger(DBGrid_Simulasyon->item(current, KeyColumn), &key))
        return;
    // Deletes by the rowid from the hidden column, so of two rows watching the same operand just
    // the selected one goes.
    store_.deleteRow(key);
    watchsorgu();
    etiketupdate();
}

void TDM3::storeRow(int row)
{
    int key = 0;
    if (!isInteger(DBGrid_Simulasyon->item(row, KeyColumn), &key))
        return;
    // Typed names are matched trimmed and in upper case: " ip " is looked up as "IP". An unknown
    // name is stored as area 0 and its cell is emptied; an address that is no integer becomes 0.
    const QString name = DBGrid_Simulasyon->item(row, NameColumn)->text().trimmed().toUpper();
    const QVariant area = dm_.s1.scalar(QStringLiteral("SELECT KEYID FROM oprliste WHERE OPRAD = ? ORDER BY rowid LIMIT 1"),
                                        {name});
    const QVariant tip = dm_.s1.scalar(QStringLiteral("SELECT TIP FROM oprliste WHERE OPRAD = ? ORDER BY rowid LIMIT 1"),
                                       {name});
    bool ok = false;
    const int address = DBGrid_Simulasyon->item(row, AddressColumn)->text().trimmed().toInt(&ok);
    store_.setRow(key, area.isValid() ? area.toInt() : 0, ok ? address : 0);
    {
        // These setText calls would emit itemChanged for the name and address cells and so enter
        // storeRow again.
        const QSignalBlocker block(DBGrid_Simulasyon);
        filling_ = true;
        DBGrid_Simulasyon->item(row, NameColumn)->setText(area.isValid() ? name : QString());
        DBGrid_Simulasyon->item(row, AddressColumn)->setText(QString::number(ok ? address : 0));
        DBGrid_Simulasyon->item(row, AreaColumn)->setText(QString::number(area.isValid() ? area.toInt() : 0));
        DBGrid_Simulasyon->item(row, TipColumn)->setText(tip.isValid() ? QString::number(tip.toInt()) : QString());
        filling_ = false;
    }
    // The value item is the same but its offset is not; without this the refresh would go on
    // showing the former operand.
    bindGrid();
    etiketupdate();
}

void TDM3::Listeclick(int row, int column)
{
    if (!run_.SimulasyonAcik() || column != ValueColumn)
        return;
    ValueEditRequest r;
    // A row with an unknown operand has an empty TIP cell and therefore opens no editor.
    if (!isInteger(DBGrid_Simulasyon->item(row, AreaColumn), &r.area) ||
        !isInteger(DBGrid_Simulasyon->item(row, AddressColumn), &r.element) ||
        !isInteger(DBGrid_Simulasyon->item(row, TipColumn), &r.tip))
        return;
    // A copy taken at the click; later refreshes of the cell do not change the request.
    r.value = DBGrid_Simulasyon->item(row, ValueColumn)->text();
    r.operandName = DBGrid_Simulasyon->item(row, NameColumn)->text();
    if (hooks.openValueEditor)
        hooks.openValueEditor(r);
}

// Qt has already moved the current index when this runs, so watchsorgu loads the newly chosen
// list.
void TDM3::AdvTabSet1Changed()
{
    watchsorgu();
    etiketupdate();
}

} // namespace plc

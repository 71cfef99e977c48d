/*
 * Keeps a table of watched operands and refreshes its values from the controller with one of two
 * timers. Lists and rows live in the store; after a list or row is added, deleted or renamed,
 * watchsorgu reloads the model and etiketupdate looks the labels up again, since a load empties
 * both values and labels. The start button picks, by connection target, the periodic directPoll or
 * the one-shot webPoll, which must be re-armed. Both polls write through WatchModel::setValue, and
 * stopping clears the values.
 */
#include "plc/Tfrm_WatchPen.h"

#include "plc/PlcActions.h"
#include "plc/Tfrm_DegerEdit.h"

#include "core/Language.h"
#include "core/ProcessState.h"
#include "platform/prompts/Prompts.h"

#include <QColor>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using core::TXT;

namespace plc {

// ---- OperandKinds ---------------------------------------------------------------------------

void OperandKinds::load(db::Database& catalogue)
{
    // Cleared before the open check, so a closed catalogue leaves no kinds: names are then empty
    // and tips 0.
    byKey.clear();
    if (!catalogue.isOpen())
        return;
    db::Query q = catalogue.query(QStringLiteral("SELECT KEYID, OPRAD, TIP FROM oprliste"));
    q.open();
    for (const db::Row& r : q.rows())
        byKey.insert(r.asInteger(QStringLiteral("KEYID")),
                     {r.asString(QStringLiteral("OPRAD")), r.asInteger(QStringLiteral("TIP"))});
}

int OperandKinds::keyOf(const QString& name) const
{
    // The hash is keyed by number, so a name needs a walk through it. The typed name is trimmed
    // first. The 0 returned for an unknown name is also what a row without an operand holds, so
    // typing one clears the row's area.
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
        if (it.value().OPRAD.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return it.key();
    return 0;
}

// ---- WatchModel -----------------------------------------------------------------------------

void WatchModel::load(int listKey)
{
    // The reset also drops the grid's current cell, after which currentRow falls back to the last
    // row until a cell is picked. Values and labels start empty; callers run etiketupdate next.
    beginResetModel();
    key_ = listKey;
    rows_.clear();
    for (const WatchRow& r : store_.rows(listKey))
        rows_.push_back({r, {}, {}});
    endResetModel();
}

void WatchModel::etiketupdate()
{
    for (size_t i = 0; i < rows_.size(); ++i) {
        Entry& e = rows_[i];
        // A label needs both parts: area 0 means no operand, and the address is optional, so it
        // must be tested before it is dereferenced.
        e.label = e.row.area && e.row.address ? store_.label(e.row.area, *e.row.address) : QString();
    }
    // With no rows the last index would be row -1, hence the test before the signal.
    if (!rows_.empty())
        emit dataChanged(index(0, Label), index(rowCount() - 1, Label));
}

void WatchModel::setValue(int i, const QString& text)
{
    // Equal text returns early, so a poll that brings the same value causes no repaint.
    if (i < 0 || i >= rowCount() || rows_[size_t(i)].value == text)
        return;
    rows_[size_t(i)].value = text;
    emit dataChanged(index(i, Value), index(i, Value));
}

void WatchModel::clearValues()
{
    for (Entry& e : rows_)
        e.value.clear();
    if (!rows_.empty())
        emit dataChanged(index(0, Value), index(rowCount() - 1, Value));
}

void WatchModel::setStarted(bool on)
{
    // The flag affects just the background of the value column, so that column alone is announced
    // as changed.
    started_ = on;
    if (!rows_.empty())
        emit dataChanged(index(0, Value), index(rowCount() - 1, Value));
}

void WatchModel::setHeaders(const QStringList& headers)
{
    headers_ = headers;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int WatchModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }
int WatchModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant WatchModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Entry& e = rows_[size_t(index.row())];
    // While started, exactly "0" gets the first colour and other text the second, including a
    // value still empty because nothing has been read yet.
    if (role == Qt::BackgroundRole && index.column() == Value && started_)
        return e.value == QLatin1String("0") ? QColor(250, 200, 199) : QColor(194, 252, 203);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case Name: return kinds_.name(e.row.area);
    case Address: return e.row.address ? QString::number(*e.row.address) : QString();
    case Value: return e.value;
    case Label: return e.label;
    case Key: return e.row.area ? QString::number(e.row.area) : QString();
    case Tip: {
        // Kind 0 is shown as empty text; clickCell reads this hidden cell back and gets 0 from it
        // again.
        const int tip = kinds_.tip(e.row.area);
        return tip ? QString::number(tip) : QString();
    }
    default: return {};
    }
}

QVariant WatchModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole)
        return headers_.value(section);
    return QAbstractTableModel::headerData(section, o, role);
}

Qt::ItemFlags WatchModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // These are the same two columns that setData accepts; a new editable column must be added in
    // both places.
    if (index.column() == Name || index.column() == Address)
        f |= Qt::ItemIsEditable;
    return f;
}

bool WatchModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount())
        return false;
    Entry& e = rows_[size_t(index.row())];
    // Edits go into a copy, so a refused address leaves the entry and the store untouched. "12"
    // sets address 12, an empty text removes the address, and "-3" or "1x" returns false.
    WatchRow r = e.row;
    if (index.column() == Name) {
        r.area = kinds_.keyOf(value.toString());
    } else if (index.column() == Address) {
        bool ok = false;
        const QString text = value.toString().trimmed();
        const int a = text.toInt(&ok, 10);
        if (text.isEmpty())
            r.address.reset();
        else if (ok && a >= 0)
            r.address = a;
        else
            return false;
    } else {
        return false;
    }
    store_.setRow(r.rowid, r.area, r.address);
    e.row = r;
    // The old value belonged to the previous operand or address, so it must not stand beside the
    // new one until the next poll.
    e.value.clear();
    e.label = r.area && r.address ? store_.label(r.area, *r.address) : QString();
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    return true;
}

// ---- Tfrm_WatchPen --------------------------------------------------------------------------

namespace {

// The grid, telling whether a cell is being edited.
class WatchGrid : public QTableView {
public:
    using QTableView::QTableView;
    // state() is protected in QAbstractItemView, so a subclass is needed to ask it. addRow casts
    // grid_ to this type, which holds because the constructor creates it as a WatchGrid.
    bool editing() const { return state() == QAbstractItemView::EditingState; }
};

} // namespace

// model_ keeps references to store_ and kinds_, so those two must stay declared before it in the
// class: members are built in declaration order and destroyed in reverse.
Tfrm_WatchPen::Tfrm_WatchPen(db::Database& project, db::Database& catalogue, core::ProcessState& state,
                             OnlineLink& link, const core::Language& language, platform::Prompts& prompts,
                             TfrmDegerEdit* editor, QWidget* parent)
    : QDialog(parent), state_(state), link_(link), language_(language), prompts_(prompts), editor_(editor),
      catalogue_(catalogue), store_(project), model_(store_, kinds_)
{
    setObjectName(QStringLiteral("frm_WatchPen"));
    resize(560, 400);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    // Each call also appends to buttons_, so the order of the calls below fixes both the place in
    // the bar and the caption that firstShow assigns by index.
    auto button = [&](const char* name, const char* text) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromLatin1(text));
        bar->addWidget(b);
        buttons_ << b;
        return b;
    };
    connect(button("addList", "+"), &QToolButton::clicked, this, [this] { addList(); });
    connect(button("deleteList", "-"), &QToolButton::clicked, this, [this] { deleteList(); });
    connect(button("renameList", "A"), &QToolButton::clicked, this, [this] { renameList(); });
    start_ = button("start", ">");
    start_->setCheckable(true);
    connect(start_, &QToolButton::clicked, this, [this] { startToggled(); });
    connect(button("addRow", "+R"), &QToolButton::clicked, this, [this] { addRow(); });
    connect(button("deleteRow", "-R"), &QToolButton::clicked, this, [this] { deleteRow(); });
    bar->addStretch(1);
    layout->addLayout(bar);
    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("watchTabs"));
    layout->addWidget(tabs_);
    // Adding and removing tabs also changes the current one; rebuilding_ mutes those signals so
    // the table is not reloaded from a half-built bar.
    connect(tabs_, &QTabBar::currentChanged, this, [this] {
        if (!rebuilding_) {
            watchsorgu();
            etiketupdate();
        }
    });
    grid_ = new WatchGrid(this);
    grid_->setObjectName(QStringLiteral("watchGrid"));
    grid_->setModel(&model_);
    grid_->setColumnHidden(WatchModel::Key, true);
    grid_->setColumnHidden(WatchModel::Tip, true);
    grid_->setColumnWidth(WatchModel::Indicator, 12);
    grid_->verticalHeader()->hide();
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(grid_, &QTableView::clicked, this, [this](const QModelIndex& i) { clickCell(i.row(), i.column()); });
    layout->addWidget(grid_);

    pollTimer_ = new QTimer(this);
    pollTimer_->setInterval(OnlineLink::kTickMs);
    connect(pollTimer_, &QTimer::timeout, this, [this] { directPoll(); });
    webTimer_ = new QTimer(this);
    // Single shot: after a web pass the next one waits for rearmWebPoll, so requests do not go out
    // on a fixed beat regardless of the answers.
    webTimer_->setSingleShot(true);
    webTimer_->setInterval(OnlineLink::kTickMs);
    connect(webTimer_, &QTimer::timeout, this, [this] { webPoll(); });
}

Tfrm_WatchPen::~Tfrm_WatchPen()
{
    // A widget deletes its children, so an editor still parented here is released first. The
    // QPointer is null if the editor is already gone.
    if (editor_ && editor_->parentWidget() == this)
        editor_->release();
}

void Tfrm_WatchPen::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The flag is true at the start and again after done(), so each reopening reads the catalogue
    // and lists anew; a show in between refreshes labels only.
    if (firstShow_)
        firstShow();
    else
        etiketupdate();
}

void Tfrm_WatchPen::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Resize events can come before the first show, when the lists have not been loaded yet.
    if (!firstShow_)
        etiketupdate();
}

void Tfrm_WatchPen::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !firstShow_)
        etiketupdate();
}

void Tfrm_WatchPen::firstShow()
{
    firstShow_ = false;
    // The kinds come before the rows, because the model asks them for names and tips whenever it
    // answers for a cell.
    kinds_.load(catalogue_);
    auto t = [this](int id) { return language_.caption(TXT(id)); };
    setWindowTitle(t(272));
    // Matched by position with buttons_: the fourth button, start, gets 276. An empty hint falls
    // back to the caption.
    const int hints[] = {273, 274, 275, 276, 277, 278};
    for (int i = 0; i < buttons_.size() && i < 6; ++i) {
        buttons_[i]->setText(t(hints[i]));
        buttons_[i]->setToolTip(language_.hint(TXT(hints[i])).isEmpty() ? t(hints[i]) : language_.hint(TXT(hints[i])));
    }
    // One header per column in enum order; the indicator and the two hidden columns stay blank.
    model_.setHeaders({QString(), t(261), t(262), t(279), t(618), QString(), QString()});
    rebuildTabs(0);
    watchsorgu();
    etiketupdate();
}

void Tfrm_WatchPen::rebuildTabs(int select)
{
    // Signals from the tab bar are ignored until the end, so the caller has to run watchsorgu and
    // etiketupdate itself.
    rebuilding_ = true;
    while (tabs_->count() > 0)
        tabs_->removeTab(0);
    for (const WatchList& l : store_.lists())
        tabs_->addTab(l.name);
    // The clamp lets callers pass an index past the end: addList passes the old count, so with 3
    // tabs before and 4 after, index 3 selects the last. std::clamp needs low <= high, hence the
    // test for at least one tab.
    if (tabs_->count() > 0)
        tabs_->setCurrentIndex(std::clamp(select, 0, tabs_->count() - 1));
    rebuilding_ = false;
}

void Tfrm_WatchPen::watchsorgu()
{
    const QList<WatchList> lists = store_.lists();
    const int i = tabs_->currentIndex();
    // Tabs carry no key, so a tab is matched to its list by position alone; the bar must have been
    // rebuilt since the lists last changed. Without a valid tab the key is 0.
    model_.load(i >= 0 && i < lists.size() ? lists[i].key : 0);
    // The position belongs to the old set of rows, so polling starts over with the new one.
    rotation_ = 0;
}

int Tfrm_WatchPen::currentRow() const
{
    const QModelIndex i = grid_->currentIndex();
    // With no current cell the last row stands in, and -1 means an empty table. Thus deleteRow
    // with nothing picked removes the last row.
    return i.isValid() ? i.row() : (model_.rowCount() > 0 ? model_.rowCount() - 1 : -1);
}

void Tfrm_WatchPen::addList()
{
    store_.addList();
    rebuildTabs(tabs_->count());
    watchsorgu();
    etiketupdate();
}

void Tfrm_WatchPen::deleteList()
{
    if (prompts_.question(language_.caption(TXT(388)), platform::Prompts::Buttons::OkCancel,
                          platform::Prompts::Icon::Question,
                          language_.caption(TXT(359))) != platform::Prompts::Answer::Ok)
        return;
    const int at = tabs_->currentIndex();
    if (!store_.deleteList(model_.listKey()))
        return;   // the last list stays
    // The left neighbour becomes current: deleting tab 2 selects 1, deleting tab 0 selects the new
    // 0.
    rebuildTabs(std::max(0, at - 1));
    watchsorgu();
    etiketupdate();
}

void Tfrm_WatchPen::renameList()
{
    const int at = tabs_->currentIndex();
    const QList<WatchList> lists = store_.lists();
    if (at < 0 || at >= lists.size())
        return;
    // A cancelled input yields the old name, so the rename below writes the same name again.
    const QString name = prompts_.inputText(language_.caption(TXT(280)), language_.caption(TXT(281)), lists[at].name)
                             .value_or(lists[at].name);
    store_.renameList(lists[at].key, name);
    rebuildTabs(at);
    watchsorgu();
    etiketupdate();
}

void Tfrm_WatchPen::addRow()
{
    // The reload below resets the model, which would close an open cell editor and lose the text
    // being typed.
    if (static_cast<WatchGrid*>(grid_)->editing() || tabs_->count() == 0)
        return;
    const int at = currentRow();
    const std::optional<WatchRow> current = at >= 0 ? std::optional<WatchRow>(model_.row(at)) : std::nullopt;
    store_.addRow(model_.listKey(), current);
    watchsorgu();
    etiketupdate();
    grid_->setCurrentIndex(model_.index(model_.rowCount() - 1, WatchModel::Name));
}

void Tfrm_WatchPen::deleteRow()
{
    const int at = currentRow();
    if (at < 0)
        return;
    store_.deleteRow(model_.row(at).rowid);
    watchsorgu();
    etiketupdate();
}

void Tfrm_WatchPen::startToggled()
{
    // clicked arrives after the checkable button has already flipped, so refusing means flipping
    // it back. setChecked does not emit clicked, so this does not call itself again.
    if (state_.busy) {
        start_->setChecked(!start_->isChecked());
        return;
    }
    if (start_->isChecked()) {
        model_.setStarted(true);
        rotation_ = 0;
        if (state_.connectionTarget == QLatin1String(PlcActions::kRemote)) {
            // Set before the timer runs, because webPoll returns at once when it is false.
            link_.IzlemeWebAcik = true;
            webTimer_->start();
        } else {
            pollTimer_->start();
        }
    } else {
        // Both timers are stopped, since the connection target may have changed after the start.
        pollTimer_->stop();
        webTimer_->stop();
        model_.setStarted(false);
        model_.clearValues();
        link_.IzlemeWebAcik = false;
    }
}

void Tfrm_WatchPen::directPoll()
{
    if (!start_->isChecked() || model_.rowCount() == 0)
        return;
    link_.countKeepAlive();
    std::vector<OnlineLink::PollItem> items;
    // Kept in step with items, since skipped rows make the positions differ: if row 1 of rows 0 to
    // 2 has no address, rows holds 0 and 2, and an answer for item 1 belongs to model row 2.
    std::vector<std::pair<int, qint64>> rows;   // model row and rowid of each item
    for (int i = 0; i < model_.rowCount(); ++i) {
        const WatchRow& r = model_.row(i);
        if (!r.address || !readableElement(r.area, QString::number(*r.address)))
            continue;
        items.push_back({r.area, *r.address});
        rows.emplace_back(i, r.rowid);
    }
    // The callback holds its own copy of rows, and the table may have changed by the time an
    // answer comes. The value is stored only if the row still exists with the same rowid, area and
    // address; otherwise it is dropped.
    const bool ok = link_.pollStep(
        items, &rotation_,
        [this, rows](int index, const OnlineLink::PollItem& item, const QString& text) {
            if (index < 0 || index >= int(rows.size()))
                return;
            const int at = rows[size_t(index)].first;
            if (at >= model_.rowCount())
                return;
            const WatchRow& r = model_.row(at);
            if (r.rowid == rows[size_t(index)].second && r.area == item.area && r.address == item.element)
                model_.setValue(at, text);
        },
        this);
    if (!ok) {
        pollTimer_->stop();
        link_.linkkapat();   // which closes this window too
    }
}

// Each pass first takes the values of the previous one, then sends either one queued write or a
// read of the readable rows.
void Tfrm_WatchPen::webPoll()
{
    webTimer_->stop();
    WebValueClient* web = link_.webClient();
    if (!link_.IzlemeWebAcik || !web)
        return;
    // After a write pass there are no fresh reads to take. A write in pass 1 sets the flag, pass 2
    // skips the values and sends the reads, and pass 3 shows them.
    if (!link_.WebYazmaBekliyor) {
        for (int i = 0; i < model_.rowCount(); ++i) {
            const WatchRow& r = model_.row(i);
            if (!r.address || !readableElement(r.area, QString::number(*r.address)))
                continue;
            const QString v = web->ValueOf(r.area, *r.address);
            // An empty text means no value came, and the cell keeps its last one.
            if (!v.isEmpty())
                model_.setValue(i, v);
        }
    }
    link_.WebYazmaBekliyor = false;
    // Writes go ahead of reads, one per pass: with three queued, three passes write before the
    // next read is sent. The entry is copied because pop_front destroys it.
    if (!link_.WebYazmaKuyrugu.empty()) {
        const OnlineLink::QueuedWrite w = link_.WebYazmaKuyrugu.front();
        link_.WebYazmaKuyrugu.pop_front();
        web->ClearRequests();
        link_.WebYazmaBekliyor = true;
        web->DegerYaz(w.area, w.element, w.text);
        return;
    }
    web->ClearRequests();
    // The requests are built anew from the present rows, so an edited or switched list is followed
    // from the next read on.
    for (int i = 0; i < model_.rowCount(); ++i) {
        const WatchRow& r = model_.row(i);
        if (r.address && readableElement(r.area, QString::number(*r.address)))
            web->AddRequest(r.area, *r.address);
    }
    web->ReadRequested();
}

void Tfrm_WatchPen::rearmWebPoll()
{
    // Both conditions are tested again, so an answer that arrives after the watch was stopped does
    // not restart it.
    if (link_.IzlemeWebAcik && start_->isChecked())
        webTimer_->start();
}

void Tfrm_WatchPen::clickCell(int row, int column)
{
    if (!start_->isChecked() || column != WatchModel::Value || row < 0 || row >= model_.rowCount() || !editor_)
        return;
    const WatchRow& r = model_.row(row);
    // No kind in the catalogue gives an empty cell, which reads as 0, and the editor then does not
    // open.
    const int tip = model_.data(model_.index(row, WatchModel::Tip), Qt::DisplayRole).toString().toInt();
    if (!r.area || !r.address || !tip)
        return;
    editor_->PLCYaz = true;
    editor_->DegerMetni = model_.value(row);
    editor_->OperandAdi = model_.data(model_.index(row, WatchModel::Name), Qt::DisplayRole).toString();
    editor_->EditAlanNo = r.area;
    editor_->EditEleman = *r.address;
    editor_->EditTip = tip;
    editor_->ElemandanAcildi = true;
    editor_->open(this);
}

void Tfrm_WatchPen::stopWatch()
{
    pollTimer_->stop();
    webTimer_->stop();
    // setChecked does not emit clicked, so startToggled does not run and its stopping steps are
    // repeated here. Unlike there, state_.busy cannot hold this up.
    start_->setChecked(false);
    model_.setStarted(false);
    model_.clearValues();
    link_.IzlemeWebAcik = false;
}

void Tfrm_WatchPen::done(int result)
{
    // accept and reject, and with them Esc and the title bar's close, end up in done(), so the
    // clean-up stands here. The editor is released before its host window hides.
    if (editor_)
        editor_->release();
    firstShow_ = true;
    stopWatch();
    QDialog::done(result);
}

} // namespace plc

#include "ladder/OperandTablePage.h"

#include "core/Localise.h"
#include "core/TDM1.h"
#include "platform/prompts/Prompts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableView>

namespace ladder {

// The refusal callback runs later, from an edit in rows_, and reaches the language and the prompts
// through this page.
OperandTablePage::OperandTablePage(core::TDM1& dm, platform::Prompts& prompts, QWidget* parent)
    : QWidget(parent), dm_(dm), prompts_(prompts),
      rows_(dm, [this](core::TextId id) { prompts_.message(dm_.language.caption(id), platform::Prompts::Icon::Warning); })
{
    setObjectName(QStringLiteral("OperandTablePage"));
    auto* layout = new QHBoxLayout(this);
    DBAdvGrid2 = new QTableView(this);
    DBAdvGrid2->setObjectName(QStringLiteral("DBAdvGrid2"));
    DBAdvGrid2->setModel(&types_);
    DBAdvGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBAdvGrid2->setSelectionMode(QAbstractItemView::SingleSelection);
    DBAdvGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBAdvGrid2->verticalHeader()->hide();
    DBAdvGrid2->horizontalHeader()->setStretchLastSection(true);
    core::setColumnTextIds(DBAdvGrid2, {204, 205});
    layout->addWidget(DBAdvGrid2, 1);

    DBAdvGrid1 = new QTableView(this);
    DBAdvGrid1->setObjectName(QStringLiteral("DBAdvGrid1"));
    DBAdvGrid1->setModel(&rows_);
    DBAdvGrid1->setColumnHidden(0, true);   // the row indicator is the vertical header
    DBAdvGrid1->setColumnHidden(5, true);
    DBAdvGrid1->horizontalHeader()->setStretchLastSection(false);
    DBAdvGrid1->setColumnWidth(3, 320);
    core::setColumnTextIds(DBAdvGrid1, {0, 206, 207, 208, 209});
    layout->addWidget(DBAdvGrid1, 3);

    connect(DBAdvGrid2, &QTableView::clicked, this, [this](const QModelIndex& i) { DBAdvGrid2ClickCell(i.row()); });
}

void OperandTablePage::OprTabSetInit(core::OnlineValues& values)
{
    if (dm_.s1.isOpen())
        types_.load(dm_.s1, &dm_.language);
    int row = DBAdvGrid2->currentIndex().isValid() ? DBAdvGrid2->currentIndex().row() : 0;
    if (row >= types_.typeCount())
        row = 0;
    if (types_.typeCount() > 0) {
        DBAdvGrid2->selectRow(row);
        const OperandTypeModel::Type& t = types_.type(row);
        rows_.showByArea(t.OPRAD, t.TIP);
    } else {
        rows_.clear();
    }
    values.resize(types_.typeCount());
}

void OperandTablePage::DBAdvGrid2ClickCell(int row)
{
    if (row < 0 || row >= types_.typeCount())
        return;
    const OperandTypeModel::Type& t = types_.type(row);
    rows_.showByType(t.KEYID, t.OPRAD, t.TIP);
    rows_.setHeaderData(4, Qt::Horizontal, dm_.language.caption(core::TXT(t.KEYID == 4 ? 413 : 414)), Qt::DisplayRole);
}

} // namespace ladder

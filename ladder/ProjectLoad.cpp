// The load of a project into the editor: every view rebuilt from the connected working copy.

#include "core/ProjectSchema.h"
#include "core/ProjectUpgrade.h"
#include "core/TDM1.h"
#include "ladder/ImageLists.h"
#include "ladder/LadderEditor.h"
#include "ladder/LadderGrid.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/canvas/Layer.h"
#include "platform/prompts/Prompts.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTreeWidget>

using core::TXT;

namespace ladder {

namespace {

constexpr int kLastColumnX = 900;   // elements right of it, or left of 0, get no shape
// These three lengths cut the texts that go into a parameter box; the stored rows keep their full
// text.
constexpr int kOprLength = 10;
constexpr int kAdresLength = 128;
constexpr int kDescriptionLength = 100;

// An address that is a whole decimal number, as the operand rows store them.
bool wholeNumber(const QString& s, int* value)
{
    // At least one digit is needed and nothing else may stand beside it: "", "-5" and "1F" are
    // refused, while "007" passes and reads as 7.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(s).hasMatch())
        return false;
    // Digits alone can still be too large for an int: "99999999999" passes the pattern, then toInt
    // clears ok and the text counts as no number.
    bool ok = false;
    *value = s.toInt(&ok, 10);
    return ok;
}

// One prmt row of an instruction. pid is also what the KeyprmtId of a parameter row refers to.
// loadRows fills the struct by position, so the order of the fields matters.
struct Template {
    int pid, partip, top, left, bottom, right, aciklama_id, par_inout_tip;
    QString OPS;
};

// The part of a KontakParList row that a box shows; the two ids of the row are left out because
// they form the hash key in loadRows.
struct Parameter {
    QString Opr;
    QString AdresStr;
    int Oprid = 0;
};

// The columns the load's datasets expect of older files.
bool hasColumns(db::Database& d, const QString& table, const QStringList& columns)
{
    // A missing table gives the same answer as a missing column, so the caller runs the upgrade in
    // both cases.
    if (!d.hasTable(table))
        return false;
    for (const QString& c : columns)
        if (!d.hasColumn(table, c))
            return false;
    return true;
}

} // namespace

// Gives the stored description of one operand, or an empty text when the address is no whole
// number, the project is closed or no row matches. The address is bound as a number, so "007"
// finds the row of address 7. Of several rows for one operand the lowest rowid counts; the lookup
// in loadRows keeps to the same rule.
QString LadderEditor::DescVer(const QString& area, const QString& address)
{
    int n = 0;
    if (!wholeNumber(address, &n) || !dm_.D1.isOpen())
        return QString();
    return dm_.D1
        .scalar(QStringLiteral("SELECT DESCRIPTION FROM OPRDESCLISTE WHERE OPR = ? AND ADRES = ? AND CPUMODEL = ? "
                               "ORDER BY rowid LIMIT 1"),
                {area, n, core::schema::kOperandRowModel})
        .toString();
}

// Rebuilds the map from kid to instruction data. It has to run before loadRows, which asks
// instruction() about the type of each element, and it ends the life of pointers that
// instruction() gave out from the old map.
void LadderEditor::loadCatalogue()
{
    catalogue_.clear();
    db::Query& visible = dm_.ABSQ_KontakSistem;
    if (!visible.isOpen())
        visible.open();
    for (const db::Row& r : visible.rows()) {
        InstructionInfo info;
        const int kid = r.asInteger(QStringLiteral("kid"));
        // A NULL height becomes -1, which matches none of the sizes 0, 1 and 2, so elements of
        // that instruction are found but get no shape.
        info.KBoy = r.isNull(QStringLiteral("KBoy")) ? -1 : r.asInteger(QStringLiteral("KBoy"));
        info.FB_tip = r.asInteger(QStringLiteral("FB_tip"));
        if (pictures_) {
            info.oneCellPicture = ImageLists::mapped(pictures_->oneCellMap, kid);
            info.twoCellPicture = ImageLists::mapped(pictures_->twoCellMap, kid);
        }
        catalogue_.insert(kid, info);
    }
}

// An installed lookup_ replaces the catalogue altogether. Otherwise the pointer leads into
// catalogue_ and must not be kept beyond the next loadCatalogue. Null means an unknown kid, and
// callers have to test for it.
const InstructionInfo* LadderEditor::instruction(int kid)
{
    if (lookup_)
        return lookup_(kid);
    const auto it = catalogue_.constFind(kid);
    return it == catalogue_.constEnd() ? nullptr : &it.value();
}

// Rebuilds the editor from the open project: upgrades first, then the datasets, then layers,
// networks and tree, and the elements last. A db::Error on the way is handled here: the editor is
// cleared, text 607 is shown, the working copy is disconnected and the result is false.
bool LadderEditor::projeyukle()
{
    core::ProcessState& state = dm_.state();
    db::Database& d = dm_.D1;
    // The update bracket and the adding-by-code state end on every path.
    struct Bracket {
        LadderEditor& e;
        // True while a beginUpdate still waits for its endUpdate. Code that ends the update itself
        // clears this first, so that the destructor does not end it again.
        bool open = false;
        // The state at entry, restored instead of a plain false, so that a load started while
        // adding by code leaves that state as it found it.
        bool wasAdding = false;
        void begin()
        {
            e.canvas_.beginUpdate();
            open = true;
        }
        ~Bracket()
        {
            e.addingByCode = wasAdding;
            if (open)
                e.canvas_.endUpdate();
        }
    } bracket{*this, false, addingByCode};

    try {
        // Thrown to the catch below, so a closed database takes the same clearing path as a failed
        // read.
        if (!d.isOpen())
            throw db::Error(QStringLiteral("The project database is not connected."));
        // Older files lack columns that the datasets expect: the upgrades add them.
        if (!hasColumns(d, core::schema::kKontakParList, {QStringLiteral("KPageNo"), QStringLiteral("AdresStr")})) {
            const core::UpgradeResult r = core::VersiyonDuzelt(dm_, QStringLiteral("2"));
            if (!r.ok)
                throw db::Error(r.error);
        }
        if (!hasColumns(d, core::schema::kProjeData, {QStringLiteral("DistRevizyonNo"), QStringLiteral("UploadEnable")})) {
            // The dataset is closed before this upgrade runs and opened again with the others
            // below.
            dm_.ABST_ProjeTablo.close();
            const core::UpgradeResult r = core::VersiyonDuzelt(dm_, QStringLiteral("1"));
            if (!r.ok)
                throw db::Error(r.error);
        }
        dm_.ABST_Layout.open();
        dm_.ABST_Layers.open();
        dm_.ABST_ProjeTablo.open();
        dm_.ABST_LayoutUpl.open();
        dm_.ABST_KontakUpl.open();
        dm_.ABSQ_Network.open();
        dm_.ABSQ_KonPars.open();

        // Begun after the upgrades and the opening of the datasets: an error up to here finds
        // bracket.open false, and no endUpdate is made without its partner.
        bracket.begin();

        db::Query props(d, QStringLiteral("SELECT NetBoy, UploadEnable FROM ProjeData ORDER BY rowid LIMIT 1"));
        props.open();
        const bool hasProps = !props.eof();
        const int netBoy = hasProps ? props.row().asInteger(QStringLiteral("NetBoy")) : 0;
        // The stored height can raise the page but not take it below the minimum; a project
        // without a ProjeData row counts as 0 and gets kPageMinHeight.
        setPageHeight(qMax(netBoy, kPageMinHeight));

        if (hooks.Buton_init)
            hooks.Buton_init();
        // The catalogue and the layers must stand before loadRows below: it takes the size and
        // picture of an element from the one and puts the shape on the other.
        loadCatalogue();
        AllLayerInit();
        NetworkInit();
        TreeviewUpdate();
        if (hooks.OprTabSetInit)
            hooks.OprTabSetInit();

        // loadRows counts a step for each row, also for those it passes over, so the progress ends
        // at this total.
        const int rowCount = d.scalar(QStringLiteral("SELECT count(*) FROM KontakLayout")).toInt();
        if (hooks.showProgress)
            hooks.showProgress(text(TXT(243)), rowCount);
        addingByCode = true;
        // Without a hook the events run here with user input held back: the window can repaint,
        // while clicks and keys wait and cannot reach a half-built editor.
        if (hooks.processEvents)
            hooks.processEvents();
        else
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

        // Maps the key of a subprogram to its layer index. The loop stops one short of the end, so
        // the last layer takes no elements: of 4 layers, 0 to 2 are entered.
        QHash<int, int> layers;
        for (int i = 0; i + 1 < canvas_.layerCount(); ++i)
            layers.insert(canvas_.layer(i)->keyId(), i);
        loadRows(layers);
        addingByCode = bracket.wasAdding;

        // Cleared before the call, so an error in the lines below does not end the update a second
        // time.
        bracket.open = false;
        canvas_.endUpdate();
        // The cursor shape becomes the whole selection and then comes to the front, above the
        // shapes that were just added.
        canvas_.selectOnly(AnaScroll);
        canvas_.bringSelectionToFront();
        awaitingParameters = false;

        // These two values stand when ProjeData has no row.
        bool upload = false;
        int revision = core::schema::kFormatRevision;
        db::Query again(d, QStringLiteral("SELECT UploadEnable, DistRevizyonNo FROM ProjeData ORDER BY rowid LIMIT 1"));
        again.open();
        if (!again.eof()) {
            upload = again.row().asInteger(QStringLiteral("UploadEnable")) == 1;
            revision = again.row().asInteger(QStringLiteral("DistRevizyonNo"));
        }
        if (hooks.loaded)
            hooks.loaded(upload);
        if (hooks.hideProgress)
            hooks.hideProgress();
        // A successful load clears both flags, so a caller that needs other values, as the
        // subprogram import does, has to set them after the return.
        state.projectModified = false;
        state.noFile = false;
        // A new project takes kFormatRevision whatever its row says. The flag is used up here, so
        // the next load goes by the stored revision.
        if (state.newProject) {
            state.projectFormatRevision = core::schema::kFormatRevision;
            state.newProject = false;
        } else {
            state.projectFormatRevision = revision;
        }
        const QTreeWidgetItem* first = tree_.topLevelItemCount() > 0 ? tree_.topLevelItem(0) : nullptr;
        setStatusLabel(nodeData(first).name);
        return true;
    } catch (const db::Error&) {
        // Nothing half-built stays: no layers, no tree, no cursor.
        if (bracket.open) {
            bracket.open = false;
            canvas_.endUpdate();
        }
        // The bracket lives outside the try and ends after this block; the flag is put back here
        // so that clear(), the message and the hooks already see the old state.
        addingByCode = bracket.wasAdding;
        clear();
        if (hooks.hideProgress)
            hooks.hideProgress();
        prompts_.message(text(TXT(607)), platform::Prompts::Icon::Error);
        // Disconnected after clear(), so the views are gone before the database they were built
        // from.
        dm_.disconnectWorkingCopy();
        if (hooks.loadFailed)
            hooks.loadFailed();
        return false;
    }
}

// Makes a shape for each KontakLayout row and puts it on the layer of its subprogram. Templates,
// parameters and descriptions are read whole into hashes first, which spares a query per element.
// A row is passed over when its instruction is unknown, its page has no layer, its KBoy is not 0,
// 1 or 2, or an element lies outside the column range. Database errors go up to projeyukle.
void LadderEditor::loadRows(const QHash<int, int>& layerOfKey)
{
    db::Database& d = dm_.D1;

    // Templates per instruction, read once: the catalogue does not change.
    QHash<int, std::vector<Template>> templates;
    {
        // The order by pid decides which box is which: box 0 belongs to the lowest pid of the
        // instruction.
        db::Query q(dm_.s1, QStringLiteral("SELECT * FROM prmt ORDER BY kid, pid"));
        q.open();
        for (const db::Row& r : q.rows())
            templates[r.asInteger(QStringLiteral("kid"))].push_back(
                Template{r.asInteger(QStringLiteral("pid")), r.asInteger(QStringLiteral("partip")),
                         r.asInteger(QStringLiteral("top")), r.asInteger(QStringLiteral("left")),
                         r.asInteger(QStringLiteral("bottom")), r.asInteger(QStringLiteral("right")),
                         r.asInteger(QStringLiteral("aciklama_id")), r.asInteger(QStringLiteral("par_inout_tip")),
                         r.asString(QStringLiteral("OPS"))});
    }
    // Parameter rows by element and template; the first row of a pair counts.
    QHash<qint64, Parameter> parameters;
    {
        db::Query q(d, QStringLiteral("SELECT KeyKontId, KeyprmtId, Opr, AdresStr, Oprid FROM KontakParList ORDER BY rowid"));
        q.open();
        for (const db::Row& r : q.rows()) {
            // Two 32-bit ids in one key, the element in the upper half and the template in the
            // lower: element 5 with template 3 gives 5 * 4294967296 + 3 = 21474836483. The quint32
            // cast keeps a negative template id from spilling into the upper half. The lookup
            // further down must build its key the same way.
            const qint64 k = (qint64(r.asInteger(QStringLiteral("KeyKontId"))) << 32) |
                             quint32(r.asInteger(QStringLiteral("KeyprmtId")));
            if (!parameters.contains(k))
                parameters.insert(k, Parameter{r.asString(QStringLiteral("Opr")), r.asString(QStringLiteral("AdresStr")),
                                               r.asInteger(QStringLiteral("Oprid"))});
        }
    }
    // Descriptions of the operands, as DescVer gives them: the first row of an address.
    QHash<QPair<QString, int>, QString> descriptions;
    {
        db::Query q(d, QStringLiteral("SELECT OPR, ADRES, DESCRIPTION FROM OPRDESCLISTE WHERE CPUMODEL = ? ORDER BY rowid"));
        q.open({core::schema::kOperandRowModel});
        for (const db::Row& r : q.rows()) {
            const QPair<QString, int> k(r.asString(QStringLiteral("OPR")), r.asInteger(QStringLiteral("ADRES")));
            if (!descriptions.contains(k))
                descriptions.insert(k, r.asString(QStringLiteral("DESCRIPTION")));
        }
    }
    // An address that is no whole number, or an operand without a row, gives an empty text.
    auto describe = [&](const QString& opr, const QString& adres) {
        int n = 0;
        if (!wholeNumber(adres, &n))
            return QString();
        return descriptions.value(QPair<QString, int>(opr, n));
    };

    db::Query rows(d, QStringLiteral("SELECT KId, KTipID, Kx, Ky, KPageNo, KnetNo FROM KontakLayout ORDER BY rowid"));
    rows.open();
    int step = 0;
    const std::vector<Template> none;
    for (const db::Row& r : rows.rows()) {
        ++step;
        if (hooks.setProgress)
            hooks.setProgress(step);
        if (hooks.processEvents)
            hooks.processEvents();
        else
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

        const int kid = r.asInteger(QStringLiteral("KTipID"));
        const InstructionInfo* info = instruction(kid);
        if (!info)
            continue;
        const int layer = layerOfKey.value(r.asInteger(QStringLiteral("KPageNo")), -1);
        if (layer < 0)
            continue;   // an element of no subprogram has no place to be shown
        const int KId = r.asInteger(QStringLiteral("KId"));
        const int kx = r.asInteger(QStringLiteral("Kx"));
        const int ky = r.asInteger(QStringLiteral("Ky"));
        const int knet = r.asInteger(QStringLiteral("KnetNo"));

        canvas::Shape* shape = nullptr;
        // A vertical link is one Gap wide and one RowPitch high. It has no parameter boxes and is
        // not held to the column range that applies to elements.
        if (info->KBoy == 2) {
            auto* link = new TSCDDikBag;
            link->KTipID = kid;
            link->KId = KId;
            link->KnetNo = knet;
            const QPoint p = Talg(QPoint(kx, ky), SnapKind::Link);
            link->setBounds(p.x(), p.y(), p.x() + Gap, p.y() + RowPitch);
            shape = link;
        } else if ((info->KBoy == 0 || info->KBoy == 1) && kx >= 0 && kx <= kLastColumnX) {
            // KBoy 0 is a box two cells wide, 1 an element of one cell. They differ in class,
            // picture, snapping and width and share the filling of the parameter boxes below.
            const bool twoCell = info->KBoy == 0;
            ElementShape* e = nullptr;
            if (twoCell) {
                auto* box = new TSCDKontak;
                box->FB_tip = info->FB_tip;
                e = box;
            } else {
                e = new TSCDKontakShort;
            }
            e->ResimNo = twoCell ? info->twoCellPicture : info->oneCellPicture;
            e->KTipID = kid;
            e->KId = KId;
            e->KnetNo = knet;
            const auto t = templates.constFind(kid);
            const std::vector<Template>& list = t == templates.constEnd() ? none : t.value();
            // The number of boxes is set before they are filled. The loop runs to ParSayisi() but
            // reads list by the same index, so the two counts have to agree.
            e->setParSayisi(int(list.size()));
            for (int i = 0; i < e->ParSayisi(); ++i) {
                const Template& tp = list[size_t(i)];
                TKontakParametre& b = e->box(i);
                b.pid = tp.pid;
                b.partip = tp.partip;
                b.top = tp.top;
                b.left = tp.left;
                b.bottom = tp.bottom;
                b.right = tp.right;
                b.OPS = tp.OPS;
                b.aciklama_id = tp.aciklama_id;
                b.par_inout_tip = tp.par_inout_tip;
                // A box without its parameter row (a damaged file) shows an operand not entered.
                const auto p = parameters.constFind((qint64(KId) << 32) | quint32(tp.pid));
                if (p != parameters.constEnd()) {
                    b.Opr = p->Opr.left(kOprLength);
                    b.Oprid = p->Oprid;
                    b.AdresStr = p->AdresStr.left(kAdresLength);
                } else {
                    b.Opr = core::schema::kNotEntered;
                    b.Oprid = 0;
                    b.AdresStr = core::schema::kNotEntered;
                }
                // The lookup uses the operand and address as already cut above; the description is
                // then cut to its own length.
                b.Aciklama = describe(b.Opr, b.AdresStr).left(kDescriptionLength);
                b.LinkDeger = QString();
                b.Secili = false;
            }
            // The stored point is snapped to the grid for the element's width, and the bounds
            // start from there. The row itself keeps its Kx and Ky.
            const QPoint p = Talg(QPoint(kx, ky), twoCell ? SnapKind::TwoCell : SnapKind::OneCell);
            e->setBounds(p.x(), p.y(), p.x() + (twoCell ? 2 * CellWidth : CellWidth), p.y() + RowHeight);
            shape = e;
        }
        // Still null for an element outside the column range or with another KBoy; its row stays
        // in the database without being shown.
        if (shape)
            canvas_.layer(layer)->addShape(shape);
    }
}

} // namespace ladder

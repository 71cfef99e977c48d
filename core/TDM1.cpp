/*
 * Opens and closes the program's databases, keeps the shared tables and queries bound to them, and
 * writes the editor's row changes. connectStartup opens the catalogue and the language database;
 * connectWorkingCopy opens D1 and binds the project's datasets to it. Adding an element needs both
 * s1 and D1, because its parameter templates come from the catalogue and its rows go to the
 * working copy. Changes to project rows end in the projectModified flag of the shared
 * ProcessState, while the recent list and the operand labels are refreshed through callbacks.
 */
#include "core/TDM1.h"

#include "core/ProjectSchema.h"
#include "core/RecentList.h"
#include "core/ShippedData.h"
#include "platform/settings/Settings.h"

#include <QFileInfo>

namespace core {

namespace {

// These texts serve both the constructor, which has no open database yet, and the connect methods.
// ORDER BY rowid fixes the row order, which SQL otherwise leaves open.
const QString kLayoutSql = QStringLiteral("SELECT * FROM KontakLayout ORDER BY rowid");
const QString kNetworkSql = QStringLiteral("SELECT * FROM NetworkList ORDER BY rowid");
const QString kLayersSql = QStringLiteral("SELECT * FROM Layerlist ORDER BY rowid");
const QString kParametersSql = QStringLiteral("SELECT * FROM KontakParList ORDER BY rowid");
const QString kOperandsSql = QStringLiteral("SELECT * FROM OPRDESCLISTE ORDER BY rowid");
const QString kModulesSql = QStringLiteral("SELECT * FROM MODULLER ORDER BY SLOTNO DESC");
// A row whose KSection is NULL is left out here too, because NULL <> 999 is not true in SQL;
// kCatalogueSql returns it.
const QString kVisibleCatalogueSql = QStringLiteral("SELECT * FROM kntks WHERE KSection <> 999 ORDER BY rowid");
const QString kCatalogueSql = QStringLiteral("SELECT * FROM kntks ORDER BY rowid");
const QString kTemplatesSql = QStringLiteral("SELECT * FROM prmt ORDER BY rowid");
const QString kOperandTypesSql = QStringLiteral("SELECT * FROM oprliste ORDER BY rowid");
const QString kRecentSql = QStringLiteral("SELECT * FROM Projeliste ORDER BY rowid");
const QString kPreviewSql = QStringLiteral(
    "SELECT OlusturTarih, Notlar, Revizyon, PassWord, SonRevizyonTarih, Projead, Yazan, NetBoy "
    "FROM ProjeData ORDER BY rowid");

// A constant is turned away by its operand alone, whatever its address.
bool validOperand(const QString& opr, const QString& adres)
{
    return !opr.isEmpty() && !adres.isEmpty() && opr != schema::kNotEntered && adres != schema::kNotEntered &&
           opr != schema::kConstantOpr;
}

} // namespace

int addressValue(const QString& adresStr)
{
    // "12" gives 12; "", "X5" and a number too large for int give 0. A result of 0 can therefore
    // also mean the real address 0, and only the text tells them apart.
    bool ok = false;
    const int value = adresStr.toInt(&ok, 10);
    return ok ? value : 0;
}

// The datasets start on an unopened Database and are replaced by assignment once a connection
// exists. settings and state are kept as references and must outlive this object; product is
// copied.
TDM1::TDM1(const ProductFolder& product, const platform::Settings& settings, ProcessState& state)
    : ABST_Layout(db::Database(), schema::kKontakLayout),
      ABST_Layers(db::Database(), schema::kLayerlist),
      ABST_ProjeTablo(db::Database(), schema::kProjeData),
      ABST_LayoutUpl(db::Database(), schema::kKontakLayout),
      ABST_KontakUpl(db::Database(), schema::kKontakParList),
      ABSQ_Network(db::Database(), kNetworkSql),
      ABSQ_Kontaks(db::Database(), kLayoutSql),
      ABSQ_Layers(db::Database(), kLayersSql),
      ABSQ_KonPars(db::Database(), kParametersSql),
      ABSQ_OPRDescListe(db::Database(), kOperandsSql),
      ABSQ_DescVer(db::Database(), kOperandsSql),
      ABSQ_Modul(db::Database(), kModulesSql),
      ABSQ_Upd(db::Database()),
      ABSQ_Quexec(db::Database()),
      ABSQ_KontakSistem(db::Database(), kVisibleCatalogueSql),
      ABSOFF_KontakSistem(db::Database(), kCatalogueSql),
      ABST_Sections(db::Database(), QStringLiteral("KomutSections")),
      ABSQ_Pars(db::Database(), kTemplatesSql),
      ABSQ_OprList(db::Database(), kOperandTypesSql),
      ABST_GenelAyar(db::Database(), QStringLiteral("GenelAyar")),
      ABSFileList(db::Database(), kRecentSql),
      ABSTable1(db::Database(), QStringLiteral("GenelAyar")),
      ABST_Analiz(db::Database(), kPreviewSql),
      product_(product),
      settings_(settings),
      state_(state)
{
}

QString TDM1::projectPassword() const { return passwordFor(KeyKind::Project, settings_); }
QString TDM1::cataloguePassword() const { return passwordFor(KeyKind::Catalogue, settings_); }

// ---- Connections ----------------------------------------------------------------------

void TDM1::connectStartup()
{
    // An exception here leaves the method at once, before the language database, the PLC list and
    // MEMORY are reached.
    s1 = db::Database::open(product_.cataloguePath(), cataloguePassword());
    // A dataset keeps the connection it was made with, so those from the constructor are made anew
    // on s1. Of these only ABST_GenelAyar is opened here.
    ABSQ_KontakSistem = db::Query(s1, kVisibleCatalogueSql);
    ABSOFF_KontakSistem = db::Query(s1, kCatalogueSql);
    ABST_Sections = db::Table(s1, QStringLiteral("KomutSections"));
    ABSQ_Pars = db::Query(s1, kTemplatesSql);
    ABSQ_OprList = db::Query(s1, kOperandTypesSql);
    ABST_GenelAyar = db::Table(s1, QStringLiteral("GenelAyar"));
    ABST_GenelAyar.open();
    ABSFileList = db::Query(s1, kRecentSql);

    lng = db::Database::open(product_.languagePath(), projectPassword());
    ABSTable1 = db::Table(lng, QStringLiteral("GenelAyar"));
    ABSTable1.open();
    // Language 1 is chosen when the settings table has no row.
    language.select(lng, ABSTable1.recordCount() > 0 ? ABSTable1.asInteger(QStringLiteral("DefLng")) : 1);

    // Cleared first, so that a repeated call does not keep the message of an earlier one.
    plcListProblem.clear();
    if (QFileInfo::exists(product_.plcListPath())) {
        try {
            DPLCPW = db::Database::open(product_.plcListPath(), projectPassword());
            // Opening alone does not examine the whole file. SQLite answers "ok" for a sound
            // database and otherwise describes the damage; that text becomes the error message,
            // and the throw lands in the handler below, together with a failed open.
            const QString check = DPLCPW.scalar(QStringLiteral("PRAGMA quick_check")).toString();
            if (check != QLatin1String("ok"))
                throw db::Error(check, product_.plcListPath(), db::Error::Cause::Damaged);
        } catch (const db::Error& e) {
            // The file may already be open when the check fails, so the connection is replaced by
            // an unopened one. The error goes no further and start-up continues.
            DPLCPW = db::Database();
            plcListProblem = e.message();
        }
    }
    MEMORY = db::Database::memory();
}

void TDM1::connectWorkingCopy()
{
    D1 = db::Database::open(product_.workingCopyPath(), projectPassword());
    openWorkingCopyDatasets();
}

// Serves both ways: with the open D1 it attaches the datasets, with an unopened Database it
// detaches them. Assigning a new Table drops the handler of the old one, so setAfterPost must
// follow the assignment.
void TDM1::bindWorkingCopyDatasets(const db::Database& d)
{
    ABST_Layout = db::Table(d, schema::kKontakLayout);
    ABST_Layout.setAfterPost([this](db::Table&) { ABST_LayoutAfterPost(); });
    ABST_Layers = db::Table(d, schema::kLayerlist);
    ABST_Layers.setAfterPost([this](db::Table&) { ABST_LayersAfterPost(); });
    ABST_ProjeTablo = db::Table(d, schema::kProjeData);
    ABST_ProjeTablo.setAfterPost([this](db::Table&) { ABST_ProjeTabloAfterPost(); });
    // The two Upl tables get no handler, so a post through them does not raise the modified flag
    // by itself.
    ABST_LayoutUpl = db::Table(d, schema::kKontakLayout);
    ABST_KontakUpl = db::Table(d, schema::kKontakParList);
    ABSQ_Network = db::Query(d, kNetworkSql);
    ABSQ_Kontaks = db::Query(d, kLayoutSql);
    ABSQ_Layers = db::Query(d, kLayersSql);
    ABSQ_KonPars = db::Query(d, kParametersSql);
    ABSQ_OPRDescListe = db::Query(d, kOperandsSql);
    ABSQ_DescVer = db::Query(d, kOperandsSql);
    ABSQ_Modul = db::Query(d, kModulesSql);
    ABSQ_Upd = db::Query(d);
    ABSQ_Quexec = db::Query(d);
}

void TDM1::openWorkingCopyDatasets()
{
    bindWorkingCopyDatasets(D1);
    // The tables the editor keeps open; an older file without some table opens what it has
    // and the load reports the rest.
    for (db::Table* t : {&ABST_Layout, &ABST_Layers})
        if (D1.hasTable(t->name()))
            t->open();
}

void TDM1::resetWorkingCopyDatasets() { bindWorkingCopyDatasets(db::Database()); }

// The datasets let go of the connection before it is closed.
void TDM1::disconnectWorkingCopy()
{
    resetWorkingCopyDatasets();
    D1.close();
}

db::Database& TDM1::createWorkingCopy()
{
    // D1, PrjCrt and prj_list can all be on the working-copy path, so the three are released
    // before the file is created anew. D1 stays closed afterwards; connectWorkingCopy attaches it
    // to the new file.
    disconnectWorkingCopy();
    disconnectCreation();
    disconnectProjectPreview();
    PrjCrt = db::Database::create(product_.workingCopyPath(), projectPassword());
    return PrjCrt;
}

void TDM1::disconnectCreation() { PrjCrt.close(); }

void TDM1::connectProjectPreview(const QString& path)
{
    prj_list = db::Database::open(path.isEmpty() ? product_.workingCopyPath() : path, projectPassword());
    ABST_Analiz = db::Query(prj_list, kPreviewSql);
}

void TDM1::disconnectProjectPreview()
{
    // The query is detached before its connection closes, as in disconnectWorkingCopy.
    ABST_Analiz = db::Query(db::Database(), kPreviewSql);
    prj_list.close();
}

void TDM1::connectLanguage2() { lng2 = db::Database::open(product_.language2Path(), projectPassword()); }
void TDM1::disconnectLanguage2() { lng2.close(); }

void TDM1::connectSubprogramFile(const QString& path) { dsub = db::Database::open(path, projectPassword()); }

void TDM1::createSubprogramFile(const QString& path)
{
    // dsub may still be on the same path, so it is closed before the file is created.
    dsub.close();
    dsub = db::Database::create(path, projectPassword());
    schema::createSubprogramFileTables(dsub);
}

void TDM1::disconnectSubprogramFile() { dsub.close(); }

LangFade TDM1::textOf(TextId id) { return language.LangVer(id); }

// ---- Row operations -------------------------------------------------------------------

void TDM1::setModified()
{
    // Waits for the commit of the caller's transaction; a rolled back change leaves the
    // flag as it was.
    D1.afterCommit([this] { state_.projectModified = true; });
}

void TDM1::DBParUpdate(int KeyKontId, int KeyprmtId, const QString& AdresStr, const QString& Opr, int Oprid)
{
    // With several rows for the same owner and template, the lowest rowid is changed and the
    // others stay as they are.
    db::Query q(D1, QStringLiteral(
        "UPDATE KontakParList SET Opr = ?, AdresStr = ?, Adres = ?, Oprid = ? WHERE rowid = "
        "(SELECT rowid FROM KontakParList WHERE KeyKontId = ? AND KeyprmtId = ? ORDER BY rowid LIMIT 1)"));
    q.exec({Opr, AdresStr, addressValue(AdresStr), Oprid, KeyKontId, KeyprmtId});
    // No matching row leaves the flag alone. SQLite counts a matched row as changed even when its
    // new values equal the old ones.
    if (q.changes() > 0)
        setModified();
}

void TDM1::DBNetWorkUpdate(int NetID, int NetLayerNo, int NetHeight, const QString& NetCaption, const QString& NetNotes)
{
    db::Query q(D1, QStringLiteral(
        "UPDATE NetworkList SET NetCaption = ?, NetNotes = ?, NetLayerNo = ?, "
        "NetHeight = CASE WHEN ? = -1 THEN NetHeight ELSE ? END WHERE NetID = ?"));
    // NetHeight is bound twice, once for the test against -1 and once as the new value: 120 stores
    // 120, -1 keeps the stored height.
    q.exec({NetCaption, NetNotes, NetLayerNo, NetHeight, NetHeight, NetID});
    if (q.changes() > 0)
        setModified();
}

int TDM1::DBNetworkekle(int NetHeight, int NetLayerNo, int NetNo, const QString& NetCaption)
{
    const qint64 id = D1.insert(schema::kNetworkList,
                                {QStringLiteral("NetNo"), QStringLiteral("NetLayerNo"), QStringLiteral("NetCaption"),
                                 QStringLiteral("NetHeight")},
                                {NetNo, NetLayerNo, NetCaption, NetHeight});
    setModified();
    return int(id);   // NetID is the row's key
}

int TDM1::YeniKyt(int KPageNo, int KnetNo, int KTipID, int Kx, int Ky)
{
    // This replaces the shared ABSQ_Pars, which afterwards holds the templates of this one
    // instruction and no longer the whole prmt table.
    ABSQ_Pars = db::Query(s1, QStringLiteral("SELECT * FROM prmt WHERE kid = ? ORDER BY rowid"));
    ABSQ_Pars.open({KTipID});

    db::Transaction tx(D1);
    const qint64 row = D1.insert(schema::kKontakLayout,
                                 {QStringLiteral("KTipID"), QStringLiteral("Kx"), QStringLiteral("Ky"),
                                  QStringLiteral("KPageNo"), QStringLiteral("KnetNo")},
                                 {KTipID, Kx, Ky, KPageNo, KnetNo});
    // insert returns the rowid, while the parameter rows refer to KId, so the key is read back
    // from the new row.
    const int kid = D1.scalar(QStringLiteral("SELECT KId FROM KontakLayout WHERE rowid = ?"), {row}).toInt();
    const QStringList columns = {QStringLiteral("KeyKontId"), QStringLiteral("KeyprmtId"), QStringLiteral("Opr"),
                                 QStringLiteral("AdresStr"), QStringLiteral("Adres"), QStringLiteral("KPageNo")};
    // An instruction with three templates gets three parameter rows; one without templates gets
    // none, and its element is still stored.
    for (const db::Row& t : ABSQ_Pars.rows())
        D1.insert(schema::kKontakParList, columns,
                  {kid, t.value(QStringLiteral("pid")), schema::kNotEntered, schema::kNotEntered, 0, KPageNo});
    // Called before the commit on purpose of order: the flag waits until the transaction goes
    // through.
    setModified();
    tx.commit();
    return kid;
}

void TDM1::KytSil(int KId)
{
    // Usage counters are not touched. kontakidusedset finds the operands through the parameter
    // rows, so lowering the counters has to happen while those rows still exist.
    db::Query q(D1, QStringLiteral(
        "DELETE FROM KontakLayout WHERE rowid = (SELECT rowid FROM KontakLayout WHERE KId = ? ORDER BY rowid LIMIT 1)"));
    q.exec({KId});
    if (q.changes() > 0)
        setModified();
}

void TDM1::KytUpd(int KId, int KPageNo, int KnetNo, int KTipID, int Kx, int Ky)
{
    db::Query q(D1, QStringLiteral(
        "UPDATE KontakLayout SET KPageNo = ?, KnetNo = ?, KTipID = ?, Kx = ?, Ky = ? WHERE rowid = "
        "(SELECT rowid FROM KontakLayout WHERE KId = ? ORDER BY rowid LIMIT 1)"));
    // KId is the first parameter but is bound last, for the WHERE part.
    q.exec({KPageNo, KnetNo, KTipID, Kx, Ky, KId});
    if (q.changes() > 0)
        setModified();
}

void TDM1::usedset(const QString& Opr, const QString& adres, int mode)
{
    if (!validOperand(Opr, adres) || (mode != 0 && mode != 1))
        return;
    bool ok = false;
    // The number is what gets compared, so "007" counts for the row with address 7.
    const int address = adres.toInt(&ok, 10);
    if (!ok)
        return;   // a non-number address matches no operand row
    // Adding turns a NULL counter into 1. Taking away turns 3 into 2 and leaves 0 and NULL as they
    // are, since NULL > 0 is not true.
    const QString change = mode == 1 ? QStringLiteral("coalesce(USED, 0) + 1")
                                     : QStringLiteral("CASE WHEN USED > 0 THEN USED - 1 ELSE USED END");
    // The text put in through arg is one of the two fixed expressions above; operand and address
    // are bound.
    D1.exec(QStringLiteral("UPDATE OPRDESCLISTE SET USED = %1 WHERE rowid = "
                           "(SELECT rowid FROM OPRDESCLISTE WHERE CPUMODEL = ? AND OPR = ? AND ADRES = ? "
                           "ORDER BY rowid LIMIT 1)")
                .arg(change),
            {schema::kOperandRowModel, Opr, address});
}

void TDM1::kontakidusedset(int KId, int mode)
{
    db::Query q(D1, QStringLiteral("SELECT Opr, AdresStr FROM KontakParList WHERE KeyKontId = ? ORDER BY rowid"));
    q.open({KId});
    // One transaction keeps the element's counters in step. An operand that stands in two
    // parameter rows is counted twice.
    db::Transaction tx(D1);
    for (const db::Row& r : q.rows())
        usedset(r.asString(QStringLiteral("Opr")), r.asString(QStringLiteral("AdresStr")), mode);
    tx.commit();
}

// ---- Handlers -------------------------------------------------------------------------

void TDM1::ABST_LayoutAfterPost() { state_.projectModified = true; }
// Raises the flag at once, whereas setModified waits for the commit.
void TDM1::ABST_LayersAfterPost() { state_.projectModified = true; }
void TDM1::ABSQ_OPRDescListeAfterPost() { state_.projectModified = true; }

void TDM1::ABST_ProjeTabloAfterPost()
{
    // The path identifies the recent-list row, s1 holds that list and D1 supplies the new values,
    // so without one of them there is nothing to update.
    if (state_.projectPath.isEmpty() || !s1.isOpen() || !D1.isOpen())
        return;
    db::Query project(D1, QStringLiteral("SELECT Projead, Yazan, SonRevizyonTarih FROM ProjeData ORDER BY rowid LIMIT 1"));
    project.open();
    if (project.eof())
        return;
    const db::Row& row = project.row();
    RecentList list(s1);
    // The callback runs only when updateProject returns true and a window has set it.
    if (list.updateProject(state_.projectPath, row.asString(QStringLiteral("Projead")), row.asString(QStringLiteral("Yazan")),
                           row.asDateTime(QStringLiteral("SonRevizyonTarih"))) &&
        recentListChanged)
        recentListChanged();
}

void TDM1::DS_OPRDESUpdateData(const QString& opr, int adres, const QString& description)
{
    // The callback takes the address as text, so 5 is passed as "5".
    if (operandLabelChanged)
        operandLabelChanged(opr, QString::number(adres), description);
}

} // namespace core

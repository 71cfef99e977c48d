/*
 * Creates a project's database and fills its first rows. YeniProjeYap makes the working copy and
 * its tables, connects it, and has writeNewProjectRows fill it in one transaction. It then
 * disconnects, shows the first subprogram and settles the process state. The editor takes part
 * through optional hooks, some of which run inside the open transaction, so their order among the
 * inserts matters.
 */
#include "core/NewProject.h"

#include "core/ProjectSchema.h"
#include "platform/settings/SettingKeys.h"
#include "platform/settings/Settings.h"

#include <QFileInfo>

namespace core {

namespace {

// One statement per operand type makes its rows 0 .. ADET-1; the engine numbers OPRID.
const QString kOperandRowsSql = QStringLiteral(
    "WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x + 1 < ?) "
    "INSERT INTO OPRDESCLISTE (CPUMODEL, OPR, ADRES, DESCRIPTION, OPRTIPID, USED, MODULIDSRT) "
    "SELECT ?, ?, x, '', ?, 0, ? || '-' || x FROM n");

// Reads the operand types from one database, s1, and inserts their rows into another, D1. A count
// of 3 for key 7 gives the addresses 0, 1, 2 and the MODULIDSRT values "7-0", "7-1", "7-2".
void writeOperandRows(TDM1& dm)
{
    dm.ABSQ_OprList = db::Query(dm.s1, QStringLiteral("SELECT * FROM oprliste ORDER BY rowid"));
    dm.ABSQ_OprList.open();
    db::Query insert(dm.D1, kOperandRowsSql);
    for (const db::Row& type : dm.ABSQ_OprList.rows()) {
        const int count = type.asInteger(QStringLiteral("ADET"));
        // The recursive query starts from a fixed row 0, so a count of 0 would still insert one
        // row; such types must be skipped here.
        if (type.asBool(QStringLiteral("SISTEMDEN")) || count <= 0)
            continue;
        const int key = type.asInteger(QStringLiteral("KEYID"));
        // The values follow the question marks in the statement, the count first. The key is bound
        // twice, as a number for OPRTIPID and as text for the joined MODULIDSRT.
        insert.exec({count, schema::kOperandRowModel, type.asString(QStringLiteral("OPRAD")), key, QString::number(key)});
    }
}

void writeProjectData(TDM1& dm, const QString& projectName, const QDateTime& now)
{
    db::Table& t = dm.ABST_ProjeTablo;
    t.open();
    t.append();
    t.setValue(QStringLiteral("OlusturTarih"), now);
    t.setValue(QStringLiteral("SonRevizyonTarih"), now);
    t.setValue(QStringLiteral("Notlar"), QString(""));
    t.setValue(QStringLiteral("Revizyon"), QStringLiteral("1"));
    t.setValue(QStringLiteral("PassWord"), dm.settings().text(QString::fromLatin1(platform::keys::kDefaultUploadPassword)));
    t.setValue(QStringLiteral("Projead"), projectName);
    t.setValue(QStringLiteral("Yazan"), QString(""));
    t.setValue(QStringLiteral("NetBoy"), schema::kNewProjectNetBoy);
    t.setValue(QStringLiteral("DistRevizyonNo"), schema::kFormatRevision);
    t.setValue(QStringLiteral("UploadEnable"), 1);
    t.post();
}

int writeFirstSubprogram(TDM1& dm, const QString& name, const NewProjectEditorHooks& hooks, int& netId)
{
    const int layerIndex = hooks.createFirstLayer ? hooks.createFirstLayer() : 0;
    db::Table& layers = dm.ABST_Layers;
    if (!layers.isOpen())
        layers.open();
    layers.append();
    layers.setValue(QStringLiteral("LayerAd"), name);
    layers.setValue(QStringLiteral("Layerindex"), layerIndex);
    layers.post();
    // Read from the row just posted, because the first label needs the key of its subprogram.
    const int keyId = layers.asInteger(QStringLiteral("KeyID"));
    netId = dm.DBNetworkekle(0, keyId, 1, schema::kFirstLabelCaption);
    return keyId;
}

} // namespace

int writeNewProjectRows(TDM1& dm, const QString& projectName, const NewProjectEditorHooks& hooks, const QDateTime& now,
                        int* firstNetId)
{
    // Spans the editor hooks as well as the inserts. An exception before commit leaves the
    // function with nothing committed.
    db::Transaction tx(dm.D1);
    writeOperandRows(dm);
    if (hooks.operandFilterAndLoad)
        hooks.operandFilterAndLoad();
    // Changes existing rows, so it has to come after writeOperandRows; before it, the update would
    // match nothing.
    dm.D1.exec(QStringLiteral("UPDATE OPRDESCLISTE SET POWERON = ? WHERE OPRTIPID = ?"),
               {schema::kInputFilterDefault, schema::kInputFilterOperandType});
    writeProjectData(dm, projectName, now);
    int keyId = -1;
    int netId = -1;
    // An empty caption means no first subprogram: both ids stay -1, yet the other rows are still
    // committed.
    const QString firstName = dm.textOf(TXT(234)).Caption;
    if (!firstName.isEmpty())
        keyId = writeFirstSubprogram(dm, firstName, hooks, netId);
    tx.commit();
    if (firstNetId)
        *firstNetId = netId;
    return keyId;
}

NewProjectResult YeniProjeYap(TDM1& dm, const QString& projectPath, const NewProjectEditorHooks& hooks, const QDateTime& now)
{
    NewProjectResult result;
    ProcessState& state = dm.state();
    // Kept so that a failed creation can put the path back.
    const QString previousPath = state.projectPath;
    state.newProject = true;
    state.projectPath = projectPath;
    int netId = -1;
    try {
        db::Database& created = dm.createWorkingCopy();
        schema::createProjectTables(created);
        dm.connectWorkingCopy();

        // The project name drops the last suffix only: "line.v2.abc" gives "line.v2".
        result.firstKeyId = writeNewProjectRows(dm, QFileInfo(projectPath).completeBaseName(), hooks, now, &netId);
        dm.disconnectCreation();
        result.created = true;
    } catch (const db::Error& e) {
        result.error = e.message();
        dm.disconnectCreation();
    }
    // Runs after the creation connection is closed and while newProject is still set, and is
    // skipped when no subprogram was written.
    if (result.created && result.firstKeyId >= 0 && hooks.showFirstSubprogram)
        hooks.showFirstSubprogram(result.firstKeyId, netId);
    state.newProject = false;
    // The format revision and the no-file and modified flags change on success alone; after a
    // failure they still describe the earlier state.
    if (result.created) {
        state.projectFormatRevision = schema::kFormatRevision;
        state.noFile = false;
        state.projectModified = false;
    } else {
        state.projectPath = previousPath;
    }
    return result;
}

} // namespace core

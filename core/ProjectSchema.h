#pragma once
// The project database: the nine tables with their columns in order, the reserved keys, the
// file kinds and the format revision. This is the one place that lists the tables; creation,
// export and import, upload and the upgrades all read it from here.

#include "platform/db/Database.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace core::schema {

struct TableDef {
    QString name;
    QList<db::Column> columns;

    QStringList columnNames() const;
};

// Table names, as they are spelt in every statement.
inline const QString kKontakLayout = QStringLiteral("KontakLayout");
inline const QString kKontakParList = QStringLiteral("KontakParList");
inline const QString kLayerlist = QStringLiteral("Layerlist");
inline const QString kNetworkList = QStringLiteral("NetworkList");
inline const QString kProjeData = QStringLiteral("ProjeData");
inline const QString kOprDescListe = QStringLiteral("OPRDESCLISTE");
inline const QString kWatchList = QStringLiteral("WATCHLIST");
inline const QString kWatchOprs = QStringLiteral("WATCHOPRS");
inline const QString kModuller = QStringLiteral("MODULLER");

// The nine tables of a project file in creation order, each with its columns in order.
const QList<TableDef>& projectTables();
// One of them by name (exact spelling); throws db::Error for another name.
const TableDef& projectTable(const QString& name);
// The tables a subprogram file (.vsr) holds: KontakLayout and KontakParList.
QStringList subprogramFileTables();

// Creates the nine tables in order on an empty database; right after WATCHLIST its first
// tab "Link1" is written. Also creates the lookup indexes (they add no columns).
void createProjectTables(db::Database& database);
// Creates the two tables of a subprogram file.
void createSubprogramFileTables(db::Database& database);

// File kinds.
inline const QString kProjectExtension = QStringLiteral(".vrp");
inline const QString kSubprogramExtension = QStringLiteral(".vsr");
inline const QString kWorkingCopyName = QStringLiteral("temp.pet");

// Format revision written into DistRevizyonNo of every file this program creates; files
// of revision kOldFormatRevision or less are read with the older operand and build rules.
inline constexpr int kFormatRevision = 20;
inline constexpr int kOldFormatRevision = 10;
bool isOldFormat(int distRevizyonNo);

// Fixed rows and values of a new project.
inline const QString kFirstWatchName = QStringLiteral("Link1");
inline const QString kFirstLabelCaption = QStringLiteral("Program start");
inline constexpr int kNewProjectNetBoy = 1000;
inline constexpr int kInputFilterOperandType = 4;   // IP: the type whose rows get a power-on value
inline const QString kInputFilterDefault = QStringLiteral("10");

// Operand rows of OPRDESCLISTE carry CPUMODEL "1"; module settings rows carry the module
// class and reserved format rows 5000 + the variable number.
inline const QString kOperandRowModel = QStringLiteral("1");

// Reserved rows.
inline constexpr int kChecksumNetLayerNo = 1500;   // NetworkList: checksum row, with NetNo 0
inline constexpr int kChecksumNetNo = 0;
inline constexpr int kTextRowAdres = 99999;        // OPRDESCLISTE: texts of a text-carrying element
inline constexpr int kFormatRowAdres = 99998;      // OPRDESCLISTE: format rows of a message variable
inline constexpr int kVariableKontId = 99999;      // KontakParList: operand of a message variable
inline constexpr int kVariableBase = 5000;         // CPUMODEL / KPageNo of a variable's rows

// Constants and operands not entered in parameter rows.
inline const QString kConstantOpr = QStringLiteral("#");
inline const QString kNotEntered = QStringLiteral("??");
inline constexpr int kConstantOprid = 999;

// SQL condition that leaves the checksum row out of a NetworkList statement: every delete of
// labels by subprogram uses it, so a subprogram whose key is 1500 cannot take the row along.
inline const QString kNotChecksumRow = QStringLiteral("NOT (NetLayerNo = 1500 AND NetNo = 0)");
bool isChecksumRow(int netLayerNo, int netNo);
// Deletes the labels of one subprogram, never the checksum row. Returns the rows deleted.
int deleteSubprogramLabels(db::Database& database, int netLayerNo);

} // namespace core::schema

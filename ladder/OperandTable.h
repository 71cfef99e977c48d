#pragma once
// The operand table page: the operand types of the catalogue on the left, the project's
// operand rows of one type on the right with their descriptions and power-on values.

#include "core/Language.h"
#include "core/OnlineValues.h"
#include "core/ProcessState.h"
#include "platform/db/Database.h"

#include <QAbstractTableModel>
#include <QString>

#include <functional>
#include <vector>

namespace core { class TDM1; }

namespace ladder {

// The language texts of the operand types' descriptions: this base + the type's KEYID.
inline constexpr int kOperandTypeTextBase = 3300;

// The left grid: every oprliste row (OPRAD, ACIKLAMA), read only.
class OperandTypeModel : public QAbstractTableModel {
public:
    struct Type {
        int KEYID = 0;
        QString OPRAD;
        QString ACIKLAMA;
        int TIP = 0;
    };

    // The types of the catalogue; with a language, a type's description is the caption of
    // text kOperandTypeTextBase + its KEYID where that text exists.
    void load(db::Database& catalogue, const core::Language* language = nullptr);
    const Type& type(int row) const { return types_.at(size_t(row)); }
    int typeCount() const { return int(types_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    bool setHeaderData(int section, Qt::Orientation o, const QVariant& value, int role) override;

private:
    std::vector<Type> types_;
    QString headers_[2] = {QStringLiteral("OPRAD"), QStringLiteral("ACIKLAMA")};
};

// Why a power-on value was refused.
enum class PowerOnCheck { Accepted, InputOutOfRange, NotANumber };

// The power-on check of one value: an input (IP) value of a project of format revision
// above 10 is a whole number 0 to 255 (older projects: any whole number from 0); values of
// other areas go into the generated program, so they must be values of the area's kind
// (core::plainPowerOnValue: bits 0 or 1, integers whole numbers within the area's range, MF
// a finite number with "." as decimal point). An empty value means none. `normal` gets the
// value as it is stored: in plain form ("00012" -> "12", " 5" -> "5"), empty for none.
PowerOnCheck checkPowerOn(const QString& area, int areaKind, const QString& value, int formatRevision,
                          QString* normal = nullptr);

// The right grid: the OPRDESCLISTE rows (CPUMODEL "1") of one type by ADRES, edited in
// place. Columns: 0 row indicator, 1 OPR, 2 ADRES, 3 DESCRIPTION, 4 POWERON, 5 USED.
class OperandRowModel : public QAbstractTableModel {
public:
    // `refused` is called with the text id of a refusal (698, or the number text).
    OperandRowModel(core::TDM1& dm, std::function<void(core::TextId)> refused);

    // By area code (OprTabSetInit) or by type id (a click on a type).
    void showByArea(const QString& area, int areaKind);
    void showByType(int typeId, const QString& area, int areaKind);
    void clear();
    void setBold(bool on);   // bold rows of used operands only while the page is active

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    bool setHeaderData(int section, Qt::Orientation o, const QVariant& value, int role) override;

    // The edit rules of a cell.
    bool canEdit(int row, int column) const;

private:
    struct Row {
        qint64 rowid = 0;
        QString OPR;
        int ADRES = 0;
        QString DESCRIPTION;
        QVariant POWERON;
        QVariant USED;
    };
    void fill(const QString& where, const QVariant& key, int areaKind);

    core::TDM1& dm_;
    std::function<void(core::TextId)> refused_;
    std::vector<Row> rows_;
    int areaKind_ = 0;
    bool bold_ = false;
    QString headers_[6] = {QString(), QStringLiteral("OPR"), QStringLiteral("ADRES"), QStringLiteral("DESCRIPTION"),
                           QStringLiteral("POWERON"), QStringLiteral("USED")};
};

} // namespace ladder

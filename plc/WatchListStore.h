#pragma once
// The watch lists of a project: named lists (WATCHLIST) of operands (WATCHOPRS: area id and
// element index), with the labels of OPRDESCLISTE. The watch window and the simulation
// page's watch grid both keep their lists here. Every change is written at once; keys and
// names reach the statements only as bound parameters.

#include "platform/db/Database.h"

#include <QList>
#include <QString>

#include <optional>

namespace plc {

struct WatchList {
    int key = 0;       // WATHCKEY
    QString name;      // WATCHNAME
};

struct WatchRow {
    qint64 rowid = 0;
    int area = 0;                  // OPRKEY
    std::optional<int> address;    // ADRES; none when the cell is empty
};

class WatchListStore {
public:
    // `project` is the connection of the open project (it may be reconnected later).
    explicit WatchListStore(db::Database& project) : db_(project) {}

    // Every list by key.
    QList<WatchList> lists();
    // A new list named "Link" + (the number of lists + 1); its key.
    int addList();
    // Deletes a list with its rows; refused (false) for the last one.
    bool deleteList(int key);
    void renameList(int key, const QString& name);

    // The rows of a list in the order they were added (`watchsorgu`).
    QList<WatchRow> rows(int key);
    // A row after `current` with its area and address + 1 (area 0, address 1 without one).
    qint64 addRow(int key, const std::optional<WatchRow>& current);
    void deleteRow(qint64 rowid);
    void setRow(qint64 rowid, int area, std::optional<int> address);

    // The label of an operand (`etiketupdate`): DESCRIPTION of the OPRDESCLISTE row of the
    // controller model "1" with that area and address; empty when there is none.
    QString label(int area, int address);
    // The same from the first row of any controller model (the simulation page's labels).
    QString anyModelLabel(int area, int address);

private:
    db::Database& db_;
};

} // namespace plc

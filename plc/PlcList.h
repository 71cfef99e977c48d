#pragma once
// The PLC list (table PLClist of pdv.str): a password and a name per MAC address. A missing
// file is an empty list; the first stored password creates it. The list also keeps the IP
// address a stored password was last sent to, so a PLC that answers from another address
// with a known MAC is asked about before its password goes out.

#include "platform/db/Database.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace plc {

class PlcList {
public:
    static constexpr const char* kTable = "PLClist";

    // `db` is the open connection (DPLCPW; not open when the file is missing), `path` and
    // `password` where and how to create the file.
    PlcList(db::Database& db, QString path, QString password);

    struct Entry {
        QString password;
        QString name;
        QString lastIp;   // empty when not known
    };
    // The newest row (by EklemeTarih) of that MAC.
    std::optional<Entry> find(const QString& mac);
    QString nameOf(const QString& mac) { const auto e = find(mac); return e ? e->name : QString(); }

    // `PLCPWKaydet`: the row of the MAC takes the password; without one a row is appended
    // with the password, the MAC and `now` as EklemeTarih.
    void PLCPWKaydet(const QString& mac, const QString& password, const QDateTime& now);
    // Every row, newest first (the remote PLC picker and list).
    struct Row {
        qint64 KId = 0;
        QString mac, password, name, notes;
        QDateTime added;
    };
    std::vector<Row> rows();
    // The rows of that MAC in any case take the password; false when there is none.
    bool setPasswordOfMac(const QString& mac, const QString& password);
    // The list editor: a new row named "PLC <KId>" with the default MAC and `password`
    // (creates the file when missing); its KId.
    qint64 addRow(const QString& defaultMac, const QString& password, const QDateTime& now);
    // One editable column (PLCAD, MACadr, PW, PLCNOTLAR) of the row takes the value.
    void setColumn(qint64 kid, const QString& column, const QString& value);
    void removeRow(qint64 kid);
    // Remembers the address the stored password of that MAC went to (a row must exist).
    void rememberIp(const QString& mac, const QString& ip);

private:
    bool ensure();

    db::Database& db_;
    QString path_;
    QString password_;
};

} // namespace plc

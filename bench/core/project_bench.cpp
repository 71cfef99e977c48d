// Figures of the project database, each next to its baseline in the same run:
//  - the rows of a new project (about 6,400 operand rows, one transaction, connection open)
//    against the same INSERT ... SELECT per operand type on a raw connection (the floor);
//    the former floor, one prepared single-row insert per operand row, is kept beside it;
//  - one element with its parameter rows, operands and usage counters (one transaction)
//    against one single-row commit.

#include "../BenchProduct.h"
#include "core/NewProject.h"
#include "core/ProcessState.h"
#include "core/ProductFolder.h"
#include "core/ProjectSchema.h"
#include "core/ShippedData.h"
#include "core/TDM1.h"
#include "platform/db/Database.h"
#include "platform/settings/Settings.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

struct Environment : bench::BenchProduct {
    Environment()
    {
        // An instruction with three parameter boxes.
        for (int pid : {901, 902, 903})
            dm->s1.insert(QStringLiteral("prmt"), {QStringLiteral("pid"), QStringLiteral("kid")}, {pid, 9900});
    }

    // A fresh working copy with the tables and no rows, connected.
    void freshWorkingCopy()
    {
        db::Database& d = dm->createWorkingCopy();
        core::schema::createProjectTables(d);
        d.exec(QStringLiteral("DELETE FROM WATCHLIST"));
        dm->connectWorkingCopy();
        dm->disconnectCreation();
    }

    void emptyProjectTables()
    {
        for (const core::schema::TableDef& t : core::schema::projectTables())
            dm->D1.exec(QStringLiteral("DELETE FROM \"%1\"").arg(t.name));
    }
};

Environment& env()
{
    static Environment e;
    return e;
}

void BM_NewProjectRows(benchmark::State& state)
{
    Environment& e = env();
    e.freshWorkingCopy();
    const QDateTime now = QDateTime::currentDateTime();
    for (auto _ : state) {
        state.PauseTiming();
        e.emptyProjectTables();
        state.ResumeTiming();
        core::writeNewProjectRows(*e.dm, QStringLiteral("Bench"), {}, now);
    }
    state.counters["operand_rows"] = e.dm->D1.scalar(QStringLiteral("SELECT count(*) FROM OPRDESCLISTE")).toInt();
}

// The operand types of the catalogue that a new project gets rows of.
struct OperandType {
    QByteArray opr;
    int count;
    int key;
};

std::vector<OperandType> operandTypes(Environment& e)
{
    std::vector<OperandType> types;
    db::Query q(e.dm->s1, QStringLiteral("SELECT * FROM oprliste ORDER BY rowid"));
    q.open();
    for (const db::Row& r : q.rows())
        if (!r.asBool(QStringLiteral("SISTEMDEN")) && r.asInteger(QStringLiteral("ADET")) > 0)
            types.push_back({r.asString(QStringLiteral("OPRAD")).toUtf8(), r.asInteger(QStringLiteral("ADET")),
                             r.asInteger(QStringLiteral("KEYID"))});
    return types;
}

// A raw keyed connection of its own to the working copy.
sqlite3* rawWorkingCopy(Environment& e)
{
    sqlite3* raw = nullptr;
    const QByteArray path = e.product->workingCopyPath().toUtf8();
    const QByteArray key = e.dm->projectPassword().toUtf8();
    sqlite3_open_v2(path.constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_key(raw, key.constData(), key.size());
    sqlite3_exec(raw, "PRAGMA kdf_iter = 64000; PRAGMA cipher_page_size = 1024;", nullptr, nullptr, nullptr);
    return raw;
}

// The floor: the statement the product runs, one INSERT ... SELECT per operand type, on a
// raw connection to the same file, in one transaction.
void BM_RawOperandInsertSelect(benchmark::State& state)
{
    Environment& e = env();
    e.freshWorkingCopy();
    const std::vector<OperandType> types = operandTypes(e);
    sqlite3* raw = rawWorkingCopy(e);
    sqlite3_stmt* insert = nullptr;
    const char* sql = "WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x + 1 < ?) "
                      "INSERT INTO OPRDESCLISTE (CPUMODEL, OPR, ADRES, DESCRIPTION, OPRTIPID, USED, MODULIDSRT) "
                      "SELECT ?, ?, x, '', ?, 0, ? || '-' || x FROM n";
    if (sqlite3_prepare_v2(raw, sql, -1, &insert, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(raw));
        sqlite3_close(raw);
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3_exec(raw, "DELETE FROM OPRDESCLISTE", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
        for (const OperandType& t : types) {
            const QByteArray key = QByteArray::number(t.key);
            sqlite3_bind_int(insert, 1, t.count);
            sqlite3_bind_text(insert, 2, "1", 1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 3, t.opr.constData(), t.opr.size(), SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 4, t.key);
            sqlite3_bind_text(insert, 5, key.constData(), key.size(), SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    }
    state.counters["operand_rows"] = e.dm->D1.scalar(QStringLiteral("SELECT count(*) FROM OPRDESCLISTE")).toInt();
    sqlite3_finalize(insert);
    sqlite3_close(raw);
}

// The former floor: the same operand rows through one prepared single-row insert each, on
// a connection of its own to the same file, in one transaction.
void BM_RawPreparedOperandInsert(benchmark::State& state)
{
    Environment& e = env();
    e.freshWorkingCopy();
    const std::vector<OperandType> types = operandTypes(e);
    sqlite3* raw = rawWorkingCopy(e);
    sqlite3_stmt* insert = nullptr;
    const char* sql = "INSERT INTO OPRDESCLISTE (CPUMODEL, OPR, ADRES, DESCRIPTION, OPRTIPID, USED, MODULIDSRT) "
                      "VALUES ('1', ?, ?, '', ?, 0, ?)";
    if (sqlite3_prepare_v2(raw, sql, -1, &insert, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(raw));
        sqlite3_close(raw);
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3_exec(raw, "DELETE FROM OPRDESCLISTE", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        rows = 0;
        sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
        for (const OperandType& t : types)
            for (int n = 0; n < t.count; ++n) {
                const QByteArray moduleKey = QByteArray::number(t.key) + '-' + QByteArray::number(n);
                sqlite3_bind_text(insert, 1, t.opr.constData(), t.opr.size(), SQLITE_TRANSIENT);
                sqlite3_bind_int(insert, 2, n);
                sqlite3_bind_int(insert, 3, t.key);
                sqlite3_bind_text(insert, 4, moduleKey.constData(), moduleKey.size(), SQLITE_TRANSIENT);
                sqlite3_step(insert);
                sqlite3_reset(insert);
                ++rows;
            }
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(insert);
    sqlite3_close(raw);
    state.counters["operand_rows"] = rows;
}

// One element as the editor places it: the element with its three parameter rows, the
// operands entered and their usage counters raised, as one command.
void BM_ElementInsert(benchmark::State& state)
{
    Environment& e = env();
    e.freshWorkingCopy();
    core::writeNewProjectRows(*e.dm, QStringLiteral("Bench"), {}, QDateTime::currentDateTime());
    int address = 0;
    for (auto _ : state) {
        db::Transaction tx(e.dm->D1);
        const int kid = e.dm->YeniKyt(1, 0, 9900, 32, 18);
        const QString a = QString::number(address++ % 1024);
        for (int pid : {901, 902, 903}) {
            e.dm->DBParUpdate(kid, pid, a, QStringLiteral("MB"), 5);
            e.dm->usedset(QStringLiteral("MB"), a, 1);
        }
        tx.commit();
    }
}

void BM_SingleRowCommit(benchmark::State& state)
{
    Environment& e = env();
    e.freshWorkingCopy();
    core::writeNewProjectRows(*e.dm, QStringLiteral("Bench"), {}, QDateTime::currentDateTime());
    for (auto _ : state)
        e.dm->D1.insert(QStringLiteral("KontakLayout"), {QStringLiteral("KTipID"), QStringLiteral("Kx"), QStringLiteral("Ky")},
                        {9900, 32, 18});
}

} // namespace

BENCHMARK(BM_NewProjectRows)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RawOperandInsertSelect)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RawPreparedOperandInsert)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ElementInsert)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_SingleRowCommit)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

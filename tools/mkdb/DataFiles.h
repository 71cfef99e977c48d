#pragma once
// Reading the shipped data text files and writing the database files from them.

#include "platform/db/Database.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <vector>

namespace mkdb {

// A table read from a table file: its columns and rows, values already typed.
struct TableData {
    QString name;
    QList<db::Column> columns;
    std::vector<QVariantList> rows;
};

// One language text row.
struct TextRow {
    int id = 0;
    QString captionTr, hintTr, captionEn, hintEn;
    QString source;     // file:line, for messages
};

// Thrown with a message naming the file and line.
class DataError : public std::runtime_error {
public:
    explicit DataError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Splits one line into cells and resolves the escapes \t \n \\ ; a cell that is exactly
// \N becomes a null QVariant.
QVariantList splitCells(const QString& line);

// Blob cells "@gen:path" are read from `generatedDir` (files drawn at build time).
TableData readTableFile(const QString& path, const QString& generatedDir = {});
std::vector<TextRow> readTextFile(const QString& path);
// Reads every texts-*.tsv in the folder (in name order); refuses an id given twice.
std::vector<TextRow> readTextFolder(const QString& folder);

void writeTable(db::Database& database, const TableData& table);
void writeTexts(db::Database& database, const std::vector<TextRow>& texts);

// The data version (a whole number in data/VERSION) and the digest of the inputs of one
// database file, stored in its table ShippedData.
void writeShippedData(db::Database& database, int version, const QString& digest);

struct Passwords {
    QString catalogue;
    QString project;
};

// Builds bsd.str, lng.qwe and lng2.qwe from the data folder into the output folder.
// Each file is written under a temporary name and renamed when complete.
void buildAll(const QString& dataFolder, const QString& outFolder, const Passwords& passwords,
              const QString& generatedDir = {});

// Builds one database file from every table file of a folder (the installation package).
void buildPackage(const QString& tableFolder, const QString& outFile, const QString& password);

} // namespace mkdb

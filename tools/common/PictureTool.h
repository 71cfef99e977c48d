#pragma once
// What the picture tools share: failing with a message, the catalogue tables, writing the
// pictures and the stamp file, and the frame of the program (its arguments and its errors).
//
//   <tool> <catalogue folder> <output folder> <stamp file>

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace picturetool {

[[noreturn]] inline void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

// A row of a catalogue table: its line in the file and its cells by column name.
struct TableRow {
    int line = 0;
    QMap<QString, QString> cells;
    QString value(const QString& column) const { return cells.value(column); }
};

// Rows of a TAB separated file: comment and empty lines skipped, the first other line the header.
inline std::vector<TableRow> readTable(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        fail(QStringLiteral("%1: cannot read the file").arg(path));
    std::vector<TableRow> rows;
    QStringList names;
    int lineNo = 0;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++lineNo;
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList cells = line.split(QLatin1Char('\t'));
        if (names.isEmpty()) { // the header: name or name:Type per column
            for (const QString& c : cells)
                names << c.section(QLatin1Char(':'), 0, 0);
            continue;
        }
        if (cells.size() != names.size())
            fail(QStringLiteral("%1:%2: %3 cells, expected %4").arg(path).arg(lineNo).arg(cells.size()).arg(names.size()));
        TableRow row;
        row.line = lineNo;
        for (int i = 0; i < names.size(); ++i)
            row.cells.insert(names[i], cells[i]);
        rows.push_back(row);
    }
    return rows;
}

inline void save(const QImage& img, const QString& path)
{
    if (!img.save(path, "PNG"))
        fail(QStringLiteral("cannot write %1").arg(path));
}

inline void writeStamp(const QString& path, const QByteArray& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(QStringLiteral("cannot write %1").arg(path));
    f.write(text);
}

// The program: `run` with the three arguments; 2 for a wrong call, 1 when it fails.
inline int toolMain(int argc, char** argv, const char* name,
                    int (*run)(const QString& catalogue, const QString& outDir, const QString& stamp))
{
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: %s <catalogue folder> <output folder> <stamp file>\n", name);
        return 2;
    }
    try {
        return run(args[1], args[2], args[3]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", name, e.what());
        return 1;
    }
}

} // namespace picturetool

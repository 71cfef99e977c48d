#pragma once
// The build driver (maincompiler): turns the open project into a C program from the
// skeleton of its firmware revision, writes and runs the build scripts, and keeps the
// program image, its checksum and its size report.
//
// Families by revision: below 271 the early controllers and 271..300 the older ones
// (scripts compiler1/2/3 and paket in comp_lib), 500..599 the newer controllers (compiler1/2/3, no packing), 777 the PC
// simulator (compiler1 in comp_sim, giving the program comp_sim/demo). Every other revision
// (600 included) has no scripts of its own and fails with a message.

#include "compiler/BuildErrors.h"
#include "core/Language.h"
#include "platform/db/Database.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform { class Prompts; }

namespace compiler {

inline constexpr int kSimulatorRevision = 777;

struct BuildSetup {
    int revision = 0;          // the firmware revision; a simulator build uses 777
    QString productFolder;     // holds comp_lib and comp_sim
    QString programFolder;     // its gnu/bin, gnunew/bin, Min_Vorn/bin go in front of PATH
    int scriptTimeoutMs = 60000;
    bool uploadEnabled = false;
    QByteArray projectImage;   // appended to the program image; empty: uploadimajyaz writes it
};

struct BuildOutcome {
    int result = 0;            // 1 when the scripts ran and the image is there
    bool abort = false;        // the download must send nothing
    QStringList messages;      // status log lines, in order
    QByteArray programImage;
    QString checksum;          // 8 upper-case hex digits of the image's last 4 bytes (500..600: its CRC)
    QStringList programText;   // the C text as written
    bool SaatGerekli = false;  // the program sends e-mail: the download asks the clock first
    qint64 generationMs = 0;   // translation, generation and optimisation
    qint64 toolchainMs = 0;    // the build scripts
};

class BuildDriver {
public:
    BuildDriver(db::Database project, db::Database catalogue, const core::Language& language,
                platform::Prompts& prompts);

    // kind 0: controller build, 1: simulator build.
    BuildOutcome maincompiler(int kind, const BuildSetup& setup);

    const BuildErrorList& errors() const { return errors_; }

    // The skeleton lines of a revision: the rootc row with versiyon <= revision <= versiyonson.
    // Empty when no row serves it.
    static QStringList skeletonFor(db::Database& catalogue, int revision);
    // The build script lines of a revision, by file name (compiler1.sh ...); empty when the
    // revision has none.
    static QList<std::pair<QString, QStringList>> scriptsFor(int revision, bool simulator, const QString& programFolder);
    // The constant section that closes the scan function (271..300 and 777).
    static QStringList constantSection(int revision, bool simulator, const QStringList& extraLines);
    // What a failed build script said, for the status log: the toolchain's error lines (all its
    // lines when none says "error"), at most ten, trimmed, with paths inside the product folder
    // shortened to the file's name.
    static QStringList toolchainMessages(const QByteArray& output, const QString& productFolder);
    // The 8 upper-case hex digits of the last 4 bytes, little-endian; empty when shorter.
    static QString checksumOf(const QByteArray& image);
    // The 4 bytes a newer-family image ends with: the image CRC of every byte before them,
    // little-endian.
    static QByteArray imageCrcWord(const QByteArray& image);
    // The size line of a program image of `size` bytes: the older (271..300) and the newer
    // (500..600) controllers only, with their program memory of 58000 and 65536 bytes.
    struct SizeReport {
        int textId = 0;        // the line's leading text
        qint64 memory = 0;     // the family's program memory in bytes
        int percent = 0;       // size * 100 / memory
        bool tooLarge = false; // the download must not send it
    };
    static std::optional<SizeReport> sizeReport(int revision, qint64 size);

    // Runs one build script of `folder` hidden, with its output in `said`, ending it when it
    // passes the limit: true when it started and ended within the limit; `exitCode` is its
    // exit code then (0 before the run, -1 when it crashed).
    static bool Sto_ShellExecute(const QString& folder, const QString& script, int timeoutMs, int& exitCode,
                                 QByteArray* said = nullptr);

private:
    bool runScripts(const QString& folder, const QStringList& names, int timeoutMs, const QString& productFolder,
                    BuildOutcome& out);
    QString text(int id) const;

    db::Database project_;
    db::Database catalogue_;
    const core::Language& language_;
    platform::Prompts& prompts_;
    BuildErrorList errors_;
};

} // namespace compiler

#pragma once
// Whether a file the user chose can be opened as a project or read as a subprogram file,
// and the one message that tells the user why it cannot. Every open path (the open
// command, the recent list, the command line) and the subprogram import show their
// failures through cannotOpenMessage.
//
// A file from elsewhere is outside input: anyone can write a keyed file with the engine's
// shell. Such a file is copied first, and only the verified copy is looked at, by the
// checker program (talosoft-check, beside the program) in a process of its own: a schema
// that crashes the engine ends the checker, never TaloSoft. The checker refuses any schema
// object the program does not make itself (triggers, views, virtual tables, other tables
// or indexes), and runs the engine's full integrity check, which also compares every index
// with its table.

#include "core/VerifiedCopy.h"

#include <QString>

namespace core {

class Language;

enum class ProjectFileProblem {
    None,
    Unreadable,      // missing, a folder or other non-file, or not readable by the user
    Empty,           // no bytes at all
    NotAProject,     // does not open with the project password, lacks the tables, or holds
                     // schema objects the program does not make
    Damaged,         // opens, but the database inside is broken (a truncated file, an index
                     // that does not match its table), or the check crashed or ran too long
    CopyFailed,      // the file could not be copied to the working copy
    DigestMismatch,  // the copy in the working copy differs from the file
};

// What the file must hold: a project (the nine tables) or a subprogram file (KontakLayout
// and KontakParList with the columns the import reads).
enum class FileKind { Project, Subprogram };

// What is wrong with the file, told from the file alone without opening it as a database:
// Unreadable, Empty or None.
ProjectFileProblem fileProblem(const QString& path);

// The full check of a file, in this process: the key, the schema objects, the tables and
// the integrity check. The file is read as it lies on the disk (read only, no journal
// rolled back). Only the checker program runs this on a file from outside.
ProjectFileProblem checkProjectFile(const QString& path, const QString& password,
                                    FileKind kind = FileKind::Project);

// The checker program beside the running program.
QString fileCheckProgram();

// The full check run by the checker program in a child process. A checker that crashes,
// runs longer than `timeoutMs` or cannot be started refuses the file as Damaged.
inline constexpr int kFileCheckTimeoutMs = 60000;
ProjectFileProblem checkFileInChild(const QString& path, const QString& password, FileKind kind,
                                    int timeoutMs = kFileCheckTimeoutMs);

// main() of the checker program: `talosoft-check --project|--subprogram`, the path of the
// file on the first line of its input and the password after it. Exit code 0: a sound file;
// otherwise kCheckExitBase + the problem.
inline constexpr int kCheckExitBase = 10;
int fileCheckMain(int argc, char** argv);

// The copy of a file from outside to `target`: a verified copy whose temporary copy is
// checked by the checker program before it replaces the target; a refused file leaves the
// target as it was (CopyResult::Refused, with the reason in `problem`). The checker starts
// while the bytes are copied; its key derivation is the only one the check costs.
CopyOutcome copyCheckedFile(const QString& path, const QString& target, const QString& password, FileKind kind,
                            CopyOptions options, ProjectFileProblem* problem);

// The open's copy of a project file into the working copy (copyCheckedFile of a project).
CopyOutcome copyCheckedProject(const QString& path, const QString& workingCopy, const QString& password,
                               CopyOptions options, ProjectFileProblem* problem);

// "The project could not be opened:", the chosen file, and what is wrong in plain words.
QString cannotOpenMessage(const Language& language, const QString& path, ProjectFileProblem problem);

} // namespace core

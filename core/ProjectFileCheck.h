#pragma once
// Whether a file the user chose can be opened as a project, and the one message that tells
// the user why a project file cannot be opened. Every open path (the open command, the
// recent list, the command line) shows its failures through cannotOpenMessage.

#include "core/VerifiedCopy.h"

#include <QString>

namespace core {

class Language;

enum class ProjectFileProblem {
    None,
    Unreadable,      // missing, a folder, or not readable by the user
    Empty,           // no bytes at all
    NotAProject,     // does not open with the project password, or lacks the project's tables
    Damaged,         // opens, but the database inside is broken (a truncated file, say)
    CopyFailed,      // the file could not be copied to the working copy
    DigestMismatch,  // the copy in the working copy differs from the file
};

// What is wrong with the file as a project file, without writing it: Unreadable, Empty and
// None are told from the file alone; the rest need the database opened with `password`,
// so run the full check on a copy (a journal beside the user's file must not be rolled
// back into it).
ProjectFileProblem fileProblem(const QString& path);
// With `untouched` the file is read as it lies on the disk (read only, no journal rolled
// back), so the user's own file may be checked.
ProjectFileProblem checkProjectFile(const QString& path, const QString& password, bool untouched = false);

// The open's copy of a project file into the working copy: a verified copy that replaces
// the working copy only when the file is a sound project (checkProjectFile; otherwise
// CopyResult::Refused with the reason in `problem`). The check reads the file as it lies on
// the disk while the copy is made; the digest proves the copy holds the same bytes. A file
// that changed meanwhile is checked again, as its copy.
CopyOutcome copyCheckedProject(const QString& path, const QString& workingCopy, const QString& password,
                               CopyOptions options, ProjectFileProblem* problem);

// "The project could not be opened:", the chosen file, and what is wrong in plain words.
QString cannotOpenMessage(const Language& language, const QString& path, ProjectFileProblem problem);

} // namespace core

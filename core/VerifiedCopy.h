#pragma once
// Copies of project files, verified by comparing the MD5 digests of source and copy.
//
// The bytes go into a temporary file beside the target, the temporary file's digest is
// compared with the source's, and only then is it renamed over the target. A failed copy or
// check, or a stop in the middle, leaves the target as it was.
//
// A target that is a symbolic link is resolved first: the file it names is replaced and the
// link stays. A target with more than one hard link is replaced the same way, so that its
// name holds the new bytes whole; its other names keep the bytes it had before (the outcome
// tells how many there were, so the caller can say so).
//
// The temporary copy is made with the target's mode (a new target: 0666 less the umask),
// with the owner's right to read and write while it is written. Temporary copies left
// beside the target by an earlier copy that was stopped (a kill during a save) are removed
// by the next copy to the same target, and by removeStaleTemporaries where a file is
// opened. The temporary name is ".<target name>.XXXXXX", the name shortened where the file
// system's limit needs it.

#include <QString>

#include <functional>

namespace core {

// The MD5 digest of a file as 32 lower-case hex digits; empty when the file cannot be read.
QString MD5(const QString& path);

enum class CopyResult { Ok, CopyFailed, DigestMismatch, Refused };

struct CopyOutcome {
    CopyResult result = CopyResult::CopyFailed;
    QString sourceDigest;
    QString copyDigest;
    QString error;   // what failed, for the status log
    // Other names (hard links) the replaced target had; they keep the previous bytes.
    int otherLinks = 0;
    bool ok() const { return result == CopyResult::Ok; }
};

// Writes the bytes of `from` into the already opened temporary file `to`; false on failure.
// Tests replace it to damage or refuse a copy.
using CopyBytes = std::function<bool(const QString& from, const QString& temporary)>;

struct CopyOptions {
    // An existing target keeps its permissions and a new one gets 0666 less the umask; with
    // makeWritable the owner may write the copy in any case (the working
    // copy, which the program edits).
    bool makeWritable = false;
    CopyBytes copyBytes;   // empty: a plain copy
    // Told the temporary copy's path once all its bytes are written, while its digest is
    // taken: a look at the copy may start here and finish in acceptCopy.
    std::function<void(const QString& copy)> copyWritten;
    // Looks at the verified copy before it replaces the target; false keeps the target as
    // it was (Refused). Empty: every verified copy is taken.
    std::function<bool(const QString& copy)> acceptCopy;
    // The target's -journal, -wal and -shm files are removed just before the verified copy
    // replaces it: they belong to the file that is replaced, and the database engine would
    // roll them into the new one (the working copy).
    bool dropJournals = false;
};

// The file a copy to `to` replaces: `to` itself, or the file a symbolic link names.
QString copyTarget(const QString& to);
// The temporary name a copy to `target` uses, with "XXXXXX" where the random part goes.
QString temporaryTemplate(const QString& target);
// Removes the temporary copies an earlier, stopped copy to `target` left beside it: only
// regular files of this user named like them; symbolic links are neither followed nor removed.
void removeStaleTemporaries(const QString& target);

CopyOutcome verifiedCopy(const QString& from, const QString& to, const CopyOptions& options = {});

} // namespace core

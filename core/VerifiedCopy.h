#pragma once
// Copies of project files, verified by comparing the MD5 digests of source and copy.
//
// The target is never written in place: the bytes go into a temporary file beside it, the
// temporary file's digest is compared with the source's, and only then is it renamed over
// the target. A failed copy or check, or a stop in the middle, leaves the target as it was.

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
    bool ok() const { return result == CopyResult::Ok; }
};

// Writes the bytes of `from` into the already opened temporary file `to`; false on failure.
// Tests replace it to damage or refuse a copy.
using CopyBytes = std::function<bool(const QString& from, const QString& temporary)>;

struct CopyOptions {
    // An existing target keeps its permissions and a new one is made readable and writable
    // by its owner; with makeWritable the owner may write the copy in any case (the working
    // copy, which the program edits).
    bool makeWritable = false;
    CopyBytes copyBytes;   // empty: a plain copy
    // Looks at the verified copy before it replaces the target; false keeps the target as
    // it was (Refused). Empty: every verified copy is taken.
    std::function<bool(const QString& copy)> acceptCopy;
};

CopyOutcome verifiedCopy(const QString& from, const QString& to, const CopyOptions& options = {});

} // namespace core

// Verified copies: the digest, a damaged or refused copy, permissions.

#include "TempHome.h"
#include "core/VerifiedCopy.h"

#include <QDir>
#include <QFile>

using core::CopyResult;

namespace {

class VerifiedCopyTest : public testsupport::HomeTest {
protected:
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = home.file(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList leftovers()
    {
        return QDir(home.path()).entryList({QStringLiteral(".*.XXXXXX"), QStringLiteral(".*.vrp.*"), QStringLiteral(".*.pet.*")},
                                           QDir::Files | QDir::Hidden);
    }
};

} // namespace

TEST_F(VerifiedCopyTest, DigestIsLowerCaseHex)
{
    EXPECT_EQ(core::MD5(write(QStringLiteral("a"), "abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(core::MD5(write(QStringLiteral("e"), "")), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(core::MD5(home.file(QStringLiteral("missing"))), QString());
}

TEST_F(VerifiedCopyTest, CopyReplacesTheTargetOnlyWhenVerified)
{
    const QByteArray big(3 * 1024 * 1024 + 17, 'x');
    const QString from = write(QStringLiteral("temp.pet"), big);
    const QString to = write(QStringLiteral("plant.vrp"), "old project");

    core::CopyOptions damaging;
    damaging.copyBytes = [](const QString& src, const QString& tmp) {
        QFile in(src), out(tmp);
        in.open(QIODevice::ReadOnly);
        out.open(QIODevice::WriteOnly);
        QByteArray b = in.readAll();
        b[1000] = 'y';
        return out.write(b) == b.size();
    };
    core::CopyOutcome o = core::verifiedCopy(from, to, damaging);
    EXPECT_EQ(o.result, CopyResult::DigestMismatch);
    EXPECT_EQ(read(to), QByteArray("old project")) << "a copy that does not verify never replaces the file";

    core::CopyOptions refusing;
    refusing.copyBytes = [](const QString&, const QString&) { return false; };
    EXPECT_EQ(core::verifiedCopy(from, to, refusing).result, CopyResult::CopyFailed);
    EXPECT_EQ(read(to), QByteArray("old project"));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();

    o = core::verifiedCopy(from, to);
    EXPECT_TRUE(o.ok());
    EXPECT_EQ(o.sourceDigest, o.copyDigest);
    EXPECT_EQ(read(to), big);
    EXPECT_TRUE(leftovers().isEmpty());

    EXPECT_EQ(core::verifiedCopy(home.file(QStringLiteral("missing")), to).result, CopyResult::CopyFailed);
    EXPECT_EQ(read(to), big);
}

TEST_F(VerifiedCopyTest, PermissionsOfTheTarget)
{
    const QString from = write(QStringLiteral("temp.pet"), "data");
    const QString to = write(QStringLiteral("readonly.vrp"), "old");
    QFile::setPermissions(to, QFile::ReadOwner | QFile::ReadGroup);
    ASSERT_TRUE(core::verifiedCopy(from, to).ok());
    EXPECT_EQ(read(to), QByteArray("data"));
    EXPECT_EQ(QFile::permissions(to) & (QFile::WriteOwner | QFile::ReadOwner | QFile::ReadGroup),
              QFile::ReadOwner | QFile::ReadGroup)
        << "the user's file keeps its mode";

    // The working copy is made writable, whatever mode the project file has.
    const QString working = home.file(QStringLiteral("work.pet"));
    core::CopyOptions options;
    options.makeWritable = true;
    ASSERT_TRUE(core::verifiedCopy(to, working, options).ok());
    EXPECT_TRUE(QFile::permissions(working) & QFile::WriteOwner);
}

TEST_F(VerifiedCopyTest, FolderThatCannotBeWrittenLeavesEverything)
{
    const QString from = write(QStringLiteral("temp.pet"), "data");
    const QString missingFolder = home.file(QStringLiteral("no/such/folder/p.vrp"));
    const core::CopyOutcome o = core::verifiedCopy(from, missingFolder);
    EXPECT_EQ(o.result, CopyResult::CopyFailed);
    EXPECT_FALSE(o.error.isEmpty());
}

/*
 * Checks folder lookup, launcher text and file type registration by comparing what the platform
 * calls return with the files they leave behind. The tests that touch the disk first build a
 * TempHome and expect paths below it, while the launcher test works on strings alone. The
 * registration test is one long sequence: it seeds a defaults file, registers, notifies and
 * unregisters, so its steps depend on their order.
 */
#include "platform/shell/DesktopIntegration.h"

#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace platform;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders first, because opening a file for writing does not. The return type
// is void because ASSERT_TRUE leaves the function with a plain return.
void write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

TEST(DesktopIntegration, ShellFoldersByNumber)
{
    testsupport::TempHome home;
    // The environment belongs to the whole process, so the old values are kept for the end. The
    // kProgramFiles path is expected under HOME and the templates folder under XDG_RUNTIME_DIR,
    // hence both are redirected.
    const QByteArray savedHome = qgetenv("HOME"), savedRun = qgetenv("XDG_RUNTIME_DIR");
    qputenv("HOME", home.file("user").toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.file("run").toUtf8());
    QDir().mkpath(home.file("run"));
    EXPECT_EQ(specialFolder(shellfolder::kAppData), home.file("data"));
    EXPECT_EQ(specialFolder(shellfolder::kStartMenuPrograms), home.file("data/applications"));
    EXPECT_EQ(specialFolder(shellfolder::kProgramFiles), home.file("user/.local/opt"));
    EXPECT_FALSE(specialFolder(shellfolder::kDesktop).isEmpty());
    // A number with no folder behind it gives an empty string.
    EXPECT_TRUE(specialFolder(7).isEmpty());
    // The same number is asked for twice on purpose: the two calls must give two different
    // folders, so a caller has to keep the path it got.
    const QString a = specialFolder(shellfolder::kCommonTemplates);
    const QString b = specialFolder(shellfolder::kCommonTemplates);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(home.file("run") + "/"));
    EXPECT_TRUE(QFileInfo(a).isDir());
    // The mask 0x7077 keeps the owner, group and other bits and drops Qt's separate user bits,
    // 0x0700. The result must be 0x7000: full access for the owner, none for group and others.
    EXPECT_EQ(int(QFile::permissions(a) & 0x7077), int(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("HOME", savedHome);
    // qgetenv gives an empty array for an unset variable, so an empty value is put back as unset.
    if (savedRun.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", savedRun);
}

TEST(DesktopIntegration, LauncherTextQuotesTheProgram)
{
    struct Case { QString arg; QString quoted; };
    // Inside the quotes a dollar sign, backtick, quote or backslash gets a backslash in front,
    // while a percent sign is doubled because a single one starts a field code in Exec.
    for (const Case& c : {Case{"/opt/a b/app", "\"/opt/a b/app\""}, Case{"/x/$HOME`", "\"/x/\\$HOME\\`\""},
                          Case{"/x/\"q\"\\", "\"/x/\\\"q\\\"\\\\\""}, Case{"/x/100%", "\"/x/100%%\""}})
        EXPECT_EQ(desktopExecArgument(c.arg), c.quoted) << c.arg.toStdString();

    DesktopLink link;
    link.name = "TaloSoft";
    link.target = "/opt/Talo Soft/bin/talosoft";
    link.arguments = {"%f"};
    link.workingDir = "/opt/Talo Soft/bin";
    link.icon = "/opt/Talo Soft/talosoft.svg";
    link.mimeType = "application/x-talosoft-project";
    link.noDisplay = true;
    const QString text = desktopFileText(link);
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\nType=Application\nName=TaloSoft\n"));
    EXPECT_TRUE(text.contains("Exec=\"/opt/Talo Soft/bin/talosoft\" %f\n"));
    EXPECT_TRUE(text.contains("Path=/opt/Talo Soft/bin\n"));
    EXPECT_TRUE(text.contains("MimeType=application/x-talosoft-project;\n"));
    EXPECT_TRUE(text.contains("NoDisplay=true\n"));
    // A backslash in Exec is escaped once for the argument and once for the file.
    link.target = "/x/a\\b";
    // The target holds one backslash. Quoting the argument makes it two, escaping the file value
    // makes it four, and the eight in this literal are those four in C++ spelling.
    EXPECT_TRUE(desktopFileText(link).contains("Exec=\"/x/a\\\\\\\\b\" %f\n"));
}

TEST(DesktopIntegration, FileTypeRegisteredAndRemovedKeepingOtherDefaults)
{
    testsupport::TempHome home;
    // The seeded entries belong to another type and another program, so the later checks can tell
    // an edit of the file from a rewrite of it.
    write(mimeAppsFile(), "[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\n"
                          "text/plain=editor.desktop;\n");
    write(home.file("icon.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    FileAssociation a;
    a.extension = "vrp";
    a.mimeType = "application/x-talosoft-project";
    a.comment = "TaloSoft project";
    a.program = home.file("opt/TaloSoft/bin/talosoft");
    a.iconFile = home.file("icon.svg");
    a.opener = "talosoft.desktop";
    a.openerName = "TaloSoft";
    a.packageName = "talosoft-vrp";
    QString error;
    ASSERT_TRUE(registerFileAssociation(a, &error)) << error.toStdString();
    const QByteArray xml = readAll(mimePackageFile(a));
    EXPECT_TRUE(xml.contains("<mime-type type=\"application/x-talosoft-project\">"));
    EXPECT_TRUE(xml.contains("<glob pattern=\"*.vrp\"/>"));
    // The slash of the MIME type becomes a hyphen, and the icon file below must carry the same
    // name for the two to match.
    EXPECT_TRUE(xml.contains("<icon name=\"application-x-talosoft-project\"/>"));
    EXPECT_EQ(mimeIconFile(a), home.file("data/icons/hicolor/scalable/mimetypes/application-x-talosoft-project.svg"));
    EXPECT_TRUE(QFileInfo(mimeIconFile(a)).isFile());
    EXPECT_EQ(defaultApplication(a.mimeType), "talosoft.desktop");
    EXPECT_EQ(defaultApplication("text/plain"), "editor.desktop");

    const QStringList ran = notifyAssociationsChanged();
    // The desktop tools are optional on a machine, so their effects are checked only where they
    // are installed. The glob reaches globs2 only once the database has been rebuilt from the
    // package file.
    if (!QStandardPaths::findExecutable("update-mime-database").isEmpty()) {
        EXPECT_TRUE(ran.contains("update-mime-database"));
        EXPECT_TRUE(readAll(home.file("data/mime/globs2")).contains("application/x-talosoft-project:*.vrp"));
    }
    if (!QStandardPaths::findExecutable("desktop-file-validate").isEmpty()) {
        QProcess p;
        p.start("desktop-file-validate", {openerFile(a)});
        p.waitForFinished(10000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
    }

    unregisterFileAssociation(a);
    EXPECT_FALSE(QFileInfo::exists(mimePackageFile(a)));
    EXPECT_FALSE(QFileInfo::exists(openerFile(a)));
    EXPECT_FALSE(QFileInfo::exists(mimeIconFile(a)));
    EXPECT_TRUE(defaultApplication(a.mimeType).isEmpty());
    EXPECT_EQ(defaultApplication("text/plain"), "editor.desktop");
    EXPECT_TRUE(readAll(mimeAppsFile()).contains("[Added Associations]\ntext/plain=editor.desktop;\n"));

    // Another program's default is left alone.
    ASSERT_TRUE(setDefaultApplication(a.mimeType, "other.desktop"));
    // The files are already gone, so this also covers a second removal. The default now names
    // other.desktop instead of a.opener and therefore has to stay.
    unregisterFileAssociation(a);
    EXPECT_EQ(defaultApplication(a.mimeType), "other.desktop");
}

/*
 * Places files in the user's XDG folders to create launchers and to tie a file type to a program.
 * Registering an association writes the MIME package, the icon, the opener and last the default
 * entry in mimeapps.list. Unregistering stores no record of this: it works the same paths out
 * again from the FileAssociation, so it needs the same values. The desktop tools are not run by
 * either step; notifyAssociationsChanged() does that and belongs after them.
 */
#include "platform/shell/DesktopIntegration.h"

#include "platform/process/HiddenRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

namespace platform {

namespace {

constexpr int kUpdateToolTimeoutMs = 30000;

// Makes the folder, then writes through QSaveFile, which fills a temporary file and renames it on
// commit(). A failed write therefore leaves an existing file as it was. The error pointer may be
// null.
bool writeText(const QString& file, const QString& text, QString* error)
{
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
        if (error)
            *error = QStringLiteral("Cannot create the folder of %1").arg(file);
        return false;
    }
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0 || !out.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(file, out.errorString());
        return false;
    }
    return true;
}

QString xmlEscaped(const QString& s)
{
    // Replaces the angle brackets, the ampersand and the double quote, so the result fits both
    // element text and the double-quoted attributes used below.
    return s.toHtmlEscaped();
}

// The value of a desktop-entry string key: backslashes and line breaks escaped.
QString entryValue(const QString& s)
{
    // Built in a single pass, so the backslashes added for line breaks and tabs are not themselves
    // doubled.
    QString out;
    for (const QChar c : s) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

const QString kDefaultSection = QStringLiteral("[Default Applications]");

} // namespace

QString dataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString configHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString specialFolder(int number)
{
    switch (number) {
    case shellfolder::kAppData:
        return dataHome();
    case shellfolder::kProgramFiles:
        return QDir(QDir::homePath()).filePath(QStringLiteral(".local/opt"));
    case shellfolder::kStartMenuPrograms:
        return QDir(dataHome()).filePath(QStringLiteral("applications"));
    case shellfolder::kDesktop:
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    case shellfolder::kCommonTemplates: {
        // The runtime folder is used only if the variable names an existing directory; otherwise
        // the folder is made under the system's temporary path.
        QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (base.isEmpty() || !QFileInfo(base).isDir())
            base = QDir::tempPath();
        QTemporaryDir dir(QDir(base).filePath(QStringLiteral("talosoft-XXXXXX")));
        if (!dir.isValid())
            return {};
        // Without this the folder would be deleted when dir goes out of scope, and the caller
        // would get the path of a folder that is gone. Removing it is up to the caller.
        dir.setAutoRemove(false);
        return dir.path();
    }
    default:
        return {};
    }
}

QString desktopExecArgument(const QString& argument)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : argument) {
        // Quoting and percent doubling are separate steps, as a percent sign is doubled and not
        // given a backslash. The argument a$b 5% becomes "a\$b 5%%".
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            out += QLatin1Char('%');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

QString desktopFileText(const DesktopLink& link)
{
    // The program is escaped twice: here by the rules for Exec arguments and below by entryValue()
    // for string values. A target /opt/a$b is first "/opt/a\$b" and stands in the file as
    // "/opt/a\\$b". A reader undoes the two layers in the opposite order.
    QString exec = desktopExecArgument(link.target);
    // Arguments are added unquoted because quoting would double the percent sign and turn the
    // field code %f into plain text. An argument that contains spaces must already be quoted by
    // the caller.
    for (const QString& a : link.arguments)
        exec += QLatin1Char(' ') + a;
    QString text;
    QTextStream s(&text);
    s << "[Desktop Entry]\n"
      << "Type=Application\n"
      << "Name=" << entryValue(link.name) << "\n"
      << "Exec=" << entryValue(exec) << "\n";
    if (!link.workingDir.isEmpty())
        s << "Path=" << entryValue(link.workingDir) << "\n";
    if (!link.icon.isEmpty())
        s << "Icon=" << entryValue(link.icon) << "\n";
    s << "Terminal=false\n"
      << "Categories=Development;\n";
    if (!link.mimeType.isEmpty())
        s << "MimeType=" << link.mimeType << ";\n";
    if (link.noDisplay)
        s << "NoDisplay=true\n";
    return text;
}

bool writeDesktopLink(const QString& file, const DesktopLink& link, QString* error)
{
    if (!writeText(file, desktopFileText(link), error))
        return false;
    // Comes after the write, when the file stands under its final name. The execute bits mark it
    // as a launcher.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                    | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                    | QFileDevice::ReadOther | QFileDevice::ExeOther);
    return true;
}

QString mimePackageFile(const FileAssociation& a)
{
    return QDir(dataHome()).filePath(QStringLiteral("mime/packages/%1.xml").arg(a.packageName));
}

QString openerFile(const FileAssociation& a)
{
    return QDir(dataHome()).filePath(QStringLiteral("applications/") + a.opener);
}

QString mimeIconFile(const FileAssociation& a)
{
    // The empty path tells callers that the type has no icon, and they skip the icon steps.
    if (a.iconFile.isEmpty())
        return {};
    // The folder follows from the suffix alone: svg goes to scalable, anything else to 48x48. For
    // application/x-talosoft-project and logo.PNG the path ends in
    // 48x48/mimetypes/application-x-talosoft-project.png.
    const QString suffix = QFileInfo(a.iconFile).suffix().toLower();
    const QString size = suffix == QLatin1String("svg") ? QStringLiteral("scalable") : QStringLiteral("48x48");
    QString name = a.mimeType;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    return QDir(dataHome()).filePath(QStringLiteral("icons/hicolor/%1/mimetypes/%2.%3").arg(size, name, suffix));
}

QString mimeAppsFile()
{
    return QDir(configHome()).filePath(QStringLiteral("mimeapps.list"));
}

// Stops at the first part that fails and leaves the parts already written in place;
// unregisterFileAssociation() with the same values removes them.
bool registerFileAssociation(const FileAssociation& a, QString* error)
{
    // Must be formed the same way as the file name in mimeIconFile(), or the desktop would not
    // find the icon that the package names.
    QString iconName = a.mimeType;
    iconName.replace(QLatin1Char('/'), QLatin1Char('-'));
    // All four texts go into one arg() call, so a %1 or %2 inside the comment is kept as text and
    // not filled in by a later replacement.
    const QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"%1\">\n"
        "    <comment>%2</comment>\n"
        "    <icon name=\"%3\"/>\n"
        "    <glob pattern=\"*.%4\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n")
        .arg(xmlEscaped(a.mimeType), xmlEscaped(a.comment), xmlEscaped(iconName), xmlEscaped(a.extension));
    if (!writeText(mimePackageFile(a), xml, error))
        return false;

    const QString icon = mimeIconFile(a);
    if (!icon.isEmpty()) {
        QDir().mkpath(QFileInfo(icon).absolutePath());
        // QFile::copy() does not overwrite, so an icon from an earlier registration has to go
        // first.
        QFile::remove(icon);
        if (!QFile::copy(a.iconFile, icon)) {
            if (error)
                *error = QStringLiteral("Cannot copy %1 to %2").arg(a.iconFile, icon);
            return false;
        }
        // The copy takes over the permissions of its source, which may be read-only or private;
        // the installed icon gets 0644 instead.
        QFile::setPermissions(icon, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                        | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }

    DesktopLink opener;
    opener.name = a.openerName;
    opener.target = a.program;
    // The desktop puts the path of the opened file in place of this code.
    opener.arguments = {QStringLiteral("%f")};
    opener.workingDir = QFileInfo(a.program).absolutePath();
    opener.icon = icon;
    opener.mimeType = a.mimeType;
    opener.noDisplay = true;
    if (!writeDesktopLink(openerFile(a), opener, error))
        return false;

    // Done last, so the default entry never names an opener that has not been written yet.
    if (!setDefaultApplication(a.mimeType, a.opener)) {
        if (error)
            *error = QStringLiteral("Cannot write %1").arg(mimeAppsFile());
        return false;
    }
    return true;
}

// Files that are already missing are passed over, so this also cleans up after a partial
// registration.
void unregisterFileAssociation(const FileAssociation& a)
{
    QFile::remove(mimePackageFile(a));
    const QString icon = mimeIconFile(a);
    if (!icon.isEmpty())
        QFile::remove(icon);
    QFile::remove(openerFile(a));
    removeDefaultApplication(a.mimeType, a.opener);
}

namespace {

// A missing file gives an empty list, just like an empty one. One final line break is cut because
// split() would make an extra empty line of it; writeLines() puts it back.
QStringList readLines(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// The index of the default section's header, or -1.
int defaultSection(const QStringList& lines)
{
    for (int i = 0; i < lines.size(); ++i)
        if (lines.at(i).trimmed() == kDefaultSection)
            return i;
    return -1;
}

// The line of `mimeType` inside the section starting at `header`, or -1.
int entryLine(const QStringList& lines, int header, const QString& mimeType)
{
    for (int i = header + 1; i < lines.size(); ++i) {
        const QString t = lines.at(i).trimmed();
        // The next header ends the search, so an entry for the same type in another section is not
        // mistaken for the default.
        if (t.startsWith(QLatin1Char('[')))
            break;
        const int eq = t.indexOf(QLatin1Char('='));
        // A position above zero rules out lines without an equals sign and lines with nothing
        // before it. The whole type has to match, case included.
        if (eq > 0 && t.left(eq).trimmed() == mimeType)
            return i;
    }
    return -1;
}

bool writeLines(const QString& file, const QStringList& lines)
{
    // An empty list gives an empty file and not a single blank line.
    return writeText(file, lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n'), nullptr);
}

} // namespace

QString defaultApplication(const QString& mimeType)
{
    const QStringList lines = readLines(mimeAppsFile());
    const int header = defaultSection(lines);
    if (header < 0)
        return {};
    const int line = entryLine(lines, header, mimeType);
    if (line < 0)
        return {};
    // The entry may list several openers, and the first one counts:
    // text/plain=a.desktop;b.desktop; gives a.desktop.
    QString value = lines.at(line).mid(lines.at(line).indexOf(QLatin1Char('=')) + 1).trimmed();
    return value.section(QLatin1Char(';'), 0, 0);
}

bool setDefaultApplication(const QString& mimeType, const QString& desktopId)
{
    QStringList lines = readLines(mimeAppsFile());
    const QString entry = mimeType + QLatin1Char('=') + desktopId + QLatin1Char(';');
    int header = defaultSection(lines);
    if (header < 0) {
        // Sets the new section off with a blank line unless the file is empty or already ends in
        // one.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append(kDefaultSection);
        lines.append(entry);
    } else {
        const int line = entryLine(lines, header, mimeType);
        // Replaces the whole line, so a list of several openers becomes this single one.
        if (line >= 0)
            lines[line] = entry;
        else
            lines.insert(header + 1, entry);
    }
    return writeLines(mimeAppsFile(), lines);
}

bool removeDefaultApplication(const QString& mimeType, const QString& desktopId)
{
    QStringList lines = readLines(mimeAppsFile());
    const int header = defaultSection(lines);
    // Nothing to remove counts as success, here and in the next check; false is left for a failed
    // write.
    if (header < 0)
        return true;
    const int line = entryLine(lines, header, mimeType);
    // Compares with the first opener of the entry, so a default that now names another program
    // stays untouched.
    if (line < 0 || defaultApplication(mimeType) != desktopId)
        return true;
    lines.removeAt(line);
    return writeLines(mimeAppsFile(), lines);
}

QStringList notifyAssociationsChanged()
{
    QStringList ran;
    // The MIME tool takes the mime folder itself, one level above the packages folder that holds
    // the XML files.
    const struct { const char* tool; QString folder; } runs[] = {
        {"update-mime-database", QDir(dataHome()).filePath(QStringLiteral("mime"))},
        {"update-desktop-database", QDir(dataHome()).filePath(QStringLiteral("applications"))},
    };
    for (const auto& r : runs) {
        const QString tool = QStandardPaths::findExecutable(QLatin1String(r.tool));
        if (tool.isEmpty() || !QFileInfo(r.folder).isDir())
            continue;
        // The outcome of the run is not looked at, so the returned list names the tools that were
        // called, not those that succeeded.
        runHidden(tool, {r.folder}, {}, kUpdateToolTimeoutMs);
        ran << QLatin1String(r.tool);
    }
    return ran;
}

} // namespace platform

#pragma once
// The desktop services the installer tools need, in their freedesktop form: the special
// folders by the shell's folder numbers, shell links as .desktop files, a file type as a
// shared-mime-info type with an opener and a default-application entry, and the change
// notice that makes the desktop reread them.
//
// Every folder follows the environment (HOME, XDG_DATA_HOME, XDG_CONFIG_HOME), so tests
// point all of it at temporary folders.

#include <QString>
#include <QStringList>

namespace platform {

// The shell folder numbers the installer tools use.
namespace shellfolder {
inline constexpr int kDesktop = 0;            // the XDG desktop folder
inline constexpr int kStartMenuPrograms = 2;  // $XDG_DATA_HOME/applications
inline constexpr int kAppData = 26;           // $XDG_DATA_HOME
inline constexpr int kProgramFiles = 38;      // ~/.local/opt
inline constexpr int kCommonTemplates = 45;   // a fresh private folder (mode 0700) per call
} // namespace shellfolder

// The path of a shell folder by its number; empty for a number without a path. Folder 45
// is made anew by every call (mkdtemp under $XDG_RUNTIME_DIR or the temporary folder) and
// is never removed by itself.
QString specialFolder(int number);

// $XDG_DATA_HOME and $XDG_CONFIG_HOME as Qt finds them.
QString dataHome();
QString configHome();

// One application launcher.
struct DesktopLink {
    QString name;           // Name=
    QString target;         // the program; Exec= quotes it
    QStringList arguments;  // after the program, as written ("%f")
    QString workingDir;     // Path=; empty: left out
    QString icon;           // Icon=, an absolute path or an icon name; empty: left out
    QString mimeType;       // MimeType=, without the trailing ";"; empty: left out
    bool noDisplay = false; // NoDisplay=true: an opener that is not a menu entry
};

// One argument of Exec= quoted as the desktop entry rules ask: in double quotes, with ",
// `, $ and \ escaped, and "%" doubled.
QString desktopExecArgument(const QString& argument);
// The whole text of a .desktop file for the link.
QString desktopFileText(const DesktopLink& link);
// Writes the .desktop file (mode 0755, the folder made when missing). False with a message
// in `error` when it cannot be written.
bool writeDesktopLink(const QString& file, const DesktopLink& link, QString* error = nullptr);

// A file type opened by one program.
struct FileAssociation {
    QString extension;   // without the dot: "vrp"
    QString mimeType;    // "application/x-talosoft-project"
    QString comment;     // the type's description
    QString program;     // the opener's program
    QString iconFile;    // an icon file (.png or .svg) installed as the type's icon; may be empty
    QString opener;      // the opener's desktop id: "talosoft.desktop"
    QString openerName;  // Name= of the opener
    QString packageName; // the MIME package's file name without ".xml": "talosoft-vrp"
};

// The files the association consists of.
QString mimePackageFile(const FileAssociation& a);   // $XDG_DATA_HOME/mime/packages/<package>.xml
QString openerFile(const FileAssociation& a);        // $XDG_DATA_HOME/applications/<opener>
QString mimeIconFile(const FileAssociation& a);      // in $XDG_DATA_HOME/icons/hicolor/...; empty without icon
QString mimeAppsFile();                              // $XDG_CONFIG_HOME/mimeapps.list

// Writes the MIME package, the type's icon, the opener and the default entry. False with a
// message in `error` at the first part that cannot be written.
bool registerFileAssociation(const FileAssociation& a, QString* error = nullptr);
// Removes what registerFileAssociation wrote (the default entry only while it names this opener).
void unregisterFileAssociation(const FileAssociation& a);

// The default application of a MIME type in mimeapps.list; empty when none.
QString defaultApplication(const QString& mimeType);
// Sets or removes the default entry, keeping every other line of mimeapps.list.
bool setDefaultApplication(const QString& mimeType, const QString& desktopId);
bool removeDefaultApplication(const QString& mimeType, const QString& desktopId);

// Tells the desktop that types and launchers changed: update-mime-database on
// $XDG_DATA_HOME/mime and update-desktop-database on $XDG_DATA_HOME/applications, each only
// when it is installed. Returns the programs that ran.
QStringList notifyAssociationsChanged();

} // namespace platform

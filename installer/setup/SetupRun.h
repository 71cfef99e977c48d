#pragma once
// The installation as a step machine: each call of Yukle() does one unit of work (a root
// folder, a folder row, a file row, the registration or a shortcut row), so a window can
// run it from a timer, a cancel takes effect after the current row, and declining the
// cancel goes on where it stopped.

#include "installer/common/PackageDatabase.h"
#include "installer/common/PackageRules.h"
#include "installer/common/Registration.h"
#include "installer/common/SetupTraces.h"

#include <QString>
#include <QStringList>

namespace platform { class Registry; }

namespace installer {

class SetupRun {
public:
    enum class Status { Running, Failed, Done };

    SetupRun(PackageDatabase& package, const ShellFolders& folders, const QString& packageFolder,
             platform::Registry& registry);

    // The language of the rows and texts (1 or 2).
    int AktifDil = 2;
    int AdimNo = 0;
    int SatirSayaci = 0;
    bool IptalIstendi = false;
    QString CalistirYolu;
    QString DilVT1Yolu, DilVT2Yolu;
    // The password of the installed copy of the package database.
    QString PackagePassword = packagePassword();

    // Every row checked before anything is made; the messages name the rows.
    QStringList check();
    // Rows of Dizinler + dosyalar + ikonlar + 3.
    int progressMaximum();
    int progress() const { return progress_; }

    // Starts again from step 0.
    void start();
    // Does one unit of work. Failed: `failure()` holds the messages; the next call retries
    // the same unit.
    Status Yukle();
    QStringList failure() const { return failure_; }
    bool runRowSeen() const { return !CalistirYolu.isEmpty(); }

    // The uninstall entry in the registry stand-in.
    void regkyt();
    // The file type: the registry keys and the desktop's MIME association.
    bool RegisterFileType(const QString& extension, const QString& program);
    // One launcher file <folder>/<name>.desktop.
    static bool ShortCutYap(const QString& target, const QString& icon, const QString& name,
                            const QString& folder, QString* error = nullptr);

    // After "no" to the cancel question: the registration runs again when the run goes on at
    // the shortcut step.
    void resume() { registered_ = false; }

    // Writes DefLng into the first GenelAyar row of a language database, opened with the
    // first of `passwords` that opens it (the settings' password, then the key the package
    // ships it with); the message, or empty on success.
    static QString writeDefLng(const QString& languageDatabase, int language, const QStringList& passwords);

    const Roots& roots() const { return roots_; }
    QString packageFolder() const { return packageFolder_; }
    // What this run made that was not there before (kept in the uninstall entry).
    const SetupTraces& traces() const { return traces_; }

private:
    Status fail(const QStringList& messages);
    Status copyFailure(const QString& source, const QString& target);
    QString text(const char* turkish, const char* english) const;
    Status rootStep();
    Status folderStep();
    Status fileStep();
    Status linkStep();
    void loadRows();

    PackageDatabase& package_;
    QString packageFolder_;
    platform::Registry& registry_;
    Roots roots_;
    Phrases phrases_;
    QList<FolderRow> folders_;
    QList<FileRow> files_;
    QList<LinkRow> links_;
    bool loaded_ = false;
    bool registered_ = false;
    int progress_ = 0;
    QStringList failure_;
    SetupTraces traces_;
};

} // namespace installer

/*
 * Carries out an installation as a resumable series of small steps and keeps its place between
 * calls in AdimNo and SatirSayaci. Yukle() picks the step method for that pair, and a step moves
 * the row counter on once its unit has succeeded or been skipped, so a failed unit is met again on
 * the next call. The order is fixed: root folders, folder rows, file rows, registration,
 * shortcuts. The file step leaves CalistirYolu behind for the registration. New paths are noted in
 * traces_ along the way and stored through the registry.
 */
#include "installer/setup/SetupRun.h"

#include "platform/registry/Registry.h"
#include "platform/shell/DesktopIntegration.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace installer {

// The package and the registry are held by reference, so both must outlive the run. roots_ is
// worked out once here from the main data; start() does not renew it.
SetupRun::SetupRun(PackageDatabase& package, const ShellFolders& folders, const QString& packageFolder,
                   platform::Registry& registry)
    : package_(package), packageFolder_(QDir::cleanPath(packageFolder)), registry_(registry),
      roots_(folders, package.mainData())
{
}

void SetupRun::loadRows()
{
    // Yukle() comes through here on every call, so the rows are kept after the first read. The
    // lists must not change in mid-run, because SatirSayaci is an index into them.
    if (loaded_)
        return;
    folders_ = package_.folders();
    files_ = package_.files();
    links_ = package_.links();
    // The phrases belong to the AktifDil of this moment. A later change of language reaches them
    // through start(), which reads again.
    phrases_ = Phrases(package_.phrases(AktifDil));
    loaded_ = true;
}

QStringList SetupRun::check()
{
    // Uses neither the loaded rows nor the counters, so it can run before start() without
    // disturbing a run.
    return checkPackage(package_, roots_, packageFolder_);
}

int SetupRun::progressMaximum()
{
    loadRows();
    // The 3 stands for the root folders. Rows skipped for their language count too, since the
    // steps tick for them as well: 4 folders, 10 files and 2 links give 19, and progress_ ends at
    // 19.
    return int(folders_.size() + files_.size() + links_.size()) + 3;
}

void SetupRun::start()
{
    // Cleared before loadRows(), which would otherwise return at once and keep the rows and
    // phrases of the earlier language.
    loaded_ = false;
    loadRows();
    AdimNo = 0;
    SatirSayaci = 0;
    IptalIstendi = false;
    registered_ = false;
    progress_ = 0;
    traces_ = SetupTraces();
    // fileStep() fills these three again. A path left from an earlier run would register a program
    // that this run may not have met.
    CalistirYolu.clear();
    DilVT1Yolu.clear();
    DilVT2Yolu.clear();
}

QString SetupRun::text(const char* turkish, const char* english) const
{
    return QString::fromUtf8(AktifDil == 1 ? turkish : english);
}

SetupRun::Status SetupRun::fail(const QStringList& messages)
{
    failure_ = messages;
    return Status::Failed;
}

SetupRun::Status SetupRun::copyFailure(const QString& source, const QString& target)
{
    return fail({QStringLiteral("Bazı dosyalar kopyalamıyor. Lütfen TaloSoft programını kapatınız. Kapalı ise "
                                "bilgisayarınız yeniden açıp-kapatınız."),
                 QStringLiteral("Dosya :") + source, QStringLiteral("Hedef :") + target,
                 QStringLiteral("TaloSoft yüklenemedi!")});
}

SetupRun::Status SetupRun::Yukle()
{
    failure_.clear();
    loadRows();
    // Goes round again only to pass from a finished list to the next step, so an empty list costs
    // no extra call. With no folder rows, the call after the third root sets AdimNo to 1, then 2,
    // and handles the first file row.
    for (;;) {
        switch (AdimNo) {
        case 0:
            if (SatirSayaci >= 3) {
                AdimNo = 1;
                SatirSayaci = 0;
                continue;
            }
            return rootStep();
        case 1:
            if (SatirSayaci >= folders_.size()) {
                AdimNo = 2;
                SatirSayaci = 0;
                continue;
            }
            return folderStep();
        case 2:
            if (SatirSayaci >= files_.size()) {
                AdimNo = 3;
                SatirSayaci = 0;
                continue;
            }
            return fileStep();
        case 3:
            // Registration shares a call with the first shortcut row and adds nothing to the
            // progress. It waits for the file rows because they set CalistirYolu; without a run
            // row the file type is left out. The flag is set last, so after a failure the next
            // call repeats both parts.
            if (!registered_) {
                regkyt();
                if (!CalistirYolu.isEmpty() && !RegisterFileType(ProjectFileType::extension(), CalistirYolu))
                    return Status::Failed;
                registered_ = true;
            }
            if (SatirSayaci >= links_.size()) {
                AdimNo = 4;
                SatirSayaci = 0;
                continue;
            }
            return linkStep();
        default:
            // The final store, which takes in the folders noted by the shortcut rows. AdimNo stays
            // at 4, so a further call comes here again and returns Done.
            traces_.write(registry_);
            return Status::Done;
        }
    }
}

namespace {

// Makes one folder level; an existing folder is fine.
bool makeFolder(const QString& path, bool withParents)
{
    // Tested first because QDir::mkdir() returns false for a folder that exists, which would fail
    // a repeated installation or a retried row.
    if (QFileInfo(path).isDir())
        return true;
    return withParents ? QDir().mkpath(path) : QDir().mkdir(path);
}

} // namespace

SetupRun::Status SetupRun::rootStep()
{
    // The counter runs from 0 to 2 and the roots are numbered from 1 to 3.
    const QString root = roots_.root(SatirSayaci + 1);
    // The shell folders themselves (~/.local/opt) may be missing on a fresh account.
    traces_.noteNew(root);
    if (!makeFolder(root, true))
        return fail({text("Klasör oluşturulamadı: ", "The folder cannot be made: ") + root});
    ++SatirSayaci;
    ++progress_;
    return Status::Running;
}

SetupRun::Status SetupRun::folderStep()
{
    const FolderRow& row = folders_.at(SatirSayaci);
    bool skip = false;
    const RowPath folder = folderOf(roots_, row, &skip);
    if (!skip) {
        if (!folder.ok())
            return fail({folder.error});
        // Noted before the folder is made: afterwards it could not be told from one that had been
        // there all along.
        traces_.noteNew(folder.path);
        // Makes one level, so the row of a parent folder has to come before the rows of its
        // subfolders.
        if (!makeFolder(folder.path, false))
            return fail({text("Klasör oluşturulamadı: ", "The folder cannot be made: ") + folder.path});
    }
    ++SatirSayaci;
    ++progress_;
    return Status::Running;
}

SetupRun::Status SetupRun::fileStep()
{
    const FileRow& row = files_.at(SatirSayaci);
    // A row of the other language does no work but still advances both counters below, which keeps
    // the progress in line with progressMaximum().
    if (ofLanguage(row.DilNo, AktifDil)) {
        const RowPath source = sourceOf(packageFolder_, row);
        const RowPath target = targetOf(roots_, row);
        if (!source.ok() || !target.ok())
            return fail({source.ok() ? target.error : source.error});
        // Set whether or not the file is copied below, so a kept older program is still registered
        // and offered. If several rows carry the mark, the last one wins.
        if (row.RunAtfinish == 1)
            CalistirYolu = target.path;
        const SpecialRow special = specialRow(row.DosyaAd);
        if (special == SpecialRow::Language1)
            DilVT1Yolu = target.path;
        else if (special == SpecialRow::Language2)
            DilVT2Yolu = target.path;
        // OverWrite 0 replaces what is there; another value copies only where the target is
        // missing. With OverWrite 1 and an existing target, the file on disk stays as it is.
        if (row.OverWrite == 0 || !QFileInfo::exists(target.path)) {
            traces_.noteNewFolderOf(target.path);
            if (!copyFileKeepingMode(source.path, target.path))
                return copyFailure(source.path, target.path);
        }
        if (special == SpecialRow::Package) {
            // The chosen language goes into the installed copy only: the source package may
            // lie on read-only media and stays as it was shipped.
            try {
                // Runs on a kept copy too, so the language chosen now is stored even when the row
                // did not overwrite. An error fails the row, and the next call repeats it,
                // including the copy if OverWrite is 0.
                PackageDatabase installed = PackageDatabase::open(target.path, PackagePassword);
                installed.setSeciliDil(AktifDil);
                installed.setUninstall(0);
                installed.close();
            } catch (const db::Error& e) {
                return fail({e.message()});
            }
        }
    }
    ++SatirSayaci;
    ++progress_;
    return Status::Running;
}

SetupRun::Status SetupRun::linkStep()
{
    const LinkRow& row = links_.at(SatirSayaci);
    if (ofLanguage(row.Dilno, AktifDil)) {
        bool skip = false;
        const RowPath folder = linkFolderOf(roots_, row, &skip);
        if (!skip) {
            // A shortcut names its program by file number. The lookup needs files_ to be loaded
            // but not the file's position, and takes the first row with that number.
            const auto file = std::find_if(files_.begin(), files_.end(),
                                           [&](const FileRow& f) { return f.Dosyano == row.dosyano; });
            if (!folder.ok())
                return fail({folder.error});
            if (file == files_.end())
                return fail({QStringLiteral("shortcut row %1: no file row %2").arg(row.ikonad).arg(row.dosyano)});
            const RowPath target = targetOf(roots_, *file);
            if (!target.ok())
                return fail({target.error});
            const RowPath iconSource = iconSourceOf(packageFolder_, row);
            const RowPath iconCopy = iconCopyOf(roots_, row);
            // The error texts are tested here, not ok(), because a row may have an empty icon path
            // without an error. Such a row skips the copy below and still gets its shortcut.
            if (!iconSource.error.isEmpty() || !iconCopy.error.isEmpty())
                return fail({iconSource.error.isEmpty() ? iconCopy.error : iconSource.error});
            if (!iconSource.path.isEmpty() && !copyFileKeepingMode(iconSource.path, iconCopy.path))
                return fail({QStringLiteral("Bazı dosyalar kopyalamıyor. Lütfen TaloSoft programını kapatınız. Kapalı "
                                            "ise bilgisayarınız yeniden açıp-kapatınız."),
                             QStringLiteral("TaloSoft yüklenemedi!")});
            QString error;
            traces_.noteNew(folder.path);
            if (!ShortCutYap(target.path, iconCopy.path, row.ikonad, folder.path, &error))
                return fail({error});
        }
    }
    ++SatirSayaci;
    ++progress_;
    return Status::Running;
}

void SetupRun::regkyt()
{
    using platform::Hive;
    // phrases_ is filled by loadRows(), so the rows must be loaded before this method is called.
    const QString notice = phrases_.LangVer(kRightsNoticePhrase);
    const QString maker = phrases_.LangVer(kMakerNamePhrase);
    // The first write may create the hive's file, so it is noted ahead of it.
    traces_.noteNew(registry_.hiveFile(Hive::LocalMachine));
    registry_.writeString(Hive::LocalMachine, kUninstallKey, QStringLiteral("DisplayName"), kDisplayName);
    registry_.writeString(Hive::LocalMachine, kUninstallKey, QStringLiteral("UninstallString"), uninstallerOf(roots_));
    registry_.writeString(Hive::LocalMachine, kUninstallKey, QStringLiteral("Comments"), notice);
    registry_.writeString(Hive::LocalMachine, kUninstallKey, QStringLiteral("Contact"), maker);
    registry_.writeString(Hive::LocalMachine, kUninstallKey, QStringLiteral("Publisher"), maker);
    // Stored already at this point, so that the uninstall entry knows the files and folders made
    // so far even if the run is cancelled among the shortcuts.
    traces_.write(registry_);
}

bool SetupRun::RegisterFileType(const QString& extension, const QString& program)
{
    using platform::Hive;
    // The extension comes without its dot: vrp gives the type vrpfile and the key .vrp pointing to
    // it.
    const QString type = extension + QStringLiteral("file");
    traces_.noteNew(registry_.hiveFile(Hive::ClassesRoot));
    registry_.writeString(Hive::ClassesRoot, QLatin1Char('.') + extension, {}, type);
    registry_.writeString(Hive::ClassesRoot, type + QStringLiteral("\\DefaultIcon"), {}, program + QStringLiteral(",0"));
    registry_.writeString(Hive::ClassesRoot, type + QStringLiteral("\\shell\\open\\command"), {},
                          program + QStringLiteral(" \"%1\""));

    // The desktop's form: a MIME type for *.vrp, its icon, the opener and the default.
    platform::FileAssociation a;
    a.extension = extension;
    a.mimeType = ProjectFileType::mimeType();
    a.comment = text("TaloSoft projesi", "TaloSoft project");
    a.program = program;
    a.opener = ProjectFileType::opener();
    a.openerName = QStringLiteral("TaloSoft");
    a.packageName = ProjectFileType::packageName();
    for (const FileRow& f : files_) {
        // Finds the row that supplied the program, then takes the first of its shortcuts whose
        // icon file exists in the package folder. If none does, iconFile stays empty.
        if (f.RunAtfinish != 1 || targetOf(roots_, f).path != program)
            continue;
        for (const LinkRow& l : links_) {
            const RowPath icon = iconSourceOf(packageFolder_, l);
            if (l.dosyano == f.Dosyano && icon.ok() && QFileInfo(icon.path).isFile()) {
                a.iconFile = icon.path;
                break;
            }
        }
    }
    for (const QString& file : {platform::mimePackageFile(a), platform::openerFile(a), platform::mimeIconFile(a),
                                platform::mimeAppsFile()})
        if (!file.isEmpty())
            traces_.noteNew(file);
    // What the desktop's tools generate from these files.
    const QStringList toolFolders = {QDir(platform::dataHome()).filePath(QStringLiteral("mime")),
                                     QDir(platform::dataHome()).filePath(QStringLiteral("applications"))};
    // The tools' output has names not known here, so both folders are listed before the
    // registration and compared with the lists afterwards.
    QList<QStringList> before;
    for (const QString& folder : toolFolders)
        before << SetupTraces::entries(folder);
    QString error;
    const bool registered = platform::registerFileAssociation(a, &error);
    if (registered)
        platform::notifyAssociationsChanged();
    for (int i = 0; i < toolFolders.size(); ++i)
        traces_.noteNewEntries(toolFolders.at(i), before.at(i));
    // Comes before the test of the result, so that what a failed registration left behind is
    // recorded as well.
    traces_.write(registry_);
    if (!registered) {
        failure_ = {error};
        return false;
    }
    return true;
}

bool SetupRun::ShortCutYap(const QString& target, const QString& icon, const QString& name, const QString& folder,
                           QString* error)
{
    platform::DesktopLink link;
    link.name = name;
    link.target = target;
    // The program starts in its own folder, whatever folder the launcher file lies in.
    link.workingDir = QFileInfo(target).absolutePath();
    link.icon = icon;
    return platform::writeDesktopLink(QDir(folder).filePath(name + QStringLiteral(".desktop")), link, error);
}

QString SetupRun::writeDefLng(const QString& languageDatabase, int language, const QStringList& passwords)
{
    if (languageDatabase.isEmpty())
        return QStringLiteral("The package installs no language database.");
    try {
        // Empty and repeated keys are dropped and the order kept, so two empty keys, a, a and b
        // leave a and b. If nothing remains, one empty key is tried, which keeps keys.at(0) valid.
        QStringList keys = passwords;
        keys.removeAll(QString());
        keys.removeDuplicates();
        if (keys.isEmpty())
            keys << QString();
        std::optional<db::Database> opened;
        // The index cannot pass the end: a failure with the last key is thrown on and becomes the
        // returned message.
        for (int i = 0; !opened; ++i) {
            try {
                opened = db::Database::open(languageDatabase, keys.at(i));
            } catch (const db::Error& e) {
                // Another key is tried only where this one did not fit.
                if (e.cause() != db::Error::Cause::NotADatabase || i + 1 == keys.size())
                    throw;
            }
        }
        db::Database& d = *opened;
        // An empty table gets its first row; otherwise the row with the lowest rowid is changed
        // and the others stay untouched.
        if (!d.scalar(QStringLiteral("SELECT count(*) FROM GenelAyar")).toInt())
            d.exec(QStringLiteral("INSERT INTO GenelAyar (DefLng) VALUES (?)"), {language});
        else
            d.exec(QStringLiteral("UPDATE GenelAyar SET DefLng = ? WHERE rowid = (SELECT min(rowid) FROM GenelAyar)"),
                   {language});
        d.close();
    } catch (const db::Error& e) {
        return e.message();
    }
    return {};
}

} // namespace installer

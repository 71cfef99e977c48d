/*
 * Runs the removal wizard in two roles, told apart by the Uninstall value in the package's main
 * data. With 0 the window copies package and program to another folder, marks that copy with 1,
 * launches it and closes; with another value it builds the step machine and waits for the user's
 * answer. Timer1 takes this decision once, and Timer2 later drives the removal one step per tick.
 * Cancelling halts Timer2 and sets a flag on the run but keeps its position, so answering No
 * resumes it. Closing the window stops both timers and then deletes the copy.
 */
#include "installer/uninstall/TForm1.h"

#include "platform/prompts/Prompts.h"
#include "platform/registry/Registry.h"
#include "platform/shell/DesktopIntegration.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace uninstall {

using installer::UninstallRun;

TForm1::TForm1(const Options& options, installer::Launcher& launcher, platform::Prompts& prompts,
               platform::Registry& registry, QWidget* parent)
    : WizardWindow(parent), options_(options), launcher_(launcher), prompts_(prompts), registry_(registry)
{
    setWindowTitle(QStringLiteral("TaloSoft Setup"));
    resize(480, 320);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    // A zero interval fires whenever the event loop has handled its pending events, so the window
    // repaints and the Cancel button still works between two steps.
    Timer2->setInterval(0);
    connect(Timer2, &QTimer::timeout, this, &TForm1::Yukle);

    for (int n = 0; n < 7; ++n) {
        QVBoxLayout* v = addPage(n);
        QWidget* p = v->parentWidget();
        if (n == 3) {
            ProgressBar1 = new QProgressBar(p);
            ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
            v->addWidget(ProgressBar1);
        }
        QBoxLayout* row = addButtonRow(v);
        switch (n) {
        case 0:
            // The number is the phrase the caption is looked up by in KomponentDilTazele(), which
            // also chooses the built-in text from it, such as 14 for Yes.
            addButton(row, QStringLiteral("btnEvet0"), 14, [this] { startRemoval(); });
            addButton(row, QStringLiteral("btnHayir0"), 15, [this] { end(); });
            break;
        case 3:
            addButton(row, QStringLiteral("btnGeri3"), 4, [] {})->setEnabled(false);
            addButton(row, QStringLiteral("btnIleri3"), 5, [] {})->setEnabled(false);
            addButton(row, QStringLiteral("btnIptal3"), 3, [this] { cancelRemoval(); });
            break;
        case 4:
            addButton(row, QStringLiteral("btnBitir4"), 11, [this] { end(); });
            break;
        case 5:
            addButton(row, QStringLiteral("btnEvet5"), 14, [this] { tabgec(6); });
            addButton(row, QStringLiteral("btnHayir5"), 15, [this] { answerNo(); });
            break;
        case 6:
            addButton(row, QStringLiteral("btnBitir6"), 11, [this] { end(); });
            break;
        }
    }
    // No phrases have been read from the package yet; Timer1Timer() calls this again once the
    // language is known.
    KomponentDilTazele();
}

// Covers a window destroyed without a close event. After a normal close the flag in
// removeOwnCopy() is already cleared and nothing happens here.
TForm1::~TForm1()
{
    removeOwnCopy();
}

// Called from main and again from Timer1Timer(). The second call only reports whether the package
// is open, so the file is not opened twice and a failure is shown once.
bool TForm1::start()
{
    if (opened_)
        return package_.isOpen();
    opened_ = true;
    PaketKlasoru = QDir::cleanPath(options_.packageFolder);
    const QString own = QDir(PaketKlasoru).filePath(installer::kPackageFileName);
    try {
        package_ = installer::PackageDatabase::open(own, options_.packagePassword);
    } catch (const db::Error& e) {
        package_.close();
        ended_ = true;
        prompts_.message(installer::unreadablePackageMessage(own, e), platform::Prompts::Icon::Error);
        return false;
    }
    return true;
}

void TForm1::showFirstPage()
{
    tabgec(1);
    Timer1->start();
}

// Both timers stop first, so that no start-up decision or removal step can fire after the package
// is closed and its copy deleted.
void TForm1::closeEvent(QCloseEvent* event)
{
    Timer1->stop();
    Timer2->stop();
    ended_ = true;
    removeOwnCopy();
    WizardWindow::closeEvent(event);
}

QString TForm1::builtIn(const char* turkish, const char* english) const
{
    return QString::fromUtf8(AktifDil == 1 ? turkish : english);
}

void TForm1::KomponentDilTazele()
{
    // Indexed by page; 0 means the page takes no phrase from the package. Pages 5 and 6 get
    // built-in texts below, and page 2 gets none.
    static const int pagePhrases[7] = {18, 19, 0, 21, 20, 0, 0};
    for (int n = 0; n < 7; ++n)
        if (pagePhrases[n])
            pageText_[n]->setText(phrases_.LangVer(pagePhrases[n]));
    pageText_[5]->setText(builtIn("Kaldırma işlemini iptal etmek istiyor musunuz?",
                                  "Do you want to cancel the removal?"));
    pageText_[6]->setText(builtIn("Kaldırma işlemi iptal edildi. TaloSoft'un bir kısmı bilgisayarınızda kalmış olabilir.",
                                  "The removal was cancelled. Parts of TaloSoft may remain on this computer."));
    for (QPushButton* b : buttons_) {
        const int n = buttonPhrase(b);
        const QString t = phrases_.LangVer(n);
        // The package's phrase wins. When it is empty, only 14, 15, 11 and 3 have a built-in
        // caption; another button, such as number 4, stays blank.
        b->setText(!t.isEmpty() ? t : n == 14 ? builtIn("Evet", "Yes")
                   : n == 15 ? builtIn("Hayır", "No")
                   : n == 11 ? builtIn("Bitir", "Finish")
                   : n == 3 ? builtIn("İptal", "Cancel") : t);
    }
}

// Decides between the first start and the removal itself. started_ lets the decision be taken only
// once, even if the slot is called directly a second time.
void TForm1::Timer1Timer()
{
    Timer1->stop();
    if (started_)
        return;
    started_ = true;
    if (!start()) {
        end();
        return;
    }
    tabgec(0);
    installer::MainData main;
    try {
        main = package_.mainData();
        if (main.Uninstall == 0) {
            firstStart();
            return;
        }
        // A stored language of 0 falls back to 2. In builtIn() 1 selects the Turkish texts and
        // every other value the English ones.
        AktifDil = main.SeciliDil != 0 ? main.SeciliDil : 2;
        phrases_ = installer::Phrases(package_.phrases(AktifDil));
        // The constructor of the run reads the main data again, so it belongs inside the try as
        // well.
        run_ = std::make_unique<UninstallRun>(package_, options_.folders, registry_);
    } catch (const db::Error& e) {
        run_.reset();
        prompts_.message(e.message(), platform::Prompts::Icon::Error);
        end();
        return;
    }
    // The run skips link and file rows of other languages by this value, so it must be set before
    // the first step.
    run_->AktifDil = AktifDil;
    // The copy lies in a private folder of its own; started from the program folder by
    // mistake (a package left with Uninstall 1), the installed files are never taken for it.
    ownCopy_ = QDir::cleanPath(run_->roots().root(2)) != PaketKlasoru;
    KomponentDilTazele();
    tabgec(0);
}

// Every failure deletes what was copied so far, shows a message and returns to page 0. run_ is
// still null then, so Yes on that page merely closes the window through startRemoval().
void TForm1::firstStart()
{
    tabgec(1);
    const QString ownPackage = QDir(PaketKlasoru).filePath(installer::kPackageFileName);
    package_.close(); // the installed file is only read, and closed before it is copied
    CT = options_.makePrivateFolder ? options_.makePrivateFolder()
                                    : platform::specialFolder(platform::shellfolder::kCommonTemplates);
    const QString packageCopy = QDir(CT).filePath(installer::kPackageFileName);
    const QString programCopy = QDir(CT).filePath(QStringLiteral("uninstall"));
    if (CT.isEmpty() || !installer::copyFileKeepingMode(ownPackage, packageCopy)) {
        removeFirstStartCopies({packageCopy});
        prompts_.message(ownPackage + QStringLiteral(" Kopyalanamadı"), platform::Prompts::Icon::Error);
        tabgec(0);
        return;
    }
    try {
        installer::PackageDatabase copy = installer::PackageDatabase::open(packageCopy, options_.packagePassword);
        // Without this mark the copy would take itself for a first start and copy itself again. It
        // is set and the database closed before the program is launched.
        copy.setUninstall(1);
        copy.close();
    } catch (const db::Error&) {
        removeFirstStartCopies({packageCopy});
        prompts_.message(ownPackage + QStringLiteral(" Kopyalanamadı"), platform::Prompts::Icon::Error);
        tabgec(0);
        return;
    }
    // The program is copied after the package is ready, so the launched process finds its marked
    // database beside it. CT is passed to the launcher together with the program.
    if (!installer::copyFileKeepingMode(options_.programFile, programCopy)
        || !launcher_.startDetached(programCopy, {}, CT)) {
        removeFirstStartCopies({packageCopy, programCopy});
        prompts_.message(options_.programFile + QStringLiteral(" Kopyalanamadı"), platform::Prompts::Icon::Error);
        tabgec(0);
        return;
    }
    end();
}

void TForm1::removeFirstStartCopies(const QStringList& files)
{
    // Only what this start put into the private folder, and the folder once it is empty.
    if (CT.isEmpty())
        return;
    for (const QString& f : files)
        QFile::remove(f);
    QDir().rmdir(CT);
}

// Answers Yes on page 0. Without a run, as after a failed first start, there is nothing to step
// through and the window closes.
void TForm1::startRemoval()
{
    if (!run_) {
        end();
        return;
    }
    try {
        startSteps(3, *run_, ProgressBar1, Timer2);
    } catch (const db::Error& e) {
        Timer2->stop();
        prompts_.message(e.message(), platform::Prompts::Icon::Error);
        tabgec(6);
    }
}

// Does one unit of work per tick and shows the progress. A null run or a requested cancel stops
// the timer before any row is touched; a database error ends on page 6, with earlier deletions
// left as they are.
void TForm1::Yukle()
{
    if (!run_ || run_->IptalIstendi) {
        Timer2->stop();
        return;
    }
    UninstallRun::Status status = UninstallRun::Status::Running;
    try {
        status = run_->Yukle();
    } catch (const db::Error& e) {
        Timer2->stop();
        prompts_.message(e.message(), platform::Prompts::Icon::Error);
        tabgec(6);
        return;
    }
    ProgressBar1->setValue(run_->progress());
    if (status == UninstallRun::Status::Done) {
        Timer2->stop();
        // The copy goes before the last page is shown. Linux lets the file of a running program be
        // unlinked, and the process keeps running from it until it exits.
        removeOwnCopy();
        tabgec(4);
    }
}

// Leaves AdimNo and SatirSayaci alone, so the run can continue later. Yes on page 5 leads to page
// 6 and restores nothing that was already deleted.
void TForm1::cancelRemoval()
{
    Timer2->stop();
    DonusSayfasi = 3;
    if (run_)
        run_->IptalIstendi = true;
    tabgec(5);
}

void TForm1::answerNo()
{
    // Cleared before the timer restarts; otherwise the first tick of Yukle() would see the flag
    // and stop the timer again.
    if (run_)
        run_->IptalIstendi = false;
    tabgec(DonusSayfasi);
    if (DonusSayfasi == 3)
        Timer2->start(); // goes on with the row after the last one done
}

void TForm1::removeOwnCopy()
{
    if (!ownCopy_)
        return;
    // Cleared first, so the calls from Yukle(), closeEvent() and the destructor delete the files
    // only once.
    ownCopy_ = false;
    // The database is closed before its file is deleted.
    package_.close();
    // Only the two files the first start put there, and the folder once it is empty.
    QFile::remove(QDir(PaketKlasoru).filePath(installer::kPackageFileName));
    QFile::remove(QDir(PaketKlasoru).filePath(QStringLiteral("uninstall")));
    QDir().rmdir(PaketKlasoru);
}

void TForm1::end()
{
    Timer2->stop();
    ended_ = true;
    close();
}

} // namespace uninstall

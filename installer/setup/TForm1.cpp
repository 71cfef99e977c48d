/*
 * Drives the setup wizard over eight numbered pages and runs the installation from a timer.
 * start() opens the package and builds run_; the language page then reloads the phrases and leads
 * through the process check to the user page, whose button starts the steps. Each timer tick does
 * one unit through Yukle() until the run is done, fails or is cancelled. Cancelling keeps the page
 * it came from in DonusSayfasi, so that answering no can return there. finish() writes the
 * language into the installed databases and may start the program.
 */
#include "installer/setup/TForm1.h"

#include "platform/process/ProcessSnapshot.h"
#include "platform/prompts/Prompts.h"
#include "platform/registry/Registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace setup {

using installer::SetupRun;

TForm1::TForm1(const Options& options, installer::Launcher& launcher, platform::Prompts& prompts,
               platform::Registry& registry, QWidget* parent)
    : WizardWindow(parent), options_(options), launcher_(launcher), prompts_(prompts), registry_(registry)
{
    setWindowTitle(QStringLiteral("TaloSoft PLC Software Setup"));
    resize(520, 360);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Interval 0 fires whenever the event loop has nothing else to do. Each tick does one unit, so
    // the window repaints and takes a click on cancel between two units.
    Timer1->setInterval(0);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Yukle);

    // The page numbers are used as they stand by tabgec(), cancelFrom() and the phrase table in
    // KomponentDilTazele(), so a page cannot be moved without changing those too.
    for (int n = 0; n < 8; ++n) {
        QVBoxLayout* v = addPage(n);
        QWidget* p = v->parentWidget();
        if (n == 0) {
            ComboBox1 = new QComboBox(p);
            ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
            // The order is part of the logic: the index plus 1 is the language number, so Turkish
            // is 1 and English 2.
            ComboBox1->addItems({QStringLiteral("Turkce (Turkiye)"), QStringLiteral("English (USA)")});
            v->addWidget(ComboBox1);
        } else if (n == 2) {
            lblKullanici = new QLabel(p);
            lblKullanici->setObjectName(QStringLiteral("lblKullanici"));
            editKullanici = new QLineEdit(p);
            editKullanici->setObjectName(QStringLiteral("editKullanici"));
            lblKurum = new QLabel(p);
            lblKurum->setObjectName(QStringLiteral("lblKurum"));
            editKurum = new QLineEdit(p);
            editKurum->setObjectName(QStringLiteral("editKurum"));
            connect(editKullanici, &QLineEdit::returnPressed, editKurum, [this] { editKurum->setFocus(); });
            v->addWidget(lblKullanici);
            v->addWidget(editKullanici);
            v->addWidget(lblKurum);
            v->addWidget(editKurum);
        } else if (n == 3) {
            ProgressBar1 = new QProgressBar(p);
            ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
            v->addWidget(ProgressBar1);
        } else if (n == 4) {
            CheckBox1 = new QCheckBox(p);
            CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
            CheckBox1->setVisible(false);
            v->addWidget(CheckBox1);
        }
        QBoxLayout* row = addButtonRow(v);
        switch (n) {
        case 0:
            addButton(row, QStringLiteral("btnDilOnay"), 2, [this] { chooseLanguage(); });
            addButton(row, QStringLiteral("btnIptal0"), 3, [this] { cancelFrom(0); });
            break;
        case 1:
            addButton(row, QStringLiteral("btnGeri1"), 4, [this] { tabgec(0); });
            addButton(row, QStringLiteral("btnIleri1"), 5, [this] { tabgec(2); });
            addButton(row, QStringLiteral("btnIptal1"), 3, [this] { cancelFrom(1); });
            break;
        case 2:
            addButton(row, QStringLiteral("btnGeri2"), 4, [this] { tabgec(1); });
            addButton(row, QStringLiteral("btnIleri2"), 5, [this] { startInstalling(); });
            addButton(row, QStringLiteral("btnIptal2"), 3, [this] { cancelFrom(2); });
            break;
        case 3:
            // Back and next are shown disabled while the steps run; cancel is the one way off this
            // page until the run is done.
            addButton(row, QStringLiteral("btnGeri3"), 4, [] {})->setEnabled(false);
            addButton(row, QStringLiteral("btnIleri3"), 5, [] {})->setEnabled(false);
            addButton(row, QStringLiteral("btnIptal3"), 3, [this] { cancelFrom(3); });
            break;
        case 4:
            addButton(row, QStringLiteral("btnBitir4"), 11, [this] { finish(); });
            break;
        case 5:
            addButton(row, QStringLiteral("btnEvet5"), 14, [this] { tabgec(6); });
            addButton(row, QStringLiteral("btnHayir5"), 15, [this] { answerNo(); });
            break;
        case 6:
            addButton(row, QStringLiteral("btnBitir6"), 11, [this] { ended_ = true; close(); });
            break;
        case 7:
            addButton(row, QStringLiteral("btnTekrar7"), 5, [this] { processCheck(); });
            addButton(row, QStringLiteral("btnIptal7"), 3, [this] { cancelFrom(7); });
            break;
        }
    }
}

TForm1::~TForm1() = default;

bool TForm1::start()
{
    // A second call opens nothing again and just reports whether the package is open.
    if (started_)
        return package_.isOpen();
    started_ = true;
    PaketKlasoru = QDir::cleanPath(options_.packageFolder);
    AktifDil = options_.language.value_or(installer::systemLanguage());
    // Any other number becomes 2, which also keeps the combo box index below at 0 or 1.
    if (AktifDil != 1 && AktifDil != 2)
        AktifDil = 2;
    ComboBox1->setCurrentIndex(AktifDil - 1);
    const QString file = QDir(PaketKlasoru).filePath(installer::kPackageFileName);
    try {
        package_ = installer::PackageDatabase::open(file, options_.packagePassword);
        phrases_ = installer::Phrases(package_.phrases(AktifDil));
        // The run keeps a reference to the member package_, so the package is opened into it
        // first. The constructor reads the main data and may throw, hence its place inside the
        // try.
        run_ = std::make_unique<SetupRun>(package_, options_.folders, PaketKlasoru, registry_);
        // The run opens the installed copy of the package, which has the same password as the
        // source.
        run_->PackagePassword = options_.packagePassword;
    } catch (const db::Error& e) {
        // The run goes before the package it refers to. With run_ empty, startInstalling() and
        // Yukle() stop at their first test.
        run_.reset();
        package_.close();
        ended_ = true;
        prompts_.message(installer::unreadablePackageMessage(file, e), platform::Prompts::Icon::Error);
        return false;
    }
    return true;
}

void TForm1::showFirstPage()
{
    KomponentDilTazele();
    tabgec(0);
}

void TForm1::KomponentDilTazele()
{
    // Indexed by page: page 0 shows phrase 1, page 3 phrase 10 and page 7 phrase 22.
    static const int pagePhrases[8] = {1, 6, 7, 10, 12, 17, 16, 22};
    for (int n = 0; n < 8; ++n)
        pageText_[n]->setText(phrase(pagePhrases[n]));
    for (QPushButton* b : buttons_)
        b->setText(phrase(buttonPhrase(b)));
    CheckBox1->setText(phrase(13));
    lblKullanici->setText(phrase(8));
    lblKurum->setText(phrase(9));
}

int TForm1::ProsesSay(const QString& name) const
{
    // Counts the current user's processes only; the same program run by another account does not
    // hold up the setup.
    return platform::countProcesses(platform::processSnapshot(options_.procRoot), name, platform::currentUserId());
}

void TForm1::chooseLanguage()
{
    AktifDil = ComboBox1->currentIndex() + 1;
    try {
        if (package_.isOpen())
            phrases_ = installer::Phrases(package_.phrases(AktifDil));
    } catch (const db::Error& e) {
        prompts_.message(e.message(), platform::Prompts::Icon::Error);
        return;
    }
    // The phrases must be loaded by now, because this call puts them on all pages. After a
    // database error the page and its old texts stay.
    KomponentDilTazele();
    processCheck();
}

void TForm1::processCheck()
{
    // Page 7 asks for the running program to be closed, and its retry button comes back here until
    // the count is 0.
    tabgec(ProsesSay(QStringLiteral("talosoft")) == 0 ? 1 : 7);
}

void TForm1::startInstalling()
{
    if (!run_) {
        prompts_.message(QStringLiteral("TaloSoft yüklenemedi!"), platform::Prompts::Icon::Error);
        return;
    }
    // Handed over before the steps start, since the run loads its phrases and picks its rows by
    // this number.
    run_->AktifDil = AktifDil;
    QStringList errors;
    try {
        // Nothing has been made on disk yet, so a faulty package leaves no half-done installation.
        // A database error joins the list, of which only the first entry is shown.
        errors = run_->check();
    } catch (const db::Error& e) {
        errors << e.message();
    }
    if (!errors.isEmpty()) {
        prompts_.message((AktifDil == 1 ? QStringLiteral("Kurulum paketi hatalı: ")
                                        : QStringLiteral("The installation package is faulty: "))
                             + errors.first(),
                         platform::Prompts::Icon::Error);
        return;
    }
    try {
        startSteps(3, *run_, ProgressBar1, Timer1);
    } catch (const db::Error& e) {
        // Back on page 2 the user can press the button again for a new start.
        Timer1->stop();
        prompts_.message(e.message(), platform::Prompts::Icon::Error);
        tabgec(2);
    }
}

void TForm1::Yukle()
{
    // Catches a tick that arrives after a cancel, so no further unit is done while the question is
    // open.
    if (!run_ || run_->IptalIstendi) {
        Timer1->stop();
        return;
    }
    SetupRun::Status status = SetupRun::Status::Running;
    try {
        status = run_->Yukle();
    } catch (const db::Error& e) {
        // Shown once; the run stays on the installing page, where cancel leads out and no
        // tries the step again.
        Timer1->stop();
        progresstazele();
        prompts_.message(e.message(), platform::Prompts::Icon::Error);
        return;
    }
    progresstazele();
    if (status == SetupRun::Status::Failed) {
        // Stopped before the messages: a modal message runs its own event loop, in which the timer
        // would go on firing. The page stays, and cancel followed by no tries the same unit again.
        Timer1->stop();
        for (const QString& m : run_->failure())
            prompts_.message(m, platform::Prompts::Icon::Error);
    } else if (status == SetupRun::Status::Done) {
        Timer1->stop();
        // Needs a run row and a setup that is not elevated. Otherwise the box stays hidden and
        // unticked, and finish() starts nothing.
        const bool offered = !run_->CalistirYolu.isEmpty() && !options_.elevated;
        CheckBox1->setVisible(offered);
        CheckBox1->setChecked(offered);
        package_.close();
        tabgec(4);
    }
}

void TForm1::progresstazele()
{
    if (run_)
        ProgressBar1->setValue(run_->progress());
}

void TForm1::cancelFrom(int n)
{
    // Kept for answerNo(): a cancel on page 7 that is answered with no leads back to page 7.
    DonusSayfasi = n;
    if (n == 3) {
        Timer1->stop();
        if (run_)
            run_->IptalIstendi = true;
    }
    tabgec(5);
}

void TForm1::answerNo()
{
    // Cleared before the timer starts again, or the first tick in Yukle() would stop it at once.
    if (run_)
        run_->IptalIstendi = false;
    tabgec(DonusSayfasi);
    if (DonusSayfasi == 3 && run_) {
        // If the run was stopped at the third of five shortcuts, the registration is repeated and
        // the work goes on with the third; the first two are not made again.
        run_->resume();
        Timer1->start();
    }
}

void TForm1::finish()
{
    // run_ is set here, because page 4 is opened by Yukle() after a finished run. A path that no
    // file row filled is empty and brings up a message; neither message keeps the window from
    // closing.
    for (const QString& path : {run_->DilVT1Yolu, run_->DilVT2Yolu}) {
        const QString error = SetupRun::writeDefLng(path, AktifDil,
                                                    {options_.languagePassword, options_.shippedLanguagePassword});
        if (!error.isEmpty())
            prompts_.message(error, platform::Prompts::Icon::Error);
    }
    // A setup run as root never starts the program: it would make root-owned files in the
    // user's product folder.
    if (CheckBox1->isVisibleTo(this) && CheckBox1->isChecked() && !options_.elevated && !run_->CalistirYolu.isEmpty())
        launcher_.startDetached(run_->CalistirYolu, {}, QFileInfo(run_->CalistirYolu).absolutePath());
    ended_ = true;
    close();
}

} // namespace setup

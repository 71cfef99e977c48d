#pragma once
// The uninstall wizard's window. Started from the program folder it copies itself and the
// package database into a fresh private folder, starts that copy and ends; the copy asks,
// then removes row by row from a timer.

#include "installer/common/Launcher.h"
#include "installer/common/PackageDatabase.h"
#include "installer/common/PackageRules.h"
#include "installer/common/WizardWindow.h"
#include "installer/uninstall/UninstallRun.h"

#include <functional>
#include <memory>

class QCloseEvent;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;

namespace platform { class Prompts; class Registry; }

namespace uninstall {

struct Options {
    QString packageFolder;              // the folder of the running program's own file
    QString programFile;                // the running program's own file
    installer::ShellFolders folders;
    std::function<QString()> makePrivateFolder; // CT; empty: shell folder 45
    QString packagePassword;
};

class TForm1 : public installer::WizardWindow {
    Q_OBJECT
public:
    TForm1(const Options& options, installer::Launcher& launcher, platform::Prompts& prompts,
           platform::Registry& registry, QWidget* parent = nullptr);
    ~TForm1() override;

    // Opens the package database beside the program before any page is shown. A package
    // that cannot be read ends the program after one message naming the file and why; false
    // then.
    bool start() override;
    void KomponentDilTazele();
    bool ended() const { return ended_; }

    int AktifDil = 2;
    int DonusSayfasi = 0;
    QString PaketKlasoru;
    QString CT;
    installer::UninstallRun* run() { return run_.get(); }
    QTimer* startTimer() { return Timer1; }
    QTimer* stepTimer() { return Timer2; }

public slots:
    // The start-up decision, once, 1000 ms after the first showing.
    void Timer1Timer();
    // One step of the removal (the step timer's slot).
    void Yukle();

protected:
    void showFirstPage() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void firstStart();
    void removeFirstStartCopies(const QStringList& files);
    void startRemoval();
    void cancelRemoval();
    void answerNo();
    void removeOwnCopy();
    void end();
    QString builtIn(const char* turkish, const char* english) const;

    Options options_;
    installer::Launcher& launcher_;
    platform::Prompts& prompts_;
    platform::Registry& registry_;
    installer::PackageDatabase package_;
    std::unique_ptr<installer::UninstallRun> run_;
    installer::Phrases phrases_;
    bool ended_ = false;
    bool started_ = false;   // the start-up decision was taken
    bool opened_ = false;    // start() ran
    bool ownCopy_ = false;   // this is the copy in its private folder, removed on the way out

    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
};

} // namespace uninstall

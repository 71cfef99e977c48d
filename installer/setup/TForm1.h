#pragma once
// The install wizard's window: eight pages with hidden tabs, driven by SetupRun. Its
// services (folders, the package folder, /proc, the launcher, prompts, the registry) are
// given to it, so tests build it over temporary folders and drive it with clicks and
// direct calls of the timer's slot.

#include "installer/common/Launcher.h"
#include "installer/common/PackageDatabase.h"
#include "installer/common/PackageRules.h"
#include "installer/common/WizardWindow.h"
#include "installer/setup/SetupRun.h"

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;

namespace platform { class Prompts; class Registry; }

namespace setup {

struct Options {
    QString packageFolder;               // the folder of setup's own file
    installer::ShellFolders folders;     // the shell folders of the roots
    QString procRoot = QStringLiteral("/proc");
    std::optional<int> language;         // the default language; empty: the system's
    bool elevated = false;               // run as root: the installed program is never started
    QString packagePassword;             // of Davazov.vpk
    QString languagePassword;            // of the language databases, from the settings
    QString shippedLanguagePassword;     // the key of the language databases as the package ships them
};

class TForm1 : public installer::WizardWindow {
    Q_OBJECT
public:
    TForm1(const Options& options, installer::Launcher& launcher, platform::Prompts& prompts,
           platform::Registry& registry, QWidget* parent = nullptr);
    ~TForm1() override;

    // Opens the package before any page is shown. A package that cannot be read ends the
    // program after one message naming the file and why; false then.
    bool start() override;
    void KomponentDilTazele();
    // Whether the window has ended the program (finish, or the aborted page's finish).
    bool ended() const { return ended_; }

    int ProsesSay(const QString& name) const;

    int AktifDil = 2;
    int DonusSayfasi = 0;
    QString PaketKlasoru;
    installer::SetupRun* run() { return run_.get(); }
    QTimer* timer() { return Timer1; }

public slots:
    // One step of the installation (the timer's slot).
    void Yukle();

protected:
    void showFirstPage() override;

private:
    void chooseLanguage();
    void processCheck();
    void startInstalling();
    void progresstazele();
    void cancelFrom(int page);
    void answerNo();
    void finish();
    QString phrase(int n) const { return phrases_.LangVer(n); }

    Options options_;
    installer::Launcher& launcher_;
    platform::Prompts& prompts_;
    platform::Registry& registry_;
    installer::PackageDatabase package_;
    std::unique_ptr<installer::SetupRun> run_;
    installer::Phrases phrases_;
    bool ended_ = false;
    bool started_ = false;

    QTimer* Timer1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLineEdit* editKullanici = nullptr;
    QLineEdit* editKurum = nullptr;
    QLabel* lblKullanici = nullptr;
    QLabel* lblKurum = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
};

} // namespace setup

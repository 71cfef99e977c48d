#pragma once
// The package editor's main window "Setup Editor": five grids over the open package
// database, the buttons "Open", "Dosya ekle", "ShortCut Ekle" and the anadata panel.

#include "installer/common/PackageDatabase.h"
#include "installer/pakmaker/PackageEditor.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace platform { class Prompts; }

namespace pakmaker {

class PackageTableModel;
class TfrmFiles;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // `editorFolder`: the folder of the editor's own file.
    TForm1(const QString& editorFolder, const QString& password, platform::Prompts& prompts, QWidget* parent = nullptr);
    ~TForm1() override;

    // How the picker is shown; by default modally. Tests drive the picker and return.
    void setPickerRunner(std::function<void(TfrmFiles&)> runner) { runPicker_ = std::move(runner); }

    void Button1Click(); // "Open"
    void Button2Click(); // "Dosya ekle"
    void Button3Click(); // "Tazele"
    void Button4Click(); // "ShortCut Ekle"
    void Button5Click(); // "Ekle" (languages)
    void Button6Click(); // "<-Ekle" (phrases)

    // The file the editor opened in-process (empty before "Open").
    bool openFile(const QString& path);
    PackageTableModel* model(const QString& table) const;
    installer::PackageDatabase& package() { return package_; }
    QString editorFolder() const { return editorFolder_; }

private:
    QTableView* grid(QWidget* page, const QString& name);
    void refreshAll();
    void showError(const QString& message);

    QString editorFolder_;
    QString password_;
    platform::Prompts& prompts_;
    installer::PackageDatabase package_;
    std::unique_ptr<PackageEditor> editor_;
    std::function<void(TfrmFiles&)> runPicker_;
    TfrmFiles* frmFiles = nullptr;

    QTabWidget* PageControl1 = nullptr;
    QTableView* grids_[6] = {};  // dosyalar, Dizinler, ikonlar, diller, diller (phrases page), ifadeler
    QList<PackageTableModel*> models_;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;
    QLineEdit* Edit1 = nullptr; // AppDataPath
    QLineEdit* Edit2 = nullptr; // ProgFilesPath
    QLineEdit* Edit3 = nullptr; // StartMenuPath
};

} // namespace pakmaker

#pragma once
// The picker of the package editor: mounted volumes for drives, a folder tree, the files of
// the open folder, the root (AppData or Progfiles) and the buttons "Klasör Seç", "Dosya
// Seç" and "Kapat". Every showing starts with no choice.

#include "installer/pakmaker/PackageEditor.h"

#include <QDialog>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QListWidget;
class QRadioButton;
class QTreeView;

namespace pakmaker {

class TfrmFiles : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFiles(QWidget* parent = nullptr);

    // Clears the choice and opens `folder`.
    void reset(const QString& folder);
    void setFolder(const QString& folder);
    QString folder() const { return folder_; }
    // Selects a file of the open folder by name; false when it is not listed.
    bool selectFile(const QString& name);
    void setRoot(int root);

    const PickResult& result() const { return result_; }

    void Button1Click(); // "Klasör Seç"
    void Button2Click(); // "Dosya Seç"
    void Button3Click(); // "Kapat"

private:
    int root() const;
    PickResult result_;
    QString folder_;
    QComboBox* DriveComboBox1 = nullptr;
    QFileSystemModel* dirModel_ = nullptr;
    QTreeView* DirectoryListBox1 = nullptr;
    QListWidget* FileListBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QRadioButton* rbAppData = nullptr;
    QRadioButton* rbProgfiles = nullptr;
};

} // namespace pakmaker

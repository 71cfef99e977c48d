/*
 * Lets the user walk through folders and hands back one PickResult: a folder or a file, plus the
 * root it belongs under. The drive list and the tree both end in setFolder(), which keeps the
 * label, the tree and the file list on the same folder. A showing starts with reset(); the buttons
 * fill or clear result_ before they close the dialog, so result() is to be read afterwards.
 */
#include "installer/pakmaker/TfrmFiles.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

namespace pakmaker {

TfrmFiles::TfrmFiles(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFiles"));
    setModal(true);
    resize(640, 420);
    auto* v = new QVBoxLayout(this);
    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes())
        if (s.isValid() && s.isReady())
            DriveComboBox1->addItem(s.rootPath());
    v->addWidget(DriveComboBox1);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    v->addWidget(Label1);

    auto* lists = new QHBoxLayout;
    dirModel_ = new QFileSystemModel(this);
    dirModel_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    dirModel_->setRootPath(QDir::rootPath());
    DirectoryListBox1 = new QTreeView(this);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setModel(dirModel_);
    // Column 0 holds the names; the other columns of QFileSystemModel (size, type, date) are
    // hidden.
    for (int c = 1; c < dirModel_->columnCount(); ++c)
        DirectoryListBox1->hideColumn(c);
    FileListBox1 = new QListWidget(this);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    lists->addWidget(DirectoryListBox1);
    lists->addWidget(FileListBox1);
    v->addLayout(lists);

    auto* group = new QGroupBox(QStringLiteral("Hedef kok dizin"), this);
    group->setObjectName(QStringLiteral("RadioGroup1"));
    auto* g = new QHBoxLayout(group);
    rbAppData = new QRadioButton(QStringLiteral("AppData"), group);
    rbAppData->setObjectName(QStringLiteral("rbAppData"));
    rbProgfiles = new QRadioButton(QStringLiteral("Progfiles"), group);
    rbProgfiles->setObjectName(QStringLiteral("rbProgfiles"));
    g->addWidget(rbAppData);
    g->addWidget(rbProgfiles);
    v->addWidget(group);

    auto* row = new QHBoxLayout;
    auto add = [&](const QString& name, const QString& text, void (TfrmFiles::*slot)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // Inside a QDialog push buttons are auto-default, so without this Return could press one
        // of them and end the dialog.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        row->addWidget(b);
    };
    add(QStringLiteral("Button1"), QStringLiteral("Klasör Seç"), &TfrmFiles::Button1Click);
    add(QStringLiteral("Button2"), QStringLiteral("Dosya Seç"), &TfrmFiles::Button2Click);
    add(QStringLiteral("Button3"), QStringLiteral("Kapat"), &TfrmFiles::Button3Click);
    v->addLayout(row);

    connect(DriveComboBox1, &QComboBox::textActivated, this, &TfrmFiles::setFolder);
    connect(DirectoryListBox1, &QTreeView::clicked, this,
            [this](const QModelIndex& index) { setFolder(dirModel_->filePath(index)); });
    rbAppData->setChecked(true);
}

// Needed before each showing: Escape goes straight to reject() and bypasses Button3Click(), so a
// result from the last showing would still be there.
void TfrmFiles::reset(const QString& folder)
{
    result_ = {};
    rbAppData->setChecked(true);
    setFolder(folder);
}

// The path is cleaned first, so "/a/b/../c" is kept and shown as "/a/c". Refilling the list also
// drops the selected file, so a name from the previous folder cannot be joined to the new one. A
// folder that does not exist gives an empty list.
void TfrmFiles::setFolder(const QString& folder)
{
    folder_ = QDir::cleanPath(folder);
    Label1->setText(folder_);
    // Setting the current index does not emit clicked, so setFolder() is not entered again from
    // here.
    DirectoryListBox1->setCurrentIndex(dirModel_->index(folder_));
    FileListBox1->clear();
    FileListBox1->addItems(QDir(folder_).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name));
}

bool TfrmFiles::selectFile(const QString& name)
{
    const QList<QListWidgetItem*> items = FileListBox1->findItems(name, Qt::MatchExactly);
    if (items.isEmpty())
        return false;
    FileListBox1->setCurrentItem(items.first());
    return true;
}

// 2 selects Progfiles and any other number AppData, so after setRoot(5) root() gives 1.
void TfrmFiles::setRoot(int root)
{
    (root == 2 ? rbProgfiles : rbAppData)->setChecked(true);
}

int TfrmFiles::root() const { return rbProgfiles->isChecked() ? 2 : 1; }

// Fills folder and root but not file; Button2Click() does the reverse, so the filled field tells
// the two kinds of choice apart.
void TfrmFiles::Button1Click()
{
    result_ = {};
    result_.folder = folder_;
    result_.root = root();
    accept();
}

// With no current item the dialog stays open and result_ is left as it was.
void TfrmFiles::Button2Click()
{
    if (!FileListBox1->currentItem())
        return;
    result_ = {};
    result_.file = QDir(folder_).filePath(FileListBox1->currentItem()->text());
    result_.root = root();
    accept();
}

void TfrmFiles::Button3Click()
{
    result_ = {};
    reject();
}

} // namespace pakmaker

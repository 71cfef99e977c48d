/*
 * Runs the setup editor's main window: six grids over the tables of one open package, a panel for
 * the root folder names and buttons that add rows. openFile is the centre: it drops the models and
 * editor of the earlier package, opens the new one and builds everything again. Edits in a grid go
 * through its PackageTableModel, while the add buttons write through PackageEditor and then call
 * refreshAll so the grids show the new rows. Grids, models and specs share one index from 0 to 5,
 * and the buttons that need a package stay disabled until one is open.
 */
#include "installer/pakmaker/TForm1.h"

#include "installer/pakmaker/PackageTableModel.h"
#include "installer/pakmaker/TfrmFiles.h"
#include "platform/prompts/Prompts.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace pakmaker {

namespace {

// The Delete key removes the selected rows of a grid, once the user has agreed: a deleted
// row is gone from the package at once and cannot be brought back.
class DeleteKeyFilter : public QObject {
public:
    DeleteKeyFilter(platform::Prompts& prompts, QObject* parent) : QObject(parent), prompts_(prompts) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* view = qobject_cast<QTableView*>(watched);
        // Delete is taken over only while no editor or widget sits on the current cell; otherwise
        // the event goes on to its normal handling and no row is removed.
        if (view && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete
            && view->model() && !view->isPersistentEditorOpen(view->currentIndex())
            && !view->indexWidget(view->currentIndex())) {
            QList<int> rows;
            // The selection lists cells, not rows: a selected row of eight columns gives eight
            // indexes but must count once, both in the question and in the deletion.
            for (const QModelIndex& i : view->selectionModel()->selectedIndexes())
                if (!rows.contains(i.row()))
                    rows << i.row();
            if (rows.isEmpty())
                return true;
            auto* model = qobject_cast<PackageTableModel*>(view->model());
            const QString table = model ? model->table() : QString();
            if (prompts_.question(QString::fromUtf8("%1 tablosundan seçili %2 satır silinsin mi? Bu işlem geri alınamaz.")
                                      .arg(table).arg(rows.size()),
                                  platform::Prompts::Buttons::YesNo, platform::Prompts::Icon::Warning)
                != platform::Prompts::Answer::Yes)
                return true;
            // Highest row first, because removing a row moves those below it up. With rows 2 and 5
            // selected, removing 2 first would turn row 5 into row 4 and the second removal would
            // hit the wrong one.
            std::sort(rows.begin(), rows.end(), std::greater<int>());
            for (int r : rows)
                view->model()->removeRows(r, 1);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    platform::Prompts& prompts_;
};

// What one grid shows. columns and headers run in parallel, so a column added to one needs its
// caption at the same place in the other; readOnly repeats names from columns.
struct GridSpec {
    const char* table;
    QStringList columns;
    QStringList headers;
    const char* orderBy;
    QStringList readOnly;
};

// n must be 0 to 5, as there is no range check. The table is built on the first call and lives
// until the program ends, so the returned reference stays valid. Entries 3 and 4 both read diller:
// the first for the languages page, the second as the chooser beside the phrases.
const GridSpec& spec(int n)
{
    static const GridSpec specs[6] = {
        {"dosyalar",
         {"Dosyano", "DosyaAd", "OrjPath", "HedefPath", "HedefLocation", "DilNo", "RunAtfinish", "OverWrite"},
         {"Dosya No", "Dosya Ad", "Orj Path", "Hedef Path", "Hedef Kok dizin", "Dil No", "Run at finish",
          "=0 ForceCopy,=1ifflieexistnotcopy"},
         "Dosyano", {"Dosyano"}},
        {"Dizinler", {"DizinAd", "TargetPath"}, {"Dizin Ad", "Hedef Path 1,2,3,4"}, "", {}},
        {"ikonlar", {"ikonad", "dosyano", "ikonresimyer", "kokpath", "ekpath", "Dilno"},
         {"ShortCutName", "Dosyano", QString::fromUtf8("İkon resim dosya yeri"), QString::fromUtf8("Kök path 3/4"),
          "Ek Path", "DilNo"},
         "", {}},
        {"diller", {"ID_Dil", "Dilad"}, {"Dil No", "Dil ad"}, "ID_Dil", {"ID_Dil"}},
        {"diller", {"ID_Dil", "Dilad"}, {QString::fromUtf8("Seçili Dil"), "Dil ad"}, "ID_Dil", {"ID_Dil"}},
        {"ifadeler", {"DilNo", "ifadeNo", "ifade"}, {"Dil No", QString::fromUtf8("İfade No"), QString::fromUtf8("İfade")},
         "ifadeNo DESC", {}},
    };
    return specs[n];
}

} // namespace

TForm1::TForm1(const QString& editorFolder, const QString& password, platform::Prompts& prompts, QWidget* parent)
    : QWidget(parent), editorFolder_(QDir::cleanPath(QFileInfo(editorFolder).absoluteFilePath())), password_(password),
      prompts_(prompts)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Setup Editor"));
    resize(900, 600);
    frmFiles = new TfrmFiles(this);
    // The picker is run through a replaceable function. Whatever is put here must return only when
    // the choice is made, because Button2Click reads the result straight afterwards.
    runPicker_ = [](TfrmFiles& f) { f.exec(); };

    auto* v = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    v->addWidget(PageControl1);
    auto* filter = new DeleteKeyFilter(prompts_, this);
    const QString captions[5] = {QStringLiteral("Dosyalar"), QStringLiteral("Dizinler"), QStringLiteral("Shortcuts"),
                                 QStringLiteral("Diller"), QString::fromUtf8("İfadeler")};
    // Five pages carry six grids: pages 0 to 2 hold one each, page 3 adds a button to its grid,
    // and page 4 holds grids 4 and 5 with a button between them.
    for (int n = 0; n < 5; ++n) {
        auto* page = new QWidget(PageControl1);
        page->setObjectName(QStringLiteral("TabSheet%1").arg(n + 1));
        PageControl1->addTab(page, captions[n]);
        auto* h = new QHBoxLayout(page);
        if (n < 3) {
            grids_[n] = grid(page, QStringLiteral("DBGrid%1").arg(n + 1));
            h->addWidget(grids_[n]);
        } else if (n == 3) {
            grids_[3] = grid(page, QStringLiteral("DBGrid4"));
            h->addWidget(grids_[3]);
            Button5 = new QPushButton(QStringLiteral("Ekle"), page);
            Button5->setObjectName(QStringLiteral("Button5"));
            h->addWidget(Button5, 0, Qt::AlignTop);
        } else {
            grids_[4] = grid(page, QStringLiteral("DBGrid5"));
            grids_[5] = grid(page, QStringLiteral("DBGrid6"));
            Button6 = new QPushButton(QStringLiteral("<-Ekle"), page);
            Button6->setObjectName(QStringLiteral("Button6"));
            // Stretch 1 against 3 gives the phrases about three quarters of the width the two
            // grids share; the button takes just what it needs.
            h->addWidget(grids_[4], 1);
            h->addWidget(Button6, 0, Qt::AlignTop);
            h->addWidget(grids_[5], 3);
        }
    }
    // One filter serves all grids. The window is its parent, so it lasts as long as the window
    // does.
    for (QTableView* g : grids_)
        g->installEventFilter(filter);

    auto* bottom = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Open"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Dosya ekle"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button4 = new QPushButton(QStringLiteral("ShortCut Ekle"), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    bottom->addWidget(Button4);
    auto* panel = new QGroupBox(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* form = new QFormLayout(panel);
    Edit1 = new QLineEdit(panel);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(panel);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit3 = new QLineEdit(panel);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    form->addRow(QStringLiteral("1==AppData Name"), Edit1);
    form->addRow(QStringLiteral("2==ProgFiles Name"), Edit2);
    form->addRow(QStringLiteral("3==Startmenu Path"), Edit3);
    form->addRow(new QLabel(QStringLiteral("4==Desktop"), panel));
    Button3 = new QPushButton(QStringLiteral("Tazele"), panel);
    Button3->setObjectName(QStringLiteral("Button3"));
    form->addRow(Button3);
    bottom->addWidget(panel);
    v->addLayout(bottom);

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
    // Button1 is left out because opening a package is the step that enables the others.
    for (QPushButton* b : {Button2, Button3, Button4, Button5, Button6})
        b->setEnabled(false);
}

TForm1::~TForm1() = default;

QTableView* TForm1::grid(QWidget* page, const QString& name)
{
    auto* view = new QTableView(page);
    view->setObjectName(name);
    // Whole rows are selected, which fits the Delete key's work on rows.
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

PackageTableModel* TForm1::model(const QString& table) const
{
    // The first match wins. For diller that is the model of the languages page, index 3, and not
    // the chooser at index 4. Without an open package the list is empty and the result is null.
    for (PackageTableModel* m : models_)
        if (m->table() == table)
            return m;
    return nullptr;
}

void TForm1::showError(const QString& message)
{
    prompts_.message(message, platform::Prompts::Icon::Error);
}

void TForm1::Button1Click()
{
    const QString file = prompts_.openFileName(QStringLiteral("Open"), editorFolder_,
                                               QString::fromUtf8("vpk dosyaları (*.vpk)"));
    // An empty name means the dialog was cancelled; the package already open then stays as it is.
    if (!file.isEmpty())
        openFile(file);
}

bool TForm1::openFile(const QString& path)
{
    // The order matters: the grids let go of their models before these are deleted, and the models
    // and the editor, which refers to package_, are gone before the package closes. The earlier
    // package is given up at this point, even if the new one then fails to open.
    for (QTableView* g : grids_)
        g->setModel(nullptr);
    qDeleteAll(models_);
    models_.clear();
    editor_.reset();
    package_.close();
    try {
        package_ = installer::PackageDatabase::open(path, password_);
    } catch (const db::Error& e) {
        // Nothing is open now: the buttons and the panel follow.
        package_.close();
        for (QPushButton* b : {Button2, Button3, Button4, Button5, Button6})
            b->setEnabled(false);
        for (QLineEdit* edit : {Edit1, Edit2, Edit3})
            edit->clear();
        showError(installer::unreadablePackageMessage(path, e));
        return false;
    }
    for (int n = 0; n < 6; ++n) {
        const GridSpec& s = spec(n);
        auto* m = new PackageTableModel(package_.database(), QLatin1String(s.table), s.columns, s.headers,
                                        QLatin1String(s.orderBy), s.readOnly, this);
        connect(m, &PackageTableModel::failed, this, &TForm1::showError);
        // Appended in the order of n, so models_ and grids_ agree by index; Button6Click relies on
        // this when it asks for model 4.
        models_ << m;
        grids_[n]->setModel(m);
    }
    editor_ = std::make_unique<PackageEditor>(package_, editorFolder_);
    const installer::MainData main = package_.mainData();
    Edit1->setText(main.AppDataPath);
    Edit2->setText(main.ProgFilesPath);
    Edit3->setText(main.StartMenuPath);
    for (QPushButton* b : {Button2, Button3, Button4, Button5, Button6})
        b->setEnabled(true);
    return true;
}

void TForm1::refreshAll()
{
    // The add buttons write to the database past the models, and two models show diller, so all
    // are read again instead of working out which one changed.
    for (PackageTableModel* m : models_)
        m->refresh();
}

void TForm1::Button2Click()
{
    if (!editor_)
        return;
    frmFiles->reset(editorFolder_);
    runPicker_(*frmFiles);
    // A file takes precedence over a folder. A cancelled or empty pick adds nothing and just leads
    // to a refresh.
    const PickResult pick = frmFiles->result();
    // Failure arrives in two ways, as a returned message or as a db::Error; both end up in this
    // one string, so the user sees a single box.
    QString error;
    try {
        if (!pick.file.isEmpty())
            error = editor_->addFile(pick.file, pick.root);
        else if (!pick.folder.isEmpty())
            error = editor_->addFolder(pick.folder, pick.root);
    } catch (const db::Error& e) {
        error = e.message();
    }
    if (!error.isEmpty())
        showError(error);
    refreshAll();
}

void TForm1::Button3Click()
{
    if (!package_.isOpen())
        return;
    try {
        // Writes the first row of anadata, the one with the smallest rowid; if the table is empty,
        // min gives NULL and nothing changes. The names are bound as parameters, so a quote in a
        // folder name does not disturb the statement.
        package_.database().exec(
            QStringLiteral("UPDATE anadata SET AppDataPath = ?, ProgFilesPath = ?, StartMenuPath = ? "
                           "WHERE rowid = (SELECT min(rowid) FROM anadata)"),
            {Edit1->text(), Edit2->text(), Edit3->text()});
    } catch (const db::Error& e) {
        showError(e.message());
    }
}

void TForm1::Button4Click()
{
    if (!editor_)
        return;
    const QString icon = prompts_.openFileName(QStringLiteral("ShortCut Ekle"), editorFolder_,
                                               QStringLiteral("ikonlar (*.ico *.png *.svg)"));
    if (icon.isEmpty())
        return;
    QString error;
    try {
        error = editor_->addShortcut(icon);
    } catch (const db::Error& e) {
        error = e.message();
    }
    if (!error.isEmpty())
        showError(error);
    refreshAll();
}

void TForm1::Button5Click()
{
    if (!editor_)
        return;
    // addLanguage returns no message, so an exception is its one sign of failure. The refresh
    // below runs either way.
    try {
        editor_->addLanguage();
    } catch (const db::Error& e) {
        showError(e.message());
    }
    refreshAll();
}

void TForm1::Button6Click()
{
    if (!editor_)
        return;
    // The current row of the chooser, grid 4, decides which language gets the phrase. With no
    // current row there is no number to pass on, so the user is asked to choose first.
    const QModelIndex current = grids_[4]->currentIndex();
    if (!current.isValid()) {
        showError(QString::fromUtf8("Önce bir dil seçiniz."));
        return;
    }
    try {
        // The number is looked up by column name, so spec 4 may reorder its columns but has to
        // keep ID_Dil among them.
        editor_->addPhrase(models_.at(4)->valueAt(current.row(), QStringLiteral("ID_Dil")).toInt());
    } catch (const db::Error& e) {
        showError(e.message());
    }
    refreshAll();
}

} // namespace pakmaker

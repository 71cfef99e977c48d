// The main window's part of subprogram files, find with its results list, and find and
// replace: the actions, the dialogs created once and the list on the first message page.
// The logic is ladder::SubprogramExchange, ladder::findOperand and ladder::replaceOperand.

#include "app/TForm1.h"

#include "ladder/Find.h"
#include "ladder/FindReplace.h"
#include "ladder/LadderEditor.h"
#include "ladder/SubprogramExchange.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/prompts/Prompts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using core::TXT;

// Gives the editor page its subprogram file commands and its operand search, and carries a search
// from the dialog to the screen. The build step dereferences the editor, lifecycle, help gate and
// subprogram button, so these must exist before it runs. The find dialog calls back into
// findOperand, which passes the hits to the results grid, renames that grid's tab and places the
// cursor. A click on a result goes the other way, from the grid row to the element in the editor.
// Both dialogs are made at first use and then kept.
void TForm1::buildFindAndExchange()
{
    exchange_ = std::make_unique<ladder::SubprogramExchange>(dm_, *editor_, *lifecycle_, prompts_, *helpGate_);

    auto action = [this](const char* name, const char* text, std::function<void()> fn) {
        auto* a = new QAction(QString::fromLatin1(text), this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, std::move(fn));
        return a;
    };
    // The subprogram menu: read from file, save to file.
    ACTImport = action("ACTImport", "Read from File", [this] { ACTImportExecute(); });
    ACTExport = action("ACTExport", "Save to File", [this] { ACTExportExecute(); });
    // A button without a menu gets no entries, but both actions still exist for the text table
    // below.
    if (QMenu* menu = subprogramButton->menu()) {
        menu->addSeparator();
        menu->addAction(ACTImport);
        menu->addAction(ACTExport);
    }

    // Find and find and replace: keys of the editor page and buttons of its tool bar.
    Act_Find = action("Act_Find", "Find", [this] { Act_FindExecute(); });
    AcrReplace = action("AcrReplace", "Replace", [this] { AcrReplaceExecute(); });
    Act_Find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    AcrReplace->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    QWidget* bar = subprogramButton->parentWidget();
    for (QAction* a : {Act_Find, AcrReplace}) {
        // With this context a shortcut fires while the focus is inside a widget that holds the
        // action. The page therefore has to hold it too; the tool button alone would limit the
        // keys to its own focus.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        frame_.AdvOfficePage2->addAction(a);
        auto* b = new QToolButton(bar);
        b->setDefaultAction(a);
        b->setObjectName(a->objectName() + QStringLiteral("Button"));
        // Inserting at count - 1 keeps the layout's last item last. With 5 items Find goes to
        // index 4, then Replace, with 6 items, to index 5, so they stand in that order. The cast
        // relies on the bar having a QHBoxLayout.
        static_cast<QHBoxLayout*>(bar->layout())->insertWidget(bar->layout()->count() - 1, b);
    }
    editorTexts_.insert(editorTexts_.end(), {{ACTImport, 373}, {ACTExport, 372}, {Act_Find, 265}, {AcrReplace, 537}});

    // The find results on the first page of the message area.
    auto* layout = new QVBoxLayout(frame_.AdvOfficePage5);
    layout->setContentsMargins(0, 0, 0, 0);
    AdvMesajlar = new ladder::FindResultsGrid(frame_.AdvOfficePage5);
    layout->addWidget(AdvMesajlar);
    connect(AdvMesajlar, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { AdvMesajlarClickCell(index.row(), index.column()); });
    // Needs the grid made above, because MesajInit dereferences AdvMesajlar.
    MesajInit();
    localiseEditorTools();
}

void TForm1::ACTExportExecute() { exchange_->ACTExportExecute(); }
void TForm1::ACTImportExecute() { exchange_->ACTImportExecute(); }

ladder::Tfrm_find& TForm1::frm_find()
{
    // The callbacks are set once, together with the dialog; the window is its parent and deletes
    // it.
    if (!frmFind_) {
        frmFind_ = new ladder::Tfrm_find(dm_, this);
        frmFind_->onFind = [this](const QString& area, const QString& address) { findOperand(area, address); };
        frmFind_->describe = [this](const QString& area, const QString& address) { return DescVer(area, address); };
    }
    return *frmFind_;
}

ladder::Tfrm_findreplace& TForm1::frm_findreplace()
{
    if (!frmFindReplace_)
        frmFindReplace_ = new ladder::Tfrm_findreplace(dm_, *editor_, prompts_, this);
    return *frmFindReplace_;
}

void TForm1::Act_FindExecute()
{
    // Help is asked first, so a help request is answered even while the editor tab is disabled. A
    // true result ends the action without opening the dialog.
    if (HelpGoster(1020) || !frame_.AdvOfficePager1->isTabEnabled(MainFrame::EditorPage))
        return;
    frm_find().exec();
}

void TForm1::AcrReplaceExecute()
{
    if (HelpGoster(1021) || !frame_.AdvOfficePager1->isTabEnabled(MainFrame::EditorPage))
        return;
    frm_findreplace().exec();
}

void TForm1::MesajInit() { AdvMesajlar->MesajInit(dm_.language); }

void TForm1::MesajEkle(const QString& name, const QString& row, const QString& hint, const QString& kind, const QString& Kx,
                       const QString& Ky, const QString& Layerindex)
{
    AdvMesajlar->MesajEkle(name, row, hint, kind, Kx, Ky, Layerindex);
}

void TForm1::findOperand(const QString& area, const QString& address)
{
    if (!dm_.D1.isOpen())
        return;
    // The position is rounded to a whole number, so 119.6 becomes 120; without a cursor shape the
    // search gets 0.
    const int cursorTop = editor_->AnaScroll ? qRound(editor_->AnaScroll->Top()) : 0;
    ladder::FindOutcome found;
    try {
        found = ladder::Tfrm_find::bul(dm_, area, address, PanEkran->activeLayerIndex(), cursorTop);
    } catch (const db::Error& e) {
        // Leaving here keeps the previous results, tab caption and cursor, since they change only
        // after a search that did not throw.
        prompts_.message(e.message(), platform::Prompts::Icon::Error);
        return;
    }
    // MesajInit and a MesajEkle per listed hit, at once.
    AdvMesajlar->showHits(dm_.language, found.rows);
    QTabWidget* pages = frame_.AdvOfficePager2;
    // The tab is looked up by its page widget, so its position among the message pages does not
    // matter.
    pages->setTabText(pages->indexOf(frame_.AdvOfficePage5), found.caption);
    if (found.cursor)
        editor_->AnaScrollPozisyonla(found.cursor->first, found.cursor->second);
    // The results page comes to the front only for a hit. Otherwise the current page stays and
    // text 267 is shown, though the list and caption have already been replaced.
    if (found.found())
        pages->setCurrentWidget(frame_.AdvOfficePage5);
    else
        message(TXT(267));
}

void TForm1::AdvMesajlarClickCell(int row, int)
{
    // A row that holds no result gives an empty target, and the click does nothing.
    const std::optional<ladder::FindResultsGrid::Target> target = AdvMesajlar->resultAt(row);
    if (target)
        editor_->jumpToElement(target->Layerindex, target->Kx, target->Ky);
}

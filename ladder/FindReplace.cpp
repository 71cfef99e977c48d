/*
 * Replaces one operand by another in the project database and then in the parameter boxes of the
 * open canvas, driven by a modal dialog. The dialog passes its four typed texts to replaceOperand,
 * which checks them, moves the usage counters and rewrites the parameter rows in one transaction,
 * and touches the boxes only after that has gone through. A refused field comes back in the
 * outcome so that the dialog can focus it; a database error travels as db::Error. The dialog's
 * fields are tied together by signals and an event filter, so code that sets a field has to mind
 * which handlers run.
 */
#include "ladder/FindReplace.h"

#include "core/OperandAreas.h"
#include "core/ProjectSchema.h"
#include "core/TDM1.h"
#include "ladder/Find.h"
#include "ladder/LadderEditor.h"
#include "ladder/LadderShapes.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/canvas/Layer.h"
#include "platform/prompts/Prompts.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <unordered_map>

using core::TXT;

namespace ladder {

namespace {

// Compared with KontakLayout.KTipID in replaceOperand, whose query leaves out the parameters of
// elements of these two kinds.
constexpr int kEmailKid = 72;
constexpr int kCMacroKid = 75;

// The address as plain decimal text when it is a valid address of the area.
std::optional<QString> checkedAddress(const core::OperandArea& area, const QString& text)
{
    // The result, not the typed text, has to be used from here on: AdresStr is compared as text,
    // so only the plain decimal form matches the stored rows. The highest address itself is
    // allowed: with a highest of 255, 255 passes and 256 gives nullopt.
    const std::optional<QString> plain = core::plainDecimalAddress(text);
    if (!plain || plain->toInt() > area.highest)
        return std::nullopt;
    return plain;
}

// Moves the usage counter of one operand by `delta` rows, as `delta` calls of usedset would:
// up from NULL as from 0, down never below 0.
void moveCounter(core::TDM1& dm, const QString& opr, int address, int delta)
{
    // These operands have no counter to move, and a delta of 0 would change nothing.
    if (opr.isEmpty() || opr == core::schema::kNotEntered || opr == core::schema::kConstantOpr || delta == 0)
        return;
    // ?1 is the size of the change, without its sign. Going down by 3, a USED of 5 becomes 2 and a
    // USED of 2 becomes 0. NULL fails both comparisons and so stays NULL.
    const QString change = delta > 0 ? QStringLiteral("coalesce(USED, 0) + ?1")
                                     : QStringLiteral("CASE WHEN USED >= ?1 THEN USED - ?1 WHEN USED > 0 THEN 0 ELSE USED END");
    // Only the first row by rowid is changed when an operand is listed twice. With no such row the
    // inner select gives NULL, which equals no rowid, and nothing is updated.
    dm.D1.exec(QStringLiteral("UPDATE OPRDESCLISTE SET USED = %1 WHERE rowid = (SELECT rowid FROM OPRDESCLISTE "
                              "WHERE CPUMODEL = ?2 AND OPR = ?3 AND ADRES = ?4 ORDER BY rowid LIMIT 1)")
                   .arg(change),
               {std::abs(delta), core::schema::kOperandRowModel, opr, address});
}

} // namespace

// The comparison is exact, so "mi" gives nullopt just as an unlisted area does. The groups are not
// symmetric: MB offers QP and IP, but QP offers neither IP, TM nor CN. The lists are suggestions
// for the combo box; replaceOperand does not consult them and takes any area that
// core::operandArea knows.
std::optional<QStringList> replacementAreasFor(const QString& findArea)
{
    const QString a = findArea;
    if (a == QLatin1String("QP"))
        return QStringList{"QP", "MB", "SB"};
    if (a == QLatin1String("IP"))
        return QStringList{"IP", "MB", "SB", "TM", "CN"};
    if (a == QLatin1String("MB") || a == QLatin1String("SB") || a == QLatin1String("TM") || a == QLatin1String("CN"))
        return QStringList{"IP", "MB", "SB", "TM", "CN", "QP"};
    if (a == QLatin1String("MI") || a == QLatin1String("TV") || a == QLatin1String("SI") || a == QLatin1String("MW"))
        return QStringList{"MI", "TV", "SI", "MW"};
    if (a == QLatin1String("MF"))
        return QStringList{"MF"};
    return std::nullopt;
}

// Checks run in the order find area, replacement area, find address, replacement address, and the
// first failure is the one reported. The addresses come after both areas because each limit is
// read from its area. Nothing is written until all four have passed.
ReplaceOutcome replaceOperand(core::TDM1& dm, LadderEditor& editor, const QString& findArea, const QString& findAddress,
                              const QString& replaceArea, const QString& replaceAddress)
{
    using Refused = ReplaceOutcome::Refused;
    ReplaceOutcome out;
    const core::OperandArea* a = core::operandArea(findArea);
    if (!a) {
        out.refused = Refused::FindArea;
        return out;
    }
    const core::OperandArea* b = core::operandArea(replaceArea);
    if (!b) {
        out.refused = Refused::ReplaceArea;
        return out;
    }
    const std::optional<QString> from = checkedAddress(*a, findAddress);
    if (!from) {
        out.refused = Refused::FindAddress;
        return out;
    }
    const std::optional<QString> to = checkedAddress(*b, replaceAddress);
    if (!to) {
        out.refused = Refused::ReplaceAddress;
        return out;
    }
    db::Database& d = dm.D1;
    // A closed database counts as nothing replaced, not as a refusal.
    if (!d.isOpen())
        return out;

    // Element parameters only: never the rows of message variables (their Opr packs area,
    // line, column and width) nor the placeholders of e-mail and C macro elements.
    const QString matching = QStringLiteral(
        "FROM KontakParList p WHERE p.Oprid = ?1 AND p.AdresStr = ?2 AND p.KeyKontId IS NOT ?3 AND NOT EXISTS "
        "(SELECT 1 FROM KontakLayout e WHERE e.KId = p.KeyKontId AND e.KTipID IN (%1, %2))")
                                 .arg(kEmailKid)
                                 .arg(kCMacroKid);
    // Bound as ?1 to ?3 wherever the shared condition is used. Because the counting, the counters
    // and the update all use that condition, they agree on which rows are meant; change it in one
    // place only. A parameter row with no KontakLayout row passes the NOT EXISTS and is replaced
    // too.
    const QVariantList keys = {a->typeId, *from, core::schema::kVariableKontId};
    // These keys are read before the update and kept for the canvas pass below, since afterwards
    // the rows carry the new operand and the condition would no longer find them.
    db::Query rows(d, QStringLiteral("SELECT p.KeyKontId, p.KeyprmtId ") + matching + QStringLiteral(" ORDER BY p.rowid"));
    rows.open(keys);
    out.replaced = rows.recordCount();
    if (out.replaced == 0)
        return out;
    // Looked up once, as each replaced box gets the same description.
    const QString description = editor.DescVer(replaceArea, *to);
    {
        db::Transaction tx(d);
        // Rows are found by type id, so their Opr texts may differ; grouping lowers the counter of
        // each stored text by its own number of rows. This has to come before the update, which
        // overwrites Opr. With three rows of MI 5 replaced by MW 8, the counter of MI 5 goes down
        // by 3 and that of MW 8 up by 3.
        db::Query old(d, QStringLiteral("SELECT p.Opr, count(*) ") + matching + QStringLiteral(" GROUP BY p.Opr"));
        old.open(keys);
        for (const db::Row& r : old.rows())
            moveCounter(dm, r.value(0).toString(), from->toInt(), -r.value(1).toInt());
        moveCounter(dm, replaceArea, to->toInt(), out.replaced);
        // ?1 to ?3 must stay the search keys because the inner select reuses the condition; the
        // new values follow as ?4 to ?6.
        d.exec(QStringLiteral("UPDATE KontakParList SET Oprid = ?4, Opr = ?5, AdresStr = ?6 WHERE rowid IN (SELECT p.rowid ") +
                   matching + QLatin1Char(')'),
               {a->typeId, *from, core::schema::kVariableKontId, b->typeId, replaceArea, *to});
        // Registered as an after-commit step instead of being set here, so that the flag goes with
        // the commit and not with the attempt.
        d.afterCommit([&dm] { dm.state().projectModified = true; });
        tx.commit();
    }

    // The boxes, found through their element's key on every layer.
    canvas::DrawingCanvas& canvas = editor.canvas();
    // Indexing the shapes once avoids a walk over all layers for each replaced row. A key maps to
    // a list, so every shape that carries it is updated.
    std::unordered_map<int, std::vector<ElementShape*>> byKId;
    for (int i = 0; i < canvas.layerCount(); ++i)
        for (canvas::Shape* s : canvas.layer(i)->shapes())
            if (ElementShape* el = asElement(s))
                byKId[el->KId].push_back(el);
    for (const db::Row& r : rows.rows()) {
        const auto it = byKId.find(r.value(0).toInt());
        // A row whose element has no shape on the canvas is changed in the database only.
        if (it == byKId.end())
            continue;
        const int pid = r.value(1).toInt();
        for (ElementShape* el : it->second) {
            for (int i = 0; i < el->ParSayisi(); ++i) {
                TKontakParametre& box = el->box(i);
                // An element can have several parameters; only the box of the replaced row
                // changes, and its neighbours keep their operands.
                if (box.pid != pid)
                    continue;
                box.Oprid = b->typeId;
                box.Opr = replaceArea;
                box.AdresStr = *to;
                box.Aciklama = description;
            }
            el->refresh();
        }
    }
    return out;
}

// ---- The dialog ------------------------------------------------------------------------------

Tfrm_findreplace::Tfrm_findreplace(core::TDM1& dm, LadderEditor& editor, platform::Prompts& prompts, QWidget* parent)
    : QDialog(parent), dm_(dm), editor_(editor), prompts_(prompts)
{
    setObjectName(QStringLiteral("frm_findreplace"));
    setModal(true);
    // Builds one operand group and hands its widgets back through the reference arguments.
    // labelBase is the first of two places in labels_: 0 for the find group and 2 for the
    // replacement group, the address label first and the description label after it. localise
    // relies on that order.
    auto panel = [this](const char* name, QComboBox*& area, QLineEdit*& address, QLineEdit*& description, int labelBase) {
        auto* box = new QGroupBox(this);
        box->setObjectName(QString::fromLatin1(name));
        auto* grid = new QGridLayout(box);
        area = new QComboBox(box);
        area->setEditable(true);
        // An area code is taken as typed: no completion turns "M" into "MI" under the user's
        // fingers (the two-character rule would then move on before the second letter).
        area->setCompleter(nullptr);
        address = new QLineEdit(box);
        description = new QLineEdit(box);
        description->setReadOnly(true);
        labels_[labelBase] = new QLabel(box);
        labels_[labelBase + 1] = new QLabel(box);
        grid->addWidget(area, 1, 0);
        grid->addWidget(labels_[labelBase], 0, 1);
        grid->addWidget(address, 1, 1);
        grid->addWidget(labels_[labelBase + 1], 2, 0, 1, 2);
        grid->addWidget(description, 3, 0, 1, 2);
        return box;
    };
    findPanel = panel("findPanel", findAreaBox, findAddressEdit, findDescriptionEdit, 0);
    replacePanel = panel("replacePanel", replaceAreaBox, replaceAddressEdit, replaceDescriptionEdit, 2);
    findAreaBox->setObjectName(QStringLiteral("findAreaBox"));
    findAddressEdit->setObjectName(QStringLiteral("findAddressEdit"));
    findDescriptionEdit->setObjectName(QStringLiteral("findDescriptionEdit"));
    replaceAreaBox->setObjectName(QStringLiteral("replaceAreaBox"));
    replaceAddressEdit->setObjectName(QStringLiteral("replaceAddressEdit"));
    replaceDescriptionEdit->setObjectName(QStringLiteral("replaceDescriptionEdit"));
    replaceButton = new QPushButton(this);
    replaceButton->setObjectName(QStringLiteral("replaceButton"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a field would then
    // press one. Off for both, so Enter cannot start a replacement by accident.
    replaceButton->setAutoDefault(false);
    cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(replaceButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(findPanel);
    layout->addWidget(replacePanel);
    layout->addLayout(buttons);

    connect(replaceButton, &QPushButton::clicked, this, [this] { degistir(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Picking an entry from the list moves on to the address even when it is the area already
    // shown, a case in which the text does not change.
    connect(findAreaBox, &QComboBox::activated, this, [this] {
        combo2refresh();
        refreshDescriptions();
        findAddressEdit->setFocus();
    });
    // The second character completes an area: after "M" only the descriptions follow, after "MI"
    // the replacement area is set as well and the focus moves to the address.
    connect(findAreaBox, &QComboBox::editTextChanged, this, [this](const QString& t) {
        if (t.size() == 2) {
            combo2refresh();
            findAddressEdit->setFocus();
        }
        refreshDescriptions();
    });
    connect(replaceAreaBox, &QComboBox::currentTextChanged, this, [this] { refreshDescriptions(); });
    // textEdited fires for the user's typing but not for setText, so code that fills an address
    // field has to call refreshDescriptions itself.
    connect(findAddressEdit, &QLineEdit::textEdited, this, [this] { refreshDescriptions(); });
    connect(replaceAddressEdit, &QLineEdit::textEdited, this, [this] { refreshDescriptions(); });
    // In an editable combo box the typing goes to the inner line edit, so both objects are watched
    // and the filter treats them as one.
    findAreaBox->installEventFilter(this);
    findAreaBox->lineEdit()->installEventFilter(this);
    findAddressEdit->installEventFilter(this);
    replaceAddressEdit->installEventFilter(this);
    localise();
}

// Run by the constructor and again at each show, so a change of language appears the next time the
// dialog opens.
void Tfrm_findreplace::localise()
{
    const core::Language& l = dm_.language;
    setWindowTitle(l.caption(TXT(537)));
    replaceButton->setText(l.caption(TXT(537)));
    cancelButton->setText(l.caption(TXT(266)));
    findPanel->setTitle(l.caption(TXT(538)));
    replacePanel->setTitle(l.caption(TXT(539)));
    labels_[0]->setText(l.caption(TXT(540)));
    labels_[2]->setText(l.caption(TXT(540)));
    labels_[1]->setText(l.caption(TXT(541)));
    labels_[3]->setText(l.caption(TXT(541)));
}

// Overwrites whatever replacement area was entered, so it must run only when the find area has
// really been chosen or completed.
void Tfrm_findreplace::combo2refresh()
{
    const QString area = findAreaBox->currentText();
    if (const std::optional<QStringList> offered = replacementAreasFor(area)) {
        // Clearing and refilling pass through other texts; the blocker keeps those from looking up
        // descriptions. It ends before setEditText, which puts the find area in place even when
        // the list lacks it.
        const QSignalBlocker block(replaceAreaBox);
        replaceAreaBox->clear();
        replaceAreaBox->addItems(*offered);
    }
    replaceAreaBox->setEditText(area);
}

// For display only: degistir reads the area and address fields, never these descriptions.
void Tfrm_findreplace::refreshDescriptions()
{
    // Empty for an address that is not a whole number.
    findDescriptionEdit->setText(editor_.DescVer(findAreaBox->currentText(), findAddressEdit->text()));
    replaceDescriptionEdit->setText(editor_.DescVer(replaceAreaBox->currentText(), replaceAddressEdit->text()));
}

int Tfrm_findreplace::exec()
{
    prepareShow();
    return QDialog::exec();
}

void Tfrm_findreplace::prepareShow()
{
    localise();
    if (findAreaBox->count() == 0) {
        // Filling the empty box selects an entry, which would otherwise run the handlers of a
        // user's choice.
        const QSignalBlocker block(findAreaBox);
        findAreaBox->addItems(operandAreaCodes(dm_));
    }
    {
        // "MI" has two characters, so without the blocker the find box would act as if it had been
        // typed and move the focus to the address.
        const QSignalBlocker a(findAreaBox), b(replaceAreaBox);
        findAreaBox->setEditText(QStringLiteral("MI"));
        replaceAreaBox->setEditText(QStringLiteral("MI"));
    }
    // Needs the find area set above, from which it takes both the list and the replacement text.
    combo2refresh();
    findAddressEdit->setText(QStringLiteral("0"));
    replaceAddressEdit->setText(QStringLiteral("0"));
    refreshDescriptions();
    findAreaBox->setFocus();
}

void Tfrm_findreplace::degistir()
{
    using Refused = ReplaceOutcome::Refused;
    ReplaceOutcome outcome;
    // On a database error the dialog stays open with its fields as they were, so the user can try
    // again or cancel.
    try {
        outcome = replaceOperand(dm_, editor_, findAreaBox->currentText(), findAddressEdit->text(),
                                 replaceAreaBox->currentText(), replaceAddressEdit->text());
    } catch (const db::Error& e) {
        prompts_.message(e.message(), platform::Prompts::Icon::Error);
        return;
    }
    // A refusal shows no message; the focus on the field in question is the only sign.
    switch (outcome.refused) {
    case Refused::FindArea: findAreaBox->setFocus(); return;
    case Refused::ReplaceArea: replaceAreaBox->setFocus(); return;
    case Refused::FindAddress: findAddressEdit->setFocus(); return;
    case Refused::ReplaceAddress: replaceAddressEdit->setFocus(); return;
    case Refused::None: break;
    }
    if (outcome.replaced == 0)
        prompts_.message(dm_.language.caption(TXT(545)));
    else
        prompts_.message(dm_.language.caption(TXT(543)) + QString::number(outcome.replaced));
    accept();
}

bool Tfrm_findreplace::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == findAddressEdit || watched == replaceAddressEdit) && event->type() == QEvent::FocusIn) {
        // Entering an address takes the find area in capitals; the replacement stays as typed.
        const QSignalBlocker block(findAreaBox);
        findAreaBox->setEditText(findAreaBox->currentText().toUpper());
    }
    const bool inFindArea = watched == findAreaBox || watched == findAreaBox->lineEdit();
    if (inFindArea && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString t = key->text();
        // A digit typed in the find area starts the address instead. Typing 5 there accepts the
        // area, replaces the old address with "5" and leaves the cursor behind it, so a following
        // 2 gives "52". Returning true keeps the digit out of the area text.
        if (t.size() == 1 && t.at(0).isDigit()) {
            combo2refresh();
            findAddressEdit->setFocus();
            findAddressEdit->setText(t);
            findAddressEdit->setCursorPosition(1);
            refreshDescriptions();
            return true;
        }
        // Enter means "go on to the address"; it is consumed here so that neither the combo box
        // nor the dialog acts on it.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            findAddressEdit->setFocus();
            return true;
        }
    }
    if (inFindArea && event->type() == QEvent::FocusOut)
        refreshDescriptions();
    return QDialog::eventFilter(watched, event);
}

} // namespace ladder

/*
 * Lets the user choose between printing the ladder and printing operand tables, then runs that
 * print. FormShow() resets the boxes at each show, the click handlers adjust them, and
 * AdvGlowButton2Click() reads CheckLadder to pick the print. The ladder goes through the
 * LadderPrint callback; the tables go through operandprint(), which prepares a printer and hands
 * over the ticked codes. printFile carries a chosen PDF name from one print to the next, as long
 * as this object lives.
 */
#include "ladder/Tfrm_print.h"

#include "core/TDM1.h"
#include "ladder/OperandPrint.h"
#include "platform/clock/Clock.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace ladder {

using core::TXT;

Tfrm_print::Tfrm_print(core::TDM1& dm, platform::Prompts& prompts, platform::Clock& clock, QWidget* parent)
    : QDialog(parent), dm_(dm), prompts_(prompts), clock_(clock)
{
    setObjectName(QStringLiteral("frm_print"));
    auto* layout = new QVBoxLayout(this);
    CheckLadder = new QCheckBox(QStringLiteral("Ladder modul"), this);
    CheckLadder->setObjectName(QStringLiteral("CheckLadder"));
    layout->addWidget(CheckLadder);
    CheckModuls = new QGroupBox(this);
    CheckModuls->setObjectName(QStringLiteral("CheckModuls"));
    auto* grid = new QGridLayout(CheckModuls);
    // typeBoxes and kOperandPrintTypes run in parallel: index i ties a box to its caption and
    // code, and tickedTypes() relies on it, so the table needs an entry for each box.
    for (size_t i = 0; i < typeBoxes.size(); ++i) {
        auto* box = new QCheckBox(QString::fromLatin1(kOperandPrintTypes[i].caption), CheckModuls);
        box->setObjectName(QStringLiteral("CheckModuls_%1").arg(QLatin1String(kOperandPrintTypes[i].code)));
        // The row comes first, so the grid fills by columns of six: box 5 lands in row 5, column
        // 0, and box 7 in row 1, column 1.
        grid->addWidget(box, int(i % 6), int(i / 6));
        typeBoxes[i] = box;
        // The clicked signal is not emitted by setChecked(), so the handlers can set each other's
        // boxes without calling one another.
        connect(box, &QCheckBox::clicked, this, [this] { CheckModulsClick(); });
    }
    layout->addWidget(CheckModuls);
    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        // A push button inside a QDialog is auto-default unless told otherwise, and Enter could
        // then press one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    AdvGlowButton3 = button("AdvGlowButton3");
    AdvGlowButton4 = button("AdvGlowButton4");
    buttons->addStretch(1);
    AdvGlowButton2 = button("AdvGlowButton2");
    AdvGlowButton1 = button("AdvGlowButton1");
    layout->addLayout(buttons);
    connect(CheckLadder, &QCheckBox::clicked, this, [this] { CheckLadderClick(); });
    connect(AdvGlowButton1, &QPushButton::clicked, this, [this] { AdvGlowButton1Click(); });
    connect(AdvGlowButton2, &QPushButton::clicked, this, [this] { AdvGlowButton2Click(); });
    connect(AdvGlowButton3, &QPushButton::clicked, this, [this] { AdvGlowButton3Click(); });
    connect(AdvGlowButton4, &QPushButton::clicked, this, [this] { AdvGlowButton4Click(); });
}

void Tfrm_print::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

void Tfrm_print::FormShow()
{
    setAllTypes(false);
    CheckLadder->setChecked(true);
    if (localised_)
        return;
    AdvGlowButton3->setText(dm_.language.caption(TXT(772)));
    AdvGlowButton4->setText(dm_.language.caption(TXT(773)));
    AdvGlowButton2->setText(dm_.language.caption(TXT(774)));
    AdvGlowButton1->setText(dm_.language.caption(TXT(412)));
    setWindowTitle(dm_.language.caption(TXT(775)));
    localised_ = true;
}

void Tfrm_print::setAllTypes(bool ticked)
{
    for (QCheckBox* box : typeBoxes)
        box->setChecked(ticked);
}

void Tfrm_print::AdvGlowButton1Click() { reject(); }

void Tfrm_print::AdvGlowButton2Click()
{
    if (CheckLadder->isChecked()) {
        // LadderPrint is empty until it is assigned, and calling an empty std::function throws.
        if (LadderPrint)
            LadderPrint();
    } else {
        operandprint();
    }
    // Runs after either print and ignores the result, so the window closes even when
    // operandprint() returns Cancelled.
    accept();
}

void Tfrm_print::AdvGlowButton3Click()
{
    setAllTypes(true);
    CheckLadder->setChecked(false);
}

void Tfrm_print::AdvGlowButton4Click()
{
    setAllTypes(false);
    CheckLadder->setChecked(true);
}

void Tfrm_print::CheckLadderClick()
{
    if (CheckLadder->isChecked())
        setAllTypes(false);
}

void Tfrm_print::CheckModulsClick()
{
    // Ticked first, then cleared if a type remains: unticking the last type ends with the ladder
    // box on, while unticking one of two leaves it off.
    CheckLadder->setChecked(true);
    if (!tickedTypes().isEmpty())
        CheckLadder->setChecked(false);
}

QStringList Tfrm_print::tickedTypes() const
{
    QStringList codes;
    for (size_t i = 0; i < typeBoxes.size(); ++i)
        if (typeBoxes[i]->isChecked())
            codes << QString::fromLatin1(kOperandPrintTypes[i].code);
    return codes;
}

PrintResult Tfrm_print::operandprint()
{
    OperandSheetHeader header;
    header.date = printDate(clock_.now().date(), locale);
    if (dm_.D1.isOpen())
        header.projectName =
            dm_.D1.scalar(QStringLiteral("SELECT Projead FROM ProjeData ORDER BY rowid LIMIT 1")).toString();
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer);
    // The qualifier is needed: inside the class the plain name finds this method, which hides the
    // free function.
    const PrintResult result = ladder::operandprint(printer, prompts_, dm_, tickedTypes(), header);
    if (result != PrintResult::Cancelled)
        keepPrinter(printer);
    return result;
}

void Tfrm_print::preparePrinter(QPrinter& printer) const
{
    if (!printFile.isEmpty()) {
        printer.setOutputFileName(printFile);   // a PDF file, as chosen last
        return;
    }
    const QString folder = workFolder ? workFolder() : QString();
    if (folder.isEmpty())
        return;   // the dialog's own proposal
    // Only the name the dialog offers for a file: a printer that is there stays the choice.
    printer.setOutputFileName(QDir(folder).filePath(QStringLiteral("print.pdf")));
    // The order matters: QPrinter switches to PDF output when given a name ending in .pdf, so the
    // native format is set afterwards.
    printer.setOutputFormat(QPrinter::NativeFormat);
}

void Tfrm_print::keepPrinter(const QPrinter& printer)
{
    // A printer chosen instead of a file leaves the file name as it was.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        printFile = printer.outputFileName();
}

} // namespace ladder

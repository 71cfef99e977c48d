/*
 * Builds the C text that surrounds the translated main page and splices it into the program's line
 * list. The power-on functions append blocks guarded by SB[0], made from database rows and
 * collected first-scan lines. Subprogram pages are translated one by one through a callback that
 * refills the shared BuildLists, and the finished sections are then inserted at a marker line
 * found by its text. Because the page lists are cleared for each subprogram, the main page's lines
 * must have been taken out of them first. The build-wide lists keep growing during translation, so
 * the functions that write them out belong after the last page.
 */
#include "compiler/ProgramSections.h"

#include "compiler/ConditionOptimizer.h"
#include "core/OperandAreas.h"
#include "core/Language.h"
#include "platform/db/Database.h"
#include "platform/prompts/Prompts.h"

#include <QRegularExpression>

#include <cmath>

namespace compiler {

// Both ranges include their ends. A simulator build with revision 777 lies outside them and gets
// no power-on block.
bool powerOnApplies(int revision)
{
    return (revision >= 200 && revision <= 300) || (revision >= 500 && revision <= 600);
}

bool isWholeNumber(const QString& text)
{
    // The pattern demands at least one digit, so an empty text or a lone sign is refused. Blanks
    // are refused too, which is why callers trim first.
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    if (!digits.match(text).hasMatch())
        return false;
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    // The 64-bit parse lets values just past the limit be seen and refused: 2147483647 passes,
    // 2147483648 does not, and a number too long even for 64 bits clears ok.
    return ok && v >= INT32_MIN && v <= INT32_MAX;
}

// Bad rows are added to the error list and skipped, and the result is still true. It tells that a
// block was written, not that all rows were accepted, so the caller has to look at the errors as
// well.
bool PowerOnEkle(QStringList& program, db::Database& project, const BuildLists& lists, const BuildFlags& flags,
                 const core::Language& language, BuildErrorList& errors)
{
    const int rev = flags.revision;
    if (!powerOnApplies(rev))
        return false;
    // Revisions 200 to 270 are in neither group: they get the block, but no reset lines and no
    // input filter lines.
    const bool older = !flags.simulator && rev >= 271 && rev <= 300;
    const bool newer = !flags.simulator && rev >= 500 && rev <= 600;
    program << QStringLiteral("if (SB[0])") << QStringLiteral("{");
    if (older)
        program << QStringLiteral("*StopSay=0;") << QStringLiteral("*osapi->Errno=0;")
                << QStringLiteral(" *expansions_ready = 0;") << QStringLiteral(" *MailDelay = 0;")
                << QStringLiteral(" *ModulDelay = 200;") << QStringLiteral(" SI[250]= 3000;")
                << QStringLiteral(" osapi->REMXSize = 0;");
    // These lines come before the stored values, so where both assign the same operand the
    // power-on value is the one that remains.
    program << lists.firstScan;

    db::Query rows(project, QStringLiteral("select OPR, ADRES, POWERON from OPRDESCLISTE "
                                           "where CPUMODEL='1' and POWERON<>'' order by rowid"));
    rows.open();
    for (const db::Row& r : rows.rows()) {
        const QString opr = r.asString(QStringLiteral("OPR"));
        const QString adres = QString::number(r.asInteger(QStringLiteral("ADRES")));
        const QString stored = r.asString(QStringLiteral("POWERON"));
        // The query drops empty texts but lets a value of blanks through, which means no value and
        // is no error.
        if (stored.trimmed().isEmpty())
            continue;
        // The page stores plain values; a file written elsewhere may hold anything, and the
        // text goes into C: a value that is not one of its operand's is an error, never
        // spliced in as it stands.
        const QString operand = opr + QLatin1Char('[') + adres + QStringLiteral("]->");
        if (!core::addressInRange(opr, adres) || !core::operandArea(opr)) {
            errors.add(2, 0, operand + language.caption(core::TXT(604)));
            continue;
        }
        const std::optional<QString> value = core::plainPowerOnValue(opr, stored);
        if (!value) {
            errors.add(2, 0, operand + language.caption(core::TXT(3140)) + stored);
            continue;
        }
        if (opr == QStringLiteral("MF")) {
            // The value passes through single precision and is written with three decimals: "1.5"
            // becomes 1.500 and "0.0004" becomes 0.000.
            program << QStringLiteral("MF[") + adres + QStringLiteral("] =")
                           + QString::number(double(value->toFloat()), 'f', 3) + QLatin1Char(';');
        } else if (opr == QStringLiteral("IP")) {
            // The comparison uses the plain form of the value, not the stored text.
            if (*value == QStringLiteral("10"))
                continue;
            if (older)
                program << QStringLiteral("IPFiltre[") + adres + QStringLiteral("] =") + *value + QLatin1Char(';');
            else if (newer)
                program << QStringLiteral("IPfil[") + adres + QStringLiteral("] =") + *value + QLatin1Char(';');
        } else {
            program << opr + QLatin1Char('[') + adres + QStringLiteral("] =") + *value + QLatin1Char(';');
        }
    }
    program << QStringLiteral("}");
    return true;
}

namespace {

// Resets what one page fills and leaves the build-wide lists alone, so lines gathered from earlier
// pages survive. The inSubprogram flag stays set afterwards.
void clearForPage(BuildLists& lists, BuildFlags& flags)
{
    flags.inSubprogram = true;
    flags.timersUsed = false;
    lists.statements.clear();
    lists.currentTimerLines.clear();
    lists.extraLines.clear();
    lists.mainCode.clear();
    lists.timerList.clear();
}

// Finds the first line that contains the anchor anywhere, so indentation or further text on that
// line does not matter. Gives -1 when there is none.
int anchorIndex(const QStringList& output, const QString& anchor)
{
    for (int i = 0; i < output.size(); ++i)
        if (output[i].contains(anchor))
            return i;
    return -1;
}

// Puts the lines in front of the one at index; an index equal to the size appends them.
void insertAt(QStringList& output, int index, const QStringList& lines)
{
    QStringList merged;
    merged.reserve(output.size() + lines.size());
    merged << output.mid(0, index) << lines << output.mid(index);
    output = merged;
}

// Entry 0 of the array is not looked at: subprogram numbers run from 1 to 300, as in the loop of
// subprogramSections.
bool anyUsed(const BuildFlags& flags)
{
    for (int n = 1; n <= 300; ++n)
        if (flags.subprogramUsed[size_t(n)])
            return true;
    return false;
}

} // namespace

namespace {

// One section: the page translated between its head and its tail, then the optimiser's
// pass (the section holds no "//OptimiezeStart", so it comes back unchanged).
QStringList sectionOf(int n, BuildLists& lists, BuildFlags& flags, const TranslatePage& translate, bool newer)
{
    clearForPage(lists, flags);
    QStringList section{QStringLiteral("//****************************Procedure Start")};
    if (newer) {
        // The number keeps the names apart, since each section declares its variable at file level
        // in front of its function: subprogram 5 gets birmsrise5.
        const QString edge = QStringLiteral("birmsrise%1").arg(n);
        // The timer head has to stand in the list before the page is translated, as translation
        // starts from these lists. Each variant opens one brace, which the timersUsed test below
        // closes.
        lists.currentTimerLines << QStringLiteral("if( cl_v1ms != ") + edge + QLatin1Char(')') << QStringLiteral("{")
                                << edge + QStringLiteral("=cl_v1ms;");
        section << QStringLiteral("char ") + edge + QLatin1Char(';') << QStringLiteral("void FBNUM%1()").arg(n)
                << QStringLiteral("{") << QStringLiteral(" I32 params[20];") << QStringLiteral(" (void)params;");
    } else {
        if (flags.simulator)
            lists.currentTimerLines << QStringLiteral("{");
        else
            lists.currentTimerLines << QStringLiteral("if(*(osapi->Tick)!=(*sontick))//alt fb") << QStringLiteral("{");
        section << QStringLiteral("FBNUM%1:").arg(n) << QStringLiteral("{");
    }
    if (translate)
        translate(n);
    lists.mainCode << lists.timerList;
    // Closes the brace of the timer head. It depends on the flag because a page without timers has
    // no head to close.
    if (flags.timersUsed)
        lists.mainCode << QStringLiteral("}");
    section << lists.mainCode << lists.statements << lists.extraLines;
    if (newer)
        section << QStringLiteral("}//alt prog sonu");
    else
        section << QStringLiteral("\tlongjmp(buf, 1);") << QStringLiteral("}//ana prog sonu");
    section << QStringLiteral("//****************************Procedure Son");
    return Coptimize(section);
}

} // namespace

// The lines must match as one unbroken run: B, C is found in A, B, C and not added, but in B, A, C
// it is not found and is appended. The loop bound keeps the inner comparison inside the list.
void appendOnce(QStringList& list, const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    const qsizetype n = lines.size();
    for (qsizetype i = 0; i + n <= list.size(); ++i) {
        if (list[i] != lines[0])
            continue;
        qsizetype j = 1;
        while (j < n && list[i + j] == lines[j])
            ++j;
        if (j == n)
            return;
    }
    list << lines;
}

QStringList subprogramSections(BuildLists& lists, BuildFlags& flags, const TranslatePage& translate, bool newer)
{
    // Translated in rising n; each section goes in front of the ones before it, as if every
    // one had been inserted at the same place.
    QList<QStringList> sections;
    for (int n = 1; n <= 300; ++n)
        if (flags.subprogramUsed[size_t(n)])
            sections.prepend(sectionOf(n, lists, flags, translate, newer));
    QStringList out;
    for (const QStringList& s : sections)
        out << s;
    return out;
}

SectionResult insertSubprogramSections(QStringList& output, const QStringList& sections, bool newer)
{
    if (sections.isEmpty())
        return SectionResult::None;
    if (newer) {
        int at = anchorIndex(output, QStringLiteral("int app_proc(void){"));
        // A missing line is no failure for this family: the functions go to the end of the text.
        // The older branch below refuses instead.
        if (at < 0)
            at = int(output.size());
        insertAt(output, at, sections);
        return SectionResult::Inserted;
    }
    const int anchor = anchorIndex(output, QStringLiteral("struct tm  tm1;"));
    if (anchor < 0)
        return SectionResult::NoAnchor;
    // The blocks stand in the middle of running code, so the goto carries normal flow past them to
    // altpass; they are entered through their FBNUM labels.
    QStringList framed{QStringLiteral("jmp_buf buf;"), QStringLiteral("goto altpass;")};
    framed << sections << QStringLiteral("altpass:");
    insertAt(output, anchor + 1, framed);
    return SectionResult::Inserted;
}

SectionResult layerCompekle(QStringList& output, BuildLists& lists, BuildFlags& flags, const TranslatePage& translate)
{
    if (!anyUsed(flags))
        return SectionResult::None;
    // Tested before translating, so that with no place to insert, the pages are not translated and
    // the lists and flags stay as they were.
    if (anchorIndex(output, QStringLiteral("struct tm  tm1;")) < 0)
        return SectionResult::NoAnchor;
    return insertSubprogramSections(output, subprogramSections(lists, flags, translate, false), false);
}

SectionResult layerCompekleNewCPU(QStringList& output, BuildLists& lists, BuildFlags& flags,
                                  const TranslatePage& translate)
{
    if (!anyUsed(flags))
        return SectionResult::None;
    return insertSubprogramSections(output, subprogramSections(lists, flags, translate, true), true);
}

void LadderBlokSonuEkle(QStringList& output, const BuildLists& lists)
{
    // The frame is written even when endBlock is empty.
    QStringList block{QStringLiteral("if (1) //Son Blok"), QStringLiteral("{")};
    block << lists.endBlock << QStringLiteral("}");
    const int at = anchorIndex(output, kConstantSection);
    insertAt(output, at < 0 ? int(output.size()) : at + 1, block);
}

bool AnalogGirisTipiEkle(QStringList& program, db::Database& project, const core::Language& language,
                         platform::Prompts& prompts)
{
    db::Query q(project, QStringLiteral("SELECT OPR, ADRES, POWERON FROM OPRDESCLISTE WHERE CPUMODEL = '1' AND "
                                        "POWERON <> '' AND OPR = 'SB' AND ADRES = 12 ORDER BY rowid"));
    q.open();
    bool usable = true;
    for (const db::Row& r : q.rows()) {
        // A refused row shows its message and the loop goes on, so the lines of other rows are
        // still appended to the program. The caller must heed the false result and not the text
        // alone.
        const QString value = r.asString(QStringLiteral("POWERON"));
        // Read as the power-on block reads it: blanks around it and leading zeros do not count.
        if (!isWholeNumber(core::plainConstant(value.trimmed()).value_or(QString()))) {
            prompts.message(language.caption(core::TXT(252)) + QLatin1Char(' ') + r.asString(QStringLiteral("OPR")) +
                                QLatin1Char('[') + QString::number(r.asInteger(QStringLiteral("ADRES"))) +
                                language.caption(core::TXT(253)) + value + language.caption(core::TXT(254)),
                            platform::Prompts::Icon::Error);
            usable = false;
            continue;
        }
        // The check above has proved that plainConstant yields a value here and that it fits 32
        // bits, so neither the dereference nor toInt can fail.
        const int type = core::plainConstant(value.trimmed())->toInt();
        program << QStringLiteral("if (SB[0])") << QStringLiteral("{")
                << QStringLiteral("SB[12] =%1;").arg(type);
        // Any other whole number still sets SB[12], but the driver is not opened.
        if (type == 0 || type == 1)
            program << QStringLiteral("if ((ain = DRV_OPEN(DRIVER_AIN, 0)) != DRIVER_INVALID)") << QStringLiteral("{")
                    << QStringLiteral("params[0] = 0;")
                    << (type == 1 ? QStringLiteral("params[1] = AIN_TYPE_mA_0_20;") : QStringLiteral("params[1] = AIN_TYPE_Volt;"))
                    << QStringLiteral("params[2] = (I32)&SI[1];") << QStringLiteral("params[3] = 10;")
                    << QStringLiteral("DRV_IOCTL(ain, IOCTL_AIN_INIT, params);") << QStringLiteral("params[0] = 0;")
                    << QStringLiteral("params[1] = 0;") << QStringLiteral("params[2] = 4095;")
                    << QStringLiteral("DRV_IOCTL(ain, IOCTL_AIN_SCALE_SET, params);") << QStringLiteral("}");
        // Closes the SB[0] test; the brace of the driver test is closed inside the branch above.
        program << QStringLiteral("}");
    }
    return usable;
}

namespace {

int anchorLine(const QStringList& lines, const QString& anchor)
{
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(anchor))
            return i;
    return -1;
}

} // namespace

// Inserts directly after the same line as insertSubprogramSections, so whichever runs last ends up
// first in the text. For the procedures to stand in front of the subprogram frame, this has to run
// after it.
bool KomutAltProgramlarEkle(QStringList& output, const BuildLists& lists, const BuildFlags& flags)
{
    QStringList code = lists.subroutines;
    if (flags.asciiToIntegerCount != 0) {
        // Prepending builds the head backwards: in the result ByteStart is declared first and the
        // goto comes last, just before the procedures. It must follow the declarations and jump
        // over the procedures to PassSubRoutine.
        code.prepend(QStringLiteral(" goto PassSubRoutine;"));
        code.prepend(QStringLiteral(" void *ladderpoint = NULL;"));
        code.prepend(QStringLiteral(" int Sonucint;"));
        code.prepend(QStringLiteral(" char DigitAdet;"));
        code.prepend(QStringLiteral(" unsigned short VektorStart;"));
        code.prepend(QStringLiteral(" char ByteStart;"));
        // A label must be followed by a statement: the subprogram frame after it opens
        // with a declaration.
        code << QStringLiteral("PassSubRoutine:") << QStringLiteral(" ;");
    }
    if (code.isEmpty())
        return true;
    const int at = anchorLine(output, QStringLiteral("struct tm  tm1;"));
    if (at < 0)
        return false;
    // The growing index keeps the lines in their order; inserting at a fixed place would reverse
    // them.
    for (int i = 0; i < code.size(); ++i)
        output.insert(at + 1 + i, code[i]);
    return true;
}

bool KomutAltProgramlarEkleNewPLC(QStringList& output, const BuildLists& lists)
{
    if (lists.subroutines.isEmpty())
        return true;
    // The app_proc line is required even when subprogram functions are present, since their
    // position counts only if it lies before that line.
    int at = anchorLine(output, QStringLiteral("int app_proc(void){"));
    if (at < 0)
        return false;
    // In front of the subprogram functions, which may call the procedures.
    const int functions = int(output.indexOf(QStringLiteral("//****************************Procedure Start")));
    if (functions >= 0 && functions < at)
        at = functions;
    for (int i = 0; i < lists.subroutines.size(); ++i)
        output.insert(at + i, lists.subroutines[i]);
    return true;
}

} // namespace compiler

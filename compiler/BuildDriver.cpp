/*
 * Turns a ladder project into C text, runs compiler scripts over it and returns the finished image
 * with its checksum and size line. maincompiler drives it all in one pass: it finds the scripts
 * and skeleton, translates the pages, assembles demo.c, runs the scripts, then completes and
 * measures the binary. The translator hands expressions to the generator, and both sides meet in
 * one shared set of lists and flags, so the order of steps matters. The main page's lists are
 * taken out before subprograms refill them, and the build-wide lists are read only once the pages
 * are done.
 */
#include "compiler/BuildDriver.h"

#include "compiler/ConditionOptimizer.h"
#include "compiler/ElementCodeGenerator.h"
#include "compiler/ImageCrc.h"
#include "compiler/LadderExpression.h"
#include "compiler/ModuleCode.h"
#include "compiler/ProjectImage.h"
#include "compiler/ProgramSections.h"
#include "core/ProjectChecksum.h"
#include "core/Texts.h"
#include "platform/process/HiddenRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>
#include <utility>

namespace compiler {

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

bool olderRange(int r) { return r >= 271 && r <= 300; }
// 600 passes this test although scriptsFor stops at 599: sizeReport answers for 600, but a build
// of it ends before any code is generated.
bool newerRange(int r) { return r >= 500 && r <= 600; }
bool earlyRange(int r) { return r < 271; }

// A folder name for a sh single-quoted word.
QString shQuote(const QString& s)
{
    QString q = s;
    // Nothing can be escaped inside single quotes, so each quote closes the word, adds an escaped
    // quote and opens the word again: a'b becomes 'a'\''b'.
    q.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

bool writeLines(const QString& path, const QStringList& lines)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The last line gets a newline too. A short write or a failed flush counts as failure, so a
    // full disk does not pass for a written script.
    const QByteArray data = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    return f.write(data) == data.size() && f.flush();
}

void removeFiles(const QString& folder, const QStringList& names)
{
    QDir d(folder);
    // A name that does not exist is skipped without notice, so callers can pass the full list
    // whatever stage a build reached.
    for (const QString& n : names)
        d.remove(n);
}

} // namespace

BuildDriver::BuildDriver(db::Database project, db::Database catalogue, const core::Language& language,
                         platform::Prompts& prompts)
    : project_(std::move(project)), catalogue_(std::move(catalogue)), language_(language), prompts_(prompts)
{
}

QString BuildDriver::text(int id) const { return language_.caption(core::TXT(id)); }

QStringList BuildDriver::skeletonFor(db::Database& catalogue, int revision)
{
    // Where version ranges overlap, the row with the highest versiyon comes first and is the one
    // used.
    db::Query q(catalogue, QStringLiteral("SELECT kodlar FROM rootc WHERE versiyon <= ? AND versiyonson >= ? "
                                          "ORDER BY versiyon DESC"));
    q.open({revision, revision});
    if (q.eof())
        return {};
    QString t = q.row().asString(QStringLiteral("kodlar"));
    // Without this, lines split at the newline would keep a carriage return at their end.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = t.split(QLatin1Char('\n'));
    // Only trailing lines with no characters go; blank lines inside the skeleton stay. A text made
    // of nothing but newlines therefore ends as an empty list, which callers treat like a missing
    // row.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The list order is the run order, as each script uses what the one before it left. Scripts that
// start with set -e stop at the first failing command, so its exit code reaches runScripts.
QList<std::pair<QString, QStringList>> BuildDriver::scriptsFor(int revision, bool simulator, const QString& P)
{
    auto path = [&](const char* sub) {
        // The folder is single-quoted but $PATH is left to the shell: for P = /opt/my app and sub
        // = gnu/bin the line starts PATH='/opt/my app/gnu/bin':"$PATH". Being in front, the
        // product's own compiler wins over an installed one.
        return S("PATH=") + shQuote(QDir(P).filePath(S(sub))) + S(":\"$PATH\"; export PATH");
    };
    if (simulator)
        return {{S("compiler1.sh"),
                 {S("set -e"), path("Min_Vorn/bin"), S("gcc -W -Wall -ansi -pedantic -std=c99 -o demo demo.c -D LOG_ENABLE")}}};
    // Also serves every revision below 271. Here gcc compiles and links in one call, so
    // compiler2.sh has nothing to do and its lone colon just succeeds.
    if (revision <= 300)
        return {{S("compiler1.sh"),
                 {S("set -e"), path("gnu/bin"),
                  S("arm-none-eabi-gcc -mcpu=cortex-m3 -mthumb -Os -nostartfiles -fpic -ffreestanding -T LM3S8962-rom.ld "
                    "-std=c99 -W -Wall -o demo.o demo.c")}},
                {S("compiler2.sh"), {S(":")}},
                {S("compiler3.sh"), {S("set -e"), path("gnu/bin"), S("arm-none-eabi-objcopy demo.o demo.bin -O binary")}}};
    // This family compiles, links and extracts in three separate steps. Its rm -f succeeds even
    // when the files are absent, so set -e does not end the script there.
    if (revision >= 500 && revision <= 599)
        return {{S("compiler1.sh"),
                 {S("set -e"), S("rm -f arm-none-eabi-gcc arm-none-eabi-ld arm-none-eabi-objcopy"), path("gnunew/bin"),
                  S("arm-none-eabi-gcc -O1 -Wall -std=gnu99 -c -fmessage-length=0 -fsingle-precision-constant -MMD -MP "
                    "-MF\"demo.d\" -MT\"demo.d\" -mcpu=cortex-m4 -mthumb -mfloat-abi=hard -mfpu=fpv4-sp-d16 -o demo.o demo.c")}},
                {S("compiler2.sh"),
                 {S("set -e"), path("gnunew/bin"),
                  S("arm-none-eabi-gcc -T\"demo.ld\" -nostartfiles -nodefaultlibs -fpic -ffreestanding -mcpu=cortex-m4 "
                    "-mthumb -mfloat-abi=hard -mfpu=fpv4-sp-d16 -o \"demo.elf\" demo.o ")}},
                {S("compiler3.sh"),
                 {S("set -e"), path("gnunew/bin"),
                  S("arm-none-eabi-objcopy -O binary -j.app -j.text -j.rodata demo.elf demo.bin")}}};
    return {};
}

QStringList BuildDriver::constantSection(int revision, bool simulator, const QStringList& extraLines)
{
    QStringList c;
    const bool plc = !simulator;
    // This guard and the clock block below compare against the same sontick, and only the clock
    // block updates it. The order must stay: with sontick updated first, this condition would
    // already be false. The simulator has no guard and runs the block on every pass.
    if (plc)
        c << S("if(*(osapi->Tick)!=(*sontick))");
    c << S("{");
    c << S(" if (SI[115]>0)") << S(" {") << S("  SI[115]--; ") << S(" }") << S(" if (SI[250]>0)") << S(" {")
      << S("  SI[250]--; ") << S(" }");
    if (plc)
        c << S(" if (*ModulDelay)") << S("     (*ModulDelay)--;") << S(" if (*MailDelay)") << S("     (*MailDelay)--;");
    // Three counters toggle a bit each time they reach their limit. say_100ms, for example, goes
    // back to 0 at 100 and flips SB[2], so a full on-off cycle takes 200 passes of the block.
    c << S(" (*say_100ms)++; ") << S(" (*say_500ms)++; ") << S(" (*say_1000ms)++; ") << S(" if ((*say_100ms)>=100) ")
      << S("  {(*say_100ms)=0;") << S("  SB[2]^=1;}") << S(" if ((*say_500ms)>=500) ") << S("  {(*say_500ms)=0;")
      << S("  SB[3]^=1;") << S("  }") << S(" if ((*say_1000ms)>=1000) ") << S("  {(*say_1000ms)=0;")
      << S("  SB[4]^=1;}") << S("}") << S("   ");
    if (plc) {
        // Counts 1000 ticks into SI[7], 60 of those into SI[6], and at 60 of those reads the real
        // clock, which overwrites SI[6] and the hour and date fields. Between two readings SI[6]
        // runs on the tick count alone, and SI[5] does not move.
        c << S("//RTC Hesap") << S("if(*(osapi->Tick)!=(*sontick))") << S("{") << S(" (*sontick)=*(osapi->Tick);")
          << S(" (*topmsn)++;") << S(" if ((*topmsn)>=1000)") << S(" {") << S("  SI[30]=SI[31];") << S("  SI[31]=0;")
          << S("  SI[33]=SI[32];") << S("  SI[32]=0;") << S("  (*topmsn)=0; ") << S("  SI[7]++;")
          << S("  if (SI[7]>=60)") << S("  {") << S("   SI[7]=0;") << S("   SI[6]++;") << S("   if (SI[6]>=60)")
          << S("   {") << S("    osapi->RTCGetTime(&tm1);") << S("    SI[5] =tm1.tm_hour;") << S("    SI[6] =tm1.tm_min;")
          << S("    SI[8] =tm1.tm_mday;") << S("    SI[9] =tm1.tm_mon+1;") << S("    SI[10] =tm1.tm_year;")
          << S("    SI[11] =tm1.tm_wday;") << S("   }") << S("  }") << S(" }") << S("}");
    }
    c << extraLines;
    if (plc) {
        c << S("if (CPUAODeger!=(*sonanalog_out))") << S("{") << S("TIMER0_CTL_R &= ~(TIMER_CTL_TAEN);")
          << S("TIMER0_TAMATCHR_R=CPUAODeger;") << S("(*sonanalog_out)=CPUAODeger;")
          << S("TIMER0_CTL_R |= TIMER_CTL_TAEN;") << S("}");
        // The new values are copied to SI[16] and SI[17] before the restart, so one change
        // restarts the Modbus server once and not on every scan.
        if (revision >= 275 && revision <= 300)
            c << S("if ((SI[14]!=SI[16]) || (SI[15]!=SI[17]))") << S("{") << S(" SI[16]=SI[14];") << S(" SI[17]=SI[15];")
              << S(" osapi->ModbusTCPStop();") << S(" osapi->ModbusTCPInit(SI[14],SI[15]);") << S("}");
    }
    // The last brace closes the scan function, which is opened outside this section; all other
    // braces here are balanced.
    c << S("SB[0]=0;") << S("}//voidcallme");
    return c;
}

QByteArray BuildDriver::imageCrcWord(const QByteArray& image)
{
    QByteArray word(4, '\0');
    // Fixes the byte order whatever the host uses: a CRC of 12345678 hex is stored as 78 56 34 12,
    // which checksumOf reads back as "12345678".
    qToLittleEndian(imageCrc(image), word.data());
    return word;
}

std::optional<BuildDriver::SizeReport> BuildDriver::sizeReport(int revision, qint64 size)
{
    qint64 memory = 0;
    int textId = 0;
    if (olderRange(revision)) {
        memory = 58000;
        textId = 249;
    } else if (newerRange(revision)) {
        memory = 65536;
        textId = 672;
    } else {
        return std::nullopt;
    }
    SizeReport r;
    r.textId = textId;
    r.memory = memory;
    // The division rounds down, so 58001 bytes of 58000 still give 100 percent. That is why
    // tooLarge compares the bytes and not the percentage; an image of exactly 58000 bytes fits.
    r.percent = int(std::max<qint64>(size, 0) * 100 / memory);
    r.tooLarge = size > memory;
    return r;
}

QString BuildDriver::checksumOf(const QByteArray& image)
{
    if (image.size() < 4)
        return {};
    // Read as unsigned, since a plain char above 7F could be negative and would spill sign bits
    // into the higher bytes.
    const auto* b = reinterpret_cast<const unsigned char*>(image.constData() + image.size() - 4);
    const quint32 v = quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
    return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')).toUpper();
}

QStringList BuildDriver::toolchainMessages(const QByteArray& output, const QString& productFolder)
{
    constexpr int kLines = 10;
    QString text = QString::fromUtf8(output);
    // Paths inside the product folder say nothing to the user but the file's name.
    if (!productFolder.isEmpty()) {
        // cleanPath drops a trailing slash, so the slash in the pattern matches once. With /p as
        // product folder, "/p/comp_lib/demo.c:12:5: error" becomes "demo.c:12:5: error".
        const QString root = QDir::cleanPath(productFolder);
        const QRegularExpression path(QRegularExpression::escape(root) + QStringLiteral("/(?:[^\\s:'\"]*/)?([^\\s/:'\"]+)"));
        text.replace(path, QStringLiteral("\\1"));
    }
    QStringList lines;
    for (const QString& l : text.split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            lines << l.trimmed();
    // The compiler's errors first; without any, what the toolchain said.
    QStringList errors;
    for (const QString& l : lines)
        if (l.contains(QStringLiteral("error"), Qt::CaseInsensitive))
            errors << l;
    return (errors.isEmpty() ? lines : errors).mid(0, kLines);
}

bool BuildDriver::Sto_ShellExecute(const QString& folder, const QString& script, int timeoutMs, int& exitCode,
                                   QByteArray* said)
{
    // Through timeout(1) when there is one: it ends the script's whole process group (the
    // compiler's own children too) at the limit; the hidden run's own limit is the fallback.
    // The script's output goes to <script>.log, for the status log when it fails.
    static const QString timeoutTool = QStandardPaths::findExecutable(QStringLiteral("timeout"));
    // The script name arrives as $0, outside the command text, so no character in it is read as
    // shell syntax. exec replaces the outer shell instead of leaving it waiting as an extra
    // process.
    const QStringList shell{QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                            QStringLiteral("exec /bin/sh \"$0\" >\"$0.log\" 2>&1")};
    exitCode = 0;
    platform::RunResult r;
    if (timeoutTool.isEmpty())
        r = platform::runHidden(shell[0], QStringList(shell.mid(1)) << script, folder, timeoutMs);
    else
        r = platform::runHidden(timeoutTool,
                                QStringList{QStringLiteral("-s"), QStringLiteral("KILL"),
                                            QString::number(timeoutMs / 1000.0, 'f', 3)}
                                    << shell << script,
                                folder, timeoutMs + 5000);
    QFile log(QDir(folder).filePath(script + QStringLiteral(".log")));
    if (log.open(QIODevice::ReadOnly)) {
        // At most the first 64 KB are kept. When the log cannot be opened, said stays as the
        // caller passed it.
        if (said)
            *said = log.read(64 * 1024);
        log.close();
    }
    log.remove();
    // exitCode remains 0 when the run did not start or timed out, so a caller must test the return
    // value as well as the code.
    if (r.started && !r.timedOut)
        exitCode = r.crashed ? -1 : r.exitCode;
    return r.started && !r.timedOut;
}

// Stops at the first failing script, because later ones would work on files that were not made. It
// only adds messages; setting abort and cleaning up are left to maincompiler.
bool BuildDriver::runScripts(const QString& folder, const QStringList& names, int timeoutMs, const QString& productFolder,
                             BuildOutcome& out)
{
    for (const QString& n : names) {
        int exitCode = 0;
        QByteArray said;
        if (!Sto_ShellExecute(folder, n, timeoutMs, exitCode, &said) || exitCode != 0) {
            out.messages << text(248) << toolchainMessages(said, productFolder);
            return false;
        }
    }
    return true;
}

BuildOutcome BuildDriver::maincompiler(int kind, const BuildSetup& setup)
{
    BuildOutcome out;
    const bool simulator = kind == 1;
    const int revision = simulator ? kSimulatorRevision : setup.revision;
    // Ends the build with whatever messages are already collected. A textId of 0 adds none, for
    // the case where errors_ holds the details.
    auto fail = [&](int textId) {
        out.abort = true;
        out.result = 0;
        if (textId)
            out.messages << text(textId);
        return out;
    };

    const QString folder = QDir(setup.productFolder).filePath(simulator ? S("comp_sim") : S("comp_lib"));
    // Nothing of an earlier build may be taken for this one.
    const QStringList stale = simulator ? QStringList{S("demo.c"), S("compiler1.sh"), S("demo")}
                                        : QStringList{S("demo.c"), S("compiler1.sh"), S("compiler2.sh"), S("compiler3.sh"),
                                                      S("demo.o"), S("demo.bin"), S("demo.bin.vorn"), S("demo.elf"),
                                                      S("demo.d")};
    removeFiles(folder, stale);

    // Scripts and skeleton are both looked up before the first change to the project, so a
    // revision that cannot be built leaves its tables untouched.
    const auto scripts = scriptsFor(revision, simulator, setup.programFolder);
    if (scripts.isEmpty())
        return fail(3609);
    QStringList program = skeletonFor(catalogue_, revision);
    if (program.isEmpty() || (!simulator && revision == kSimulatorRevision))
        return fail(3610);

    QElapsedTimer clock;
    clock.start();
    // Acts on the project itself, as programduzelt does, and must come before copyTable so that
    // the working copies lack these rows too.
    project_.exec(S("DELETE FROM KontakParList WHERE AdresStr=''"));
    errors_.clear();
    programduzelt(project_);
    // The build reads its own copies of the element and operand tables (ABSOFF_Kontaks and
    // ABSOFF_KonPars are its in-memory KontakLayout and KontakParList).
    db::Database memory = db::Database::memory();
    memory.copyTable(project_, S("KontakParList"));
    memory.copyTable(project_, S("KontakLayout"));
    memory.copyTable(catalogue_, S("oprliste"));
    if (project_.hasTable(S("OPRDESCLISTE")))
        memory.copyTable(project_, S("OPRDESCLISTE"), S("ADRES IN (99999, 99998)"));

    BuildLists lists;
    BuildFlags flags;
    flags.simulator = simulator;
    flags.revision = revision;
    // lists and flags are where the generated code comes out: the generator works on them while
    // pages are translated, and this method collects the results from them afterwards.
    ElementCodeGenerator gen(lists, flags, errors_, &language_);
    gen.reset();
    gen.setElements(loadGeneratorElements(memory, memory));
    const int layers = project_.scalar(S("SELECT COUNT(*) FROM Layerlist")).toInt();
    gen.setSubprogramCount(layers);

    LadderExpressionBuilder builder(memory, loadExpressionCatalogue(catalogue_), &errors_, &language_);
    // Links the two halves: the builder walks a page and passes each expression to the generator.
    // gen is captured by reference, so it must outlive the builder.
    builder.KosulCompile = [&](const QString& e) { gen.KosulCompile(e); };
    const bool newerPlc = !simulator && newerRange(revision);
    const bool earlyPlc = !simulator && earlyRange(revision);

    // The main page.
    if (newerPlc)
        ModulCompile5_NewCPU(lists.mainCode, lists.initCode, project_, errors_, &language_);
    else if (!simulator && olderRange(revision))
        ModulCompile4(lists.mainCode, project_, errors_, &language_);
    else if (!simulator && earlyRange(revision))
        ModulCompile2(lists.mainCode, project_, errors_, &language_);
    // Opens the block around the main page's code; its closing brace is added just before
    // kOptimizeStart.
    lists.mainCode << S("if (1)") << S("{");
    flags.timersUsed = false;
    // The older family's opening line waits in currentTimerLines, and its brace is closed below
    // only if timersUsed was set by the main page. The newer family writes its opening straight
    // into mainCode, so that one is closed in every case.
    if (!simulator && olderRange(revision))
        lists.currentTimerLines << S("if(*(osapi->Tick)!=(*sontick))//ana timer blk") << S("{");
    if (newerPlc)
        lists.mainCode << S("if( SB[5] != cl_v1ms )//ana timer blk") << S("  {") << S("  cl_v1ms = SB[5];");
    const int mainKey = keyOfLayer(project_, 0);
    // A negative key means there is no such page; the program is then built with an empty main
    // page.
    if (mainKey >= 0)
        builder.translate(mainKey);
    // The main page's own lists; the subprograms refill them page by page.
    QStringList mainCode = std::exchange(lists.mainCode, {});
    const QStringList mainTimers = std::exchange(lists.timerList, {});
    const QStringList mainStatements = std::exchange(lists.statements, {});
    const QStringList mainExtra = std::exchange(lists.extraLines, {});
    const bool mainTimersUsed = flags.timersUsed;

    // The subprograms the main page calls, each translated once.
    auto translatePage = [&](int n) {
        const int key = keyOfLayer(project_, n);
        if (key >= 0)
            builder.translate(key);
    };
    const QStringList sections = earlyPlc ? QStringList() : subprogramSections(lists, flags, translatePage, newerPlc);

    // Every page is translated: the build-wide lists are complete and go in once.
    PowerOnEkle(program, project_, lists, flags, language_, errors_);
    if (newerPlc && !AnalogGirisTipiEkle(program, project_, language_, prompts_))
        return fail(248);

    // Both go in ahead of the closing brace below, so they run inside the timer block.
    mainCode << lists.mailCountdown << mainTimers;
    // 271..273 close the timer block too, or their programs would not compile.
    if (!simulator && ((olderRange(revision) && mainTimersUsed) || newerRange(revision)))
        mainCode << S("}  //timer kapat");
    if (!simulator && revision >= 274 && revision <= 300)
        mainCode << S("  SB[10]= osapi->REMXConnected;");
    mainCode << S("}") << kOptimizeStart;

    QStringList head;
    // Finishes the initialisation function with its return and brace, so this must stand before
    // any scan code.
    if (newerPlc)
        head << lists.initCode << S("DRV_IOCTL(exp, IOCTL_EXP_START, 0);") << S("return 1;") << S("}");
    program << head << mainCode << mainStatements;
    program << kConstantSection;
    if (!simulator && olderRange(revision))
        program << S("sonblm :");
    if (simulator || olderRange(revision))
        program << constantSection(revision, simulator, mainExtra);
    else if (revision >= 500 && revision <= 599)
        program << S("SB[0]=0;") << S("return 1;}//voidcallme");
    else
        program << S("return 1;}//voidcallme");

    // Runs before the subprogram sections and procedures are inserted, so those do not pass
    // through this step.
    QStringList output = Coptimize(program);
    // Below 271 the program has no subprogram sections and no procedures.
    if (!earlyPlc) {
        if (insertSubprogramSections(output, sections, newerPlc) == SectionResult::NoAnchor)
            return fail(3610);
        const bool procedures = newerPlc ? KomutAltProgramlarEkleNewPLC(output, lists)
                                         : KomutAltProgramlarEkle(output, lists, flags);
        if (!procedures)
            return fail(3610);
    }
    LadderBlokSonuEkle(output, lists);

    // Checked only now, so that one build gathers the faults of all pages. No file has been
    // written yet, and the caller finds the details in errors().
    if (!errors_.empty())
        return fail(0);

    out.programText = output;
    out.SaatGerekli = flags.SaatGerekli;
    if (!writeLines(QDir(folder).filePath(S("demo.c")), output))
        return fail(248);
    // restart returns the time so far and starts again from zero, so the later elapsed() covers
    // only writing and running the scripts.
    out.generationMs = clock.restart();
    QStringList names;
    for (const auto& s : scripts) {
        if (!writeLines(QDir(folder).filePath(s.first), s.second))
            return fail(248);
        names << s.first;
    }
    const bool ran = runScripts(folder, names, setup.scriptTimeoutMs, setup.productFolder, out);
    out.toolchainMs = clock.elapsed();
    if (!ran) {
        removeFiles(folder, stale);
        out.abort = true;
        return out;
    }

    if (simulator) {
        removeFiles(folder, {S("demo.c"), S("compiler1.sh")});
        // A zero exit code is not enough: the program must be there. The old one was deleted at
        // the start, so a file found here is new.
        if (!QFile::exists(QDir(folder).filePath(S("demo"))))
            return fail(248);
        out.result = 1;
        out.messages << text(506);
        return out;
    }

    // The program image with the project image (or the marker) at its end.
    QFile bin(QDir(folder).filePath(S("demo.bin")));
    if (!bin.open(QIODevice::ReadOnly)) {
        removeFiles(folder, stale);
        return fail(248);
    }
    QByteArray image = bin.readAll();
    bin.close();
    // Has to come before the CRC, which covers every byte ahead of it and must be the last word.
    image += setup.projectImage.isEmpty() ? uploadimajyaz(project_, setup.uploadEnabled) : setup.projectImage;
    // The newer controllers report the image's last word as its checksum, and the project
    // image's trailer is the same in every program: the image ends with its own CRC instead.
    if (newerRange(revision))
        image += imageCrcWord(image);
    {
        // The inner scope closes this file, and so flushes it, before paket.sh or the read below
        // opens demo.bin.
        QFile w(bin.fileName());
        if (!w.open(QIODevice::WriteOnly | QIODevice::Truncate) || w.write(image) != image.size()) {
            removeFiles(folder, stale);
            return fail(248);
        }
    }
    const bool packs = revision <= 300;
    // The run's result is not looked at. If packing fails, demo.bin.vorn is missing, as any old
    // one was removed at the start, and the open below reports it.
    if (packs)
        platform::runHidden(S("/bin/sh"), {S("paket.sh")}, folder, setup.scriptTimeoutMs);
    QFile packed(QDir(folder).filePath(packs ? S("demo.bin.vorn") : S("demo.bin")));
    if (!packed.open(QIODevice::ReadOnly)) {
        removeFiles(folder, stale);
        return fail(248);
    }
    out.programImage = packed.readAll();
    packed.close();
    removeFiles(folder, {S("demo.c"), S("demo.bin.vorn"), S("demo.bin"), S("demo.o"), S("compiler1.sh"), S("compiler3.sh")});
    // checksumOf gives an empty text for fewer than 4 bytes, and that would be saved in the
    // project as its checksum.
    if (out.programImage.size() < 4)
        return fail(248);

    // Taken from the bytes that are sent, so after packing for revisions up to 300. For the newer
    // family it is the CRC appended above.
    out.checksum = checksumOf(out.programImage);
    core::ProjeChekSumKaydet(project_, out.checksum);
    if (!setup.uploadEnabled)
        out.messages << text(517);
    // The older and the newer controllers have a program memory the image must fit in; the
    // size line reports what the download sends and its share of that memory.
    if (const std::optional<SizeReport> report = sizeReport(revision, out.programImage.size())) {
        // For 29000 bytes on an older controller the line reads: text 249, "29000 Byte. ", text
        // 250, " = %50".
        out.messages << text(report->textId) + QString::number(out.programImage.size()) + S(" Byte. ") + text(250) +
                            S(" = %") + QString::number(report->percent);
        if (report->tooLarge) {
            out.messages << text(518);
            // The build itself succeeded, so result still becomes 1; abort alone keeps the image
            // from being downloaded.
            out.abort = true;
        }
    }
    out.result = 1;
    return out;
}

} // namespace compiler

// The generated statements of every kind with code, wrapped in a small scan function, compile
// against the shipped firmware headers with each family's compiler and flags, and with the
// host compiler.

#include "GeneratorFixture.h"
#include "compiler/ConditionOptimizer.h"
#include "compiler/ProgramSections.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace testsupport;

namespace {

enum class Family { Older, Newer, Simulator };

struct Compiler {
    QString program;
    QStringList flags;
};

class CompileCheck : public GeneratorTest {
protected:
    // One element per kind, each driving its own rung; every condition kind stands in the
    // first rung's expression.
    void program(Family family)
    {
        flags.revision = family == Family::Older ? 280 : family == Family::Newer ? 550 : 777;
        flags.simulator = family == Family::Simulator;
        gen().setSubprogramCount(3);
        lists.currentTimerLines << QStringLiteral("{"); // the head of the timer block

        const QList<std::pair<int, QList<compiler::TParametre>>> conditions = {
            {1, {par("IP", "1")}},
            {2, {par("MB", "2")}},
            {3, {}},
            {8, {par("#", "5"), par("MI", "2")}},
            {9, {par("#", "-5"), par("MI", "2")}},
            {10, {par("MF", "1"), par("MI", "2")}},
            {11, {par("#", "2.5"), par("MF", "2")}},
            {12, {par("SI", "3"), par("MW", "2")}},
            {13, {par("TV", "3"), par("MI", "2")}},
            {14, {par("MI", "1"), par("#", "20"), par("#", "-10")}},
            {24, {par("IP", "2")}},
            {25, {par("TM", "3")}},
            {46, {par("#", "3"), par("MW", "4")}},
        };
        QString expression = QStringLiteral("(");
        int KId = 1;
        for (const auto& c : conditions) {
            el(KId, c.first, c.second);
            expression += (KId > 1 ? QStringLiteral("&&(_%1_)") : QStringLiteral("(_%1_)")).arg(KId);
            ++KId;
        }
        el(100, 26, {par("QP", "1")});
        gen().KosulCompile(expression + QStringLiteral("):100"));

        const QList<std::pair<int, QList<compiler::TParametre>>> outputs = {
            {27, {par("QP", "2")}},
            {6, {par("MB", "10")}},
            {7, {par("TM", "5")}},
            {7, {par("MB", "11")}},
            {33, {par("SB", "12")}},
            {4, {par("MI", "1"), par("#", "-2"), par("MI", "3")}},
            {15, {par("MF", "1"), par("MF", "2"), par("MF", "3")}},
            {16, {par("#", "7"), par("MI", "2"), par("MW", "3")}},
            {17, {par("MI", "1"), par("MI", "2"), par("MF", "3")}},
            {17, {par("#", "2"), par("MI", "2"), par("MI", "4")}},
            {18, {par("MI", "5")}},
            {19, {par("MW", "6")}},
            {20, {par("#", "4"), par("MI", "10"), par("MI", "20")}},
            {21, {par("#", "4"), par("MI", "10"), par("MF", "21")}},
            {22, {par("MF", "1"), par("MF", "2")}},
            {23, {par("MI", "7"), par("#", "3")}},
            {28, {par("MI", "20"), par("MI", "10"), par("#", "4")}},
            {29, {par("MI", "30"), par("#", "0"), par("MI", "8")}},
            {43, {par("MF", "1"), par("MI", "2"), par("#", "100"), par("#", "10"), par("#", "0"), par("#", "0")}},
            {44, {par("MI", "1"), par("MI", "100"), par("MI", "2"), par("MI", "200"), par("#", "3")}},
            {47, {par("#", "3"), par("MW", "1")}},
            {48, {par("MI", "9"), par("MW", "1")}},
            {49, {par("#", "4"), par("SI", "1")}},
            {50, {par("#", "2"), par("MW", "1"), par("MW", "2")}},
            {51, {par("#", "2"), par("MW", "1"), par("MW", "2")}},
            {52, {par("#", "0"), par("MW", "1"), par("MW", "2")}},
            {53, {par("MI", "3"), par("MW", "1"), par("MW", "2")}},
            {54, {par("MB", "1"), par("QP", "9"), par("#", "5"), par("#", "100"), par("#", "0"), par("MI", "3"),
                  par("MI", "4")}},
            {30, {par("#", "10"), par("MI", "1"), par("TM", "1")}},
            {31, {par("#", "10"), par("#", "5"), par("TM", "2")}},
            {32, {par("#", "1"), par("MI", "1"), par("TM", "3")}},
            {77, {par("#", "10"), par("#", "20"), par("TM", "4")}},
            {37, {par("CN", "1"), par("MI", "50"), par("#", "10")}},
            {38, {par("CN", "2"), par("MI", "51"), par("MI", "52")}},
            {36, {par("#", "1")}},
            {36, {par("#", "2")}},
        };
        KId = 200;
        for (const auto& o : outputs) {
            el(KId, o.first, o.second);
            // Each output also stands as a condition in front of the next one.
            gen().KosulCompile(QStringLiteral("((_1_)&&(_%1_)):%2").arg(KId == 200 ? 100 : KId - 1).arg(KId));
            ++KId;
        }

        // The hardware, data block and procedure instructions, each kind that declares
        // locals twice, all on one condition, so that the optimiser meets them as well.
        QList<std::pair<int, QList<compiler::TParametre>>> more = {
            {58, {par("CN", "1")}},
            {59, {par("#", "4"), par("MB", "100")}},
            {60, {par("#", "4"), par("QP", "20")}},
            {61, {par("MI", "60"), par("#", "-5")}},
            {61, {par("MF", "60"), par("MF", "61")}},
            {64, {par("#", "0"), par("#", "5"), par("MW", "20")}},
            {64, {par("#", "1"), par("MI", "3"), par("MI", "40")}},
            {65, {par("MF", "5"), par("MW", "10")}},
            {66, {par("MW", "12"), par("MF", "5")}},
            {74, {par("MI", "61"), par("#", "7"), par("#", "10"), par("MW", "30")}},
            {74, {par("MI", "62"), par("MI", "1"), par("MI", "2"), par("MI", "100")}},
            {76, {par("MI", "63"), par("MI", "64"), par("MI", "65"), par("MI", "66"), par("#", "90061")}},
            {81, {par("#", "2"), par("MB", "200"), par("MW", "4")}},
            {81, {par("MI", "5"), par("MB", "300"), par("MW", "40")}},
        };
        if (family != Family::Older)
            more += QList<std::pair<int, QList<compiler::TParametre>>>{
                {100, {par("MI", "70"), par("#", "10"), par("#", "4"), par("MI", "71")}},
                {100, {par("MF", "70"), par("MI", "9"), par("#", "4"), par("MF", "71")}},
            };
        if (family != Family::Simulator) {
            auto ascii = [](const char* port) {
                return QList<compiler::TParametre>{par("MW", "80"), par("#", "32"), par("MB", "4"), par("MB", "3"),
                                                   par("MB", "2"), par("MB", "1"), par("#", "13"), par("#", "1"),
                                                   par("#", "8"), par("#", "1"), par("#", "9600"), par("#", port)};
            };
            auto request = [](const char* port, const char* local, const char* address, const char* remote,
                              const char* count) {
                return QList<compiler::TParametre>{par("#", count), par("#", remote), par(local, address), par("#", "17"),
                                                   par("#", port)};
            };
            more += QList<std::pair<int, QList<compiler::TParametre>>>{
                {39, {par("#", "1"), par("#", "8"), par("#", "0"), par("#", "9600"), par("MI", "3"), par("#", "1")}},
                {55, {par("#", "2"), par("#", "7"), par("#", "2"), par("#", "19200"), par("#", "2")}},
                {45, ascii("1")},
                {45, ascii("2")},
                {56, request("2", "MB", "400", "0", "20")},
                {56, request("2", "MW", "50", "100040", "4")},
                {57, request("2", "MB", "500", "16", "9")},
                {57, request("2", "MB", "520", "32", "16")},
                {57, request("2", "MB", "540", "48", "1")},
                {57, request("2", "MW", "60", "40", "3")},
                {57, request("2", "MW", "70", "44", "1")},
                {34, {par("#", "0"), par("MI", "2"), par("#", "500")}},
                {34, {par("#", "1"), par("#", "20"), par("MI", "3")}},
                {35, {par("#", "0")}},
                {40, {par("MI", "7"), par("#", "24"), par("#", "12"), par("#", "31"), par("#", "0"), par("SI", "1"),
                      par("MI", "1")}},
                {41, {par("MI", "9"), par("MB", "5"), par("MI", "8"), par("#", "100"), par("MB", "4"), par("#", "4"),
                      par("#", "10")}},
                {42, {}},
                {62, {par("QP", "30"), par("#", "2"), par("#", "1"), par("MI", "4")}},
                {62, {par("MB", "600"), par("#", "3"), par("#", "0"), par("MW", "2")}},
                {63, {par("#", "0"), par("MW", "90"), par("#", "2"), par("#", "0"), par("MI", "6")}},
                {78, {par("MI", "80"), par("#", "4"), par("#", "1"), par("MW", "100")}},
                {78, {par("MI", "81"), par("#", "2"), par("#", "0"), par("MW", "110")}},
            };
        }
        highSpeed(family, more);
        for (const auto& o : more) {
            el(KId, o.first, o.second);
            gen().KosulCompile(QStringLiteral("((_1_)):%1").arg(KId));
            ++KId;
        }
        // The alert, e-mail, C macro and serial send kinds, two of each on one condition.
        const QList<compiler::InstructionText> mail = {
            {1, QStringLiteral("a@b.c")}, {2, QString::fromUtf8("Sıcaklık")},
            {3, QStringLiteral("Level MI[12] and MW[3], TM[1] TV[2] SB[3] 100%")}};
        const QList<compiler::InstructionText> plainMail = {{1, "x@y"}, {2, "s"}, {3, "no values"}};
        const QList<compiler::InstructionText> macro = {{1, "MI[3] = MI[3] + 1;\r\n/* a\r\n comment */ MW[1] = 2;"}};
        const QList<compiler::InstructionText> lines = {{1, QString::fromUtf8("A\"?\\%\r\nğ??=")}, {2, "line two"}};
        const QList<compiler::MessageVariable> variables = {
            variable(0, "MB", "3", 1, 10, 3, 1), variable(1, "MI", "4", 2, 1, 6, 2), variable(2, "MW", "5", 2, 8, 7, 3)};
        const QList<compiler::MessageFormatRow> formats = {format(1, 0, 0, "OFF"), format(1, 1, 0, "ON"),
                                                           format(2, 0, 0, "03121"), format(3, 0, 1, "IDLE"),
                                                           format(3, 0, 2, "RUNNING")};
        for (int twice = 0; twice < 2; ++twice) {
            QList<compiler::GeneratorElement> texts = {
                {71, {par("MI", "3")}},
                {72, {}, mail},
                {72, {}, plainMail},
                {75, {}, macro},
                {79, {par("#", "10"), par("MW", "4"), par("#", "2")}},
                {79, {par("MI", "1"), par("MB", "7"), par("#", "1")}},
            };
            // Only the older family has the serial message table.
            if (family == Family::Older)
                texts += QList<compiler::GeneratorElement>{
                    {80, {par("#", "20"), par("MI", "7"), par("#", "1")}, lines, variables, formats},
                    {80, {par("#", "12"), par("#", "1"), par("#", "2")}, lines},
                };
            for (const compiler::GeneratorElement& e : texts) {
                gen().addElement(KId, e);
                gen().KosulCompile(QStringLiteral("((_1_)):%1").arg(KId));
                ++KId;
            }
        }
        ASSERT_TRUE(errors.empty()) << errorTexts().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(flags.timersUsed);
    }

    // The high-speed outputs and counters. The encoders and the input counters claim the same
    // hardware, so a program holds one or the other (`inputCounters`); the software pulse
    // output is written for every family.
    bool inputCounters = false;
    void highSpeed(Family family, QList<std::pair<int, QList<compiler::TParametre>>>& more) const
    {
        using List = QList<std::pair<int, QList<compiler::TParametre>>>;
        more += List{{94, {par("QP", "40"), par("MI", "41"), par("#", "10"), par("#", "250"), par("#", "1000")}}};
        if (family == Family::Simulator)
            return;
        const bool newer = family == Family::Newer;
        auto train = [](const char* channel) {
            return QList<compiler::TParametre>{par("MI", "1"), par("#", "1000"), par("MI", "2"), par("#", "0"),
                                               par("#", "5"), par("MI", "3"), par("#", channel)};
        };
        more += List{
            {82, train("0")},
            {82, train("0")},
            {82, train("1")},
            {83, {par("MI", "4"), par("#", "500"), par("#", "1")}},
            {93, {par("#", "0")}},
            {86, {par("#", "100"), par("#", "1"), par("QP", "5"), par("MI", "6"), par("#", "0")}},
            {86, {par("MI", "7"), par("#", "0"), par("MB", "8"), par("#", "50"), par("#", "2")}},
            {87, {par("#", "100"), par("#", "1"), par("QP", "6"), par("MI", "6"), par("#", "1")}},
            {87, {par("#", "100"), par("#", "0"), par("QP", "7"), par("MI", "6"), par("#", "2")}},
            {89, {par("MI", "14")}},
            {97, {par("#", "0")}},
            {98, {par("MI", "14")}},
            {90, {par("MI", "15")}},
            {91, {par("#", "0")}},
        };
        if (newer)
            more += List{{82, train("2")}, {83, {par("#", "200"), par("MI", "5"), par("#", "2")}}, {93, {par("#", "2")}},
                         {99, {par("MI", "15")}}};
        if (!inputCounters) {
            more += List{{88, {par("MI", "10"), par("MB", "11"), par("MI", "12"), par("MB", "13")}},
                         {95, {par("MI", "16"), par("MB", "17"), par("MI", "18"), par("#", "1")}},
                         {96, {par("MI", "19"), par("MB", "20"), par("MI", "21"), par("MB", "13")}}};
            return;
        }
        // Without the encoder set-up of the other program, whose claim refuses them.
        for (qsizetype i = more.size() - 1; i >= 0; --i)
            if (more[i].first == 41 || more[i].first == 42)
                more.removeAt(i);
        if (newer)
            more += List{{92, {par("MI", "23"), par("MI", "24"), par("#", "0")}},
                         {92, {par("MI", "25"), par("MI", "26"), par("#", "4")}},
                         {92, {par("MI", "27"), par("MI", "28"), par("#", "7")}}};
        else
            more += List{{69, {par("MB", "20"), par("MI", "21"), par("MI", "22"), par("#", "0")}},
                         {69, {par("MB", "21"), par("MI", "23"), par("MI", "24"), par("#", "1")}},
                         {92, {par("MI", "25"), par("MI", "26"), par("#", "1")}}};
    }

    // The statements in a scan function as the build puts them: the first-scan lines, the
    // elements' main code, the timer block, the optimised statements, the end block, and the
    // instructions' procedures where the family has them.
    QString frame(Family family, const QStringList& statements) const
    {
        QStringList c;
        if (family == Family::Newer) {
            c << "#include \"plc_family_new.h\"" << "int app_init(void){" << " I32 params[20];" << lists.initCode
              << " return 1;" << "}" << "void FBNUM1();" << "void FBNUM2();" << "int app_proc(void){"
              << " I32 params[20];" << " (void)params;";
        } else {
            c << (family == Family::Older ? "#include \"plc_family_old.h\"" : "#include \"plc_sim.h\"")
              << "jmp_buf buf;" << "void app_scan(void)" << "{" << "struct tm  tm1;" << "(void)tm1;";
        }
        c << "if (SB[0])" << "{" << lists.firstScan << "}" << lists.mainCode << lists.timerList;
        if (flags.timersUsed)
            c << "}";
        c << compiler::kOptimizeStart << statements << compiler::kConstantSection << "if (1) //Son Blok" << "{"
          << lists.endBlock << "}";
        if (family == Family::Newer)
            c << "return 0;" << "}";
        else
            c << "goto altpass;" << "FBNUM1: longjmp(buf, 1);" << "FBNUM2: longjmp(buf, 1);" << "altpass: ;" << "}";
        c = compiler::Coptimize(c);
        const bool placed = family == Family::Newer ? compiler::KomutAltProgramlarEkleNewPLC(c, lists)
                                                    : compiler::KomutAltProgramlarEkle(c, lists, flags);
        EXPECT_TRUE(placed);
        return c.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }

    // Compiles `source` with -c; the compiler's messages on failure.
    static std::pair<bool, QString> compile(const Compiler& compiler, Family family, const QString& source)
    {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("demo.c")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(source.toUtf8());
        f.close();
        const QString include =
            QDir(shippedFolder()).filePath(family == Family::Simulator ? QStringLiteral("comp_sim") : QStringLiteral("comp_lib"));
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(compiler.program, QStringList(compiler.flags) << QStringLiteral("-I") + include << QStringLiteral("-c")
                                                               << QStringLiteral("-o") << QStringLiteral("demo.o")
                                                               << QStringLiteral("demo.c"));
        p.waitForFinished(60000);
        return {p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, QString::fromUtf8(p.readAll())};
    }

    static QString find(const QString& name) { return QStandardPaths::findExecutable(name); }

    // The family's own compiler line, and the host compiler.
    static QList<Compiler> compilers(Family family)
    {
        QList<Compiler> out;
        const QString arm = find(QStringLiteral("arm-none-eabi-gcc"));
        const QString host = find(QStringLiteral("gcc"));
        if (family == Family::Older && !arm.isEmpty())
            out << Compiler{arm, QStringLiteral("-mcpu=cortex-m3 -mthumb -Os -nostartfiles -fpic -ffreestanding -std=c99 -W -Wall")
                                     .split(QLatin1Char(' '))};
        if (family == Family::Newer && !arm.isEmpty())
            out << Compiler{arm, QStringLiteral("-O1 -Wall -std=gnu99 -fmessage-length=0 -fsingle-precision-constant "
                                                "-mcpu=cortex-m4 -mthumb -mfloat-abi=hard -mfpu=fpv4-sp-d16")
                                     .split(QLatin1Char(' '))};
        if (!host.isEmpty())
            out << Compiler{host, family == Family::Newer
                                      ? QStringLiteral("-Wall -std=gnu99").split(QLatin1Char(' '))
                                      : QStringLiteral("-W -Wall -ansi -pedantic -std=c99 -D LOG_ENABLE").split(QLatin1Char(' '))};
        return out;
    }

    void check(Family family)
    {
        const QList<Compiler> list = compilers(family);
        if (list.isEmpty())
            GTEST_SKIP() << "no C compiler";
        program(family);
        if (HasFatalFailure())
            return;
        for (const Compiler& c : list) {
            // The check itself must see a fault: an empty condition does not compile.
            const auto broken = compile(c, family, frame(family, {" ", "if ((MB[1])&&())", "{", "}", "else", "{", "};"}));
            EXPECT_FALSE(broken.first) << c.program.toStdString();
            const auto r = compile(c, family, frame(family, lists.statements));
            EXPECT_TRUE(r.first) << c.program.toStdString() << "\n" << r.second.toStdString() << "\n"
                                 << frame(family, lists.statements).toStdString();
            // The newer family's code is written as its firmware header declares it (the
            // host compiler's 64-bit pointer casts aside).
            if (family == Family::Newer && c.program.contains(QStringLiteral("arm-none-eabi"))) {
                EXPECT_FALSE(r.second.contains(QStringLiteral("warning:"))) << c.program.toStdString() << "\n"
                                                                            << r.second.toStdString();
            }
        }
        if (list.size() < 2 && family != Family::Simulator)
            GTEST_SKIP() << "arm-none-eabi-gcc is missing";
    }
};

TEST_F(CompileCheck, OlderFamily) { check(Family::Older); }
TEST_F(CompileCheck, NewerFamily) { check(Family::Newer); }
TEST_F(CompileCheck, Simulator) { check(Family::Simulator); }
TEST_F(CompileCheck, OlderFamilyInputCounters)
{
    inputCounters = true;
    check(Family::Older);
}
TEST_F(CompileCheck, NewerFamilyInputCounters)
{
    inputCounters = true;
    check(Family::Newer);
}

} // namespace

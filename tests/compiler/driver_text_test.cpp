// Real builds of projects with the e-mail, C macro, alert and serial send instructions: the
// texts come from the project's rows, both families compile and link, the serial text
// message runs on the host against the firmware harness, and a C macro runs in the
// simulator.

#include "BuildFixture.h"
#include "DriverFixture.h"
#include "ControllerBuild.h"
#include "HostRunner.h"
#include "compiler/BuildDriver.h"
#include "platform/prompts/ScriptedPrompts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

using namespace testsupport;

namespace {

class TextBuildTest : public BuildTest {
protected:
    platform::ScriptedPrompts prompts;
    QTemporaryDir programFolder;
    int row = 0;

    // A box in cell 1 of the next row, driven by input IP[enable]; P in P1-first order as
    // (area, address) pairs.
    int box(int kid, const QList<std::pair<const char*, const char*>>& P, int enable = 0)
    {
        const int k = row++;
        const int contact = dm->YeniKyt(mainKey, 0, NO, cellX(0), cellY(k));
        dm->D1.exec(QStringLiteral("UPDATE KontakParList SET Opr='IP', Oprid=4, AdresStr='%1' WHERE KeyKontId=%2")
                        .arg(enable)
                        .arg(contact));
        const int KId = dm->YeniKyt(mainKey, 0, kid, cellX(1), cellY(k));
        db::Query rows(dm->D1, QStringLiteral("SELECT KeyprmtId FROM KontakParList WHERE KeyKontId = ? "
                                              "ORDER BY KeyprmtId DESC"));
        rows.open({KId});
        EXPECT_EQ(rows.recordCount(), int(P.size())) << kid;
        for (int i = 0; i < P.size() && i < rows.recordCount(); ++i) {
            const QString area = QString::fromUtf8(P[i].first);
            const int id = area == "#" ? 999 : area == "MI" ? 1 : area == "MW" ? 11 : area == "MB" ? 5 : 0;
            dm->DBParUpdate(KId, rows.rows()[i].value(QStringLiteral("KeyprmtId")).toInt(),
                            QString::fromUtf8(P[i].second), area, id);
        }
        return KId;
    }
    void text(int KId, int adres, int used, const QString& description, const QString& cpumodel = {},
              int oprid = 0)
    {
        dm->D1.insert(QStringLiteral("OPRDESCLISTE"),
                      {"OPR", "ADRES", "OPRTIPID", "USED", "DESCRIPTION", "CPUMODEL", "OPRID"},
                      {QString(""), adres, KId, used, description, cpumodel, oprid});
    }
    void variable(int KId, int kind, const QString& opr, const QString& address, int oprid, int number)
    {
        dm->D1.insert(QStringLiteral("KontakParList"), {"KeyKontId", "KeyprmtId", "Opr", "AdresStr", "Adres", "Oprid", "KPageNo"},
                      {99999, kind, opr, address, KId, oprid, 5000 + number});
    }
    compiler::BuildOutcome build(int kind, int revision)
    {
        compiler::BuildOutcome r = expectBuilt(*dm, prompts, buildSetup(product, programFolder.path(), revision), kind);
        if (r.result != 1) {
            QFile f(QStringLiteral("/tmp/i21/demo.c"));
            if (f.open(QIODevice::WriteOnly))
                f.write(r.programText.join('\n').toUtf8());
        }
        return r;
    }
    static bool armMissing() { return !haveCrossCompiler(); }

    // The serial text message of 20 columns on port 1, the line chosen by MI 7, with its
    // three kinds of variable on line 2.
    int serialMessage()
    {
        const int KId = box(80, {{"#", "20"}, {"MI", "7"}, {"#", "1"}});
        text(KId, 99999, 1, QString::fromUtf8("A\r\"??=\\%ğ"));
        text(KId, 99999, 2, QStringLiteral("abcdefghijklmnopqrst"));
        variable(KId, 0, QStringLiteral("MB02001003"), QStringLiteral("3"), 5, 1);
        variable(KId, 1, QStringLiteral("MI02005006"), QStringLiteral("4"), 1, 2);
        variable(KId, 2, QStringLiteral("MW02012007"), QStringLiteral("5"), 11, 3);
        text(KId, 99998, 0, QStringLiteral("OFF"), QStringLiteral("5001"));
        text(KId, 99998, 1, QStringLiteral("ON"), QStringLiteral("5001"));
        text(KId, 99998, 0, QStringLiteral("03121"), QStringLiteral("5002"));
        text(KId, 99998, 0, QStringLiteral("IDLE"), QStringLiteral("5003"), 1);
        text(KId, 99998, 0, QStringLiteral("RUNNING"), QStringLiteral("5003"), 2);
        return KId;
    }
};

// A project with every one of these kinds builds, compiles and links for both families.
TEST_F(TextBuildTest, EveryKindBuildsForBothFamilies)
{
    if (armMissing())
        GTEST_SKIP() << "arm-none-eabi-gcc is missing";
    box(71, {{"MI", "3"}});
    const int mail = box(72, {});
    text(mail, 99999, 1, QStringLiteral("plant@example.com"));
    text(mail, 99999, 2, QString::fromUtf8("Sıcaklık"));
    text(mail, 99999, 3, QStringLiteral("Level MI[12] and MW[3]: 100%"));
    const int macro = box(75, {});
    text(macro, 99999, 1, QStringLiteral("MI[3] = MI[3] + 1;\r\n/* two\r\n lines */"));
    box(79, {{"#", "10"}, {"MW", "4"}, {"#", "2"}});
    const int message = serialMessage();
    for (const int revision : {273, 280, 550}) {
        SCOPED_TRACE(revision);
        if (revision == 550) // the newer family has no serial message table
            dm->D1.exec(QStringLiteral("DELETE FROM KontakLayout WHERE Ky = (SELECT Ky FROM KontakLayout WHERE KId = %1)")
                            .arg(message));
        const compiler::BuildOutcome r = build(0, revision);
        ASSERT_EQ(r.result, 1);
        EXPECT_FALSE(r.programImage.isEmpty());
        EXPECT_TRUE(r.SaatGerekli);
        // One countdown of the mail delay in the whole program.
        EXPECT_EQ(r.programText.filter(QStringLiteral("MailDelay)--;")).size(), revision == 550 ? 0 : 1);
        EXPECT_EQ(r.programText.filter(QStringLiteral("  MailDelay--;")).size(), revision == 550 ? 1 : 0);
        EXPECT_TRUE(r.programText.contains(QStringLiteral("MI[3] = MI[3] + 1;\n/* two\n lines */")));
    }
}

class TextHostRunTest : public TextBuildTest {
protected:
    void SetUp() override
    {
        TextBuildTest::SetUp();
        if (const char* missing = hostRunMissing())
            GTEST_SKIP() << missing;
    }
};

// A message that the printf cuts at the buffer's end: the request's length bytes and its
// size name what was written, never bytes past the 1024-byte buffer, in both families.
TEST_F(TextHostRunTest, MailCutAtTheBufferEndKeepsItsSizeInside)
{
    const int mail = box(72, {});
    text(mail, 99999, 1, QString(350, QLatin1Char('r')));
    text(mail, 99999, 2, QString(350, QLatin1Char('s')));
    QString message;
    for (int i = 0; i < 50; ++i)
        message += QStringLiteral("MI[1]");
    text(mail, 99999, 3, message); // 50 values of 11 characters: 550 bytes after the 707 of the header
    for (const int revision : {280, 550}) {
        SCOPED_TRACE(revision);
        const compiler::BuildOutcome r = build(0, revision);
        ASSERT_EQ(r.result, 1);
        const QString size = revision == 550 ? QStringLiteral("REMXSize, REMXBuffer[705], REMXBuffer[706]")
                                             : QStringLiteral("osapi->REMXSize, osapi->REMXBuffer[705], osapi->REMXBuffer[706]");
        const HostRun h = runOnHost(r.programText, revision == 550, QStringLiteral(R"(
void harness_before_scan(int scan)
{
    (void)scan;
    IP[0] = 1;
    MI[1] = -2000000000;
}
void harness_report(void) { printf("SIZE %d %d %d\n", )") + size + QStringLiteral(R"(); }
)"), 2);
        ASSERT_TRUE(h.built) << h.compiler.toStdString();
        ASSERT_TRUE(h.ran) << h.output.join('\n').toStdString();
        // 1023 bytes: 707 of the header and 316 of the message, the last byte the printf's 0.
        EXPECT_EQ(linesStarting(h, QStringLiteral("SIZE")), QStringList{QStringLiteral("SIZE 1023 60 1")});
    }
}

// The bytes the serial text message sends: control characters, quotes, "\", "?" and "%" as
// typed, exactly n bytes, the three variable kinds, nothing for a line that is not there.
TEST_F(TextHostRunTest, SerialMessageSendsItsLines)
{
    serialMessage();
    const compiler::BuildOutcome r = build(0, 280);
    ASSERT_EQ(r.result, 1);
    const HostRun h = runOnHost(r.programText, false, QStringLiteral(R"(
void harness_before_scan(int scan)
{
    static const int line[] = {1, 2, 2, 3, 0, -1};
    IP[0] = 1;
    MI[7] = line[scan];
    MB[3] = scan == 1;
    MI[4] = scan == 1 ? -57 : 12345;
    MW[5] = scan == 1 ? 2 : 9;
}
void harness_report(void) {}
)"), 6);
    ASSERT_TRUE(h.built) << h.compiler.toStdString();
    ASSERT_TRUE(h.ran) << h.output.join('\n').toStdString();
    auto bytes = [](const QByteArray& text) {
        QStringList out;
        for (const char c : text)
            out << QString::number(static_cast<unsigned char>(c));
        return QStringLiteral("CALL RS232.Send count=20 data=") + out.join(',');
    };
    const QStringList sent = linesStarting(h, QStringLiteral("CALL RS232"));
    EXPECT_EQ(sent, (QStringList{bytes(QByteArray("A\r\"?" "?=\\%\xF0") + QByteArray(11, ' ')),
                                 bytes("ON d-005.7kRUNNINGst"), bytes("OFFd******k       st")}))
        << h.output.join('\n').toStdString();
}


// The C macro runs in the simulator build; the alert, e-mail and serial kinds write nothing
// there and need nothing.
TEST_F(TextBuildTest, SimulatorRunsTheCMacro)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gcc")).isEmpty())
        GTEST_SKIP() << "no host compiler";
    const int macro = box(75, {}, 1);
    text(macro, 99999, 1, QStringLiteral("MI[3] = MI[3] + 2;\r\nif (MI[3] > 1000) MI[3] = 1000;"));
    box(71, {{"MI", "3"}});
    const int mail = box(72, {});
    text(mail, 99999, 1, QStringLiteral("a@b"));
    text(mail, 99999, 2, QStringLiteral("s"));
    text(mail, 99999, 3, QStringLiteral("m"));
    box(79, {{"#", "10"}, {"MW", "4"}, {"#", "2"}});
    const compiler::BuildOutcome r = build(1, 0);
    ASSERT_EQ(r.result, 1);
    EXPECT_FALSE(r.SaatGerekli);

    testsupport::RunningSimulator sim;
    ASSERT_TRUE(sim.mapped());
    unsigned char* block = sim.raw();
    auto mi = [&](int n) {
        int32_t v;
        memcpy(&v, const_cast<const unsigned char*>(block) + 4 * n, 4);
        return v;
    };
    ASSERT_TRUE(sim.start(QDir(product.compSimDir()).filePath(QStringLiteral("demo"))));
    EXPECT_EQ(mi(3), 0);
    static_cast<volatile unsigned char*>(block)[0x2A80 + 1] = 1; // IP 1 on
    EXPECT_TRUE(waitFor([&] { return mi(3) == 1000; }, 5000)) << mi(3);
}

} // namespace

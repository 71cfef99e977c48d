// The upload: finding the project image in a reply, reading it with every length bounded,
// the password, and the rows of the new project made from it.
#include "PlcFixture.h"
#include "compiler/BuildDriver.h"
#include "compiler/ProjectImage.h"
#include "core/NewProject.h"
#include "fakeplc/FakePlc.h"
#include "plc/Upload.h"

#include <QtEndian>

namespace {

// Checks the way from a controller's reply to a project: the image is cut out of the reply, read
// into data, guarded by a password and written into the tables of a new project. The plain tests
// feed hand-made words to the parsing functions. The fixture tests fill the open project, turn it
// into an image and give that to Upload, whose host hooks lead back into the fixture. Prompts are
// scripted before the call that raises them, and a successful upload changes which project the
// helpers read.
QByteArray u16s(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values) {
        // Low byte first, so 0xABCD becomes the bytes CD AB; bits above the sixteenth are dropped.
        out.append(char(v & 0xFF));
        out.append(char((v >> 8) & 0xFF));
    }
    return out;
}

TEST(UploadImage, TrailerSearchTakesTheLastOneAndChecksBounds)
{
    // Ten words of text, four zeros and the 999 make 15 words, the 30 bytes that the trailer
    // states between 0xABCD and 0xAFBE. The trailer's own three words bring the total to 36.
    const QByteArray marker = u16s({'N', 'O', 'U', 'P', 'L', 'O', 'A', 'D', '1', ' ', 0, 0, 0, 0, 999, 0xABCD, 30, 0xAFBE});
    ASSERT_EQ(marker.size(), 36);
    // A false trailer in the program before the real one; the CRC word after it.
    const QByteArray reply = QByteArray("prog") + u16s({0xABCD, 2, 0xAFBE}) + marker + QByteArray("\x01\x02\x03\x04", 4);
    // The false trailer's length of 2 fits in the four bytes before it, so a bounds check alone
    // would accept it; a search from the front would return the wrong bytes.
    const std::optional<QByteArray> image = plc::projectImageOf(reply);
    ASSERT_TRUE(image);
    // The marker ends with its trailer, so the image handed back still includes those six bytes.
    EXPECT_TRUE(image->startsWith(marker));
    const std::optional<plc::ProjectImageData> d = plc::readProjectImage(*image);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->marker());

    EXPECT_FALSE(plc::projectImageOf(QByteArray("no trailer here at all")));
    EXPECT_FALSE(plc::projectImageOf(QByteArray(10, 'x') + u16s({0xABCD, 500, 0xAFBE}))) << "length past the start";
    EXPECT_FALSE(plc::projectImageOf(QByteArray()));

    // L and P larger than the bytes.
    QByteArray head = u16s({'a', 'b', 'c', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 3, 0, 1, 50});
    // The 14 words above and these 17 make a head of 62 bytes. Ten words of text come first, which
    // puts L at byte 20 and P at byte 22, the offsets patched below.
    for (int s = 0; s < 17; ++s)
        head += u16s({999});
    EXPECT_FALSE(plc::readProjectImage(head + QByteArray(12 * 2, '\0')));   // 3 elements, 2 there
    QByteArray pOver = head;
    pOver[20] = 0;   // L = 0
    pOver[22] = 5;   // P = 5
    // With L at 0 no element can cause the refusal; it has to come from P asking for more than the
    // 48 bytes that follow.
    EXPECT_FALSE(plc::readProjectImage(pOver + QByteArray(12 * 4, '\0')));
    EXPECT_FALSE(plc::readProjectImage(QByteArray(30, ' ')));
    // With both counts at 0 the bare head is a complete image, so the refusals of the patched
    // heads came from the counts and not from the head itself.
    pOver[22] = 0;
    EXPECT_TRUE(plc::readProjectImage(pOver));
}

TEST(UploadImage, RealsAndPasswords)
{
    // Three decimals are the minimum, and more appear when three would lose digits: 2.5 gains
    // zeros, while 0.0004 would otherwise read as 0.000.
    const std::pair<float, const char*> reals[] = {
        {2.5f, "2.500"}, {1.23456f, "1.23456"}, {0.0004f, "0.0004"}, {-1.5f, "-1.500"}, {0.0f, "0.000"}, {100.125f, "100.125"}};
    for (const auto& [v, t] : reals)
        EXPECT_EQ(plc::realText(v), QString::fromLatin1(t)) << t;
    // Short passwords are padded with spaces to ten characters, but one of eleven is not cut.
    EXPECT_EQ(plc::uploadPasswordText(QStringLiteral("abc")), QStringLiteral("abc       "));
    EXPECT_EQ(plc::uploadPasswordText(QStringLiteral("abcdefghijk")), QStringLiteral("abcdefghijk"));
    // ş is U+015F and just its low byte 0x5F is kept; with u that makes two characters, so eight
    // spaces follow.
    EXPECT_EQ(plc::uploadPasswordText(QStringLiteral("şu")), QString(QChar(0x5F)) + QStringLiteral("u        "));
}

class UploadTest : public testsupport::PlcTest {
protected:
    void SetUp() override
    {
        // The base must be set up first, because newProject() works on its data module and home
        // folder.
        PlcTest::SetUp();
        newProject(QStringLiteral("source.vrp"));
        upload = std::make_unique<plc::Upload>(*actions, dm->language, prompts, 5);
        upload->host.asksave = [this] { return saveAnswer; };
        // Only projects made through this hook are counted; the source project above is created
        // directly, so created is still 0 when a test begins.
        upload->host.newProject = [this] {
            ++created;
            newProject(QStringLiteral("uploaded.vrp"));
            return true;
        };
        // Read at each call, so that after the newProject hook the upload writes to the new
        // project and not to the source.
        upload->host.project = [this] { return dm->D1; };
        upload->host.catalogue = [this] { return dm->s1; };
        upload->host.reload = [this] { ++reloads; };
    }
    // Returns void because ASSERT_TRUE needs that. mainKey follows the latest project, so after an
    // upload it is the first key of the uploaded one.
    void newProject(const QString& name)
    {
        const core::NewProjectResult r = core::YeniProjeYap(*dm, home.file(name));
        ASSERT_TRUE(r.created);
        mainKey = r.firstKeyId;
    }
    int element(int kid, int x, int y, int key)
    {
        return dm->D1.insert(QStringLiteral("KontakLayout"),
                             {QStringLiteral("KTipID"), QStringLiteral("Kx"), QStringLiteral("Ky"), QStringLiteral("KPageNo"),
                              QStringLiteral("KnetNo")},
                             {kid, x, y, key, 1});
    }
    // Here kid is the row of the element, as returned by element(), whereas the kid argument of
    // element() itself goes into KTipID.
    void param(int kid, int pid, const QString& value, int oprid, const QString& opr)
    {
        dm->D1.insert(QStringLiteral("KontakParList"),
                      {QStringLiteral("KeyKontId"), QStringLiteral("KeyprmtId"), QStringLiteral("AdresStr"),
                       QStringLiteral("Oprid"), QStringLiteral("Opr")},
                      {kid, pid, value, oprid, opr});
    }
    // A project of two subprograms, a rack and constants; its image.
    QByteArray sourceImage(const QString& password)
    {
        dm->D1.exec(QStringLiteral("UPDATE ProjeData SET PassWord = ?, NetBoy = 7"), {password});
        const int second = dm->D1.insert(QStringLiteral("Layerlist"), {QStringLiteral("LayerAd"), QStringLiteral("Layerindex")},
                                         {QStringLiteral("Two"), 1});
        const int third = dm->D1.insert(QStringLiteral("Layerlist"), {QStringLiteral("LayerAd"), QStringLiteral("Layerindex")},
                                        {QStringLiteral("Three"), 2});
        Q_UNUSED(second);
        // insert() gives a rowid, but KPageNo refers to KeyID, so the key is looked up before an
        // element is placed on that page.
        const int keyThird = dm->D1.scalar(QStringLiteral("SELECT KeyID FROM Layerlist WHERE rowid = ?"), {third}).toInt();
        const int a = element(2, 32, 18, mainKey);
        const int b = element(40, 104, 222, keyThird);
        param(a, 1, QStringLiteral("5"), 4, QStringLiteral("IP"));
        param(b, 1, QStringLiteral("17"), 999, QStringLiteral("#"));
        param(b, 2, QStringLiteral("1.23456"), 999, QStringLiteral("#"));
        param(b, 3, QStringLiteral("2.5"), 999, QStringLiteral("#"));
        param(9999, 1, QStringLiteral("3"), 1, QStringLiteral("MI"));   // an element that is gone
        param(99999, 5001, QStringLiteral("MI 4"), 1, QStringLiteral("MI"));   // a message variable
        // Clears the rack rows that the project may start with, leaving slots 0 and 3 with a gap
        // between them.
        dm->D1.exec(QStringLiteral("DELETE FROM MODULLER"));
        dm->D1.insert(QStringLiteral("MODULLER"), {QStringLiteral("MODULID"), QStringLiteral("SLOTNO")}, {5, 0});
        dm->D1.insert(QStringLiteral("MODULLER"), {QStringLiteral("MODULID"), QStringLiteral("SLOTNO")}, {12, 3});
        return compiler::uploadimajyaz(dm->D1, true);
    }
    // Gives one string per row with its cells joined by a bar, such as 0|5; the order is whatever
    // the query's ORDER BY sets.
    QStringList rows(const QString& sql)
    {
        QStringList out;
        db::Query q(dm->D1, sql);
        q.open();
        for (; !q.eof(); q.next()) {
            QStringList cells;
            for (int i = 0; i < q.row().size(); ++i)
                cells << q.row().value(i).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    std::unique_ptr<plc::Upload> upload;
    int mainKey = -1;
    int saveAnswer = 1;
    int created = 0, reloads = 0;
};

TEST_F(UploadTest, RowsComeBackWithoutOrphansAndConstantsExact)
{
    const QByteArray image = sourceImage(QStringLiteral("abc"));
    // Taken before the upload, since afterwards the same query reads the new project.
    const QStringList layout = rows(QStringLiteral("SELECT KId, KTipID, Kx, Ky FROM KontakLayout ORDER BY KId"));
    prompts.expectInput(text(358), QStringLiteral("abc"));
    prompts.expectMessage(text(4131));
    // The bytes around the image stand for the program before it and the checksum after it, so the
    // image has to be located by its trailer.
    ASSERT_TRUE(upload->readReply(QByteArray(100, '\x11') + image + QByteArray(4, '\x22')));
    EXPECT_EQ(created, 1);
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(prompts.secretInputs(), QStringList{text(358)});
    EXPECT_EQ(rows(QStringLiteral("SELECT KId, KTipID, Kx, Ky FROM KontakLayout ORDER BY KId")), layout);
    const int key2 = dm->D1.scalar(QStringLiteral("SELECT KeyID FROM Layerlist WHERE Layerindex = 2")).toInt();
    // Keys belong to a project, so pages are compared with the new project's keys; the second
    // element must land on the subprogram with index 2, not on the empty one.
    EXPECT_EQ(rows(QStringLiteral("SELECT KPageNo FROM KontakLayout ORDER BY KId")),
              (QStringList{QString::number(mainKey), QString::number(key2)}));
    EXPECT_EQ(key2, 3);
    // Subprogram names do not travel in the image: Two and Three come back as Modul and the index
    // plus one.
    EXPECT_EQ(rows(QStringLiteral("SELECT Layerindex, LayerAd FROM Layerlist WHERE Layerindex > 0 ORDER BY Layerindex")),
              (QStringList{"1|Modul 2", "2|Modul 3"}));
    // Four of the six source parameters return, without the two that have no element. The constant
    // 2.5 takes the realText form 2.500, while 1.23456 keeps its digits.
    EXPECT_EQ(rows(QStringLiteral("SELECT KeyprmtId, AdresStr, Oprid, Opr FROM KontakParList ORDER BY rowid")),
              (QStringList{"1|5|4|IP", "1|17|999|#", "2|1.23456|999|#", "3|2.500|999|#"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT SLOTNO, MODULID FROM MODULLER ORDER BY SLOTNO")), (QStringList{"0|5", "3|12"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT NetBoy, PassWord FROM ProjeData")), QStringList{"7|abc"});
    EXPECT_TRUE(state.projectModified);
}

// A newer-family image ends with the CRC of the bytes before it; the project image is found
// before that word and the project comes back.
TEST_F(UploadTest, ImageEndingWithItsCrcWordRestoresTheProject)
{
    const QByteArray image = sourceImage(QStringLiteral("abc"));
    const QStringList layout = rows(QStringLiteral("SELECT KId, KTipID, Kx, Ky FROM KontakLayout ORDER BY KId"));
    QByteArray reply = QByteArray(100, '\x11') + image;
    reply += compiler::BuildDriver::imageCrcWord(reply);
    const std::optional<QByteArray> found = plc::projectImageOf(reply);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, image);
    prompts.expectInput(text(358), QStringLiteral("abc"));
    prompts.expectMessage(text(4131));
    ASSERT_TRUE(upload->readReply(reply));
    EXPECT_EQ(created, 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT KId, KTipID, Kx, Ky FROM KontakLayout ORDER BY KId")), layout);
    EXPECT_EQ(rows(QStringLiteral("SELECT KeyprmtId, AdresStr, Oprid, Opr FROM KontakParList ORDER BY rowid")),
              (QStringList{"1|5|4|IP", "1|17|999|#", "2|1.23456|999|#", "3|2.500|999|#"}));
}

TEST_F(UploadTest, PasswordMarkerAndSaveQuestion)
{
    const QByteArray image = sourceImage(QStringLiteral("abc"));
    const int before = dm->D1.scalar(QStringLiteral("SELECT count(*) FROM KontakLayout")).toInt();
    // The right password with one more letter must fail, so a matching beginning is not enough.
    prompts.expectInput(text(358), QStringLiteral("abcd"));
    prompts.expectMessage(text(360));
    EXPECT_FALSE(upload->uploadimajoku(image));
    prompts.expectInput(text(358), std::nullopt);
    EXPECT_FALSE(upload->uploadimajoku(image));
    saveAnswer = 0;   // Cancel at the save question
    prompts.expectInput(text(358), QStringLiteral("abc"));
    EXPECT_FALSE(upload->uploadimajoku(image));
    EXPECT_EQ(created, 0);
    EXPECT_EQ(dm->D1.scalar(QStringLiteral("SELECT count(*) FROM KontakLayout")).toInt(), before);

    prompts.expectMessage(text(519));
    // The image built with false is turned away with its own message, and no password input is
    // scripted for it.
    EXPECT_FALSE(upload->uploadimajoku(compiler::uploadimajyaz(dm->D1, false)));
    EXPECT_EQ(created, 0);
}

TEST_F(UploadTest, TurkishPasswordMatches)
{
    const QByteArray image = sourceImage(QStringLiteral("şifre"));
    prompts.expectInput(text(358), QStringLiteral("şifre"));
    prompts.expectMessage(text(4131));
    EXPECT_TRUE(upload->uploadimajoku(image));
    // The row must hold ş itself, although uploadPasswordText reduces that letter to 0x5F.
    EXPECT_EQ(dm->D1.scalar(QStringLiteral("SELECT PassWord FROM ProjeData")).toString(), QStringLiteral("şifre"));
}

// Malformed replies of the stand-in leave the open project as it was.
TEST_F(UploadTest, MalformedRepliesMakeNoProject)
{
    const QByteArray image = sourceImage(QStringLiteral("abc"));
    const QByteArray noTrailer = image.left(image.size() - 6);
    QByteArray lengthPast = image;
    // The trailer is the last six bytes, so its length word starts four from the end; set to 65535
    // it reaches far before the start of this small image.
    lengthPast[lengthPast.size() - 4] = char(0xFF);
    lengthPast[lengthPast.size() - 3] = char(0xFF);
    QByteArray lOver = image;
    // The trailer stays valid in this one and the next, so the image is found and the refusal has
    // to come from the count at byte 20 or 22.
    lOver[20] = char(200);
    QByteArray pOver = image;
    pOver[22] = char(200);
    for (const QByteArray& bad : {noTrailer, lengthPast, lOver, pOver}) {
        prompts.expectMessage(text(4132));
        EXPECT_FALSE(upload->readReply(bad));
    }
    EXPECT_EQ(created, 0);
}

TEST_F(UploadTest, ExchangeWithTheStandInAndTheLengthCap)
{
    const QByteArray image = sourceImage(QStringLiteral("abc"));
    for (const qint64 length : {qint64(-1), qint64(plc::kMaxUploadBytes) + 1}) {
        fakeplc::Options o;
        o.address = QStringLiteral("127.0.0.1");
        o.uploadLength = length;
        fakeplc::FakePlcThread plc(o);
        ASSERT_TRUE(plc.start());
        plc.call([&](fakeplc::FakePlc& p) { p.setImage(QByteArray("program") + image); });
        actions->PLCPort = QString::number(plc.commandPort());
        actions->YerelIP = QStringLiteral("127.0.0.1");
        state.connectionTarget = QStringLiteral("127.0.0.1");
        actions->password = QStringLiteral("9052");
        actions->check();
        ASSERT_EQ(actions->PLCDurum.status, 1);
        if (length < 0) {
            prompts.expectInput(text(358), QStringLiteral("abc"));
            prompts.expectMessage(text(4131));
        } else {
            prompts.expectMessage(text(4132));
        }
        upload->prgupload();
        // Shows that the command arrived in both passes, so the second refusal is due to the reply
        // and not to a failed connection.
        EXPECT_FALSE(plc.waitForLine(QStringLiteral("cmd upload")).isEmpty());
        EXPECT_EQ(created, 1);   // the over-long reply makes none
        EXPECT_FALSE(state.busy);
    }
}

} // namespace

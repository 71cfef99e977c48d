// The shipped instruction catalogue as the build made it: every kntks row checked against its
// parameter templates, pictures, texts and alternatives, so that an authoring slip in
// data/catalogue names the instruction it concerns.

#include "TempHome.h"
#include "platform/db/Database.h"

#include <QImage>
#include <QMap>
#include <QRect>
#include <QRegularExpression>
#include <QSet>

#include <set>
#include <vector>

namespace {

// One prmt row. load() fills it by position, so the order of the members must match the order of
// the values there; several are plain ints and a swap would still compile.
struct Template {
    int pid, partip, left, top, right, inout, aciklama;
    QString ops;
};

// The picture blobs of one kid, also filled by position in load(), where Rsm, RsmGreen, RsmRed and
// icon come in this order.
struct Pictures {
    QByteArray rsm, green, red, icon;
};

struct Text {
    QString caption, hint;
};

struct Catalogue {
    std::vector<db::Row> kinds;            // kntks in ascending kid
    QMap<int, std::vector<Template>> boxes; // templates per kid in ascending pid
    QMap<int, Pictures> pictures;
    QList<int> sectionCaptions;
    QSet<QString> areas;                   // oprliste OPRAD
    // The language number is the index, so slot 0 stays empty.
    QMap<int, Text> texts[3];              // [language 1, 2]
};

// Reads both databases into memory once, so that the checks below are plain map lookups. Two sort
// orders matter later: kinds by kid, which the one-cell picture check relies on, and captions by
// KeyID, whose position is the category number.
Catalogue load()
{
    Catalogue c;
    db::Database cat = db::Database::open(testsupport::shippedFolder() + QStringLiteral("/Database/bsd.str"),
                                          QStringLiteral("529164zk"));
    db::Query q(cat, QStringLiteral("SELECT * FROM kntks ORDER BY kid"));
    q.open();
    c.kinds = q.rows();
    q.setSql(QStringLiteral("SELECT * FROM prmt ORDER BY pid"));
    q.open();
    // operator[] makes the list at a kid's first template. A kid without templates gets no entry,
    // and the value(kid) lookups in the test then give an empty list.
    for (const db::Row& r : q.rows())
        c.boxes[r.asInteger(QStringLiteral("kid"))].push_back(
            {r.asInteger(QStringLiteral("pid")), r.asInteger(QStringLiteral("partip")), r.asInteger(QStringLiteral("left")),
             r.asInteger(QStringLiteral("top")), r.asInteger(QStringLiteral("right")),
             r.asInteger(QStringLiteral("par_inout_tip")), r.asInteger(QStringLiteral("aciklama_id")),
             r.asString(QStringLiteral("OPS"))});
    q.setSql(QStringLiteral("SELECT * FROM SLDB"));
    q.open();
    for (const db::Row& r : q.rows())
        c.pictures[r.asInteger(QStringLiteral("kid"))] = {r.asBlob(QStringLiteral("Rsm")), r.asBlob(QStringLiteral("RsmGreen")),
                                                         r.asBlob(QStringLiteral("RsmRed")), r.asBlob(QStringLiteral("icon"))};
    q.setSql(QStringLiteral("SELECT CaptionID FROM KomutSections ORDER BY KeyID"));
    q.open();
    for (const db::Row& r : q.rows())
        c.sectionCaptions << r.asInteger(QStringLiteral("CaptionID"));
    q.setSql(QStringLiteral("SELECT OPRAD FROM oprliste"));
    q.open();
    for (const db::Row& r : q.rows())
        c.areas << r.asString(QStringLiteral("OPRAD"));

    db::Database lang = db::Database::open(testsupport::shippedFolder() + QStringLiteral("/Database/lng.qwe"),
                                           QStringLiteral("korupe"));
    db::Query t(lang, QStringLiteral("SELECT LabelID, LangID, Caption, Hint FROM Lang"));
    t.open();
    for (const db::Row& r : t.rows()) {
        const int language = r.asInteger(QStringLiteral("LangID"));
        // Keeps the index inside the three slots; rows of another language are passed over.
        if (language == 1 || language == 2)
            c.texts[language][r.asInteger(QStringLiteral("LabelID"))] = {r.asString(QStringLiteral("Caption")),
                                                                          r.asString(QStringLiteral("Hint"))};
    }
    return c;
}

// Instruction kinds that only give a condition; every other kind with code writes an output.
const std::set<int> kConditionKinds{1, 2, 3, 8, 9, 10, 11, 12, 13, 14, 24, 25, 46};
// Kinds whose boxes are edited in a list or in an editor of their own.
const std::set<int> kListKinds{36, 72, 75, 80};

// Returns an empty string when nothing is missing. Each language yields at most one complaint,
// since a missing caption hides the check of its hint: id 40 without a caption in language 2 gives
// "caption 40 in language 2".
QString missingTexts(const Catalogue& c, int id, bool needHint)
{
    QStringList missing;
    for (int language : {1, 2}) {
        const auto it = c.texts[language].constFind(id);
        // A text of blanks only counts as missing, as does an id without a row.
        if (it == c.texts[language].cend() || it->caption.trimmed().isEmpty())
            missing << QStringLiteral("caption %1 in language %2").arg(id).arg(language);
        else if (needHint && it->hint.trimmed().isEmpty())
            missing << QStringLiteral("hint %1 in language %2").arg(id).arg(language);
    }
    return missing.join(QStringLiteral(", "));
}

// Returns an empty string for a good picture, otherwise the first fault found. The size is
// compared last because it is known only after the bytes have been decoded.
QString pictureFault(const QByteArray& bytes, QSize size)
{
    QImage img;
    if (bytes.isEmpty())
        return QStringLiteral("missing");
    if (!img.loadFromData(bytes))
        return QStringLiteral("not a picture");
    if (img.size() != size)
        return QStringLiteral("%1x%2 instead of %3x%4").arg(img.width()).arg(img.height()).arg(size.width()).arg(size.height());
    return {};
}

} // namespace

// Faults are collected with non-fatal failures, so one run lists the bad instructions together;
// only the ASSERT lines stop the test.
TEST(ShippedCatalogue, EveryInstructionIsConsistent)
{
    const Catalogue c = load();
    // With no rows the loop over the instructions would run zero times and report nothing.
    ASSERT_GE(c.kinds.size(), 90u) << "the catalogue looks empty";
    ASSERT_FALSE(c.sectionCaptions.isEmpty());
    // KSection counts from 1 while the list counts from 0, so category 1 has its caption at index
    // 0.
    for (int i = 0; i < c.sectionCaptions.size(); ++i) {
        const QString missing = missingTexts(c, c.sectionCaptions[i], false);
        EXPECT_TRUE(missing.isEmpty()) << "palette category " << i + 1 << ": " << missing.toStdString();
    }

    // Built before the main loop, because an alternative may name an instruction that comes later
    // in the list.
    QMap<int, db::Row> byKid;
    for (const db::Row& r : c.kinds)
        byKid.insert(r.asInteger(QStringLiteral("kid")), r);

    const QRegularExpression typeable(QStringLiteral("^[A-Z]{1,10}$"));
    // Accepts an empty list and "12:13:", but not "12:13", whose last kid lacks the colon.
    const QRegularExpression kidList(QStringLiteral("^(\\d+:)*$"));
    QMap<QString, int> names;
    std::vector<int> oneCellWithPictures;
    for (const db::Row& r : c.kinds) {
        const int kid = r.asInteger(QStringLiteral("kid"));
        const QString ad = r.asString(QStringLiteral("Ad"));
        const int kboy = r.asInteger(QStringLiteral("KBoy"));
        const int section = r.asInteger(QStringLiteral("KSection"));
        const int outTip = r.asInteger(QStringLiteral("OutTip"));
        const int fbTip = r.asInteger(QStringLiteral("FB_tip"));
        // 999 is the one KSection value that hides an instruction; other values must name a
        // palette category.
        const bool visible = section != 999;
        const bool withdrawn = ad == QLatin1String("iptaledildi");
        const std::vector<Template> boxes = c.boxes.value(kid);
        // Adds the instruction to the message and lets the checks go on. It holds a reference to
        // ad, so it must not outlive this turn of the loop.
        const auto fault = [kid, &ad](const QString& what) {
            ADD_FAILURE() << "kid " << kid << " (" << ad.toStdString() << "): " << what.toStdString();
        };

        if (kid < 1 || kid > 200)
            fault(QStringLiteral("kid outside 1..200"));
        if (visible && (section < 1 || section > c.sectionCaptions.size()))
            fault(QStringLiteral("KSection %1 is no palette category").arg(section));
        if (kboy < 0 || kboy > 2)
            fault(QStringLiteral("KBoy %1 makes no element").arg(kboy));
        if (withdrawn) {
            if (visible)
                fault(QStringLiteral("a withdrawn instruction is shown"));
            if (!boxes.empty())
                fault(QStringLiteral("a withdrawn instruction has templates"));
            // Leaves before the name is recorded, so several withdrawn rows can share the same
            // name.
            continue;
        }
        if (!visible)
            fault(QStringLiteral("hidden without being withdrawn"));

        // Name: typed in the palette's type-ahead, so upper-case letters and unambiguous.
        if (!typeable.match(ad).hasMatch())
            fault(QStringLiteral("name is not 1 to 10 upper-case letters A-Z"));
        if (names.contains(ad))
            fault(QStringLiteral("name also used by kid %1").arg(names.value(ad)));
        // Recorded after the check above; the other way round each name would clash with itself.
        names.insert(ad, kid);

        // Output rule of the build and the parameter style.
        const bool condition = kConditionKinds.count(kid) > 0 || kid == 5;
        if (condition && outTip == 2)
            fault(QStringLiteral("a condition kind marked as output"));
        if (!condition && outTip != 2)
            fault(QStringLiteral("OutTip %1: a code-writing kind must have OutTip 2").arg(outTip));
        if (kListKinds.count(kid) && (kboy != 0 || fbTip != 1))
            fault(QStringLiteral("must be two-cell with FB_tip 1"));
        if (fbTip != 0 && fbTip != 1)
            fault(QStringLiteral("FB_tip %1").arg(fbTip));

        // Templates.
        const int capacity = kboy == 1 ? 11 : kboy == 0 ? 31 : 0;
        // The || binds tighter than the ?:, so kids 3 and 5 must have no template at all, and the
        // capacity counts only for the other kids.
        if (kid == 3 || kid == 5 ? !boxes.empty() : int(boxes.size()) > capacity)
            fault(QStringLiteral("%1 templates, the shape holds %2").arg(boxes.size()).arg(kid == 3 || kid == 5 ? 0 : capacity));
        // KBoy 0 covers two cells and is 140 wide; the other shapes are 70 wide, and the height is
        // 100 for all.
        const QSize cell(kboy == 0 ? 140 : 70, 100);
        std::vector<QRect> shown;
        for (const Template& b : boxes) {
            const QString at = QStringLiteral("box pid %1: ").arg(b.pid);
            // "MI:MF:" splits into "MI", "MF" and an empty last part, so a valid list has at least
            // two parts.
            const QStringList areas = b.ops.split(QLatin1Char(':'));
            if (!b.ops.endsWith(QLatin1Char(':')) || areas.size() < 2)
                fault(at + QStringLiteral("OPS '%1' is not a list of areas each followed by ':'").arg(b.ops));
            // Stops one short to leave out the empty part after the last colon. "#" is accepted
            // although it need not be an area of oprliste.
            for (int i = 0; i + 1 < areas.size(); ++i)
                if (areas[i] != QLatin1String("#") && !c.areas.contains(areas[i]))
                    fault(at + QStringLiteral("unknown area '%1'").arg(areas[i]));
            if (b.partip != 1 && b.partip != 2)
                fault(at + QStringLiteral("partip %1").arg(b.partip));
            if (b.right != 0 && b.right != 1)
                fault(at + QStringLiteral("right %1").arg(b.right));
            if (b.inout < 0 || b.inout > 3)
                fault(at + QStringLiteral("par_inout_tip %1").arg(b.inout));
            const QString missing = missingTexts(c, b.aciklama, false);
            if (!missing.isEmpty())
                fault(at + missing);
            // The box with its texts inside the element: with right 0 the live value starts one
            // pixel above the box and the operand text ends 31 below it, with right 1 the frame
            // reaches 34 below; the hit region is 52 wide.
            const QRect box = b.right == 1 ? QRect(b.left - 1, b.top, 49, 35) : QRect(b.left - 1, b.top - 1, 49, 32);
            // In a 70 wide element left may run from 1 to 18: the frame starts at left - 1, and 18
            // + 52 = 70. With right 0 top may run from 1 to 69, with right 1 from 0 to 65.
            if (!QRect(QPoint(0, 0), cell).contains(box) || b.left + 52 > cell.width())
                fault(at + QStringLiteral("at (%1, %2) outside the %3x%4 element").arg(b.left).arg(b.top).arg(cell.width()).arg(cell.height()));
            // Boxes with par_inout_tip 2 or 3 are not drawn on a two-cell element. They skip the
            // overlap check, but the position check above still applies to them.
            const bool hidden = kboy == 0 && b.inout >= 2;
            if (hidden && fbTip != 1)
                fault(at + QStringLiteral("hidden on an element whose boxes are asked one by one"));
            if (!hidden) {
                // Comparing with the boxes already accepted covers each pair once. Boxes in one
                // row whose left values differ by 49 touch without overlapping.
                for (const QRect& other : shown)
                    if (other.intersects(box))
                        fault(at + QStringLiteral("overlaps another box"));
                shown.push_back(box);
            }
        }

        // Texts of the palette, the picker and the error grid.
        const QString missing = missingTexts(c, r.asInteger(QStringLiteral("Adid")), true);
        if (!missing.isEmpty())
            fault(QStringLiteral("Adid: ") + missing);

        // Pictures: every visible instruction, the symbols in the size of its shape.
        if (!c.pictures.contains(kid)) {
            fault(QStringLiteral("no SLDB row"));
        } else {
            const Pictures& p = c.pictures.value(kid);
            if (const QString f = pictureFault(p.icon, QSize(24, 24)); !f.isEmpty())
                fault(QStringLiteral("icon ") + f);
            // KBoy 2 has no symbols to draw, so only its icon is checked.
            if (kboy != 2) {
                for (const auto& [bytes, what] : std::initializer_list<std::pair<QByteArray, const char*>>{
                         {p.rsm, "Rsm"}, {p.green, "RsmGreen"}, {p.red, "RsmRed"}})
                    if (const QString f = pictureFault(bytes, cell); !f.isEmpty())
                        fault(QString::fromLatin1(what) + QLatin1Char(' ') + f);
                // Counted when the SLDB row exists, even if one of its pictures was reported as
                // faulty.
                if (kboy == 1)
                    oneCellWithPictures.push_back(kid);
            }
        }

        // Alternatives: replacement keeps the boxes by position, so equal shape and box count.
        const QString alt = r.asString(QStringLiteral("AlternatifK"));
        if (!kidList.match(alt).hasMatch())
            fault(QStringLiteral("AlternatifK '%1' is not kids each followed by ':'").arg(alt));
        for (const QString& s : alt.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
            // Text that is no number becomes 0 and is then reported below, as long as the
            // catalogue has no kid 0.
            const int other = s.toInt();
            if (other == kid || !byKid.contains(other)) {
                fault(QStringLiteral("alternative %1 is no other instruction").arg(other));
                // Without a row for the other instruction there is nothing to compare.
                continue;
            }
            const db::Row& o = byKid.value(other);
            // KBoy and the number of templates must agree; what the boxes accept is not compared.
            if (o.asInteger(QStringLiteral("KBoy")) != kboy || c.boxes.value(other).size() != boxes.size())
                fault(QStringLiteral("alternative %1 differs in size or template count").arg(other));
        }
    }

    // Links and the one-cell picture numbering: a horizontal link is inserted with picture 2,
    // so exactly kids 1 and 2 have one-cell pictures before it.
    ASSERT_TRUE(byKid.contains(3) && byKid.contains(5));
    EXPECT_EQ(byKid.value(3).asInteger(QStringLiteral("KBoy")), 1);
    EXPECT_EQ(byKid.value(5).asInteger(QStringLiteral("KBoy")), 2);
    std::vector<int> below3;
    for (int kid : oneCellWithPictures)
        if (kid < 3)
            below3.push_back(kid);
    // The pictures are numbered from 0 in ascending kid: kid 1 is 0, kid 2 is 1, and so kid 3 is
    // 2. The comparison also depends on that order, which comes from the sorted query in load().
    EXPECT_EQ(below3, (std::vector<int>{1, 2})) << "one-cell picture of kid 3 must be number 2";
    EXPECT_FALSE(byKid.contains(0)) << "kid 0 rows are removed before a build";
}

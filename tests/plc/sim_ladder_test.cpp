// The ladder's live boxes from the simulator: the band, constants, the element states.
#include "ladder/LadderShapes.h"
#include "plc/SimLadder.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/canvas/Layer.h"

#include <gtest/gtest.h>

namespace {

// Builds a contact 100 units high with one filled box and puts it on the layer. Oprid is the area
// and AdresStr the element that the value hook is asked for: "IP", 4, "3" leads to value(4, 3).
// The returned pointer is for looking at the shape; the tests never delete it.
ladder::TSCDKontakShort* contact(canvas::Layer& layer, int kid, double top, const char* opr, int oprid, const char* adres)
{
    auto* e = new ladder::TSCDKontakShort;
    e->KTipID = kid;
    e->setBounds(10, top, 80, top + 100);
    e->setParSayisi(1);
    e->box(0).Opr = opr;
    e->box(0).Oprid = oprid;
    e->box(0).AdresStr = adres;
    layer.addShape(e);
    return e;
}

// Runs one canvas through refresh, scrolling, stopping and clearing. The steps build on each
// other: values left in boxes outside the band by one step are what a later step checks.
TEST(SimLadder, BandConstantsAndStates)
{
    canvas::DrawingCanvas canvas;
    canvas.setPageSize(720, 3000);
    canvas::Layer* layer = canvas.addLayer();
    canvas.setActiveLayer(canvas.layerCount() - 1);
    auto* inside = contact(*layer, 2, 118, "IP", 4, "3");
    auto* above = contact(*layer, 2, 0, "IP", 4, "3");      // top edge not strictly inside
    auto* below = contact(*layer, 2, 800, "IP", 4, "3");    // past the 700-pixel band
    // A comparison of the constant 5 with MI 7. Box 0 holds the number itself in AdresStr, so
    // there is nothing to look up for it.
    auto* constant = contact(*layer, 8, 218, "#", 999, "5");
    constant->setParSayisi(2);
    constant->box(1).Opr = "MI";
    constant->box(1).Oprid = 1;
    constant->box(1).AdresStr = "7";
    // Marks left on purpose: "old" must be wiped, because a constant shows no value, and "keep"
    // must survive, because its contact lies outside the band.
    constant->box(0).LinkDeger = "old";
    below->box(0).LinkDeger = "keep";

    plc::LadderLinkHooks hooks;
    // Counts lookups. The first refresh needs exactly two, IP 3 and MI 7; the constant and the two
    // contacts outside the band must cause none.
    int reads = 0;
    hooks.value = [&](int area, int element) {
        ++reads;
        if (area == 4 && element == 3)
            return QStringLiteral("1");
        if (area == 1 && element == 7)
            return QStringLiteral("5");
        // 24 characters, four more than a box keeps. It is reached once a box asks for an element
        // other than the two above.
        return QStringLiteral("123456789012345678901234");
    };
    ASSERT_EQ(canvas.activeLayer(), layer);
    ASSERT_EQ(canvas.verticalPosition(), 0);
    // With the position at 0 the band runs from 0 to 700, so only the contacts with their tops at
    // 118 and 218 count. If this fails, the checks after it mean nothing.
    ASSERT_EQ(plc::visibleElements(*layer, 0).size(), 2u);
    plc::PLCLinkTazele_window3(canvas, true, hooks);
    EXPECT_EQ(inside->box(0).LinkDeger.str(), "1");
    EXPECT_TRUE(inside->LinkAktif);
    EXPECT_TRUE(inside->LinkDurum) << "kind 2 with 1";
    EXPECT_FALSE(above->LinkAktif);
    EXPECT_EQ(below->box(0).LinkDeger.str(), "keep") << "outside the band: untouched";
    EXPECT_TRUE(constant->box(0).LinkDeger.isEmpty()) << "a constant shows no value";
    EXPECT_EQ(constant->box(1).LinkDeger.str(), "5");
    EXPECT_TRUE(constant->LinkDurum) << "kind 8: 5 = 5";
    EXPECT_EQ(reads, 2);

    inside->box(0).AdresStr = "9";   // a value longer than the box keeps 20 characters
    plc::PLCLinkTazele_window3(canvas, true, hooks);
    EXPECT_EQ(inside->box(0).LinkDeger.str(), "12345678901234567890");

    // Scrolled down, the band follows.
    canvas.setVerticalPosition(-200);
    // The position is negative when scrolled down: -200 moves the band to 200 to 900, and the
    // contact at 800 now gets its value.
    plc::PLCLinkTazele_window3(canvas, true, hooks);
    EXPECT_EQ(below->box(0).LinkDeger.str(), "1");

    // Not simulating: the visible boxes are cleared and shown off-line.
    plc::PLCLinkTazele_window3(canvas, false, hooks);
    EXPECT_TRUE(below->box(0).LinkDeger.isEmpty());
    EXPECT_FALSE(below->LinkAktif);

    // The online link's KontakBoya, when given, is the one used.
    int painted = 0;
    // Replaces the built-in colouring while the values are still fetched by the refresh.
    hooks.kontakBoya = [&](ladder::ElementShape&) { ++painted; };
    plc::PLCLinkTazele_window3(canvas, true, hooks);
    EXPECT_GT(painted, 0);

    // Works without regard to the band. The contact at 118 was scrolled out with its 20 characters
    // still in the box, so only this call can empty it.
    plc::clearLinkValues(canvas);
    for (auto* e : {inside, above, below, constant}) {
        EXPECT_FALSE(e->LinkAktif);
        EXPECT_TRUE(e->box(0).LinkDeger.isEmpty());
    }
}

// Checks how the state follows from the link values alone, with no canvas and no band.
TEST(SimLadder, KontakBoyaByKind)
{
    // a and b are the texts of the first and second box. Text that is no number, such as "x", does
    // not switch a kind 2 contact on.
    struct Case { int kid; const char* a; const char* b; bool expected; };
    for (const Case& c : {Case{1, "0", "", true}, Case{1, "1", "", false}, Case{2, "1", "", true}, Case{8, "3", "3", true},
                          Case{9, "3", "3", false}, Case{10, "3", "2", true}, Case{11, "3", "2", false},
                          Case{12, "2.5", "2.5", true}, Case{13, "2", "1", false}, Case{2, "x", "", false}}) {
        SCOPED_TRACE(c.kid);
        ladder::TSCDKontakShort e;
        e.KTipID = c.kid;
        e.setParSayisi(2);
        e.box(0).LinkDeger = c.a;
        e.box(1).LinkDeger = c.b;
        // Starts from the opposite state, so a kind that KontakBoya left untouched would fail.
        e.LinkDurum = !c.expected;
        plc::KontakBoya(e);
        EXPECT_EQ(e.LinkDurum, c.expected);
    }
    // The limits are constants taken from AdresStr, and the value to test is the third box's
    // LinkDeger. Both ends count as inside, and 20.5 is outside, so the value is not cut to a
    // whole number before the comparison.
    ladder::TSCDKontak range;   // low 10, high 20
    range.KTipID = 14;
    range.setParSayisi(3);
    range.box(0).Opr = "#";
    range.box(0).AdresStr = "10";
    range.box(1).Opr = "#";
    range.box(1).AdresStr = "20";
    for (const auto& [value, expected] : {std::pair{"20", true}, std::pair{"20.5", false}, std::pair{"10", true}}) {
        range.box(2).LinkDeger = value;
        plc::KontakBoya(range);
        EXPECT_EQ(range.LinkDurum, expected) << value;
    }
    ladder::TSCDKontakShort other;   // another kind keeps its state
    other.KTipID = 26;
    other.LinkDurum = true;
    plc::KontakBoya(other);
    EXPECT_TRUE(other.LinkDurum);
}

} // namespace

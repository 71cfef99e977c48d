/*
 * Checks the ladder shape classes and their parameter boxes as plain objects, with no database or
 * editor behind them. Texts assigned to a box are cut to the limit of their field, and the number
 * of boxes is clamped to what the shape class can hold. The last test creates one shape of each
 * class and compares style flags, pen, brush and type identity, then checks which of them
 * asElement accepts as elements. Each test builds its own objects, so their order does not matter.
 */
#include "ladder/LadderShapes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace ladder;

namespace {

TEST(ShapesTest, BoxTextsKeepTheirFirstCharacters)
{
    struct Case {
        const char* field;
        int limit;
        std::function<void(TKontakParametre&, const QString&)> set;
        std::function<QString(const TKontakParametre&)> get;
    };
    const std::vector<Case> cases = {
        {"Opr", 10, [](auto& b, auto& s) { b.Opr = s; }, [](auto& b) { return b.Opr.str(); }},
        {"AdresStr", 128, [](auto& b, auto& s) { b.AdresStr = s; }, [](auto& b) { return b.AdresStr.str(); }},
        {"Aciklama", 100, [](auto& b, auto& s) { b.Aciklama = s; }, [](auto& b) { return b.Aciklama.str(); }},
        {"LinkDeger", 20, [](auto& b, auto& s) { b.LinkDeger = s; }, [](auto& b) { return b.LinkDeger.str(); }},
    };
    for (const Case& c : cases) {
        TKontakParametre box;
        QString longText;
        // The letters run on through the alphabet, so keeping the wrong end would show: for limit
        // 10 the text has 30 letters and must be cut to "abcdefghij".
        for (int i = 0; i < c.limit + 20; ++i)
            longText += QChar(u'a' + i % 26);
        c.set(box, longText);
        EXPECT_EQ(c.get(box), longText.left(c.limit)) << c.field;
        const QString exact = longText.left(c.limit);
        c.set(box, exact);
        EXPECT_EQ(c.get(box), exact) << c.field << " at its limit";
        // Six characters but 11 bytes in UTF-8, one more than the limit of 10 for Opr, so counting
        // bytes would cut the text there.
        c.set(box, QStringLiteral("ğüşiöç"));
        EXPECT_EQ(c.get(box), QStringLiteral("ğüşiöç")) << c.field << " counts characters, not bytes";
    }
    TKontakParametre box;
    box.Aciklama = QString(120, u'x');
    EXPECT_EQ(box.Aciklama.size(), 100);
    box.OPS = QString(300, u'y');
    EXPECT_EQ(box.OPS.size(), 300) << "OPS has no limit";
}

TEST(ShapesTest, BoxCountNeverExceedsTheClass)
{
    TSCDKontak two;
    TSCDKontakShort one;
    EXPECT_EQ(two.ParSayisi(), 0);
    two.setParSayisi(40);
    one.setParSayisi(12);
    EXPECT_EQ(two.ParSayisi(), 31);
    EXPECT_EQ(one.ParSayisi(), 11);
    one.setParSayisi(-1);
    EXPECT_EQ(one.ParSayisi(), 0);
    two.setParSayisi(3);
    EXPECT_EQ(two.ParSayisi(), 3);
}

TEST(ShapesTest, EveryClassIsARectangleMadeByCodeWithTheDefaultLook)
{
    // The checks after the loop pick shapes by index: 0 and 1 are elements, 2 is not, 4 is the
    // TSCSolRec. Keep this order when adding a class.
    std::vector<std::unique_ptr<canvas::Shape>> shapes;
    shapes.emplace_back(new TSCDKontak);
    shapes.emplace_back(new TSCDKontakShort);
    shapes.emplace_back(new TSCDDikBag);
    shapes.emplace_back(new TSCDNetwork);
    shapes.emplace_back(new TSCSolRec);
    std::vector<int> types;
    for (const auto& s : shapes) {
        EXPECT_EQ(quint32(s->styleFlags()), 0x5C00u);
        EXPECT_EQ(s->pen().color(), QColor(Qt::black));
        EXPECT_EQ(s->pen().style(), Qt::SolidLine);
        EXPECT_EQ(s->pen().width(), 1);
        EXPECT_EQ(s->brush().style(), Qt::SolidPattern);
        // Compares with the types gathered so far, so each pair of classes is checked once.
        EXPECT_EQ(std::count(types.begin(), types.end(), s->type()), 0) << "class identities are distinct";
        types.push_back(s->type());
    }
    EXPECT_NE(asElement(shapes[0].get()), nullptr);
    EXPECT_NE(asElement(shapes[1].get()), nullptr);
    EXPECT_EQ(asElement(shapes[2].get()), nullptr);
    EXPECT_EQ(static_cast<TSCSolRec*>(shapes[4].get())->SatirAralik, 102);
}

} // namespace

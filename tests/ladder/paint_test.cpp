/*
 * Paints ladder shapes into an in-memory image and checks single pixels, pixel counts or whole
 * images. The fixture builds small symbol bitmaps with known marks, render() passes the shapes in
 * order to LadderPaint on a cream page, and the tests sample the result at page coordinates. Text
 * is judged by counting blue, dark or white pixels, or by comparing two renderings, because exact
 * glyph pixels depend on the font. The later tests go through a DrawingCanvas, or paint only a
 * part of the page and require the same pixels as a full painting.
 */
#include "ladder/LadderPaint.h"
#include "ladder/LadderShapes.h"

#include "platform/canvas/DrawingCanvas.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace ladder;

namespace {

// The page is cream and not white so that white borders, white numbers and any bitmap white that
// should have been transparent stand out from it.
const QRgb kCream = qRgb(255, 251, 240);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kRed = qRgb(255, 0, 0);

// A symbol bitmap: white with one coloured 10 x 10 mark at (50, 80).
QImage symbol(int width, QColor mark)
{
    QImage img(width, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    // The mark covers x 50 to 59 and y 80 to 89. Tests sample (55, 85) inside it and (20, 85) in
    // the white, both relative to the element's top left corner.
    for (int y = 80; y < 90; ++y)
        for (int x = 50; x < 60; ++x)
            img.setPixel(x, y, mark.rgb());
    return img;
}

// Supplies the pictures that LadderPaint draws from. Each list holds a single picture, so ResimNo
// 0 is the only index that finds one.
class PaintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order is that of the picture sets: 0 near black for an offline element, 1 green for
        // online and on, 2 red for online and off.
        const QColor marks[3] = {QColor(10, 10, 10), QColor(0, 160, 0), QColor(200, 0, 0)};
        for (int s = 0; s < 3; ++s) {
            pictures.oneCell[size_t(s)] = {Picture::fromBitmap(symbol(70, marks[s]))};
            pictures.twoCell[size_t(s)] = {Picture::fromBitmap(symbol(140, marks[s]))};
        }
        QImage label(101, 14, QImage::Format_RGB32);
        label.fill(Qt::white);
        // One blue pixel is enough to find where the label picture lands; the rest is white and
        // must vanish.
        label.setPixel(5, 5, qRgb(0, 0, 200));
        pictures.label = Picture::fromBitmap(label);
    }

    // The shapes painted in order on a cream page.
    QImage render(const std::vector<const canvas::Shape*>& shapes, QSize size = {720, 400})
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(kCream);
        QPainter p(&img);
        // Later shapes cover earlier ones. With 0, 0 and 1.0 a page coordinate is also an image
        // pixel, so the tests can sample at the numbers they give to setBounds.
        for (const canvas::Shape* s : shapes)
            LadderPaint(*s, p, 0, 0, 1.0, &pictures);
        return img;
    }
    QImage render(const canvas::Shape& s) { return render(std::vector<const canvas::Shape*>{&s}); }

    // How many pixels of the rectangle satisfy the test.
    static int count(const QImage& img, QRect r, const std::function<bool(QRgb)>& test)
    {
        int n = 0;
        // QRect's bottom() and right() are the last row and column inside it, hence <=. QRect(1,
        // y, 28, 1) covers x 1 to 28.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += test(img.pixel(x, y)) ? 1 : 0;
        return n;
    }
    // The limits leave room for smoothed glyph edges. No pixel can pass both this test and isDark,
    // since one needs blue above 150 and the other below 100.
    static bool isBlue(QRgb c) { return qBlue(c) > 150 && qRed(c) < 120 && qGreen(c) < 120; }
    static bool isDark(QRgb c) { return qRed(c) < 100 && qGreen(c) < 100 && qBlue(c) < 100; }

    ElementPictures pictures;
};

TEST_F(PaintTest, FontIsLiberationSansAtPixelSizes)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(11);
    f.setBold(true);
    // QFontInfo names the font actually found, whereas QFont would only repeat the requested name.
    // If another font were substituted, the text checks below would measure the wrong glyphs.
    EXPECT_EQ(QFontInfo(f).family(), QStringLiteral("Liberation Sans"))
        << "fonts-liberation must be installed (scripts/install-deps.sh)";
}

// M is the middle of the element, (18 + 118) / 2 = 68. The stubs cover y from M - 1 to M + 2, two
// pixels wide and just outside the bounds: x 30 and 31 before Left 32, x 102 and 103 from Right
// 102 on.
TEST_F(PaintTest, WireStubsSitAtTheMiddleOnBothSides)
{
    TSCDKontakShort one;
    one.setBounds(32, 18, 102, 118); // M = 68
    TSCDKontak two;
    two.setBounds(176, 18, 316, 118);
    const QImage img = render({&one, &two});
    struct Px {
        int x, y;
        QRgb colour;
        const char* what;
    };
    const std::vector<Px> pixels = {
        {30, 67, kBlack, "left stub, top left"},
        {31, 70, kBlack, "left stub, bottom right"},
        {29, 68, kCream, "left of the left stub"},
        {30, 66, kCream, "above it"},
        {30, 71, kCream, "below it"},
        {102, 67, kBlack, "right stub"},
        {103, 70, kBlack, "right stub, bottom right"},
        {104, 68, kCream, "right of the right stub"},
        {174, 68, kBlack, "two-cell left stub"},
        {317, 70, kBlack, "two-cell right stub"},
        {318, 68, kCream, "right of it"},
        {40, 30, kCream, "the element's own fill is clear"},
    };
    for (const Px& p : pixels)
        EXPECT_EQ(img.pixel(p.x, p.y), p.colour) << p.what;
}

// LinkDurum matters only while LinkAktif is set, which is why both offline cases expect the same
// near black mark.
TEST_F(PaintTest, SymbolFollowsTheOnlineStateAndWhiteIsTransparent)
{
    struct Case {
        bool aktif, durum;
        QRgb mark;
    };
    const std::vector<Case> cases = {
        {false, false, qRgb(10, 10, 10)},
        {false, true, qRgb(10, 10, 10)},
        {true, true, qRgb(0, 160, 0)},
        {true, false, qRgb(200, 0, 0)},
    };
    for (const Case& c : cases) {
        TSCDKontakShort one;
        one.setBounds(32, 18, 102, 118);
        one.LinkAktif = c.aktif;
        one.LinkDurum = c.durum;
        TSCDKontak two;
        two.setBounds(176, 18, 316, 118);
        two.LinkAktif = c.aktif;
        two.LinkDurum = c.durum;
        const QImage img = render({&one, &two});
        // The bitmap is drawn from the element's top left corner, so the centre of the mark is at
        // Left + 55, Top + 85 for either width.
        EXPECT_EQ(img.pixel(32 + 55, 18 + 85), c.mark) << c.aktif << c.durum;
        EXPECT_EQ(img.pixel(176 + 55, 18 + 85), c.mark) << c.aktif << c.durum;
        EXPECT_EQ(img.pixel(32 + 20, 18 + 85), kCream) << "white of the bitmap";
    }

    // An index past the end of the picture list must simply draw no symbol.
    TSCDKontakShort missing;
    missing.setBounds(32, 18, 102, 118);
    missing.ResimNo = 7; // no such picture: only stubs
    EXPECT_EQ(render(missing).pixel(32 + 55, 18 + 85), kCream);
}

// A one-cell element with one box at (5, 10): bx = 37, by = 28.
struct BoxFixture {
    TSCDKontakShort e;
    // Refers to the box inside e, so e has to be declared first. A copied fixture would still
    // point at the original's box.
    TKontakParametre& box;
    BoxFixture() : box(e.Parametreler[0])
    {
        e.setBounds(32, 18, 102, 118);
        // Puts the first box in use; without a count, filled-in boxes are not painted, as the end
        // of OutputBoxesAreHiddenOnTwoCellElementsOnly shows.
        e.setParSayisi(1);
        box.left = 5;
        box.top = 10;
        box.Opr = "MI";
        box.AdresStr = "12";
    }
};

// A description or the online state brings up the frame and its green fill. Secili only turns the
// border from white to red and never makes a frame appear by itself.
TEST_F(PaintTest, BoxFrameOnlyWithADescriptionOrOnline)
{
    const QRgb green = kBoxGreen & 0xffffffff;
    struct Case {
        const char* what;
        QString description;
        bool online, marked;
        QRgb border, fill;
    };
    const std::vector<Case> cases = {
        {"no description, not online: no frame", "", false, false, kCream, kCream},
        {"edit mark alone shows nothing", "", false, true, kCream, kCream},
        {"description: white border", "Motor", false, false, kWhite, green},
        {"online without description: white border", "", true, false, kWhite, green},
        {"edit mark: red border", "Motor", false, true, kRed, green},
        {"online and marked", "", true, true, kRed, green},
    };
    for (const Case& c : cases) {
        // A new element for each case, so no description, mark or online flag carries over.
        BoxFixture f;
        f.box.Aciklama = c.description;
        f.box.Secili = c.marked;
        f.e.LinkAktif = c.online;
        const QImage img = render(f.e);
        // With bx = 37 and by = 28 the frame covers x 36 to 83 and y 28 to 50. The last two checks
        // look one pixel beyond the right and bottom edges.
        EXPECT_EQ(img.pixel(36, 33), c.border) << c.what << ": left edge (bx - 1)";
        EXPECT_EQ(img.pixel(83, 33), c.border) << c.what << ": right edge (bx + 46)";
        EXPECT_EQ(img.pixel(50, 28), c.border) << c.what << ": top edge (by)";
        EXPECT_EQ(img.pixel(38, 50), c.border) << c.what << ": bottom edge (by + 22)";
        EXPECT_EQ(img.pixel(42, 33), c.fill) << c.what << ": fill";
        EXPECT_EQ(img.pixel(84, 33), kCream) << c.what << ": bx + 47 is outside";
        EXPECT_EQ(img.pixel(38, 51), kCream) << c.what << ": by + 23 is outside";
    }
}

// With right = 1 the frame keeps its height and sits 11 pixels lower: y 39 to 61 instead of 28 to
// 50.
TEST_F(PaintTest, ReversedBoxMovesTheFrameDown)
{
    BoxFixture f;
    f.box.right = 1;
    f.box.Aciklama = "Motor";
    const QImage img = render(f.e);
    EXPECT_EQ(img.pixel(36, 28 + 5), kCream) << "nothing framed at the top";
    EXPECT_EQ(img.pixel(36, 28 + 11), kWhite) << "frame from by + 11";
    EXPECT_EQ(img.pixel(36, 28 + 33), kWhite) << "to by + 33";
    EXPECT_EQ(img.pixel(36, 28 + 34), kCream);
}

TEST_F(PaintTest, LiveValueIsBlueAboveOrBelowTheOperand)
{
    for (int right : {0, 1}) {
        BoxFixture f;
        f.box.right = right;
        f.box.LinkDeger = "8888";
        f.e.LinkAktif = true;
        const QImage img = render(f.e);
        // right = 0: value at by - 1, operand at by + 20; right = 1 the other way round.
        const QRect upper(30, 27, 60, 12), lower(30, 48, 60, 12);
        // The two areas cover y 27 to 38 and y 48 to 59, so they share no row and text in one
        // cannot count for the other.
        const QRect valueArea = right == 0 ? upper : lower;
        const QRect operandArea = right == 0 ? lower : upper;
        // A minimum count is used because the exact number of blue pixels depends on how the
        // glyphs are smoothed.
        EXPECT_GT(count(img, valueArea, isBlue), 10) << "right " << right;
        EXPECT_EQ(count(img, operandArea, isBlue), 0) << "right " << right;
        EXPECT_GT(count(img, operandArea, isDark), 10) << "the operand text, right " << right;
    }
}

// The same element is painted again after each change, so a text kept from an earlier painting
// would show up as an equal image.
TEST_F(PaintTest, ChangedTextsAreDrawnAtTheNextPaint)
{
    BoxFixture f;
    f.e.LinkAktif = true;
    f.box.LinkDeger = "1";
    const QImage one = render(f.e);
    f.box.LinkDeger = "8888";
    const QImage eights = render(f.e);
    EXPECT_NE(one, eights) << "a new live value";
    f.box.LinkDeger = "1";
    // Going back to the first value must give the first image exactly, with nothing left over from
    // the longer one.
    EXPECT_EQ(render(f.e), one);
    f.box.AdresStr = "13";
    EXPECT_NE(render(f.e), one) << "a new address";
    // The address is put back first, so that the description is the only difference from the first
    // image.
    f.box.AdresStr = "12";
    f.box.Aciklama = "Pump";
    EXPECT_NE(render(f.e), one) << "a new description";
}

// Twenty letters must look the same as their first twelve. The eleven-letter text must look
// different, which proves that the twelfth letter is really drawn.
TEST_F(PaintTest, DescriptionShowsItsFirstTwelveCharacters)
{
    BoxFixture longer, cut;
    longer.box.Aciklama = "ABCDEFGHIJKLMNOPQRST";
    cut.box.Aciklama = "ABCDEFGHIJKL";
    BoxFixture shorter;
    shorter.box.Aciklama = "ABCDEFGHIJK";
    EXPECT_EQ(render(longer.e), render(cut.e));
    EXPECT_NE(render(shorter.e), render(cut.e));
}

TEST_F(PaintTest, OutputBoxesAreHiddenOnTwoCellElementsOnly)
{
    // Both classes get the same bounds, 140 wide, so the class and not the width decides. The
    // sampled pixel (36, 33) is on the left border of box 1, at 32 + 5 - 1.
    auto framed = [&](ElementShape& e) {
        e.setBounds(32, 18, 172, 118);
        e.setParSayisi(2);
        e.box(1).left = 5;
        e.box(1).top = 10;
        e.box(1).Aciklama = "Out";
        // This value marks the box as an output, the kind a two-cell element leaves out.
        e.box(1).par_inout_tip = 2;
        return render(e).pixel(36, 33) == kWhite;
    };
    TSCDKontak two;
    TSCDKontakShort one;
    EXPECT_FALSE(framed(two));
    EXPECT_TRUE(framed(one));

    TSCDKontakShort none; // boxes filled in, none in use
    none.setBounds(32, 18, 102, 118);
    none.box(0).left = 5;
    none.box(0).top = 10;
    none.box(0).Aciklama = "Motor";
    EXPECT_EQ(render(none).pixel(36, 33), kCream);
}

TEST_F(PaintTest, RailIsGreyWithRowNumbersEveryRowPitch)
{
    // Checks the rail's pen and fill, then lists the image rows that hold some white between the
    // two side lines, that is from x 1 to 28.
    auto whiteRows = [&](int height, QSize size) {
        TSCSolRec rail;
        rail.setBounds(0, 0, 30, height);
        const QImage img = render(std::vector<const canvas::Shape*>{&rail}, size);
        EXPECT_EQ(img.pixel(15, 30), kRailGrey & 0xffffffff);
        EXPECT_EQ(img.pixel(0, 30), kBlack) << "the rail's pen";
        EXPECT_EQ(img.pixel(29, 30), kBlack) << "right edge at 29";
        EXPECT_EQ(img.pixel(30, 30), kCream);
        std::vector<int> rows;
        for (int y = 1; y < size.height(); ++y)
            if (count(img, QRect(1, y, 28, 1), [](QRgb c) { return c == kWhite; }) > 0)
                rows.push_back(y);
        return rows;
    };
    // Number n is drawn from y = 66 + 102 (n - 1): collect the first white row of each group.
    auto starts = [](const std::vector<int>& rows) {
        // A gap of more than 20 rows starts a new number. Rows of one number lie closer together,
        // while numbers are 102 apart.
        std::vector<int> s;
        for (size_t i = 0; i < rows.size(); ++i)
            if (i == 0 || rows[i] > rows[i - 1] + 20)
                s.push_back(rows[i]);
        return s;
    };
    const std::vector<int> tall = starts(whiteRows(1000, {60, 1000}));
    // Number 10 starts at 66 + 102 * 9 = 984, still inside a rail of 1000; number 11 would start
    // at 1086.
    ASSERT_EQ(tall.size(), 10u) << "numbers 1 to 10";
    for (size_t i = 0; i < tall.size(); ++i) {
        EXPECT_GE(tall[i], 66 + 102 * int(i)) << "number " << i + 1;
        // Glyphs begin a little below the top of their text line, so the first white row may come
        // up to 7 rows late.
        EXPECT_LT(tall[i], 66 + 102 * int(i) + 8) << "number " << i + 1;
    }
    // A number is drawn only if its start is less than the rail's height: 984 < 984 fails and 984
    // < 985 holds. The image is taller than the rail, so a number running past the rail's end
    // still counts.
    EXPECT_EQ(starts(whiteRows(984, {60, 1100})).size(), 9u) << "no number at d = 984 when the rail is 984 high";
    EXPECT_EQ(starts(whiteRows(985, {60, 1100})).size(), 10u) << "the tenth at d = 984 below a rail of 985";
}

TEST_F(PaintTest, LabelBandIsLightGreenWithPictureAndCaption)
{
    TSCDNetwork label;
    label.setBounds(1, 102, 700, 117);
    label.ResimX = 10;
    label.NetCaption = "Start";
    const QImage img = render(label);
    EXPECT_EQ(img.pixel(1, 102), kBlack) << "pen";
    EXPECT_EQ(img.pixel(699, 116), kBlack) << "bottom right at (699, 116)";
    EXPECT_EQ(img.pixel(700, 110), kCream);
    EXPECT_EQ(img.pixel(400, 110), kBoxGreen & 0xffffffff);
    EXPECT_EQ(img.pixel(1 + 10 + 5, 102 + 1 + 5), qRgb(0, 0, 200)) << "the label picture";
    EXPECT_EQ(img.pixel(1 + 10 + 20, 102 + 1 + 5), kBoxGreen & 0xffffffff) << "its white is transparent";
    EXPECT_GT(count(img, QRect(111, 103, 40, 13), isDark), 10) << "caption from x = Left + ResimX + 100";
    // The area covers x 50 to 104, between the picture's mark and the caption, which starts at 1 +
    // 10 + 100 = 111.
    EXPECT_EQ(count(img, QRect(50, 103, 55, 13), isDark), 0);
}

// Right and bottom bounds are exclusive: the link from 102 to 104 fills x 102 and 103, and the
// cursor ending at 390 has its right edge at 389.
TEST_F(PaintTest, LinkAndCursorArePlainRectangles)
{
    TSCDDikBag link;
    link.setBounds(102, 70, 104, 172);
    link.setBrush(QColor(Qt::black));
    canvas::Rectangle cursor;
    cursor.setBounds(320, 18, 390, 118);
    cursor.setPen(QPen(QColor(Qt::red), 1, Qt::DotLine));
    cursor.setBrush(Qt::NoBrush);
    const QImage img = render({&link, &cursor});
    EXPECT_EQ(img.pixel(102, 70), kBlack);
    EXPECT_EQ(img.pixel(103, 171), kBlack);
    EXPECT_EQ(img.pixel(104, 100), kCream);
    EXPECT_EQ(img.pixel(102, 172), kCream);
    const int dots = count(img, QRect(320, 18, 70, 1), [](QRgb c) { return c == kRed; });
    EXPECT_GT(dots, 10) << "dotted red outline";
    // The top edge is 70 pixels long, so a count of 70 would mean a solid line.
    EXPECT_LT(dots, 70) << "dotted, not solid";
    EXPECT_GT(count(img, QRect(389, 18, 1, 100), [](QRgb c) { return c == kRed; }), 10) << "right edge at x2 - 1";
    EXPECT_EQ(count(img, QRect(390, 18, 1, 100), [](QRgb c) { return c == kRed; }), 0);
    EXPECT_EQ(img.pixel(350, 60), kCream) << "no fill";
}

TEST_F(PaintTest, CanvasPaintsWithLadderPaint)
{
    canvas::DrawingCanvas view;
    // The canvas is given the address of the fixture's pictures, which outlive the local view.
    installLadderPaint(view, &pictures);
    auto* one = new TSCDKontakShort;
    one->setBounds(32, 18, 102, 118);
    view.activeLayer()->addShape(one);
    const QImage img = view.renderActiveLayerImage();
    EXPECT_EQ(img.pixel(30, 68), kBlack) << "the stub";
    EXPECT_EQ(img.pixel(32 + 55, 18 + 85), qRgb(10, 10, 10)) << "the symbol";
}

} // namespace

TEST_F(PaintTest, RailUnderAClipDrawsTheSamePixelsThere)
{
    TSCSolRec rail;
    rail.setBounds(0, 0, 30, 3000);
    const QImage whole = render(std::vector<const canvas::Shape*>{&rail}, {40, 3000});
    // Bands that cut through numbers and bands between them.
    for (const QRect band : {QRect(0, 1090, 40, 30), QRect(0, 1100, 40, 1100), QRect(0, 70, 40, 5), QRect(0, 2950, 40, 50)}) {
        // Number 11 starts at 66 + 1020 = 1086, so the band at 1090 cuts through it, and the one
        // at 70 cuts number 1, which starts at 66. The band at 2950 lies between number 29 at 2922
        // and number 30 at 3024.
        SCOPED_TRACE(band.top());
        QImage clipped(40, 3000, QImage::Format_RGB32);
        clipped.fill(kCream);
        QPainter p(&clipped);
        p.setClipRect(band);
        LadderPaint(rail, p, 0, 0, 1.0, &pictures);
        // The painter is ended before the image is read, so all drawing has reached it.
        p.end();
        EXPECT_EQ(clipped.copy(band), whole.copy(band));
    }
}

// A repaint of part of the page draws only the rail numbers there, with the same pixels as
// the whole page: onto a small device moved over the page, and in a scrolled view.
TEST_F(PaintTest, RailInAPartOfThePageDrawsTheSamePixels)
{
    TSCSolRec rail;
    rail.setBounds(0, 0, 30, 12000);
    const QImage whole = render(std::vector<const canvas::Shape*>{&rail}, {40, 12000});
    for (const int top : {0, 75, 4980, 11000}) {
        SCOPED_TRACE(top);
        QImage part(40, 1000, QImage::Format_RGB32);
        part.fill(kCream);
        QPainter p(&part);
        // Page row top becomes device row 0. With top = 75 the image begins 9 rows below the start
        // of number 1, so a number that starts above the device must still be painted where it
        // reaches in.
        p.translate(0, -top);
        LadderPaint(rail, p, 0, 0, 1.0, &pictures);
        p.end();
        EXPECT_EQ(part, whole.copy(0, top, 40, 1000));
    }

    canvas::DrawingCanvas view;
    installLadderPaint(view, &pictures);
    // Without a frame and scroll bars the viewport fills the whole 720 x 500 widget, so grabbed
    // rows match page rows one to one.
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setPageSize(720, 12000);
    auto* shown = new TSCSolRec;
    shown->setBounds(0, 0, 30, 12000);
    view.activeLayer()->addShape(shown);
    view.resize(720, 500);
    // The last position shows rows 11500 to 11999, the very end of the page.
    for (const int top : {0, 6033, 11500}) {
        SCOPED_TRACE(top);
        view.setVerticalPosition(-top);
        // If the view limited the position, the comparison below would look at the wrong rows, so
        // the test stops here.
        ASSERT_EQ(view.verticalPosition(), -top);
        // QImage treats images of different formats as unequal, so the grab is brought to the
        // format of the reference.
        const QImage grabbed = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Columns 30 to 39 lie beside the rail, so this also requires the view's page to be the
        // same cream.
        EXPECT_EQ(grabbed.copy(0, 0, 40, 500), whole.copy(0, top, 40, 500));
    }
}

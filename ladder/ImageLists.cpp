/*
 * Loads element symbols in three colours, and icons, from the catalogue into picture lists, with
 * byte maps from an element's kid to its list index. load starts from clear, finds the SLDB row
 * for each kntks row and appends to the three colour lists of one size together, so one index
 * serves all three. Pictures pass through fromBlob, which makes white transparent. painterPictures
 * copies the lists in the same order, so the map indexes hold there too.
 */
#include "ladder/ImageLists.h"

#include "platform/db/Database.h"

#include <QHash>
#include <QImage>
#include <QPainter>

#include <type_traits>

namespace ladder {

namespace {

constexpr int kMaxPictures = 256; // an index is kept in one byte

QImage whiteTransparent(const QImage& bitmap)
{
    // ARGB32 provides an alpha channel and one QRgb per pixel, so the lines can be edited in
    // place.
    QImage img = bitmap.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        // The mask ignores alpha, and only pure white is cleared: 0xfefefe stays opaque.
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0x00ffffff) == 0x00ffffff)
                line[x] = 0;
    }
    return img;
}

// The painter's form of one picture.
template <class T>
T painterPicture(const QPixmap& p)
{
    // Decided at compile time, because QPixmap has no fromBitmap and that branch would not compile
    // for it.
    if constexpr (std::is_same_v<T, QPixmap>)
        return p;
    else
        return T::fromBitmap(p.toImage());
}

template <class List>
void appendAll(List& to, const std::vector<QPixmap>& from)
{
    using T = typename List::value_type;
    to.clear();
    to.reserve(from.size());
    for (const QPixmap& p : from)
        to.push_back(painterPicture<T>(p));
}

} // namespace

// Creates a pixmap through clear, so a QGuiApplication must exist first.
ImageLists::ImageLists() { clear(); }

void ImageLists::clear()
{
    for (auto* list : {&ImgList_ShortKontaks, &ImgList_ShortKontaks_Green, &ImgList_ShortKontaks_Red,
                       &ImgList_LongKontaks, &ImgList_LongKontaks_Green, &ImgList_LongKontaks_Red, &Image_Icons})
        list->clear();
    oneCellMap.fill(0);
    twoCellMap.fill(0);
    iconMap.fill(0);
    Image1 = QPixmap::fromImage(whiteTransparent(drawLabelPicture()));
}

int ImageLists::mapped(const PictureMap& map, int kid)
{
    // 0 is also the index of the first picture; a kid outside the map and one without a picture
    // both read as 0.
    return kid >= 0 && kid < int(map.size()) ? map[size_t(kid)] : 0;
}

QPixmap ImageLists::fromBlob(const QByteArray& blob, QSize size)
{
    QImage img;
    // An empty or undecodable blob gives a transparent picture of the requested size, so the
    // parallel lists keep equal lengths.
    if (blob.isEmpty() || !img.loadFromData(blob)) {
        QImage blank(size, QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        return QPixmap::fromImage(blank);
    }
    return QPixmap::fromImage(whiteTransparent(img));
}

QImage ImageLists::drawLabelPicture()
{
    QImage img(kLabelPictureSize, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // Smoothed edges would mix in white without being pure white, and would remain as a fringe
    // once white is made transparent.
    p.setRenderHint(QPainter::Antialiasing, false);
    // A tag pointing right: body 0..84, point to 100, a hole at the left.
    const QPolygon tag({QPoint(0, 2), QPoint(84, 2), QPoint(100, 17), QPoint(84, 31), QPoint(0, 31)});
    p.setPen(QPen(QColor(64, 96, 64), 1));
    p.setBrush(QColor(kBoxGreen));
    p.drawPolygon(tag);
    // The white hole becomes transparent when clear converts the picture.
    p.setBrush(Qt::white);
    p.drawEllipse(QPoint(9, 17), 3, 3);
    p.end();
    return img;
}

void ImageLists::load(db::Database& catalogue)
{
    clear();
    db::Query pictures(catalogue, QStringLiteral("SELECT * FROM SLDB ORDER BY rowid"));
    pictures.open();
    QHash<int, int> rowOfKid; // the first SLDB row of each kid
    for (int i = 0; i < pictures.recordCount(); ++i) {
        const db::Row& r = pictures.rows()[size_t(i)];
        // Rows come in rowid order, so the first one wins for a repeated kid; rows with a NULL kid
        // are skipped.
        if (!r.isNull(QStringLiteral("kid")) && !rowOfKid.contains(r.asInteger(QStringLiteral("kid"))))
            rowOfKid.insert(r.asInteger(QStringLiteral("kid")), i);
    }
    // The order by kid fixes the indexes. If kids 3, 5 and 9 have pictures and KBoy 1, 0 and 1,
    // the one-cell indexes are 0 for 3 and 1 for 9, the two-cell index is 0 for 5, and the icons
    // are 0, 1 and 2.
    db::Query kinds(catalogue, QStringLiteral("SELECT kid, KBoy FROM kntks ORDER BY kid"));
    kinds.open();
    for (const db::Row& k : kinds.rows()) {
        const int kid = k.asInteger(QStringLiteral("kid"));
        const auto found = rowOfKid.constFind(kid);
        // A kid beyond the maps cannot be given a picture.
        if (found == rowOfKid.constEnd() || kid < 0 || kid >= int(oneCellMap.size()))
            continue;
        const db::Row& s = pictures.rows()[size_t(*found)];
        const int kboy = k.asInteger(QStringLiteral("KBoy"));
        auto addSymbols = [&](std::vector<QPixmap>& normal, std::vector<QPixmap>& green, std::vector<QPixmap>& red,
                              PictureMap& map, QSize size) {
            // Indexes 0 to 255 fit the byte; a 257th picture would wrap to 0, so it is not added.
            if (int(normal.size()) >= kMaxPictures)
                return;
            // Taken before the push, so the size equals the place the new picture gets.
            map[size_t(kid)] = quint8(normal.size());
            normal.push_back(fromBlob(s.asBlob(QStringLiteral("Rsm")), size));
            green.push_back(fromBlob(s.asBlob(QStringLiteral("RsmGreen")), size));
            red.push_back(fromBlob(s.asBlob(QStringLiteral("RsmRed")), size));
        };
        // A kind with any other KBoy gets an icon but no symbol.
        if (kboy == 1)
            addSymbols(ImgList_ShortKontaks, ImgList_ShortKontaks_Green, ImgList_ShortKontaks_Red, oneCellMap,
                       kOneCellPictureSize);
        else if (kboy == 0)
            addSymbols(ImgList_LongKontaks, ImgList_LongKontaks_Green, ImgList_LongKontaks_Red, twoCellMap,
                       kTwoCellPictureSize);
        if (int(Image_Icons.size()) < kMaxPictures) {
            iconMap[size_t(kid)] = quint8(Image_Icons.size());
            Image_Icons.push_back(fromBlob(s.asBlob(QStringLiteral("icon")), kIconSize));
        }
    }
}

ElementPictures ImageLists::painterPictures() const
{
    ElementPictures p;
    appendAll(p.oneCell[ElementPictures::Normal], ImgList_ShortKontaks);
    appendAll(p.oneCell[ElementPictures::Green], ImgList_ShortKontaks_Green);
    appendAll(p.oneCell[ElementPictures::Red], ImgList_ShortKontaks_Red);
    appendAll(p.twoCell[ElementPictures::Normal], ImgList_LongKontaks);
    appendAll(p.twoCell[ElementPictures::Green], ImgList_LongKontaks_Green);
    appendAll(p.twoCell[ElementPictures::Red], ImgList_LongKontaks_Red);
    // The label's declared type selects the conversion, as the element type does for the lists.
    p.label = painterPicture<std::decay_t<decltype(p.label)>>(Image1);
    return p;
}

} // namespace ladder

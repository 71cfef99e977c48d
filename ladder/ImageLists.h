#pragma once
// The element picture lists and the picture maps, read once from the system catalogue.
//
// Every instruction (kntks row) that has an SLDB row gets its pictures, in ascending kid:
//   KBoy 1: Rsm, RsmGreen, RsmRed into the one-cell lists (70 x 100), one-cell map[kid];
//   KBoy 0: the same into the two-cell lists (140 x 100), two-cell map[kid];
//   every kind: icon into Image_Icons (24 x 24), icon map[kid].
// A map is a byte per kid 0..255; 0 means no picture, and also the first picture of its
// list, so every instruction shown needs its pictures. White is transparent everywhere.

#include "ladder/LadderPaint.h"

#include <QPixmap>

#include <array>
#include <vector>

namespace db { class Database; }

namespace ladder {

using PictureMap = std::array<quint8, 256>;

inline constexpr QSize kOneCellPictureSize{70, 100};
inline constexpr QSize kTwoCellPictureSize{140, 100};
inline constexpr QSize kIconSize{24, 24};
inline constexpr QSize kLabelPictureSize{101, 34};

class ImageLists {
public:
    ImageLists();

    // Empties the lists and maps, then reads kntks and SLDB of the catalogue. Throws
    // db::Error when a table cannot be read.
    void load(db::Database& catalogue);
    void clear();

    // The map's value for a kid; 0 for a kid outside 0..255.
    static int mapped(const PictureMap& map, int kid);

    std::vector<QPixmap> ImgList_ShortKontaks;        // one-cell symbols
    std::vector<QPixmap> ImgList_ShortKontaks_Green;  // true in the online state
    std::vector<QPixmap> ImgList_ShortKontaks_Red;    // false in the online state
    std::vector<QPixmap> ImgList_LongKontaks;         // two-cell symbols
    std::vector<QPixmap> ImgList_LongKontaks_Green;
    std::vector<QPixmap> ImgList_LongKontaks_Red;
    std::vector<QPixmap> Image_Icons;                 // palette and picker icons
    PictureMap oneCellMap{};
    PictureMap twoCellMap{};
    PictureMap iconMap{};
    QPixmap Image1;                                   // the network label picture

    // The lists in the form the element painting takes them.
    ElementPictures painterPictures() const;

    // A catalogue bitmap with white made transparent; a blob that is no picture gives a
    // transparent picture of `size`, so that the indices of the lists stay in step.
    static QPixmap fromBlob(const QByteArray& blob, QSize size);
    // The label picture: a green tag with a frame, white around it.
    static QImage drawLabelPicture();
};

} // namespace ladder

#pragma once
// The laid-out texts of an element's parameter boxes, kept between repaints. The painter
// compares each box's texts with the ones laid out last time and lays out again only what
// changed (a live value, an operand, a description).

#include <QStaticText>
#include <QString>

#include <vector>

namespace ladder {

struct BoxTextCache {
    struct Text {
        QStaticText laid;
        int width = 0;
        bool empty = true;
    };
    struct Box {
        QString linkDeger, aciklama, opr, adresStr; // the texts laid out
        Text value, description, operand;
        bool valid = false;
    };
    std::vector<Box> boxes;
};

} // namespace ladder

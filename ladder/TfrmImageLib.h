#pragma once
// TfrmImageLib: the element-picture window, created once at start-up and never shown. It
// holds the picture lists and maps of the instruction catalogue (ImageLists) and the form
// of them that the element painting uses.

#include "ladder/ImageLists.h"

#include <QWidget>

namespace ladder {

class TfrmImageLib : public QWidget {
public:
    explicit TfrmImageLib(QWidget* parent = nullptr);

    // Opens the system catalogue at `cataloguePath` on a connection of its own, fills the
    // lists and maps and closes the connection again. Throws db::Error when the catalogue
    // cannot be opened or read; the lists are then empty.
    void FormCreate(const QString& cataloguePath, const QString& password);

    const ImageLists& lists() const { return lists_; }
    // The pictures the canvas paints with; they live as long as the window.
    const ElementPictures& pictures() const { return pictures_; }

private:
    ImageLists lists_;
    ElementPictures pictures_;
};

} // namespace ladder

#include "ladder/LadderShapes.h"

#include "ladder/BoxTextCache.h"

#include <algorithm>

namespace ladder {

ElementShape::ElementShape() = default;
ElementShape::~ElementShape() = default;

BoxTextCache& ElementShape::textCache() const
{
    if (!textCache_)
        textCache_ = std::make_unique<BoxTextCache>();
    return *textCache_;
}

void ElementShape::setParSayisi(int n)
{
    parSayisi_ = std::clamp(n, 0, boxCapacity());
    for (int i = 0; i < parSayisi_; ++i)
        box(i);
    changed();
}

QMarginsF ElementShape::paintMargins() const
{
    // Wire stubs reach 2 pixels out; box texts are centred over their box and may be wider
    // than the element.
    return {30, 4, 30, 4};
}

ElementShape* asElement(canvas::Shape* s)
{
    if (!s || (s->type() != TSCDKontak::Type && s->type() != TSCDKontakShort::Type))
        return nullptr;
    return static_cast<ElementShape*>(s);
}

const ElementShape* asElement(const canvas::Shape* s)
{
    return asElement(const_cast<canvas::Shape*>(s));
}

} // namespace ladder

#pragma once
// The ladder's live boxes while the simulator runs: every box of the elements in the
// 700-pixel band below the canvas's scroll position takes its value from a value source,
// and each element its on/off state.
//
// The state of an element is the online link's `KontakBoya`, and the main window clears the
// boxes at a stop with the online link's `PLCLinkTemizle`, as for the link.

#include "plc/OnlineLink.h"

#include <QString>

#include <functional>
#include <vector>

namespace canvas {
class DrawingCanvas;
class Layer;
class Shape;
}
namespace ladder { class ElementShape; }

namespace plc {

struct LadderLinkHooks {
    // The value text of an element of an area ("" when there is none).
    std::function<QString(int area, int element)> value;
    // Sets the element's `LinkDurum` from its box values; empty: plc::KontakBoya (the usual).
    std::function<void(ladder::ElementShape&)> kontakBoya;
};

// One refresh of the active layer (`PLCLinkTazele_window3`). Not simulating: every visible
// box empty and the element shown off-line. Simulating: constants empty, the others the
// source's value (20 characters at most), `KontakBoya`, `LinkAktif` true. Elements outside
// the band are not touched.
void PLCLinkTazele_window3(canvas::DrawingCanvas& canvas, bool simulating, const LadderLinkHooks& hooks);

// Every box of every element of every layer empty and shown off-line (`PLCLinkTemizle`).
void clearLinkValues(canvas::DrawingCanvas& canvas);

} // namespace plc

/*
 * Keeps the values and on/off state shown on ladder elements in step with a value source while
 * simulating. A refresh covers the visible elements of the active layer and compares before it
 * writes, so an element is redrawn just when its display changes. Clearing goes through the whole
 * canvas instead, which also reaches elements scrolled out of view since they were filled.
 */
#include "plc/SimLadder.h"

#include "core/OperandAreas.h"
#include "ladder/LadderShapes.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/canvas/Layer.h"

#include <QLocale>

#include <cstdlib>

namespace plc {

namespace {

// The type tag is what makes the static cast valid; other shapes give null and are skipped by the
// caller.
ladder::ElementShape* element(canvas::Shape* s)
{
    if (s->type() == ladder::KontakType || s->type() == ladder::KontakShortType)
        return static_cast<ladder::ElementShape*>(s);
    return nullptr;
}

} // namespace

void PLCLinkTazele_window3(canvas::DrawingCanvas& canvas, bool simulating, const LadderLinkHooks& hooks)
{
    canvas::Layer* layer = canvas.activeLayer();
    if (!layer)
        return;
    for (ladder::ElementShape* e : visibleElements(*layer, canvas.verticalPosition())) {
        bool changed = false;   // something the element shows
        for (int i = 0; i < e->ParSayisi(); ++i) {
            ladder::TKontakParametre& b = e->box(i);
            if (!simulating || b.Oprid == core::kConstantOprid) {
                if (!b.LinkDeger.isEmpty()) {
                    b.LinkDeger = QString();
                    changed = true;
                }
                continue;
            }
            const std::optional<int> address = readableElement(b);
            const QString v = address && hooks.value ? hooks.value(b.Oprid, *address) : QString();
            const QString& shown = b.LinkDeger.str();
            // Compared in the form the box can hold: with room for 20 characters, a 25-character
            // value is matched by its first 20, so an unchanged long value does not cause a redraw
            // on each pass.
            if (v.size() <= decltype(b.LinkDeger)::Capacity ? shown != v
                                                             : shown != QStringView(v).left(decltype(b.LinkDeger)::Capacity)) {
                b.LinkDeger = v;
                changed = true;
            }
        }
        if (!simulating) {
            if (e->LinkAktif) {
                e->LinkAktif = false;
                changed = true;
            }
        } else if (e->ParSayisi() > 0) {
            // The state follows the box values, so it changes only with them.
            if (changed || !e->LinkAktif) {
                const bool was = e->LinkDurum;
                if (hooks.kontakBoya)
                    hooks.kontakBoya(*e);
                else
                    KontakBoya(*e);
                // LinkAktif still has its old value here, so the first pass after being off-line
                // redraws even when values and state are the same.
                changed = changed || was != e->LinkDurum || !e->LinkAktif;
            }
            e->LinkAktif = true;
        }
        if (changed)
            e->refresh();
    }
}

void clearLinkValues(canvas::DrawingCanvas& canvas)
{
    for (int l = 0; l < canvas.layerCount(); ++l)
        for (canvas::Shape* shape : canvas.layer(l)->shapes())
            if (ladder::ElementShape* e = element(shape)) {
                const bool had = e->LinkAktif;
                bool changed = had;
                for (int i = 0; i < e->ParSayisi(); ++i) {
                    // Tested before the box is emptied, or the old value would be lost and the
                    // redraw missed.
                    changed = changed || !e->box(i).LinkDeger.isEmpty();
                    e->box(i).LinkDeger = QString();
                }
                e->LinkAktif = false;
                if (changed)
                    e->refresh();
            }
}

} // namespace plc

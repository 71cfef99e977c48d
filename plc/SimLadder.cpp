#include "plc/SimLadder.h"

#include "core/OperandAreas.h"
#include "ladder/LadderShapes.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/canvas/Layer.h"

#include <QLocale>

#include <cstdlib>

namespace plc {

namespace {

ladder::ElementShape* element(canvas::Shape* s)
{
    if (s->type() == ladder::KontakType || s->type() == ladder::KontakShortType)
        return static_cast<ladder::ElementShape*>(s);
    return nullptr;
}

} // namespace

float LinkDegerVer(const ladder::ElementShape& e, int n)
{
    if (n < 0 || n >= e.ParSayisi())
        return 0;
    const ladder::TKontakParametre& b = e.box(n);
    const QString text = b.Opr.str().contains(QLatin1Char('#')) ? b.AdresStr.str() : b.LinkDeger.str();
    bool ok = false;
    const float v = QLocale::c().toFloat(text.trimmed(), &ok);
    return ok ? v : 0.0f;
}

void KontakBoya(ladder::ElementShape& e)
{
    const float a = LinkDegerVer(e, 0), b = LinkDegerVer(e, 1), c = LinkDegerVer(e, 2);
    if (e.type() == ladder::KontakShortType) {
        switch (e.KTipID) {
        case 1: e.LinkDurum = a == 0; break;
        case 2: e.LinkDurum = a == 1; break;
        case 8: e.LinkDurum = b == a; break;
        case 9: e.LinkDurum = b != a; break;
        case 10: e.LinkDurum = b < a; break;
        case 11: e.LinkDurum = b > a; break;
        case 12: e.LinkDurum = b <= a; break;
        case 13: e.LinkDurum = b >= a; break;
        default: break;
        }
    } else if (e.type() == ladder::KontakType && e.KTipID == 14) {
        e.LinkDurum = a <= c && c <= b;
    }
}

std::vector<ladder::ElementShape*> visibleElements(const canvas::Layer& layer, int verticalPosition)
{
    std::vector<ladder::ElementShape*> out;
    const double s = std::abs(verticalPosition);
    for (canvas::Shape* shape : layer.shapes()) {
        ladder::ElementShape* e = element(shape);
        if (!e)
            continue;
        const double y = e->bounds().Top;
        if (s < y && y < s + kLinkBand)
            out.push_back(e);
    }
    return out;
}

void PLCLinkTazele_window3(canvas::DrawingCanvas& canvas, bool simulating, const LadderLinkHooks& hooks)
{
    canvas::Layer* layer = canvas.activeLayer();
    if (!layer)
        return;
    for (ladder::ElementShape* e : visibleElements(*layer, canvas.verticalPosition())) {
        bool changed = false;
        for (int i = 0; i < e->ParSayisi(); ++i) {
            ladder::TKontakParametre& b = e->box(i);
            if (!simulating) {
                changed = changed || !b.LinkDeger.isEmpty() || e->LinkAktif;
                b.LinkDeger = QString();
                e->LinkAktif = false;
                continue;
            }
            if (b.Oprid == core::kConstantOprid) {
                changed = changed || !b.LinkDeger.isEmpty();
                b.LinkDeger = QString();
                continue;
            }
            bool ok = false;
            const int address = b.AdresStr.str().toInt(&ok);
            const QString v = ok && hooks.value ? hooks.value(b.Oprid, address) : QString();
            changed = changed || !(b.LinkDeger == v.left(decltype(b.LinkDeger)::Capacity));
            b.LinkDeger = v;
            const bool was = e->LinkDurum;
            if (hooks.kontakBoya)
                hooks.kontakBoya(*e);
            else
                KontakBoya(*e);
            changed = changed || was != e->LinkDurum || !e->LinkAktif;
            e->LinkAktif = true;
        }
        // Repainted only when something it shows changed.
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
                    changed = changed || !e->box(i).LinkDeger.isEmpty();
                    e->box(i).LinkDeger = QString();
                }
                e->LinkAktif = false;
                if (changed)
                    e->refresh();
            }
}

} // namespace plc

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
    static const QLocale c = QLocale::c();
    bool ok = false;
    const float v = c.toFloat(text.trimmed(), &ok);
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

namespace {

// A plain decimal element index ("12"); -1 for anything else.
int elementIndex(const QString& text)
{
    if (text.isEmpty() || text.size() > 9)
        return -1;
    int n = 0;
    for (QChar ch : text) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return -1;
        n = n * 10 + (ch.unicode() - '0');
    }
    return n;
}

} // namespace

void PLCLinkTazele_window3(canvas::DrawingCanvas& canvas, bool simulating, const LadderLinkHooks& hooks)
{
    canvas::Layer* layer = canvas.activeLayer();
    if (!layer)
        return;
    const double s = std::abs(canvas.verticalPosition());
    for (canvas::Shape* shape : layer->shapes()) {
        ladder::ElementShape* e = element(shape);
        if (!e || !(s < e->bounds().Top && e->bounds().Top < s + kLinkBand))
            continue;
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
            const int address = elementIndex(b.AdresStr.str());
            const QString v = address >= 0 && hooks.value ? hooks.value(b.Oprid, address) : QString();
            const QString& shown = b.LinkDeger.str();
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
                    changed = changed || !e->box(i).LinkDeger.isEmpty();
                    e->box(i).LinkDeger = QString();
                }
                e->LinkAktif = false;
                if (changed)
                    e->refresh();
            }
}

} // namespace plc

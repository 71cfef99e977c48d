// The module pages' fill and edit steps: analog, thermocouple, PT, universal and load cell.

#include "hwconfig/HwConfig.h"

#include "core/OperandAreas.h"
#include "core/TDM1.h"
#include "platform/prompts/Prompts.h"

using core::TXT;

namespace hwconfig {

namespace {

const QString kMI = QStringLiteral("MI");
const QString kMB = QStringLiteral("MB");

// A whole number of digits only, as the build reads it ("010" is 10); nullopt otherwise.
std::optional<int> wholeNumber(const QString& text)
{
    // Surrounding blanks are dropped before the digit check, so " 12 " reads as 12, while a text
    // the check rejects gives nullopt and never reaches toInt.
    const std::optional<QString> plain = core::plainDecimalAddress(text.trimmed());
    if (!plain)
        return std::nullopt;
    return plain->toInt();
}

// Both bounds are inclusive, and a text that is no number gives the same nullopt as a number
// outside the range. Callers therefore need one refusal text for both cases: with 0 to 1023,
// "1023" passes and "1024" and "abc" are refused alike.
std::optional<int> inRange(const QString& text, int low, int high)
{
    const std::optional<int> v = wholeNumber(text);
    if (!v || *v < low || *v > high)
        return std::nullopt;
    return v;
}

} // namespace

// ---- Analog pages -----------------------------------------------------------------------------

AnalogPageData HwConfig::analogPage(int model, int slot)
{
    // The cells are assembled from the settings rows of class "2", whose keys are built from the
    // channel number: "50" to "53" for the inputs and "54" and "55" for the outputs, 56 + channel
    // for the scale, 70 + channel for an input's alarm bit. analogEdit uses the same arithmetic,
    // so a changed key must change in both places.
    AnalogPageData page;
    page.inputs = model == kAnalog4In2Out || model == kAnalog4In;
    page.outputs = model == kAnalog4In2Out || model == kAnalog2Out;
    ModuleRows rows = moduleRows(QStringLiteral("2"), slot);
    // The number shown and the channel behind the key are separate arguments because outputs are
    // shown as 0 and 1 but stored as channels 4 and 5. A missing row still yields five cells, so
    // the columns appended afterwards keep their positions.
    auto channelCells = [&](int n, int channel, QStringList& cells) {
        auto ch = rows.find(QStringLiteral("5%1").arg(channel));
        cells << QString::number(n);
        if (ch == rows.end()) {
            cells << QString() << kMI << QString() << QString();
            return;
        }
        cells << ch->second.description << kMI << QString::number(ch->second.adres) << EtiketVer(kMI, ch->second.adres);
    };
    if (page.inputs) {
        // An input row grows over three loops, and the order of appending fixes the columns that
        // analogCanEdit and analogEdit rely on: 0 to 4 come from channelCells, 5 is the filter, 6
        // and 7 the scale, 8 and 9 the alarm bit.
        for (int n = 0; n < 4; ++n) {
            QStringList cells;
            channelCells(n, n, cells);
            auto ch = rows.find(QStringLiteral("5%1").arg(n));
            cells << (ch == rows.end() ? QString() : ch->second.poweron);
            page.in.push_back(cells);
        }
        for (int n = 0; n < 4; ++n) {
            // One scale row holds both limits: the low one in OPRTIPID and the high one in ADRES.
            // Without the row, the page shows 0 and 16383.
            auto scale = rows.find(QString::number(56 + n));
            page.scaleEditing = scale != rows.end();
            page.in[n] << (page.scaleEditing ? QString::number(scale->second.tip) : QStringLiteral("0"))
                       << (page.scaleEditing ? QString::number(scale->second.adres) : QStringLiteral("16383"));
        }
        for (int n = 0; n < 4; ++n) {
            auto alarm = rows.find(QString::number(70 + n));
            page.scaleEditing = alarm != rows.end();
            if (page.scaleEditing)
                page.in[n] << kMB << QString::number(alarm->second.adres);
            else
                page.in[n] << (model == kAnalog4In2Out ? QStringLiteral("0") : kMB) << QStringLiteral("0");
        }
    }
    if (page.outputs) {
        for (int k = 0; k < 2; ++k) {
            QStringList cells;
            // Output k is channel k + 4, so output 1 reads key "55" and scale key 61. Outputs have
            // no filter cell, which puts their limits in columns 5 and 6 instead of 6 and 7.
            channelCells(k, k + 4, cells);
            auto scale = rows.find(QString::number(60 + k));
            page.scaleEditing = scale != rows.end();
            cells << (page.scaleEditing ? QString::number(scale->second.tip) : QStringLiteral("0"))
                  << (page.scaleEditing ? QString::number(scale->second.adres) : QStringLiteral("16383"));
            page.out.push_back(cells);
        }
    }
    return page;
}

// Rows count from 1 while the page vectors count from 0. The answer depends only on the page
// passed in, so it is as current as that page.
bool HwConfig::analogCanEdit(const AnalogPageData& page, int grid, int row, int column) const
{
    if (grid == 0) {
        if (row < 1 || row > int(page.in.size()))
            return false;
        switch (column) {
        case 1: case 3: case 4: case 5: return true;
        case 6: case 7: return page.scaleEditing;
        // The alarm address opens only while the type cell reads exactly "4-20mA". That cell is
        // the stored DESCRIPTION, so the texts of analogTypes must keep matching this literal.
        case 9: return page.in[row - 1].value(1) == QLatin1String("4-20mA");
        default: return false;
        }
    }
    if (row < 1 || row > int(page.out.size()))
        return false;
    switch (column) {
    case 1: case 3: case 4: return true;
    case 5: case 6: return page.scaleEditing;
    default: return false;
    }
}

// The page is built again from the project before the permission check, so a stale grid cannot
// decide what is editable. Each column then validates its value before a change starts; a
// validation refusal with a text returns that text's number, while a change that fails returns
// Edit::refused() with 0.
Edit HwConfig::analogEdit(int model, int slot, int grid, int row, int column, const QString& value)
{
    const AnalogPageData page = analogPage(model, slot);
    if (!analogCanEdit(page, grid, row, column))
        return Edit::refused();
    // These rows are a copy taken before the change. setRow gets only a rowid and does not update
    // them, so inside the change steps the values read here are still the old ones, which is what
    // release needs.
    ModuleRows rows = moduleRows(QStringLiteral("2"), slot);
    // Input row 1 is channel 0 and output row 1 is channel 4, giving keys "50" and "54" and scale
    // keys 56 and 60.
    const int channel = grid == 0 ? row - 1 : row + 3;
    auto ch = rows.find(QStringLiteral("5%1").arg(channel));
    auto alarm = rows.find(QString::number(70 + channel));
    const bool hasAlarm = grid == 0 && alarm != rows.end();
    auto done = [](bool ok) { return ok ? Edit::ok() : Edit::refused(); };
    auto refused = [this](int id) {
        refuse(id);
        return Edit::refused(id);
    };

    // The text must match an entry of analogTypes exactly; otherwise code stays -1 and the edit is
    // refused without a message. Text and code are stored together because the page shows the
    // text, while the handling of the alarm bit goes by the code.
    if (column == 1) {
        int code = -1;
        for (const AnalogType& t : analogTypes())
            if (value == QLatin1String(t.text))
                code = t.code;
        if (code < 0 || ch == rows.end())
            return Edit::refused();
        return done(change([&] {
            // The alarm row keeps its ADRES when the type leaves the current loop, so going from
            // code 22 to another type and back releases and later claims the same MB address. A
            // change from 22 to 22 touches no operand.
            const int old = ch->second.tip;
            setRow(ch->second.rowid, QStringLiteral("DESCRIPTION"), value);
            setRow(ch->second.rowid, QStringLiteral("OPRTIPID"), code);
            // The alarm bit is the module's only while the input is a current loop.
            if (hasAlarm && old != kAnalogCurrentLoop && code == kAnalogCurrentLoop)
                claim(kMB, alarm->second.adres);
            else if (hasAlarm && old == kAnalogCurrentLoop && code != kAnalogCurrentLoop)
                release(kMB, alarm->second.adres, false);
        }));
    }
    if (column == 3) {
        const std::optional<int> address = inRange(value, 0, 1023);
        if (!address)
            return refused(599);
        if (ch == rows.end())
            return Edit::refused();
        // Releasing before claiming matters when the current address is typed again: the claim
        // comes last and the operand ends up in use. The label of the old operand is left as it
        // is, unlike on the channel pages.
        return done(change([&] {
            release(kMI, ch->second.adres, false);
            claim(kMI, *address);
            setRow(ch->second.rowid, QStringLiteral("ADRES"), *address);
        }));
    }
    // The label belongs to the operand row of the MI address, not to the module's settings row, so
    // it is stored by area and address.
    if (column == 4) {
        if (ch == rows.end())
            return Edit::refused();
        return done(change([&] { EtiketAta2(kMI, ch->second.adres, value); }));
    }
    // Column 5 means the filter on the input grid but the low limit on the output grid, so the
    // grid has to be tested along with the column.
    const bool lowColumn = grid == 0 ? column == 6 : column == 5;
    const bool highColumn = grid == 0 ? column == 7 : column == 6;
    if (grid == 0 && column == 5) {
        const std::optional<int> filter = inRange(value, 0, 100);
        if (!filter)
            return refused(600);
        if (ch == rows.end())
            return Edit::refused();
        return done(change([&] { setRow(ch->second.rowid, QStringLiteral("POWERON"), QString::number(*filter)); }));
    }
    if (lowColumn || highColumn) {
        const std::optional<int> v = inRange(value, 0, 60000);
        if (!v)
            return refused(lowColumn ? 699 : 700);
        auto scale = rows.find(QString::number(56 + channel));
        if (scale == rows.end())
            return Edit::refused();
        // The new limit is compared with the stored opposite one, and low must stay strictly below
        // high. With 0 and 16383 stored, a low of 16383 or a high of 0 is refused with 701, while
        // a low of 16382 is accepted. To move both limits above the present high, the high one has
        // to be entered first.
        if ((lowColumn && *v >= scale->second.adres) || (highColumn && *v <= scale->second.tip))
            return refused(701);
        return done(change([&] { setRow(scale->second.rowid, lowColumn ? QStringLiteral("OPRTIPID") : QStringLiteral("ADRES"), *v); }));
    }
    if (grid == 0 && column == 9) {
        const std::optional<int> address = inRange(value, 0, 1023);
        if (!address)
            return refused(599);
        if (!hasAlarm)
            return Edit::refused();
        // The MB operand changes hands only while the stored code is the current loop, the same
        // condition under which a type change claims it. The address itself is stored in either
        // case.
        return done(change([&] {
            if (ch != rows.end() && ch->second.tip == kAnalogCurrentLoop) {
                release(kMB, alarm->second.adres, false);
                claim(kMB, *address);
            }
            setRow(alarm->second.rowid, QStringLiteral("ADRES"), *address);
        }));
    }
    return Edit::refused();
}

// ---- Thermocouple, PT and universal pages ------------------------------------------------------

int HwConfig::channelCode(const SettingsRow& row) const { return row.tip; }

// The code decides the text, so a page follows the current language even if the type was stored
// under another one. The stored description is shown only for a code that the model's list does
// not contain.
QString HwConfig::channelTypeText(int model, const SettingsRow& row) const
{
    for (const ChannelType& t : channelTypes(model))
        if (t.code == row.tip)
            return text(t.text);
    return row.description;
}

// Row keys are "6" + channel for the input, "7" + channel for its alarm bit, pidKey(6 + channel,
// 0) for the PID switch and "100" for the revision. channelEdit, channelPidSwitch and
// storeRevision depend on the same keys.
ChannelPageData HwConfig::channelPage(int model, int slot)
{
    ChannelPageData page;
    const QString cls = moduleClass(model);
    ModuleRows rows = moduleRows(cls, slot);
    auto revision = rows.find(QStringLiteral("100"));
    page.revision = revision == rows.end() ? 0 : revision->second.adres;
    // Only a thermocouple at revision index 0 shows 7 parameter rows, and a missing revision row
    // counts as index 0. The other channel models show 13 whatever their revision.
    page.pidRows = model == kThermocouple && page.revision == 0 ? 7 : 13;
    for (int c = 0; c < channelCount(model); ++c) {
        QStringList cells{QString::number(c)};
        auto ch = rows.find(QStringLiteral("6%1").arg(c));
        const bool on = ch != rows.end() && ch->second.tip != kChannelOff;
        cells << (ch == rows.end() ? QString() : channelTypeText(model, ch->second));
        // The cells of a used channel are area, address, label, filter, alarm area and alarm
        // address in columns 2 to 7. An unused or missing channel gets six blanks instead, so that
        // column 8, left empty for the PID check box, stays in place.
        if (on) {
            auto alarm = rows.find(QStringLiteral("7%1").arg(c));
            cells << kMI << QString::number(ch->second.adres) << EtiketVer(kMI, ch->second.adres) << ch->second.poweron << kMB
                  << (alarm == rows.end() ? QStringLiteral("0") : QString::number(alarm->second.adres));
        } else {
            for (int i = 2; i <= 7; ++i)
                cells << QString();
        }
        cells << QString();
        page.rows.push_back(cells);
        // A missing switch row gives -1, which is different from 0: the channel has no PID rows at
        // all, rather than a PID that is off.
        auto sw = rows.find(pidKey(6 + c, 0));
        page.pid.push_back(sw == rows.end() ? -1 : (sw->second.adres == 1 ? 1 : 0));
    }
    return page;
}

// Columns 0, 2 and 6 are the channel number and the area names. The type in column 1 stays
// editable on an unused channel, since choosing a type is the way to switch it on; the other cells
// need a type code other than 255.
bool HwConfig::channelCanEdit(int model, int slot, int row, int column)
{
    if (row < 1 || row > channelCount(model) || column == 0 || column == 2 || column == 6 || column > 8)
        return false;
    if (column == 1)
        return true;
    ModuleRows rows = moduleRows(moduleClass(model), slot);
    auto ch = rows.find(QStringLiteral("6%1").arg(row - 1));
    return ch != rows.end() && ch->second.tip != kChannelOff;
}

Edit HwConfig::channelEdit(int model, int slot, int row, int column, const QString& value)
{
    if (!channelCanEdit(model, slot, row, column))
        return Edit::refused();
    const QString cls = moduleClass(model);
    const int c = row - 1;
    // Like the iterators below, this copy keeps the values from before the edit. The change steps
    // rely on it to release the old address even after a new one has been written.
    ModuleRows rows = moduleRows(cls, slot);
    auto ch = rows.find(QStringLiteral("6%1").arg(c));
    if (ch == rows.end())
        return Edit::refused();
    auto alarm = rows.find(QStringLiteral("7%1").arg(c));
    const bool hasAlarm = alarm != rows.end();
    auto done = [](bool ok) { return ok ? Edit::ok() : Edit::refused(); };
    auto refused = [this](int id) {
        refuse(id);
        return Edit::refused(id);
    };

    if (column == 1) {
        // The list shows the texts of the current language; its entry gives the code.
        std::optional<ChannelType> chosen;
        for (const ChannelType& t : channelTypes(model))
            if (text(t.text) == value) {
                chosen = t;
                break;
            }
        if (!chosen)
            return Edit::refused();
        const int code = chosen->code;
        // Universal inputs work in pairs, and c ^ 1 finds the partner: 0 with 1, 2 with 3. Two
        // used channels of a pair must both be resistance thermometers or both be something else.
        // Setting channel 2 to code 1 while channel 3 has code 12 is refused with 820; if channel
        // 3 is unused, it is accepted.
        if (isUniversal(model)) {
            auto partner = rows.find(QStringLiteral("6%1").arg(c ^ 1));
            const int partnerCode = partner == rows.end() ? kChannelOff : partner->second.tip;
            if (code != kChannelOff && partnerCode != kChannelOff &&
                isResistanceThermometer(code) != isResistanceThermometer(partnerCode))
                return refused(c <= 1 ? 819 : 820);
        }
        // Only a switch between used and unused moves operands. Going from one used type to
        // another rewrites the text and code and keeps the addresses, labels and PID.
        const bool wasOn = ch->second.tip != kChannelOff;
        return done(change([&] {
            setRow(ch->second.rowid, QStringLiteral("DESCRIPTION"), value);
            setRow(ch->second.rowid, QStringLiteral("OPRTIPID"), code);
            // takeFree throws when an area has nothing left, and the change is then rolled back as
            // a whole. If an MI is found but no MB, the new type and the MI already taken are
            // undone as well.
            if (!wasOn && code != kChannelOff) {
                const int mi = takeFree(kMI);
                setRow(ch->second.rowid, QStringLiteral("ADRES"), mi);
                const core::TextId word = isUniversal(model) && code == kUniversalLabelledType ? TXT(818) : TXT(778);
                EtiketAta2(kMI, mi, channelLabel(slot, c, word));
                if (hasAlarm) {
                    const int mb = takeFree(kMB);
                    setRow(alarm->second.rowid, QStringLiteral("ADRES"), mb);
                    EtiketAta2(kMB, mb, channelLabel(slot, c, TXT(724)));
                }
            } else if (wasOn && code == kChannelOff) {
                // The addresses are set to 0 once the operands and their labels are released, so
                // the unused channel no longer points at operands that another module may take.
                release(kMI, ch->second.adres, true);
                setRow(ch->second.rowid, QStringLiteral("ADRES"), 0);
                if (hasAlarm) {
                    release(kMB, alarm->second.adres, true);
                    setRow(alarm->second.rowid, QStringLiteral("ADRES"), 0);
                }
                // pidSwitch is called rather than PIDAdresieriniSetEt because a change is already
                // running; the PID operands are then given up in the same transaction as the
                // channel.
                pidSwitch(cls, slot, 0, 6 + c);
            }
        }));
    }
    if (column == 3) {
        const std::optional<int> address = inRange(value, 0, 1023);
        if (!address)
            return refused(599);
        // The release clears the old label, so it must come before the new one is written;
        // otherwise typing the current address again would erase the label just stored. A label
        // the user had typed is replaced by the generated one.
        return done(change([&] {
            release(kMI, ch->second.adres, true);
            claim(kMI, *address);
            setRow(ch->second.rowid, QStringLiteral("ADRES"), *address);
            EtiketAta2(kMI, *address, channelLabel(slot, c, TXT(778)));
        }));
    }
    if (column == 4)
        return done(change([&] { EtiketAta2(kMI, ch->second.adres, value); }));
    if (column == 5) {
        // The range check comes first for all channel models, and the thermocouple limit applies
        // on top of it. With firmware revision 270, a filter of 300 passes here for a thermocouple
        // but is refused with 5620, while 255 is stored.
        const std::optional<int> filter = inRange(value, 0, 500);
        if (!filter)
            return refused(783);
        // The module code of the controllers below revision 271 sends the filter as one byte.
        if (model == kThermocouple && *filter > 255 && dm_.state().firmwareRevision < 271)
            return refused(5620);
        return done(change([&] { setRow(ch->second.rowid, QStringLiteral("POWERON"), QString::number(*filter)); }));
    }
    if (column == 7) {
        const std::optional<int> address = inRange(value, 0, 1023);
        if (!address)
            return refused(599);
        if (!hasAlarm)
            return Edit::refused();
        // The alarm bit moves like the channel's MI: the old operand loses its use and label
        // first, then the new one is claimed and given the generated label.
        return done(change([&] {
            release(kMB, alarm->second.adres, true);
            setRow(alarm->second.rowid, QStringLiteral("ADRES"), *address);
            claim(kMB, *address);
            EtiketAta2(kMB, *address, channelLabel(slot, c, TXT(724)));
        }));
    }
    return Edit::refused();
}

// Asking whether column 8 is editable limits the switch to an existing row of a used channel. Row
// 1 gives the key prefix 6, the one channelPage reads for channel 0.
bool HwConfig::channelPidSwitch(int model, int slot, int row, bool on)
{
    if (!channelCanEdit(model, slot, row, 8))
        return false;
    return PIDAdresieriniSetEt(moduleClass(model), slot, on ? 1 : 0, 6 + row - 1);
}

bool HwConfig::storeRevision(int model, int slot, int index)
{
    const QString cls = moduleClass(model);
    ModuleRows rows = moduleRows(cls, slot);
    auto revision = rows.find(QStringLiteral("100"));
    // A PT module is expected to own its revision row already, so a missing one is reported and
    // nothing is stored. For the thermocouple the row is created on first use instead.
    if (revision == rows.end() && model == kPt) {
        prompts_.message(QStringLiteral("ModulHW/SW no bulunamıyor!!"), platform::Prompts::Icon::Warning);
        return false;
    }
    return change([&] {
        // The index is kept in ADRES, where channelPage reads it. The inserted row carries the key
        // '100', so the next call finds it and updates it rather than adding a second one.
        if (revision != rows.end())
            setRow(revision->second.rowid, QStringLiteral("ADRES"), index);
        else
            dm_.D1.exec(QStringLiteral("INSERT INTO OPRDESCLISTE (CPUMODEL, OPR, ADRES, DESCRIPTION, OPRTIPID, USED, POWERON, "
                                       "MODULIDSRT) VALUES (?, '', ?, '', 255, ?, '', '100')"),
                        {cls, index, slot});
    });
}

// ---- Load-cell pages ----------------------------------------------------------------------------

LoadCellPageData HwConfig::loadCellPage(int model, int slot)
{
    // Each channel owns six consecutive keys starting at 10 + 6 * channel: 10 to 15 for channel 0
    // and 16 to 21 for channel 1. Offset 0 is the switch, 1 to 3 are plain numbers, and 4 and 5
    // are the two MI addresses.
    LoadCellPageData page;
    ModuleRows rows = moduleRows(moduleClass(model), slot);
    auto adres = [&](int key) {
        auto r = rows.find(QString::number(key));
        return r == rows.end() ? 0 : r->second.adres;
    };
    for (int c = 0; c < channelCount(model); ++c) {
        const int base = 10 + 6 * c;
        QStringList cells{QString::number(c)};
        // A missing row reads as 0, so a channel without its switch row appears as off. The blanks
        // bring the row to the same 11 cells as a channel that is on.
        if (adres(base) != 1) {
            cells << text(TXT(782));
            for (int i = 2; i <= 10; ++i)
                cells << QString();
        } else {
            cells << text(TXT(781)) << QString::number(adres(base + 1)) << QString::number(adres(base + 2))
                  << QString::number(adres(base + 3)) << kMI << QString::number(adres(base + 4)) << EtiketVer(kMI, adres(base + 4))
                  << kMI << QString::number(adres(base + 5)) << EtiketVer(kMI, adres(base + 5));
        }
        page.rows.push_back(cells);
    }
    return page;
}

// Columns 0, 5 and 8 are the channel number and the two area names. The on/off cell can be edited
// at any time, the remaining ones only while the stored switch is 1.
bool HwConfig::loadCellCanEdit(int model, int slot, int row, int column)
{
    if (row < 1 || row > channelCount(model) || column == 0 || column == 5 || column == 8 || column > 10)
        return false;
    if (column == 1)
        return true;
    ModuleRows rows = moduleRows(moduleClass(model), slot);
    auto sensor = rows.find(QString::number(10 + 6 * (row - 1)));
    return sensor != rows.end() && sensor->second.adres == 1;
}

Edit HwConfig::loadCellEdit(int model, int slot, int row, int column, const QString& value)
{
    if (!loadCellCanEdit(model, slot, row, column))
        return Edit::refused();
    const int c = row - 1;
    const int base = 10 + 6 * c;
    ModuleRows rows = moduleRows(moduleClass(model), slot);
    auto at = [&](int offset) { return rows.find(QString::number(base + offset)); };
    auto done = [](bool ok) { return ok ? Edit::ok() : Edit::refused(); };
    auto refused = [this](int id) {
        refuse(id);
        return Edit::refused(id);
    };
    // The steps below dereference at(0) to at(5) without further checks, so the edit is refused
    // unless all six rows of the channel exist.
    for (int offset = 0; offset <= 5; ++offset)
        if (at(offset) == rows.end())
            return Edit::refused();

    // The value is compared with the two state texts in the current language, so it has to be
    // passed as the page shows it. Any other text is refused without a message.
    if (column == 1) {
        int state = -1;
        if (value == text(TXT(781)))
            state = 1;
        else if (value == text(TXT(782)))
            state = 0;
        if (state < 0)
            return Edit::refused();
        const bool wasOn = at(0)->second.adres == 1;
        return done(change([&] {
            setRow(at(0)->second.rowid, QStringLiteral("ADRES"), state);
            // Switching on starts from the defaults 1000, 2 and 1 again, so numbers entered before
            // the channel was switched off are not restored. Choosing "on" for a channel that is
            // already on keeps its settings.
            if (!wasOn && state == 1) {
                setRow(at(1)->second.rowid, QStringLiteral("ADRES"), 1000);
                setRow(at(2)->second.rowid, QStringLiteral("ADRES"), 2);
                setRow(at(3)->second.rowid, QStringLiteral("ADRES"), 1);
                // This value is the new operand address and hides the cell text of the same name.
                // The first takeFree counts its operand as used, so the second call returns a
                // different one: with MI 5 and 9 as the lowest free, the channel gets 5 and then
                // 9.
                const int value = takeFree(kMI);
                setRow(at(4)->second.rowid, QStringLiteral("ADRES"), value);
                EtiketAta2(kMI, value, channelLabel(slot, c, TXT(758)));
                const int status = takeFree(kMI);
                setRow(at(5)->second.rowid, QStringLiteral("ADRES"), status);
                EtiketAta2(kMI, status, channelLabel(slot, c, TXT(757)));
            } else if (wasOn && state == 0) {
                // Both operands are released but the rows keep their old addresses. loadCellPage
                // blanks them while the switch is 0, and switching on overwrites them.
                release(kMI, at(4)->second.adres, true);
                release(kMI, at(5)->second.adres, true);
            }
        }));
    }
    if (column == 2 || column == 3) {
        const std::optional<int> v = wholeNumber(value);
        if (!v || *v < 1)
            return refused(760);
        // Columns 2 and 3 lie one above their key offset, so for channel 1 column 3 writes key 16
        // + 2 = 18. Unlike column 4, these two do not accept 0.
        return done(change([&] { setRow(at(column - 1)->second.rowid, QStringLiteral("ADRES"), *v); }));
    }
    if (column == 4) {
        const std::optional<int> v = inRange(value, 0, 65534);
        if (!v)
            return refused(783);
        return done(change([&] { setRow(at(3)->second.rowid, QStringLiteral("ADRES"), *v); }));
    }
    if (column == 6 || column == 9) {
        const std::optional<int> address = inRange(value, 0, 1023);
        if (!address)
            return refused(762);
        // Column 6 is the MI at offset 4 with label text 758, column 9 the one at offset 5 with
        // text 757. The old operand is released first so that clearing its label cannot remove the
        // new label when the address is unchanged.
        auto r = at(column == 6 ? 4 : 5);
        return done(change([&] {
            release(kMI, r->second.adres, true);
            setRow(r->second.rowid, QStringLiteral("ADRES"), *address);
            EtiketAta2(kMI, *address, channelLabel(slot, c, column == 6 ? TXT(758) : TXT(757)));
            claim(kMI, *address);
        }));
    }
    if (column == 7 || column == 10) {
        auto r = at(column == 7 ? 4 : 5);
        return done(change([&] { EtiketAta2(kMI, r->second.adres, value); }));
    }
    return Edit::refused();
}

} // namespace hwconfig

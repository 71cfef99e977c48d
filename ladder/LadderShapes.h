#pragma once
// The shapes of the ladder canvas and the parameter box record. The shapes are views: what
// matters is kept in KontakLayout and KontakParList and the shapes are rebuilt from them.
// Every class is a canvas rectangle, painted by LadderPaint.

#include "platform/canvas/Shape.h"

#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

namespace ladder {

// A text of at most N characters: assigning a longer one keeps its first N.
template <int N>
class ShortString {
public:
    static constexpr int Capacity = N;

    ShortString() = default;
    ShortString(const QString& s) : s_(s.left(N)) {}
    ShortString(const char* s) : ShortString(QString::fromUtf8(s)) {}
    ShortString& operator=(const QString& s)
    {
        s_ = s.left(N);
        return *this;
    }
    ShortString& operator=(const char* s) { return *this = QString::fromUtf8(s); }

    operator const QString&() const { return s_; }
    const QString& str() const { return s_; }
    bool isEmpty() const { return s_.isEmpty(); }
    int size() const { return int(s_.size()); }

    friend bool operator==(const ShortString& a, const ShortString& b) { return a.s_ == b.s_; }
    friend bool operator==(const ShortString& a, const QString& b) { return a.s_ == b; }

private:
    QString s_;
};

// One parameter box of an element: one operand.
struct TKontakParametre {
    qint32 top = 0;    // y relative to the element's Top
    qint32 left = 0;   // x relative to the element's Left
    qint32 right = 0;  // 0: live value above, operand text below; 1: the reverse
    qint32 bottom = 0; // copied from the template, not drawn
    ShortString<10> Opr;        // operand area ("MI", ...), "#" for a constant, "??" not entered
    qint32 Oprid = 0;           // operand type id 1..11, 999 for a constant
    ShortString<128> AdresStr;  // address as decimal text, or the constant
    ShortString<100> Aciklama;  // the operand's description
    ShortString<20> LinkDeger;  // live value while online
    QString OPS;                // the areas the parameter accepts, each followed by ":"
    qint32 pid = 0;             // key of the parameter template
    bool Secili = false;        // edit mark: the box is being entered (red frame)
    qint32 aciklama_id = 0;     // text id of the box's caption
    qint32 partip = 0;          // 1 bit, 2 number
    qint32 par_inout_tip = 0;   // 0 and 2 "In", others "Out"; 2 and more not drawn on two cells
};

// Class identities for the editor's tests of what a probe found.
enum ShapeTypes {
    KontakType = canvas::Shape::UserType + 101,
    KontakShortType = canvas::Shape::UserType + 102,
    DikBagType = canvas::Shape::UserType + 103,
    NetworkType = canvas::Shape::UserType + 104,
    SolRecType = canvas::Shape::UserType + 105,
};

struct BoxTextCache;

// The parameter boxes of an element, each made when it is first used: an element holds the
// boxes its instruction needs (mostly one to three) of the Capacity it may have. A box
// keeps its place in memory once made. Reading a box that was never made gives an empty
// box.
template <size_t Capacity>
class BoxList {
public:
    static constexpr size_t capacity() { return Capacity; }
    TKontakParametre& operator[](size_t i) { return at(i); }
    const TKontakParametre& operator[](size_t i) const { return at(i); }
    TKontakParametre& at(size_t i)
    {
        if (i >= Capacity)
            throw std::out_of_range("box index out of range");
        if (i >= boxes_.size())
            boxes_.resize(i + 1);
        if (!boxes_[i])
            boxes_[i] = std::make_unique<TKontakParametre>();
        return *boxes_[i];
    }
    const TKontakParametre& at(size_t i) const
    {
        if (i >= Capacity)
            throw std::out_of_range("box index out of range");
        if (i < boxes_.size() && boxes_[i])
            return *boxes_[i];
        static const TKontakParametre empty;
        return empty;
    }
    // How many boxes are made.
    size_t made() const { return boxes_.size(); }

private:
    std::vector<std::unique_ptr<TKontakParametre>> boxes_;
};

// What the one-cell and two-cell elements share.
class ElementShape : public canvas::Shape {
public:
    ElementShape();
    ~ElementShape() override;

    // Number of boxes in use, never more than the class holds; setting it makes them.
    int ParSayisi() const { return parSayisi_; }
    void setParSayisi(int n);
    virtual int boxCapacity() const = 0;
    virtual TKontakParametre& box(int i) = 0;
    virtual const TKontakParametre& box(int i) const = 0;

    qint32 KId = 0;           // KontakLayout.KId
    canvas::Bounds EskiKonum; // bounds before the current drag
    qint32 ResimNo = 0;       // index in the picture lists
    qint32 KnetNo = 0;        // network label the element belongs to
    qint32 KTipID = 0;        // instruction number (kid)
    bool LinkAktif = false;   // drawn in its online state
    bool LinkDurum = false;   // online state: true green, false red

    // Repaints the element after its fields were changed (live values included).
    void refresh() { changed(); }

    // The painter's laid-out box texts.
    BoxTextCache& textCache() const;

protected:
    QMarginsF paintMargins() const override;

private:
    int parSayisi_ = 0;
    mutable std::unique_ptr<BoxTextCache> textCache_;
};

// Two-cell element: a box instruction, 140 x 100, up to 31 boxes.
class TSCDKontak : public ElementShape {
public:
    enum { Type = KontakType, Capacity = 31 };
    ~TSCDKontak() override { leaveCanvas(); }
    int type() const override { return Type; }
    int boxCapacity() const override { return Capacity; }
    TKontakParametre& box(int i) override { return Parametreler.at(size_t(i)); }
    const TKontakParametre& box(int i) const override { return Parametreler.at(size_t(i)); }

    BoxList<Capacity> Parametreler;
    qint32 FB_tip = 0; // 0 boxes asked one by one, 1 the box parameter list
};

// One-cell element: a contact, coil or one-cell instruction, 70 x 100, up to 11 boxes; also
// the horizontal link.
class TSCDKontakShort : public ElementShape {
public:
    enum { Type = KontakShortType, Capacity = 11 };
    ~TSCDKontakShort() override { leaveCanvas(); }
    int type() const override { return Type; }
    int boxCapacity() const override { return Capacity; }
    TKontakParametre& box(int i) override { return Parametreler.at(size_t(i)); }
    const TKontakParametre& box(int i) const override { return Parametreler.at(size_t(i)); }

    BoxList<Capacity> Parametreler;
};

// Vertical link between two rows, 2 x 102.
class TSCDDikBag : public canvas::Shape {
public:
    enum { Type = DikBagType };
    ~TSCDDikBag() override { leaveCanvas(); }
    int type() const override { return Type; }

    qint32 KId = 0;
    canvas::Bounds EskiKonum;
    qint32 KnetNo = 0;
    qint32 KTipID = 0;
};

// Network label band across the page, page width x 15.
class TSCDNetwork : public canvas::Shape {
public:
    enum { Type = NetworkType };
    ~TSCDNetwork() override { leaveCanvas(); }
    int type() const override { return Type; }

    qint32 NetID = 0;  // NetworkList.NetID
    qint32 NetNo = 0;  // ordinal of the label
    qint32 ResimX = 0; // x of the label picture relative to Left
    QString NetCaption;

    void refresh() { changed(); }
};

// Left power rail with the row numbers, 30 x page height.
class TSCSolRec : public canvas::Shape {
public:
    enum { Type = SolRecType };
    ~TSCSolRec() override { leaveCanvas(); }
    int type() const override { return Type; }

    qint32 SatirAralik = 102; // distance between row numbers
};

// The one-cell or two-cell element behind a shape, or nullptr.
ElementShape* asElement(canvas::Shape* s);
const ElementShape* asElement(const canvas::Shape* s);

} // namespace ladder

/*
 * Defines the records that the reader fills and the importer consumes, along with the containers
 * that hold them. Geometry is a family of feature classes behind one abstract base, owned and
 * deep-copied by a pointer array; other records are plain structs kept by value. Records name each
 * other by text, so lists can grow without breaking those references. The link fields are raw and
 * own nothing, and copying a record copies them as they are. Signals and components sit in ordered
 * maps where a repeated key replaces, while the arrays keep duplicates.
 */
#pragma once
// The GenCAD record model: what the reader makes of a file before anything reaches a design
// domain. Texts are byte strings compared exactly; lengths are database units of 10 nm.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/CoreBase.h"
#include "core/StringTable.h"
#include "core/TPt.h"
#include "core/TRct.h"

namespace ambery {

// Extents of the model, in 64 bits so that corner plus size never overflows.
using Rect64 = TRct<long long>;

// A rectangle spanned by two corners, normalised per axis.
Rect64 Span(long long xa, long long ya, long long xb, long long yb);

// Base of the drawable records. The array holds features through pointers to this type, so the
// virtual destructor and Clone are what let it delete and copy them without knowing the concrete
// class.
class CGenCADFeature : public CoreBase {
public:
    // The two masks are separate bits and can be set together: a filled board outline has the
    // flags value 3.
    static constexpr std::uint8_t FILLED = 0x01;
    static constexpr std::uint8_t BOARD_OUTLINE = 0x02;

    CGenCADFeature() = default;
    CGenCADFeature(std::string layer, std::string track, bool filled, bool boardOutline);
    ~CGenCADFeature() override = default;
    const char* GetClassName() const override { return "CGenCADFeature"; }

    // Each concrete class has to return a copy of its own type. A class derived from a concrete
    // feature that does not override this would be copied as its parent and lose its extra fields.
    virtual std::unique_ptr<CGenCADFeature> Clone() const = 0;
    // Writes into the caller's rectangle and returns that same one, so the call can be used inside
    // an expression; the start and end getters below work the same way.
    virtual Rect64& GetExtents(Rect64& r) const = 0;
    virtual TPt<long long>& GetStart(TPt<long long>& p) const = 0;
    virtual TPt<long long>& GetEnd(TPt<long long>& p) const = 0;

    bool IsFilled() const { return (m_flags & FILLED) != 0; }
    bool IsBoardOutline() const { return (m_flags & BOARD_OUTLINE) != 0; }
    // Touches only its own bit: switching the outline off turns flags 3 into 1, and the feature
    // stays filled.
    void SetBoardOutline(bool on) { m_flags = on ? (m_flags | BOARD_OUTLINE) : (m_flags & ~BOARD_OUTLINE); }

    std::string m_layer;
    std::string m_track;
    std::uint8_t m_flags = 0;
};

// A straight segment. Its extents come from the two end points alone, so the width of the track it
// names is not included.
class CGenCADLine : public CGenCADFeature {
public:
    using CGenCADFeature::CGenCADFeature;
    const char* GetClassName() const override { return "CGenCADLine"; }
    std::unique_ptr<CGenCADFeature> Clone() const override { return std::make_unique<CGenCADLine>(*this); }
    Rect64& GetExtents(Rect64& r) const override { return r = Span(x1, y1, x2, y2); }
    TPt<long long>& GetStart(TPt<long long>& p) const override { return p = TPt<long long>(x1, y1); }
    TPt<long long>& GetEnd(TPt<long long>& p) const override { return p = TPt<long long>(x2, y2); }
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// An arc given by its two ends, its centre and the half sizes hx and hy of the box around the
// centre. The extents cover that whole box, however little of it the arc sweeps: centre (100, 50)
// with half sizes of 20 gives (80, 30) to (120, 70).
class CGenCADArc : public CGenCADFeature {
public:
    using CGenCADFeature::CGenCADFeature;
    const char* GetClassName() const override { return "CGenCADArc"; }
    std::unique_ptr<CGenCADFeature> Clone() const override { return std::make_unique<CGenCADArc>(*this); }
    Rect64& GetExtents(Rect64& r) const override
    {
        // The centre is widened before the half size is applied; in plain int, a centre near the
        // limit of the range would overflow.
        return r = Span((long long)xc - hx, (long long)yc - hy, (long long)xc + hx, (long long)yc + hy);
    }
    TPt<long long>& GetStart(TPt<long long>& p) const override { return p = TPt<long long>(x1, y1); }
    TPt<long long>& GetEnd(TPt<long long>& p) const override { return p = TPt<long long>(x2, y2); }
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0, xc = 0, yc = 0, hx = 0, hy = 0;
};

// A full circle about (x, y). Start and end are both the centre, not a point on the rim, so code
// that links features by their ends sees a single point here.
class CGenCADCircle : public CGenCADFeature {
public:
    using CGenCADFeature::CGenCADFeature;
    const char* GetClassName() const override { return "CGenCADCircle"; }
    std::unique_ptr<CGenCADFeature> Clone() const override { return std::make_unique<CGenCADCircle>(*this); }
    Rect64& GetExtents(Rect64& r) const override
    {
        // A centre of (0, 0) and a radius of 5 give (-5, -5) to (5, 5). Span orders the corners,
        // so the sign of the radius makes no difference to the box.
        return r = Span((long long)x - r_, (long long)y - r_, (long long)x + r_, (long long)y + r_);
    }
    TPt<long long>& GetStart(TPt<long long>& p) const override { return p = TPt<long long>(x, y); }
    TPt<long long>& GetEnd(TPt<long long>& p) const override { return p = TPt<long long>(x, y); }
    int x = 0, y = 0, r_ = 0;
};

// A corner with a width and a height, either of which may be negative for the extents: x = 10 with
// w = -4 covers 6 to 10 after Span. GetEnd returns the opposite corner as computed, without that
// ordering.
class CGenCADRectangle : public CGenCADFeature {
public:
    using CGenCADFeature::CGenCADFeature;
    const char* GetClassName() const override { return "CGenCADRectangle"; }
    std::unique_ptr<CGenCADFeature> Clone() const override { return std::make_unique<CGenCADRectangle>(*this); }
    Rect64& GetExtents(Rect64& r) const override { return r = Span(x, y, (long long)x + w, (long long)y + h); }
    TPt<long long>& GetStart(TPt<long long>& p) const override { return p = TPt<long long>(x, y); }
    TPt<long long>& GetEnd(TPt<long long>& p) const override
    {
        return p = TPt<long long>((long long)x + w, (long long)y + h);
    }
    int x = 0, y = 0, w = 0, h = 0;
};

// Text data that is also a feature, so it can stand in a feature list beside real geometry. With
// no shape of its own it reports zero extents and zero ends, and it is also kept by value in the
// attribute lists of other records.
class CGenCADAttribute : public CGenCADFeature {
public:
    // The base constructor with layer and flags is not inherited, so an attribute starts with an
    // empty layer and track and with no flags set.
    CGenCADAttribute() = default;
    const char* GetClassName() const override { return "CGenCADAttribute"; }
    std::unique_ptr<CGenCADFeature> Clone() const override { return std::make_unique<CGenCADAttribute>(*this); }
    Rect64& GetExtents(Rect64& r) const override { return r = Rect64(0, 0, 0, 0); }
    TPt<long long>& GetStart(TPt<long long>& p) const override { return p = TPt<long long>(0, 0); }
    TPt<long long>& GetEnd(TPt<long long>& p) const override { return p = TPt<long long>(0, 0); }
    std::string m_category;
    std::string m_name;
    std::string m_value;
};

// Owns its features; copying clones every one of them in order.
class CGenCADFeaturePointerArray {
public:
    CGenCADFeaturePointerArray() = default;
    // Starts from an empty list and leaves the cloning to the assignment operator, so the copying
    // rules exist only once.
    CGenCADFeaturePointerArray(const CGenCADFeaturePointerArray& o) { *this = o; }
    // Being noexcept matters for speed: when a vector of records with such a list grows, the
    // records can be moved, whereas a move that might throw would make the vector clone every
    // feature.
    CGenCADFeaturePointerArray(CGenCADFeaturePointerArray&&) noexcept = default;
    CGenCADFeaturePointerArray& operator=(const CGenCADFeaturePointerArray& o);
    CGenCADFeaturePointerArray& operator=(CGenCADFeaturePointerArray&&) noexcept = default;

    // Takes ownership. The pointer must not be null, because copying and measuring call into each
    // entry without a check.
    void Add(std::unique_ptr<CGenCADFeature> f) { m_items.push_back(std::move(f)); }
    int GetCount() const { return (int)m_items.size(); }
    // No range check is made. The array keeps ownership, so the pointer is valid only until the
    // list is cleared, assigned to or destroyed.
    const CGenCADFeature* operator[](int i) const { return m_items[(std::size_t)i].get(); }
    CGenCADFeature* operator[](int i) { return m_items[(std::size_t)i].get(); }
    void RemoveAll() { m_items.clear(); }
    // The union of the features' extents; (0, 0, 0, 0) when there is none. A zero rectangle
    // met on the way counts as an empty start, an empty one is skipped.
    Rect64 GetExtents() const;

private:
    std::vector<std::unique_ptr<CGenCADFeature>> m_items;
};

// A feature made of other features, which is why it comes after the array it holds by value.
// Copying and measuring pass through that array to the inner features, and to any planes nested
// among them. The ends are fixed at (0, 0) and say nothing about the position.
class CGenCADPlane : public CGenCADFeature {
public:
    CGenCADPlane() = default;
    CGenCADPlane(std::string layer, std::string track, bool filled, bool boardOutline)
        : CGenCADFeature(std::move(layer), std::move(track), filled, boardOutline)
    {}
    const char* GetClassName() const override { return "CGenCADPlane"; }
    std::unique_ptr<CGenCADFeature> Clone() const override { return std::make_unique<CGenCADPlane>(*this); }
    Rect64& GetExtents(Rect64& r) const override { return r = m_features.GetExtents(); }
    TPt<long long>& GetStart(TPt<long long>& p) const override { return p = TPt<long long>(0, 0); }
    TPt<long long>& GetEnd(TPt<long long>& p) const override { return p = TPt<long long>(0, 0); }
    std::string m_name;
    CGenCADFeaturePointerArray m_features;
};

// Records by value, in reading order, duplicates kept; looked up by their first text.
template <class T>
class TExtendedArray : public std::vector<T> {
public:
    // Returns the index of the new record. The index stays right while the list only grows, but
    // references and pointers to records may break, since appending can move the storage.
    int Add(const T& v)
    {
        this->push_back(v);
        return (int)this->size() - 1;
    }
    int GetCount() const { return (int)this->size(); }
    // Walks the list from the start, so the first of several equal names wins and an unknown name
    // gives -1. CNameIndex in the importer follows the same first-match rule without the walk.
    int FindByName(const std::string& name) const
    {
        for (std::size_t i = 0; i < this->size(); ++i)
            if ((*this)[i].m_name == name)
                return (int)i;
        return -1;
    }
};

// A set of ints in order of first appearance.
class TUniqueArray : public std::vector<int> {
public:
    // Gives the position of the value, or -1 when the set lacks it.
    int Find(int v) const;
    // Appends the value unless it is there; returns its index.
    int Add(int v);
    int GetCount() const { return (int)size(); }
};

// A set of texts in order of first appearance.
class CUniqueStringArray : public std::vector<std::string> {
public:
    int Find(const std::string& s) const;
    // Returns the position of the text, whether it was just appended or already there. Texts that
    // differ only in case count as different.
    int Add(const std::string& s);
    int GetCount() const { return (int)size(); }
};

// Interned name to heap record, visited in first-insertion order: a record stored under a key
// already held replaces the earlier record in the earlier record's place.
template <class T>
class TOrderedMap {
public:
    // After keys A, B and A again, the order is still A, B, with the second record under A. The
    // replaced record is destroyed at once, so a pointer from an earlier Lookup of that key must
    // not be used any more.
    void Set(STRID key, std::unique_ptr<T> value)
    {
        auto it = m_index.find(key);
        if (it != m_index.end()) {
            m_items[it->second].second = std::move(value);
            return;
        }
        m_index.emplace(key, m_items.size());
        m_items.emplace_back(key, std::move(value));
    }
    // Returns null for an unknown key. The map keeps ownership; because the records live on the
    // heap, the pointer survives later insertions under other keys.
    T* Lookup(STRID key) const
    {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : m_items[it->second].second.get();
    }
    int GetCount() const { return (int)m_items.size(); }
    const std::vector<std::pair<STRID, std::unique_ptr<T>>>& Items() const { return m_items; }

private:
    // The owning pointers make the map, and with it the whole model, movable but not copyable.
    std::vector<std::pair<STRID, std::unique_ptr<T>>> m_items;
    // Maps each key to its position in m_items. There is no removal, so a stored position never
    // has to be corrected.
    std::unordered_map<STRID, std::size_t> m_index;
};

// Mirror codes of the mirror words.
enum : int { MIRROR_NONE = 0, MIRROR_X = 1, MIRROR_Y = 2 };

// One entry of the layer table, either read from the file or added by the importer, which gives
// its own entries the type "Complementary".
struct CGenCADLayer {
    static constexpr int DEFAULT_FLASH_COLOR = 65280;
    static constexpr int DEFAULT_DRAW_COLOR = 43520;
    std::string m_name;
    std::string m_type;
    // Set by CreateLayers to the layer it made in the domain; null until then, and it stays null
    // for the group words ALL and INNER.
    void* m_link = nullptr;
    // Both colours are written to the domain layer as unsigned decimal text, so the default here
    // becomes "65280".
    int m_flashColor = DEFAULT_FLASH_COLOR;
    int m_drawColor = DEFAULT_DRAW_COLOR;
};

struct CGenCADLayerSet {
    std::string m_name;
    // Member names, turned into table indexes by the importer on each request; a name missing from
    // the table is skipped there.
    CUniqueStringArray m_layers;
};

// Copying a pad clones all its features but copies m_link as a bare pointer, so the copy points to
// the same linked object as the original.
struct CGenCADPad {
    std::string m_name;
    std::string m_shape;
    int m_drill = 0;
    CGenCADFeaturePointerArray m_features;
    void* m_link = nullptr;
    Rect64 GetExtents() const { return m_features.GetExtents(); }
};

struct CGenCADPadstackEntry {
    // The pad is held by its name and not by a pointer, so the pad list may grow, and move its
    // records, after this entry was made.
    std::string m_pad;
    std::string m_layer;
    double m_rotation = 0;
    int m_mirror = MIRROR_NONE;
};

struct CGenCADPadstack {
    std::string m_name;
    int m_drill = 0;
    std::vector<CGenCADPadstackEntry> m_entries;
    void* m_link = nullptr;
    std::int64_t m_link2 = 0;
};

struct CGenCADText {
    int m_x = 0, m_y = 0;
    int m_size = 0;
    double m_rotation = 0;
    int m_mirror = MIRROR_NONE;
    std::string m_layer;
    std::string m_text;
    int m_boxX1 = 0, m_boxY1 = 0, m_boxX2 = 0, m_boxY2 = 0;
};

struct CGenCADArtwork {
    std::string m_name;
    std::string m_layer;
    // Not drawn by the import; ReportUndrawnTexts only counts them, as it does the texts of
    // components, routes and fixture pins.
    std::vector<CGenCADText> m_texts;
    CGenCADFeaturePointerArray m_features;
};

struct CGenCADArtworkReference {
    std::string m_name;
    int m_x = 0, m_y = 0;
    double m_rotation = 0;
    int m_mirror = MIRROR_NONE;
    bool m_flip = false;
    std::vector<CGenCADAttribute> m_attributes;
};

struct CGenCADFiducial {
    std::string m_name;
    std::string m_pad;
    int m_x = 0, m_y = 0;
    std::string m_layer;
    double m_rotation = 0;
    int m_mirror = MIRROR_NONE;
    bool m_flag = false;
    std::vector<CGenCADAttribute> m_attributes;
};

struct CGenCADPin {
    std::string m_name;
    std::string m_padstack;
    int m_x = 0, m_y = 0;
    std::string m_layer;
    double m_rotation = 0;
    int m_mirror = MIRROR_NONE;
    std::vector<CGenCADAttribute> m_attributes;
    std::int64_t m_link = 0;
};

struct CGenCADShape {
    std::string m_name;
    int m_fidX = 0, m_fidY = 0;
    std::string m_insert;
    int m_height = 0;
    CGenCADFeaturePointerArray m_features;
    std::vector<CGenCADArtworkReference> m_artworks;
    std::vector<CGenCADFiducial> m_fids;
    std::vector<CGenCADPin> m_pins;
    std::vector<CGenCADAttribute> m_attributes;
    std::int64_t m_link = 0;
    void* m_link2 = nullptr;
};

struct CGenCADShapeReference {
    std::string m_name;
    int m_mirror = MIRROR_NONE;
    bool m_flip = false;
};

struct CGenCADPinFunction {
    std::string m_pin;
    std::string m_text;
};

struct CGenCADPinDescription {
    std::string m_pin;
    std::string m_text;
};

struct CGenCADDevice {
    std::string m_name, m_part, m_type, m_package, m_style;
    int m_pinCount = 0;
    std::string m_value, m_tolerance, m_negTolerance, m_posTolerance, m_volts, m_description;
    std::vector<CGenCADPinFunction> m_pinFunctions;
    std::vector<CGenCADPinDescription> m_pinDescriptions;
    std::vector<CGenCADAttribute> m_attributes;
    void* m_link = nullptr;
};

struct CGenCADComponent {
    std::string m_name;
    std::string m_device;
    int m_x = 0, m_y = 0;
    std::string m_layer;
    double m_rotation = 0;
    // Held by value with its own mirror and flip settings, so components that use the same shape
    // can differ in them.
    CGenCADShapeReference m_shape;
    std::vector<CGenCADArtworkReference> m_artworks;
    std::vector<CGenCADFiducial> m_fids;
    std::vector<CGenCADText> m_texts;
    std::string m_sheet;
    std::vector<CGenCADAttribute> m_attributes;
    void* m_link = nullptr;
};

struct CGenCADMechanicalDevice {
    std::string m_name;
    std::string m_name2;
    int m_x = 0, m_y = 0;
    std::string m_layer;
    double m_rotation = 0;
    CGenCADShapeReference m_shape;
    std::vector<CGenCADAttribute> m_attributes;
};

struct CGenCADFiducialReference {
    std::string m_name;
    int m_x = 0, m_y = 0;
    std::string m_layer;
    std::vector<CGenCADAttribute> m_attributes;
};

struct CGenCADHole {
    int m_x = 0, m_y = 0, m_size = 0;
};

struct CGenCADSignalNode {
    std::string m_component;
    std::string m_pin;
};

struct CGenCADNailLocation {
    std::string m_text1, m_text2, m_text3, m_text4;
    int m_x = 0, m_y = 0;
    int m_number1 = 0, m_number2 = 0;
    std::string m_text5;
    std::string m_layer;
};

struct CGenCADSignal {
    // An interned id, unlike the text names of most records here, and the same type as the keys of
    // the signal map; 0 until it is set.
    STRID m_name = 0;
    std::vector<CGenCADSignalNode> m_nodes;
    std::vector<CGenCADNailLocation> m_nails;
    std::vector<CGenCADAttribute> m_attributes;
    std::int64_t m_link = 0;
};

struct CGenCADVia {
    std::string m_name;
    std::string m_padstack;
    int m_x = 0, m_y = 0;
    std::string m_layer;
    int m_drill = 0;
    std::vector<CGenCADNailLocation> m_nails;
    std::vector<CGenCADAttribute> m_attributes;
};

struct CGenCADTestPad {
    std::string m_name;
    std::string m_pad;
    int m_x = 0, m_y = 0;
    double m_rotation = 0;
    int m_mirror = MIRROR_NONE;
    std::vector<CGenCADAttribute> m_attributes;
    std::string m_layer;
};

struct CGenCADRoute {
    STRID m_name = 0;
    CGenCADFeaturePointerArray m_features;
    std::vector<CGenCADTestPad> m_testPads;
    // Planes can be stored by value because the list holds a single concrete type; each one still
    // clones its inner features when copied.
    std::vector<CGenCADPlane> m_planes;
    std::vector<CGenCADText> m_texts;
    std::vector<CGenCADVia> m_vias;
    std::vector<CGenCADAttribute> m_attributes;
};

struct CGenCADTrack {
    std::string m_name;
    int m_width = 0;
    void* m_link = nullptr;
};

struct CGenCADFixturePin {
    std::string m_text1;
    int m_x = 0, m_y = 0;
    std::string m_text4;
    int m_number5 = 0, m_number6 = 0;
    std::string m_text7;
    std::string m_layer;
    std::vector<CGenCADText> m_texts;
    std::vector<CGenCADAttribute> m_attributes;
};

struct CGenCADPseudo {
    std::string m_name;
    std::string m_name2;
};

// The pseudo kinds of $PSEUDOS, in the order of the pseudo lists.
inline constexpr const char* kPseudoKinds[] = {"SIGNAL",   "DEVICE", "PART",    "SHAPE",    "COMPONENT", "TESTPAD",
                                               "PADSTACK", "PIN",    "TESTPIN", "POWERPIN", "VIA"};
// Must match the number of words in kPseudoKinds, as it sizes the m_pseudos array. A new kind
// needs a change in both, otherwise its index would lie past the last list.
inline constexpr int PSEUDO_KIND_COUNT = 11;

// Everything the reader collects from one file.
struct CGenCADModel {
    CGenCADFeaturePointerArray m_boardGeometry;
    TExtendedArray<CGenCADPad> m_pads;
    TExtendedArray<CGenCADPadstack> m_padstacks;
    TExtendedArray<CGenCADArtwork> m_artworks;
    TExtendedArray<CGenCADShape> m_shapes;
    TExtendedArray<CGenCADDevice> m_devices;
    // Keyed by interned name, so a second record under the same key replaces the first, unlike in
    // the array lists, where both are kept and the first is found.
    TOrderedMap<CGenCADSignal> m_signals;
    TOrderedMap<CGenCADComponent> m_components;
    TExtendedArray<CGenCADTrack> m_tracks;
    // The importer extends this table and may reorder it in CreateLayers, so an index taken before
    // that step cannot be relied on after it.
    TExtendedArray<CGenCADLayer> m_layers;
    TExtendedArray<CGenCADLayerSet> m_layerSets;
    std::vector<CGenCADRoute> m_routes;
    TExtendedArray<CGenCADMechanicalDevice> m_mechDevices;
    std::vector<CGenCADHole> m_holes;
    std::vector<CGenCADHole> m_fholes;
    std::vector<CGenCADFiducialReference> m_mechFiducials;
    std::vector<CGenCADArtworkReference> m_mechArtworks;
    std::vector<CGenCADArtworkReference> m_boardArtworks;
    std::vector<CGenCADFiducial> m_mechFids;
    std::vector<CGenCADFixturePin> m_testPins;
    std::vector<CGenCADFixturePin> m_powerPins;
    // List i holds the records of word i in kPseudoKinds: SIGNAL is list 0 and VIA is list 10.
    TExtendedArray<CGenCADPseudo> m_pseudos[PSEUDO_KIND_COUNT];
    CUniqueStringArray m_usedLayers;
    // Kept apart from the mechanical sizes, so one size found in both lists counts as two tools
    // with different indexes.
    TUniqueArray m_drillSizes;
    TUniqueArray m_mechHoleSizes;

    // Valid tool indexes run from 0 to this count minus one. With three drill sizes and two
    // mechanical sizes the count is 5, and indexes 3 and 4 are the mechanical ones.
    int GetToolCount() const { return m_drillSizes.GetCount() + m_mechHoleSizes.GetCount(); }
    // Drill sizes first, then the mechanical hole sizes; false past the end.
    bool GetTool(int index, int& size, bool& drillList) const;
    // The flag picks which list is searched, and the result is an index that GetTool accepts, or
    // -1 when that list lacks the size.
    int FindTool(int size, bool drillList) const;
};

}  // namespace ambery

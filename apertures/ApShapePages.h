// The property pages of the aperture set-up dialog, one per shape: each is loaded from an
// aperture into its field texts and choices, builds a new aperture from them, and tells whether
// they differ from what was loaded. Lengths are texts in the design's display units.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "apertures/Aperture.h"

class CApertureList;

// What a page asks of the dialog that hosts it.
class IApShapePageOwner {
public:
    virtual ~IApShapePageOwner();
    // "ApSetupAutoApply": a change is stored at the D-code at once.
    virtual bool AutoApply() const = 0;
    virtual void ApplyPage() = 0;
    virtual void SetPreview(std::unique_ptr<CAperture> aperture) = 0;
};

// The corner boxes of the rectangle, donut and thermal pages.
struct ApCornerBoxes {
    bool upperLeft = false, upperRight = false, lowerRight = false, lowerLeft = false;
    // Lower Left 1, Upper Left 2, Lower Right 4, Upper Right 8.
    unsigned Mask() const;
    void SetMask(unsigned mask);
};

class CShpPropPage {
public:
    explicit CShpPropPage(CApertureList& apertures) : m_apertures(apertures) {}
    virtual ~CShpPropPage();
    CShpPropPage(const CShpPropPage&) = delete;
    CShpPropPage& operator=(const CShpPropPage&) = delete;

    // The page's shape.
    virtual int Shape() const = 0;
    // Clears the modified flag, keeps a copy and fills the fields.
    void LoadAperture(const CAperture& aperture);
    // A new aperture from the fields, without rotation or mirror.
    virtual std::unique_ptr<CAperture> BuildAperture() const = 0;
    // Once true, true until the next load.
    bool IsModified();
    // A field changed: applied at once, or previewed.
    void ValueChanged(IApShapePageOwner& owner) const;
    const CAperture* LoadedCopy() const { return m_loaded.get(); }
    // The kept copy dropped (its custom graphic is about to change under it).
    void DropLoadedCopy() { m_loaded.reset(); }

protected:
    virtual void Load(const CAperture& aperture) = 0;
    void SetLoadedCopy(const CAperture& aperture);
    int Length(const std::string& text) const;
    static std::string LengthText(int value);
    CApertureList& m_apertures;

private:
    bool m_modified = false;
    std::unique_ptr<CAperture> m_loaded;
};

// Round and square: one size.
class CShpRoundPropPage final : public CShpPropPage {
public:
    using CShpPropPage::CShpPropPage;
    int Shape() const override;
    std::unique_ptr<CAperture> BuildAperture() const override;
    // The colour text instead of the diameter ("Aperture list is empty!\nClick Add D-Code button.").
    void ShowListMessage(const std::string& text);
    std::string diameter;
    std::string message = "Aperture list is empty!\nClick Add D-Code button.";
    bool messageShown = true;

protected:
    void Load(const CAperture& aperture) override;
};

class CShpSquarePropPage final : public CShpPropPage {
public:
    using CShpPropPage::CShpPropPage;
    int Shape() const override;
    std::unique_ptr<CAperture> BuildAperture() const override;
    const char* WidthLabel() const { return "Width:"; }
    std::string width;

protected:
    void Load(const CAperture& aperture) override;
};

class CShpRectPropPage final : public CShpPropPage {
public:
    using CShpPropPage::CShpPropPage;
    int Shape() const override;
    std::unique_ptr<CAperture> BuildAperture() const override;
    // 0 "Square", 1 "Rounded", 2 "Chamfered".
    void SetStyle(int style) { this->style = style; }
    bool CornersEnabled() const { return style != 0; }
    std::string width, height, radius;
    int style = 0;
    ApCornerBoxes corners;

protected:
    void Load(const CAperture& aperture) override;
};

// Oblong, diamond, ellipse, triangle and bullet: width and height.
class CShpSizePropPage final : public CShpPropPage {
public:
    CShpSizePropPage(CApertureList& apertures, int shape) : CShpPropPage(apertures), m_shape(shape) {}
    int Shape() const override { return m_shape; }
    std::unique_ptr<CAperture> BuildAperture() const override;
    std::string width, height;

protected:
    void Load(const CAperture& aperture) override;

private:
    int m_shape;
};

// Octagon and hexagon: width, height and corner size; "Equilateral".
class CShpPolygonPropPage final : public CShpPropPage {
public:
    CShpPolygonPropPage(CApertureList& apertures, int shape) : CShpPropPage(apertures), m_shape(shape) {}
    int Shape() const override { return m_shape; }
    std::unique_ptr<CAperture> BuildAperture() const override;
    // Height and corner size of the regular shape of the width.
    void Equilateral();
    std::string width, height, corner;

protected:
    void Load(const CAperture& aperture) override;

private:
    int m_shape;
};

class CShpDonutPropPage final : public CShpPropPage {
public:
    using CShpPropPage::CShpPropPage;
    int Shape() const override;
    std::unique_ptr<CAperture> BuildAperture() const override;
    static std::vector<std::string> ShapeNames();
    bool RoundCenterEnabled() const;
    bool CornersEnabled() const;
    bool LineWidthEnabled() const;
    // "Outer:"/"Inner:", or "Width:"/"Height:" for a rectangle or oblong.
    const char* OuterLabel() const;
    const char* InnerLabel() const;
    std::string shape = "Round";
    bool roundCenter = true;
    std::string outer, inner, lineWidth, radius;
    ApCornerBoxes corners;

protected:
    void Load(const CAperture& aperture) override;

private:
    bool IsRectForm() const;
};

class CShpThermalPropPage final : public CShpPropPage {
public:
    using CShpPropPage::CShpPropPage;
    int Shape() const override;
    std::unique_ptr<CAperture> BuildAperture() const override;
    static std::vector<std::string> ShapeNames();
    static constexpr int kMaxSpokeSpin = 8;
    static constexpr int kMaxAngleSpin = 23;  // steps of 15 degrees

    // The end-style list for the shape (with the current style mended to fit).
    void RefreshEndStyles();
    void ShapeChanged(const std::string& name);
    void EndStyleChanged(const std::string& name);
    // Leaving the angle field: the spin follows.
    void AngleEdited();
    void AngleSpinMoved(int position);
    // Enter in a field: the field that takes the focus (the same one when it stays).
    enum Field : int { kOther = 0, kCount, kAngle, kSpokeWidth };
    static Field FocusAfterEnter(Field field);

    bool RoundCenterEnabled() const { return shape == "Square" && endStyle != "Square"; }
    bool HeightEnabled() const { return shape == "Rectangle" || shape == "Oblong"; }
    bool CornersEnabled() const;
    bool EndStylesEnabled() const { return m_endStylesEnabled; }
    const std::vector<std::string>& EndStyles() const { return m_endStyles; }

    std::string shape = "Round";
    bool roundCenter = false;
    std::string width, height, airGap, endStyle = "Parallel", angle, spokeWidth, radius;
    int count = 0;
    int angleSpin = 0;
    ApCornerBoxes corners;

protected:
    void Load(const CAperture& aperture) override;

private:
    void LoadThermal(const CAperture& thermal);
    std::vector<std::string> m_endStyles;
    bool m_endStylesEnabled = true;
};

class CShpButterflyPropPage final : public CShpPropPage {
public:
    using CShpPropPage::CShpPropPage;
    int Shape() const override;
    std::unique_ptr<CAperture> BuildAperture() const override;
    std::string width;
    int style = 0;  // 0 Round, 1 Square, -1 none

protected:
    void Load(const CAperture& aperture) override;
};

class CShpMoirePropPage final : public CShpPropPage {
public:
    using CShpPropPage::CShpPropPage;
    int Shape() const override;
    std::unique_ptr<CAperture> BuildAperture() const override;
    std::string count, ringWidth, gap, lineWidth, length;

protected:
    void Load(const CAperture& aperture) override;
};

class CShpCustomPropPage final : public CShpPropPage {
public:
    explicit CShpCustomPropPage(CApertureList& apertures);
    int Shape() const override;
    std::unique_ptr<CAperture> BuildAperture() const override;
    // The definitions that have a graphic, hidden ones left out.
    const std::vector<std::string>& Names() const { return m_names; }
    // The names read again from the list.
    void RefreshNames();
    // Another name chosen: its sizes shown (the loaded copy stays), then the change.
    void ChooseName(const std::string& chosen, IApShapePageOwner& owner);
    std::string name, width, height;

protected:
    void Load(const CAperture& aperture) override;

private:
    std::vector<std::string> m_names;
};

// The page of a shape (Round to Custom); none for anything else.
std::unique_ptr<CShpPropPage> MakeShapePage(int shape, CApertureList& apertures);

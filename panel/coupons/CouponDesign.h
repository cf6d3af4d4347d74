// The coupon design: a second live layer table, laid out like the board, with its own aperture
// list (D-code 0 preset) and NC tool table. Coupons draw here and never into the board; whatever
// reads the board (the tool survey, the layer set-up) is handed the board's table explicitly.
#pragma once

#include <memory>
#include <string>

class CApertureList;
class CLayerTable;
class CNCToolTable;

class CCouponDesign {
public:
    CCouponDesign();
    CCouponDesign(const CCouponDesign&) = delete;
    CCouponDesign& operator=(const CCouponDesign&) = delete;
    ~CCouponDesign();

    CLayerTable& Layers() const { return *m_layers; }
    CApertureList& Apertures() const { return *m_apertures; }
    // The tool table every NC layer of the coupon design uses.
    CNCToolTable& Tools() const { return *m_tools; }

    // Shared by every coupon: the border layer ("CouponBorder") and the thru-hole drill layer;
    // -1 until the layers are prepared.
    int borderLayer = -1;
    int thruDrillLayer = -1;
    // The board the coupons survey (tools, lands, stack-up); set by the preparation, not owned.
    const CLayerTable* board = nullptr;
    // Layers defined by the preparation (copied back to the board on OK only when above 0).
    int layersDefined = 0;

private:
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CNCToolTable> m_tools;
    std::unique_ptr<CLayerTable> m_layers;
};

// ---- Preparing the coupon design from the board ----------------------------------------------

// The "Signal Layer Count" question: a board with at most one copper layer asks how many signal
// layers the coupons get. Default 8, accepted 2 .. board layers - 6.
class CSignalLayerCountDlg {
public:
    explicit CSignalLayerCountDlg(int boardLayerCount);
    static constexpr const char* kCaption = "Signal Layer Count";
    static constexpr const char* kPrompt =
        "Coupons require the signal layers to be defined, how many signal layers should be defined "
        "for these coupons?";
    int Minimum() const { return 2; }
    int Maximum() const { return m_max; }
    bool HasRange() const { return m_max >= 2; }
    // Takes the edited count; false with the range message when it lies outside the range.
    bool SetCount(int n, std::string* message = nullptr);
    int count = 8;

private:
    int m_max;
};

// Asks the count; false for Cancel. Installed by whoever shows the question (the window, a test).
class ISignalLayerCountQuestion {
public:
    virtual ~ISignalLayerCountQuestion() = default;
    virtual bool Ask(CSignalLayerCountDlg& dlg) = 0;
};

// Mirrors the board's layers into the coupon design and adds what the coupons need (TopSilk,
// TopMask, BottomMask, ThruDrill, CouponBorder; L01_Top ... for a board with at most one copper
// layer when the question answers). True when the layers are complete. `boardDrillLayer` is the
// board's netlist drill layer setting (-1 none). A null question counts as Cancel.
bool PrepareCouponDesign(CCouponDesign& coupon, const CLayerTable& board, int boardDrillLayer,
                         ISignalLayerCountQuestion* question);
// The copy back on OK: type and name of every coupon-design layer below the board's layer count,
// when the preparation defined any layer. Contents are never copied. Returns layers changed.
int CopyCouponLayersToBoard(const CCouponDesign& coupon, CLayerTable& board);

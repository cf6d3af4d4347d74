// The "Export Coupon - Gerber & NC" dialog's model and the export loop it runs: which coupons are
// written, under which folder names, with which formats, and the destination checks before
// anything is written. The Qt dialog shows this model; tests drive it headless.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "io/gerber/FileFormat.h"

class CCoupon;
class CCouponDesign;
struct CIpc2581Options;

// The settings sections the dialog's formats are kept in.
inline constexpr const char* kCouponGerberFormatSection = "Create Coupon Gerber Format";
inline constexpr const char* kCouponNcFormatSection = "Create Coupon NC Format";

// The board's current export format of the kind with the section's values over it (each value
// defaulting to the board's; refused values keep it).
tagFILEFORMAT LoadCouponExportFormat(int kind);
bool StoreCouponExportFormat(const tagFILEFORMAT& format);

// "%s,%d.%d,%s,%s,%s": type, digits, Abs/Incr, Metric/Inch, zero suppression.
std::string FormatSummaryText(const tagFILEFORMAT& format);

// Joins names with ", "; the plural form is taken when the joined text has a comma after its
// first character (so a single name that holds a comma reads as several).
std::string JoinNames(const std::vector<std::string>& names);
bool NamesArePlural(std::string_view joined);

struct SExportCouponRow {
    CCoupon* coupon = nullptr;
    bool selected = false;  // the check picture (state 2)
    bool checkPasses = false;  // the coupon's check, when the dialog was built
    std::string text;  // the export folder name shown (edited by the user)
};

class CExportCouponGbrNCDlg {
public:
    static constexpr const char* kTitle = "Export Coupon - Gerber & NC";
    static constexpr const char* kCaption = "Export Coupons";
    static constexpr const char* kFirstColumn = "Destination Folder";
    static constexpr const char* kSecondColumn = "Coupon";
    static constexpr const char* kSelectAll = "Select All";
    static constexpr const char* kUnselectAll = "Unselect All";

    // Validates every coupon; rows in list order, selected when valid. The destination is the
    // current folder when "Track Design" is on or no export folder is remembered.
    explicit CExportCouponGbrNCDlg(std::vector<CCoupon*> coupons);

    // The click on a row's check picture: flips it, or warns when the coupon's check fails
    // ("Invalid coupons may not be exported: %s - %s") and returns false.
    bool ToggleRow(std::size_t row);
    // The end of an edit of a row's first column; false (nothing changed) when the text is the same.
    bool EditRowText(std::size_t row, std::string text);
    // "Select All" / "Unselect All": never selects a row whose coupon fails its check.
    void PressSelectButton();
    const std::string& SelectButtonText() const { return m_selectText; }
    // The destination chosen with "...": also the program-wide export folder.
    void ChooseDestination(std::string folder);

    // OK: the destination checks and their questions. True when the dialog ends; then every
    // coupon's valid flag is its row's selection, each selected coupon's export folder is its
    // row's text, and both formats are stored. False keeps the dialog open and changes nothing.
    bool Ok();

    // Why OK refused or asked (for tests and the log).
    const std::vector<std::string>& UnwritableFolders() const { return m_unwritable; }
    const std::vector<std::string>& OverwriteCoupons() const { return m_overwrite; }

    std::vector<SExportCouponRow> rows;
    std::string destination;
    tagFILEFORMAT gerberFormat;
    tagFILEFORMAT ncFormat;

private:
    void UpdateSelectButton();
    std::string m_selectText = kSelectAll;
    std::vector<std::string> m_unwritable;
    std::vector<std::string> m_overwrite;
};

// The window's "Export" menu, in order; `why` is a disabled entry's tool tip.
struct SCouponExportMenuEntry {
    const char* text;
    bool enabled;
    const char* why;
};
inline constexpr const char* kExportIpc2581Entry = "IPC-2581...";
inline constexpr const char* kExportGerberNcEntry = "Gerber && NC...";
const std::vector<SCouponExportMenuEntry>& CouponExportMenu();

struct SCouponExportResult {
    int exported = 0;
    int attempted = 0;
};
// Writes each coupon whose valid flag is set into its sub-folder of `folder`: a failure is logged
// ("Unable to export coupon: %s", warning) and the loop goes on; the last line counts them
// ("Exported %d of %d selected coupons.", information when all succeeded, else warning). The
// coupon design is emptied before the first and after every coupon.
SCouponExportResult ExportCouponsGerberNC(const std::vector<CCoupon*>& coupons, CCoupon* current,
                                          const std::string& folder, const tagFILEFORMAT& gerberFormat,
                                          const tagFILEFORMAT& ncFormat);

// Writes each coupon whose valid flag is set as its IPC-2581 file in `folder`, with the same log
// lines as the Gerber and NC loop; the coupon design is emptied before the first and after every
// coupon.
SCouponExportResult ExportCouponsIpc2581(const std::vector<CCoupon*>& coupons, CCoupon* current,
                                         const std::string& folder, const CIpc2581Options& options);
// "IPC-2581...": the destination folder chosen ("Export Offspring" of "Paths", the current folder
// with "Track Design" on or none remembered), then the loop with the options the IPC-2581 export
// last stored. False when no folder was chosen.
bool RunCouponIpc2581Export(const std::vector<CCoupon*>& coupons, CCoupon* current,
                            SCouponExportResult* result = nullptr);

// "Gerber && NC...": the dialog over the coupons, shown by `show` (the Qt dialog runs it modally
// and answers whether it ended with OK; null counts as Cancel), then on OK the export loop into
// the dialog's destination. False when cancelled (nothing written, no coupon changed).
bool RunCouponGerberNcExport(const std::vector<CCoupon*>& coupons, CCoupon* current,
                             const std::function<bool(CExportCouponGbrNCDlg&)>& show,
                             SCouponExportResult* result = nullptr);

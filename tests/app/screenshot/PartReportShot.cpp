// The manual's picture of the part report: a small board of resistors, capacitors, two ICs and a
// press-fit connector on both sides, grabbed into a PNG. scripts/make-screenshots runs it on a
// virtual X screen.
//   part_report_shot <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>

#include <memory>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "app/PartReportWindow.h"
#include "appsvc/Env.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartReport.h"
#include "layers/LayerTable.h"
#include "model/Block.h"
#include "model/DesignLayers.h"
#include "model/PartBlock.h"

namespace {

// Database units in one mil. Coordinates here run at 100000 units to the millimetre, so 0.0254 mm
// gives 2540.
constexpr int kShotMil = 2540;

// Lays the pins out in pairs, one in each of two columns three pitches apart, so the pin count
// should be even. With 8 pins at 50 mil, pin index 0 sits at (0, 0), index 1 at (150, 0), index 2
// at (0, 50) and index 7 at (150, 150) mil.
CFootPrint* ShotFootprint(CLayerTable& design, const char* name, int pins, int pitch)
{
    CFootPrint* fp = GetFootPrintLibrary(design).NewFootPrint();
    fp->name = name;
    std::vector<CPin> list(static_cast<std::size_t>(pins));
    for (int i = 0; i < pins; ++i)
        list[static_cast<std::size_t>(i)].SetLocation(TPt<int>((i % 2) * pitch * 3, (i / 2) * pitch));
    fp->SetPins(std::move(list));
    // The middle of the pin field: for 8 pins at 50 mil this is (75, 75) mil. With two pins there
    // is a single row, so y comes out as 0.
    fp->centroid = TPt<int>(pitch * 3 / 2, (pins / 2 - 1) * pitch / 2);
    return fp;
}

// Takes x and y in mils and scales them here, while angle goes through unscaled in thousandths of
// a degree, 90000 being a quarter turn.
void ShotPart(CLayerTable& design, const char* refDes, const CFootPrint* fp, const CDevice* device, int x, int y,
              bool top, int angle, int mount)
{
    auto part = std::make_unique<CPartBlock>(&design);
    part->Id = TakeNextPartId();
    part->RefDes = refDes;
    // The part refers to its footprint and device by number, so both must exist before the part is
    // made.
    part->FootPrintId = static_cast<uint32_t>(fp->number);
    part->DeviceId = static_cast<uint32_t>(device->number);
    part->Location = TPt<int>(x * kShotMil, y * kShotMil);
    part->Top = top;
    part->SetAngle(angle);
    part->MountType = mount;
    part->Height = 25 * kShotMil;
    // Placed from the footprint alone: its pins count.
    part->Unassociated = true;
    // Ownership is given up before the block is registered. If the unique_ptr still held it, the
    // block would be deleted on return while the design refers to it.
    CPartBlock* kept = part.release();
    design.RegisterBlock(kept);
    CDbInstance instance(kept);
    design.AddInstanceItem(kept, instance);
}

}  // namespace

int main(int argc, char** argv)
{
    // QApplication removes the options it knows from argc and argv, so the arguments are counted
    // only after it is built.
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    SetDesignLayers(&LayerTableDesignLayers());
    CApertureList apertures(false);
    // Declared after the aperture list it points to, so it is destroyed first.
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    SetCurrentLayerTable(&design);
    GetDesignEnv().DesignLoaded = 1;
    GetDesignEnv().DesignName = "/home/cam/jobs/sensor/sensor.prdx";
    GetDesignEnv().Precision = 4;
    CFootPrint* r0603 = ShotFootprint(design, "R0603", 2, 30 * kShotMil);
    // Two devices share the R0603 footprint, so R1 and R3 differ in their device number but not in
    // their footprint number.
    const CDevice* r10k = r0603->NewDevice("RES_10K", "RC0603-10K", "R", -1, "Resistor 10 k, 1/10 W", "10k", "1%");
    const CDevice* r4k7 = r0603->NewDevice("RES_4K7", "RC0603-4K7", "R", -1, "Resistor 4.7 k, 1/10 W", "4.7k", "1%");
    CFootPrint* c0805 = ShotFootprint(design, "C0805", 2, 40 * kShotMil);
    const CDevice* c100n = c0805->NewDevice("CAP_100N", "CC0805-100N", "C", -1, "Capacitor 100 nF X7R", "100n", "10%");
    CFootPrint* soic = ShotFootprint(design, "SOIC8", 8, 50 * kShotMil);
    const CDevice* opamp = soic->NewDevice("OPA2333", "OPA2333AIDR", "U", -1, "Dual op amp, zero drift", "", "");
    CFootPrint* header = ShotFootprint(design, "PF_HDR_2X5", 10, 100 * kShotMil);
    const CDevice* conn = header->NewDevice("HDR_2X5_PF", "PF-2X5-254", "J", -1, "Press-fit header 2 x 5", "", "");
    ShotPart(design, "C1", c0805, c100n, 1200, 800, true, 0, PART_MOUNT_SMT);
    ShotPart(design, "C2", c0805, c100n, 1350, 800, true, 90000, PART_MOUNT_SMT);
    ShotPart(design, "C10", c0805, c100n, 600, 400, false, 180000, PART_MOUNT_SMT);
    ShotPart(design, "J1", header, conn, 200, 1500, true, 270000, PART_MOUNT_PRESSFIT);
    ShotPart(design, "R1", r0603, r10k, 1000, 950, true, 0, PART_MOUNT_SMT);
    ShotPart(design, "R2", r0603, r10k, 1000, 1050, true, 0, PART_MOUNT_SMT);
    ShotPart(design, "R3", r0603, r4k7, 1450, 600, false, 90000, PART_MOUNT_SMT);
    ShotPart(design, "R9", r0603, r4k7, 700, 300, false, 0, PART_MOUNT_SMT);
    ShotPart(design, "U1", soic, opamp, 1100, 700, true, 0, PART_MOUNT_SMT);
    ShotPart(design, "U2", soic, opamp, 800, 700, false, 180000, PART_MOUNT_SMT);
    bool ok = false;
    {
        CPartReportModel model(design);
        // The rows are collected from the design here, so the parts have to be placed before this
        // call and the sort has to follow it.
        model.Fill();
        model.SortBy(0);
        model.widths = {58, 88, 92, 56, 118, 64, 50, 104, 118, 118, 118, 48, 70, 76, 86, 64, 170};
        CPartReportWindow window(model, nullptr);
        window.resize(1000, 360);
        window.show();
        // The event loop is never started with exec(), so the pending show and layout events are
        // handled here before the grab.
        app.processEvents();
        ok = window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG");
    }
    // The design is a local that dies on return, so the global pointer to it is cleared first.
    SetCurrentLayerTable(nullptr);
    return ok ? 0 : 1;
}

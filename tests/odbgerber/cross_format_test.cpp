// One board in two formats (skipped when the shared test data is absent): the fab-3000 job's
// step EDIT read by the ODB++ reader and its Gerber export read by the Gerber reader cover the
// same box, layer by layer (feature and item coordinates; no arc centres, no symbol sizes).
#include <filesystem>

#include "gerber/ReaderFixture.h"
#include "libs/odb/OdbFeatures.h"
#include "libs/odb/OdbManager.h"
#include "libs/odb/OdbMatrix.h"
#include "model/ArcItem.h"
#include "model/GerberItems.h"
#include "model/PolyItem.h"
#include "platform/Paths.h"
#include "platform/archive/Archive.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"

namespace fs = std::filesystem;

namespace {

const std::string kData = std::string(PRADELIX_SHARED_TESTDATA);

struct Box {
    long long x1 = LLONG_MAX, y1 = LLONG_MAX, x2 = LLONG_MIN, y2 = LLONG_MIN;
    void Add(const TPt<int>& p)
    {
        x1 = std::min<long long>(x1, p.x);
        y1 = std::min<long long>(y1, p.y);
        x2 = std::max<long long>(x2, p.x);
        y2 = std::max<long long>(y2, p.y);
    }
    bool Empty() const { return x1 > x2; }
};

Box FeatureBox(const quenby::CLayerFeaturesFile& f)
{
    using namespace quenby;
    Box b;
    for (int i = 0; i < f.GetFeatureCount(); ++i) {
        const CFeature* x = f.GetFeature(i);
        switch (x->GetKind()) {
        case FK_PAD:
            b.Add(static_cast<const CPadFeature*>(x)->loc);
            break;
        case FK_LINE:
            b.Add(static_cast<const CLineFeature*>(x)->start);
            b.Add(static_cast<const CLineFeature*>(x)->end);
            break;
        case FK_ARC:
            b.Add(static_cast<const CArcFeature*>(x)->start);
            b.Add(static_cast<const CArcFeature*>(x)->end);
            break;
        case FK_SURFACE:
            for (pxdb::CPolygon* p : static_cast<const CSurfaceFeature*>(x)->polygons)
                for (int k = 0; k < p->CornerCount(); ++k)
                    if (!p->GetCrn(k)->IsArc())
                        b.Add(p->GetCrn(k)->GetLoc());
            break;
        case FK_TEXT:
            b.Add(static_cast<const CTextFeature*>(x)->loc);
            break;
        }
    }
    return b;
}

void AddPolygon(Box& b, const CPolygon* p)
{
    if (!p)
        return;
    for (int k = 0; k < p->GetCount(); ++k)
        if (!p->GetCrn(k).IsArc())
            b.Add(p->GetCrn(k).Loc());
}

class CrossFormat : public GerberReaderTest {};

TEST_F(CrossFormat, Fab3000StepEditMatchesItsGerbers)
{
    const std::string archive = kData + "/odb/cam-export-jaseg-fab3000/2340080a_p2.tgz";
    const std::string gerbers = kData + "/gerber/cam-export-jaseg-fab3000";
    if (!fs::exists(archive) || !fs::is_directory(gerbers))
        GTEST_SKIP() << "no " << archive;
    const std::string folder = MakeOdbTempFolder();
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(pxarchive::ExtractArchive(archive, pxarchive::ArchiveKind::Tar, pxarchive::TarFilter::Gzip, folder).ok);
    std::string first;
    ASSERT_GE(GetFirstDirectory(folder, first), 1);
    const std::string job = JoinPath(folder, first);
    {
        quenby::COdbManager manager(job, true, true);
        quenby::COdbMatrixParser matrix(&manager, true);
        ASSERT_TRUE(matrix.OpenFile(JoinPath(job, "matrix/matrix").c_str(), true));
        manager.matrix = &matrix;
        bool componentFiles = false;
        ASSERT_TRUE(matrix.ReadMatrix(componentFiles));
        TList<pxdb::CPcbDomain*> domains;
        ASSERT_TRUE(matrix.ReadSteps(domains, job, true, &componentFiles, StringId("EDIT")));
        const quenby::CMatrixStep* edit = nullptr;
        for (const auto& s : matrix.GetSteps())
            if (s->handedOver)
                edit = s.get();
        ASSERT_NE(edit, nullptr);
        int compared = 0;
        for (const char* name : {"TL", "BL", "TS", "BS", "TO", "BO"}) {
            SCOPED_TRACE(name);
            const quenby::CLayerFeaturesFile* file = nullptr;
            for (const auto& f : edit->layerFiles)
                if (f && f->GetLayerName() == StringPresent(name))
                    file = f.get();
            ASSERT_NE(file, nullptr);
            const Box odb = FeatureBox(*file);

            std::string lower = name;
            for (char& c : lower)
                c = (char)std::tolower((unsigned char)c);
            const std::string path = gerbers + "/" + lower;
            TearDown();
            SetUp();
            CGerberReader r;
            CLayer* l = Layer();
            l->importFormat = format;
            l->SetFile(path.c_str());
            std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(path);
            ASSERT_NE(source, nullptr);
            r.Read(*source, l, nullptr, false, 0, path);
            Box gbr;
            for (CDbItem* it : Items()) {
                if (auto* f = dynamic_cast<CDbFlash*>(it))
                    gbr.Add(f->GetLocation());
                else if (auto* d = dynamic_cast<CDbDraw*>(it)) {
                    gbr.Add(d->GetStart());
                    gbr.Add(d->GetEnd());
                } else if (auto* a = dynamic_cast<CDbArc*>(it)) {
                    gbr.Add(a->GetStart());
                    gbr.Add(a->GetEnd());
                } else if (auto* p = dynamic_cast<CDbPoly*>(it)) {
                    AddPolygon(gbr, p->GetOutline());
                    if (p->GetVoids())
                        for (const auto& v : *p->GetVoids())
                            AddPolygon(gbr, v.get());
                }
            }
            ASSERT_FALSE(odb.Empty());
            ASSERT_FALSE(gbr.Empty());
            constexpr long long tol = 2540;  // 0.001 in
            EXPECT_LE(std::llabs(odb.x1 - gbr.x1), tol);
            EXPECT_LE(std::llabs(odb.y1 - gbr.y1), tol);
            EXPECT_LE(std::llabs(odb.x2 - gbr.x2), tol);
            EXPECT_LE(std::llabs(odb.y2 - gbr.y2), tol);
            ++compared;
        }
        EXPECT_EQ(compared, 6);
        for (auto it = domains.GetFirst(); it; ++it)
            delete *it;
        manager.matrix = nullptr;
    }
    // The fixture's session resets forget the folder: removed directly.
    EXPECT_TRUE(pxarchive::RemoveTree(folder));
}

}  // namespace

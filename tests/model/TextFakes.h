// Fakes for the text tests: a sink that records what rendered text adds, and a stroke font built in
// code (character code -> stroke words).
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "appsvc/Env.h"
#include "model/PolyItem.h"
#include "model/Text.h"

struct tagDRAWN {
    TPt<int> a, b;
    int dcode = 0;
    // Direction counts: the same stroke drawn from b to a is a different record.
    bool operator==(const tagDRAWN& o) const { return a == o.a && b == o.b && dcode == o.dcode; }
};

class CRecordingSink : public ITextSink {
public:
    bool AddDraw(const TPt<int>& a, const TPt<int>& b, int dcode) override
    {
        // A negative limit accepts everything. With 2, the first two draws are recorded and the
        // third is refused without being recorded; with 0 even the first is refused.
        if (refuseAfter >= 0 && static_cast<int>(draws.size()) >= refuseAfter)
            return false;
        draws.push_back({a, b, dcode});
        return true;
    }
    bool AddPolygon(std::unique_ptr<CDbPoly> p) override
    {
        polygons.push_back(std::move(p));
        return true;
    }
    bool HolesAsClear() override { return negative; }
    // Holes are kept apart from the polygons, so a test can tell them apart and they don't affect
    // GetExtents.
    bool AddClearHole(std::unique_ptr<CDbPoly> p) override
    {
        holes.push_back(std::move(p));
        return true;
    }
    TRct<int> GetExtents() override
    {
        // Takes the bare end points of the draws, without any width from their D-code. With
        // nothing recorded the result is the Empty rectangle.
        TRct<int> r = TRct<int>::Empty();
        for (auto& d : draws) {
            r.Union(d.a);
            r.Union(d.b);
        }
        for (auto& p : polygons)
            r.Union(p->GetPolyExtents());
        return r;
    }

    std::vector<tagDRAWN> draws;
    std::vector<std::unique_ptr<CDbPoly>> polygons;
    std::vector<std::unique_ptr<CDbPoly>> holes;
    bool negative = false;
    int refuseAfter = -1;
};

// A stroke font "Stroke-Standard" whose characters have the given stroke words.
inline void LoadStrokeFont(const std::map<unsigned char, std::vector<int>>& glyphs,
                           const char* name = "Stroke-Standard")
{
    tagSTROKEFONT f;
    f.Name = StringId(name);
    for (const auto& [code, words] : glyphs) {
        // Count is set from the words themselves so the two agree; codes missing from the map keep
        // the defaults of tagSTROKEFONT.
        f.Chars[code].Count = static_cast<int>(words.size());
        f.Chars[code].Glyph = words;
    }
    GetEnvironment().AddStrokeFont(std::move(f));
}

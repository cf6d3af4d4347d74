// Finding the footprint of a library that matches another one's pins without looking at every
// footprint: pins are compared in order, shifted onto the first pin, so two footprints can only
// match when they have the same pin count and the same vectors from their first pin to their
// second and to their last.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class CFootPrint;
class CFootPrintLibrary;

// Among the candidates, in their order: the first with the pins and a name equal without case;
// else (footprints with pins only) the one whose name shares the longest beginning with the
// footprint's, the first on a tie; with sameBase only candidates of the same base name. Deleted,
// merged candidates and the footprint itself are skipped.
CFootPrint* PickMatchingFootPrint(const std::vector<CFootPrint*>& candidates, const CFootPrint& footprint,
                                  bool sameBase);

// The library's footprints by pin count and first-pin vectors, as they were when the index was made:
// it holds for as long as no footprint is added, removed or given other pins, which a merge does
// only at its end. Candidates are tried in name order, which is the library's order.
class CFootPrintMatchIndex {
public:
    explicit CFootPrintMatchIndex(const CFootPrintLibrary& library);
    // What the library's FindMatchingFootPrint finds, looking only at the footprint's bucket.
    CFootPrint* Find(const CFootPrint& footprint, bool sameBase) const;

private:
    struct Key {
        std::size_t pins;
        std::int64_t dx;
        std::int64_t dy;
        std::int64_t lastX;
        std::int64_t lastY;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    static Key KeyOf(const CFootPrint& footprint);
    std::unordered_map<Key, std::vector<CFootPrint*>, KeyHash> m_buckets;
};

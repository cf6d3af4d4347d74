#pragma once
// ZandroStableRadixSort: sorts by an unsigned key of a known width, equal keys kept in their
// order, as std::stable_sort by the key would. Digits from the lowest, each a counting pass; on
// several threads the passes split into chunks on the step threads (a chunk's elements of a
// digit go after the earlier chunks' of that digit, so each pass stays stable).
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "libs/polygon/ZandroThreads.h"

// The digits of ZandroStableRadixSort, 11 bits each.
constexpr int kZandroRadixDigit = 11;

// The sort on the calling thread, of the n elements at from (n below 2^32), to holding room for
// n: every digit counted in one read, then a pass a digit that not all keys share. Returns
// where the sorted elements are (from or to). key(x) below 2^bits (bits at most 64).
template <class T, class Key>
T* ZandroRadixOneThread(T* from, T* to, std::size_t n, int bits, Key key)
{
    constexpr int kDigit = kZandroRadixDigit;
    constexpr std::uint64_t kMask = (std::uint64_t{1} << kDigit) - 1;
    const int passes = (bits + kDigit - 1) / kDigit;
    if (n < 2 || passes <= 0)
        return from;
    std::vector<std::uint32_t> count((std::size_t)passes << kDigit, 0);
    std::uint32_t* c = count.data();
    // The digits' count known at compile time, so that each key's digits are counted unrolled.
    const auto countAll = [&]<int Passes>() {
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t k = (std::uint64_t)key(from[i]);
            for (int p = 0; p < Passes; ++p)
                ++c[((std::size_t)p << kDigit) + ((k >> (p * kDigit)) & kMask)];
        }
    };
    switch (passes) {
    case 1:
        countAll.template operator()<1>();
        break;
    case 2:
        countAll.template operator()<2>();
        break;
    case 3:
        countAll.template operator()<3>();
        break;
    case 4:
        countAll.template operator()<4>();
        break;
    case 5:
        countAll.template operator()<5>();
        break;
    default:
        countAll.template operator()<6>();
        break;
    }
    for (int p = 0; p < passes; ++p) {
        std::uint32_t* cp = c + ((std::size_t)p << kDigit);
        // A digit all keys share moves nothing.
        if (cp[((std::uint64_t)key(from[0]) >> (p * kDigit)) & kMask] == n)
            continue;
        std::uint32_t at = 0;
        for (std::size_t d = 0; d <= kMask; ++d) {
            const std::uint32_t m = cp[d];
            cp[d] = at;
            at += m;
        }
        for (std::size_t i = 0; i < n; ++i)
            to[cp[((std::uint64_t)key(from[i]) >> (p * kDigit)) & kMask]++] = std::move(from[i]);
        std::swap(from, to);
    }
    return from;
}

// key(x) below 2^bits (bits at most 64).
template <class T, class Key>
void ZandroStableRadixSort(std::vector<T>& v, int bits, Key key)
{
    constexpr int kDigit = kZandroRadixDigit;
    constexpr std::size_t kBuckets = std::size_t{1} << kDigit;
    constexpr std::size_t kChunkLeast = 16384;  // elements a chunk is worth
    const std::size_t n = v.size();
    if (n < 2 || bits <= 0)
        return;
    const std::size_t threads = (std::size_t)std::max(1, ZandroThreadCount());
    const std::size_t chunks = std::clamp<std::size_t>(n / kChunkLeast, 1, threads);
    if (chunks == 1 && n <= UINT32_MAX) {
        std::vector<T> other(n);
        if (ZandroRadixOneThread(v.data(), other.data(), n, bits, key) != v.data())
            v.swap(other);
        return;
    }
    std::vector<std::size_t> at(chunks + 1);
    for (std::size_t c = 0; c <= chunks; ++c)
        at[c] = n * c / chunks;
    std::vector<T> other(n);
    std::vector<std::size_t> count(chunks * kBuckets);
    for (int shift = 0; shift < bits; shift += kDigit) {
        const auto digit = [&](const T& x) { return (std::size_t)((std::uint64_t)key(x) >> shift) & (kBuckets - 1); };
        std::fill(count.begin(), count.end(), 0);
        const auto each = [&](auto&& work) {
            if (chunks == 1)
                work(0);
            else
                ZandroParallelFor(chunks, work);
        };
        each([&](std::size_t c) {
            std::size_t* k = count.data() + c * kBuckets;
            for (std::size_t i = at[c]; i < at[c + 1]; ++i)
                ++k[digit(v[i])];
        });
        // A digit that all share moves nothing.
        bool one = false;
        for (std::size_t d = 0; d < kBuckets && !one; ++d) {
            std::size_t total = 0;
            for (std::size_t c = 0; c < chunks; ++c)
                total += count[c * kBuckets + d];
            one = total == n;
        }
        if (one)
            continue;
        // count becomes where each chunk's elements of each digit start.
        std::size_t sum = 0;
        for (std::size_t d = 0; d < kBuckets; ++d)
            for (std::size_t c = 0; c < chunks; ++c) {
                const std::size_t k = count[c * kBuckets + d];
                count[c * kBuckets + d] = sum;
                sum += k;
            }
        each([&](std::size_t c) {
            std::size_t* k = count.data() + c * kBuckets;
            for (std::size_t i = at[c]; i < at[c + 1]; ++i)
                other[k[digit(v[i])]++] = std::move(v[i]);
        });
        v.swap(other);
    }
}

// Bits needed to hold every value up to m.
inline int ZandroBitsFor(std::uint64_t m) { return std::bit_width(m); }

// A key in the order of the doubles (NaN aside): the sign bit turned over for those not
// negative, every bit for those negative. Zero and minus zero, equal as doubles, get one key.
inline std::uint64_t ZandroDoubleKey(double d)
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(d == 0.0 ? 0.0 : d);
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

#pragma once
// Picks elements of a small fixed collection at random, never the same one twice in a row, and
// favours elements that have not come up for a while: the picked element gives all its weight
// away, shared evenly among the others.
//
// The collection is held by reference and must outlive the picker. If its size changes between
// picks, the weights follow it: removed elements lose theirs, new ones start at 1.
#include <cstddef>
#include <iterator>
#include <ranges>
#include <stdexcept>
#include <vector>

#include "engine/core/Random.h"

template <class T, class U = std::ranges::range_value_t<const T>>
class PseudoRandom {
public:
    // Picks from source with the gameplay stream, or with `stream` when given (not owned).
    explicit PseudoRandom(const T& source, eng::RandomStream* stream = nullptr)
        : source(source), stream_(stream) {
        SetCount(SourceCount());
    }
    PseudoRandom(const T&&, eng::RandomStream* = nullptr) = delete;  // would dangle

    // Picks an index and moves weight away from it.
    int NextIndex() {
        int n = SourceCount();
        if (n != m_count) SetCount(n);

        // Drawn over the true sum rather than the running total: float rounding lets the two
        // drift apart, and a draw past the true sum must not land on the element just picked.
        float total = 0.0f;
        for (float w : p) total += w;
        eng::RandomStream& random = stream_ ? *stream_ : eng::Random::Gameplay();
        int result = IndexFor(random.Range(0.0f, total));
        Rebalance(result);
        return result;
    }

    // The index a draw r (0 to the sum of the weights) selects, without changing any weight:
    // the first index whose running sum exceeds r. A draw at the very top selects the last
    // element that still has weight, never the one just picked.
    int IndexFor(float r) const {
        float running = 0.0f;
        for (int i = 0; i < m_count; ++i) {
            running += p[size_t(i)];
            if (r < running) return i;
        }
        for (int i = m_count - 1; i >= 0; --i)
            if (p[size_t(i)] > 0.0f) return i;
        return m_count - 1;
    }

    // The element at NextIndex().
    const U& NextElement() { return *std::next(std::ranges::begin(source), NextIndex()); }

    // The element count the weights are kept for.
    int Count() const { return m_count; }
    // Resizes the weights (new elements start at 1); 0 or less throws std::invalid_argument.
    void SetCount(int count) {
        if (count <= 0) throw std::invalid_argument("PseudoRandom cannot be used on the EMPTY collection.");
        p.resize(size_t(count), 1.0f);
        m_count = count;
        pSum = 0.0f;
        for (float w : p) pSum += w;
    }

    // The current weight of every element.
    const std::vector<float>& Weights() const { return p; }
    // The total weight the picker keeps (equal to the sum of Weights() up to rounding).
    float WeightSum() const { return pSum; }

private:
    // Spelled with begin and end: the browser build's C++ library has no std::ranges::distance.
    int SourceCount() const {
        return int(std::distance(std::ranges::begin(source), std::ranges::end(source)));
    }

    void Rebalance(int k) {
        if (m_count < 2) return;
        float w = p[size_t(k)];
        p[size_t(k)] = 0.0f;
        float share = w / float(m_count - 1);
        for (int i = 0; i < m_count; ++i)
            if (i != k) p[size_t(i)] += share;
    }

    const T& source;
    eng::RandomStream* stream_;
    std::vector<float> p;
    float pSum = 0.0f;
    int m_count = 0;
};

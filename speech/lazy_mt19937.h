// The output sequence of std::mt19937 for one seed, computed only as far as the outputs asked for
// need it.
//
// std::mt19937 seeds all 624 words of its state, then twists all 624 before its first output.
// Yet output k twists only word k, from seeded words k, k + 1 and k + 397 (from output 227 on, the
// third is output k - 227's word instead). A draw of the plugin takes one output of a freshly
// seeded generator, rarely a few: seeding stops at word 397, and no other word is twisted. Seeding
// is one dependent chain, so those 398 words are the floor of a fresh generator's first output.
//
// Outputs are std::mt19937's, one for one, for as many as are asked for: past output 226 every
// word is seeded, and each output twists its word in place as std::mt19937 does in bulk.
#pragma once

#include <cstdint>
#include <random>

struct LazyMt19937 {
    // std::mt19937's type and range: a distribution takes the same path over either generator
    // and consumes the same outputs, on every standard library.
    using result_type = std::mt19937::result_type;
    static constexpr result_type min() { return std::mt19937::min(); }
    static constexpr result_type max() { return std::mt19937::max(); }

    static constexpr int kWords = 624;
    static constexpr int kShift = 397;

    // words is left unwritten: filling 2.5 KB at each draw would cost more than the seeding saves.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init)
    explicit LazyMt19937(uint32_t seed) : seededCount(1), nextWord(0) { words[0] = seed; }

    result_type operator()() {
        const int word = nextWord;
        if (seededCount < kWords) {
            SeedUpTo(word + kShift + 1 < kWords ? word + kShift + 1 : kWords);
        }
        const int following = word + 1 == kWords ? 0 : word + 1;
        const int shifted = word + kShift < kWords ? word + kShift : word + kShift - kWords;
        const uint32_t joined = (words[word] & 0x80000000U) | (words[following] & 0x7FFFFFFFU);
        uint32_t twisted = words[shifted] ^ (joined >> 1) ^ ((joined & 1U) != 0 ? 0x9908B0DFU : 0U);
        words[word] = twisted;
        nextWord = following;

        twisted ^= twisted >> 11;
        twisted ^= (twisted << 7) & 0x9D2C5680U;
        twisted ^= (twisted << 15) & 0xEFC60000U;
        twisted ^= twisted >> 18;
        return twisted;
    }

    // The standard's seeding recurrence, on from the last word seeded so far.
    void SeedUpTo(int count) {
        uint32_t seeded = words[seededCount - 1];
        for (int index = seededCount; index < count; ++index) {
            seeded = 1812433253U * (seeded ^ (seeded >> 30)) + static_cast<uint32_t>(index);
            words[index] = seeded;
        }
        seededCount = count;
    }

    // Word i holds seeded word i until output i twists it; words from seededCount on are not
    // computed yet.
    uint32_t words[kWords];
    int seededCount;
    // The word the next output twists.
    int nextWord;
};

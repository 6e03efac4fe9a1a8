// The generator behind every draw against the standard library's own std::mt19937: the same
// outputs for the same seed, however many are asked for, and the same draws through the
// standard uniform distribution. Built for Linux and, with MinGW, run under Wine: each standard
// library's mt19937 and distribution are the reference on their own toolchain.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <type_traits>
#include <vector>

#include "speech/lazy_mt19937.h"

namespace {

// What the standard asks of a uniform random bit generator.
static_assert(std::is_unsigned<LazyMt19937::result_type>::value, "an unsigned result type");
static_assert(
    std::is_same<decltype(std::declval<LazyMt19937&>()()), LazyMt19937::result_type>::value,
    "calling it gives a result_type");
static_assert(LazyMt19937::min() < LazyMt19937::max(), "min() below max(), both constant");
static_assert(LazyMt19937::min() == std::mt19937::min() &&
                  LazyMt19937::max() == std::mt19937::max() &&
                  std::is_same<LazyMt19937::result_type, std::mt19937::result_type>::value,
              "std::mt19937's range and type, so that a distribution treats both alike");

// The edges of the seed's range, then many more from a fixed sequence, so that a failure can be
// replayed.
std::vector<uint32_t> Seeds(int randomCount) {
    std::vector<uint32_t> seeds = {0U, 1U, 0x80000000U, 0xFFFFFFFFU};
    std::mt19937_64 source(20261218);
    for (int index = 0; index < randomCount; ++index) {
        seeds.push_back(static_cast<uint32_t>(source()));
    }
    return seeds;
}

TEST(LazyMt19937Test, GivesStdMt19937sOutputsForAnySeedAndAnyCount) {
    // Around where seeding stops (the first outputs), where the third word read becomes a twisted
    // one (output 227), where every word is seeded (397, 398) and where the state wraps around
    // (623 to 625), and far beyond.
    const std::vector<int> counts = {1, 2, 3, 226, 227, 228, 397, 398, 623, 624, 625, 5000};
    for (const uint32_t seed : Seeds(200)) {
        for (const int count : counts) {
            std::mt19937 reference(seed);
            LazyMt19937 generator(seed);
            for (int output = 0; output < count; ++output) {
                const std::mt19937::result_type expected = reference();
                ASSERT_EQ(generator(), expected)
                    << "seed " << seed << ", output " << output << " of " << count;
            }
        }
    }
}

// One draw of a fresh generator, as the plugin draws, then more from the same generator: equal
// draws all along show that the distribution consumed the same outputs, rejections included.
TEST(LazyMt19937Test, DrawsWhatStdMt19937DrawsThroughTheUniformDistribution) {
    // 2^31 + 1 rejects about half of its first outputs, so many draws consume several.
    const std::vector<uint32_t> bounds = {1U, 2U, 3U, 37U, 0x80000001U, 0xFFFFFFFFU};
    constexpr int kDrawsPerGenerator = 8;
    for (const uint32_t bound : bounds) {
        std::uniform_int_distribution<uint32_t> distribution(0, bound - 1);
        for (const uint32_t seed : Seeds(2000)) {
            std::mt19937 reference(seed);
            LazyMt19937 generator(seed);
            for (int draw = 0; draw < kDrawsPerGenerator; ++draw) {
                const uint32_t expected = distribution(reference);
                ASSERT_EQ(distribution(generator), expected)
                    << "bound " << bound << ", seed " << seed << ", draw " << draw;
            }
        }
    }
}

// What makes it cheap: the first output seeds words 0 to 397 only, each further output one more
// word, until output 226 has needed the last one.
TEST(LazyMt19937Test, SeedsOnlyTheWordsItsOutputsRead) {
    struct Case {
        int outputs;
        int seededWords;
    };
    const std::vector<Case> cases = {{0, 1},     {1, 398},   {2, 399},
                                     {226, 623}, {227, 624}, {700, 624}};
    for (const Case& testCase : cases) {
        LazyMt19937 generator(5489U);
        for (int output = 0; output < testCase.outputs; ++output) {
            generator();
        }
        EXPECT_EQ(generator.seededCount, testCase.seededWords)
            << "after " << testCase.outputs << " outputs";
    }
}

}  // namespace

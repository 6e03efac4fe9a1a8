// The check every test that forces draws makes: a forced draw must meet a draw of the plugin's
// below the same bound, or the test passes for a line it never meant to pick.
#pragma once

#include <gtest/gtest.h>

#include "sim/world/world.h"

namespace social {

// Fails the test for each forced draw that met a draw below another bound.
inline void ExpectForcedDrawsFit(const sim::World& world) {
    for (const sim::DrawMismatch& mismatch : world.DrawMismatches()) {
        ADD_FAILURE() << "frame " << mismatch.frame << ": the plugin draws below "
                      << mismatch.pluginBound << ", but the test forced " << mismatch.forced.value
                      << " below " << mismatch.forced.bound;
    }
}

// Also fails it for forced draws the plugin never met.
inline void ExpectForcedDrawsUsed(const sim::World& world) {
    ExpectForcedDrawsFit(world);
    if (!world.UnusedDraws().empty()) {
        const sim::ForcedDraw& unused = world.UnusedDraws().front();
        ADD_FAILURE() << world.UnusedDraws().size() << " forced draws never used, the first "
                      << unused.value << " below " << unused.bound;
    }
}

}  // namespace social

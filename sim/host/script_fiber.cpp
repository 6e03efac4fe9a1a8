/*
 * Runs a function on a heap-allocated stack of its own and passes control between it and its
 * resumer with swapcontext. Resume switches in and comes back when the script either yields or
 * returns from its entry: a yield swaps back explicitly, a return goes through uc_link, and both
 * land just after the swap in SwitchToScript. The pointer to the running fibre is set before each
 * switch in, because Trampoline takes no argument and finds its fibre there.
 */
#include "sim/host/script_fiber.h"

#include <cstdio>
#include <cstdlib>

// Swapping stacks behind a sanitizer's back makes it report nonsense; tell it about every switch.
#if defined(__SANITIZE_ADDRESS__)
#define BRIMMALOCH_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRIMMALOCH_ASAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define BRIMMALOCH_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define BRIMMALOCH_TSAN 1
#endif
#endif

#if defined(BRIMMALOCH_ASAN)
#include <sanitizer/common_interface_defs.h>
#endif
#if defined(BRIMMALOCH_TSAN)
#include <sanitizer/tsan_interface.h>
#endif

namespace sim {
namespace {
ScriptFiber* current = nullptr;
}

ScriptFiber* ScriptFiber::Current() { return current; }

ScriptFiber::ScriptFiber(Entry entry) : entry_(entry), stack_(new char[kStackSize]) {
    if (getcontext(&scriptContext_) != 0) {
        std::perror("getcontext");
        std::abort();
    }
    scriptContext_.uc_stack.ss_sp = stack_.get();
    scriptContext_.uc_stack.ss_size = kStackSize;
    // Only the address is taken here; each switch in saves the driver's place there anew, so a
    // returning script continues after the latest swap.
    scriptContext_.uc_link = &driverContext_;
    makecontext(&scriptContext_, &ScriptFiber::Trampoline, 0);
#if defined(BRIMMALOCH_TSAN)
    tsanScriptFiber_ = __tsan_create_fiber(0);
#endif
}

ScriptFiber::~ScriptFiber() {
    // The script is abandoned where it waits, as the host deletes its fibre: nothing on that
    // stack is unwound.
#if defined(BRIMMALOCH_TSAN)
    __tsan_destroy_fiber(tsanScriptFiber_);
#endif
}

void ScriptFiber::Trampoline() {
    ScriptFiber* self = current;
#if defined(BRIMMALOCH_ASAN)
    // Null because a first entry has no fake stack to restore; the bounds stored here are what the
    // next switch out announces.
    __sanitizer_finish_switch_fiber(nullptr, &self->driverStackBottom_, &self->driverStackSize_);
#endif
    self->entry_();
    self->finished_ = true;
    // Returning ends this context; uc_link resumes the driver.
#if defined(BRIMMALOCH_ASAN)
    __sanitizer_start_switch_fiber(nullptr, self->driverStackBottom_, self->driverStackSize_);
#endif
#if defined(BRIMMALOCH_TSAN)
    __tsan_switch_to_fiber(self->tsanDriverFiber_, 0);
#endif
}

void ScriptFiber::SwitchToScript() {
    // Kept in a local so that a script resuming another fibre is current again afterwards.
    ScriptFiber* previous = current;
    current = this;
#if defined(BRIMMALOCH_ASAN)
    __sanitizer_start_switch_fiber(&driverFakeStack_, stack_.get(), kStackSize);
#endif
#if defined(BRIMMALOCH_TSAN)
    tsanDriverFiber_ = __tsan_get_current_fiber();
    __tsan_switch_to_fiber(tsanScriptFiber_, 0);
#endif
    swapcontext(&driverContext_, &scriptContext_);
#if defined(BRIMMALOCH_ASAN)
    __sanitizer_finish_switch_fiber(driverFakeStack_, nullptr, nullptr);
#endif
    current = previous;
}

void ScriptFiber::SwitchToDriver() {
#if defined(BRIMMALOCH_ASAN)
    __sanitizer_start_switch_fiber(&scriptFakeStack_, driverStackBottom_, driverStackSize_);
#endif
#if defined(BRIMMALOCH_TSAN)
    __tsan_switch_to_fiber(tsanDriverFiber_, 0);
#endif
    swapcontext(&scriptContext_, &driverContext_);
#if defined(BRIMMALOCH_ASAN)
    __sanitizer_finish_switch_fiber(scriptFakeStack_, &driverStackBottom_, &driverStackSize_);
#endif
}

void ScriptFiber::Resume() {
    // A finished script's saved context is stale, so resuming it does nothing.
    if (!finished_) {
        SwitchToScript();
    }
}

void ScriptFiber::Yield() { SwitchToDriver(); }

}  // namespace sim

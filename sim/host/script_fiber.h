// The host's script fibre, on Linux: the plugin's script runs on a stack of its own and hands
// control back to the driver at every scriptWait, as ScriptHookRDR2's fibre does in the game.
#pragma once

#include <ucontext.h>

#include <cstddef>
#include <memory>

namespace sim {

class ScriptFiber {
public:
    using Entry = void (*)();

    explicit ScriptFiber(Entry entry);
    ~ScriptFiber();
    ScriptFiber(const ScriptFiber&) = delete;
    ScriptFiber& operator=(const ScriptFiber&) = delete;

    // Runs the script until it yields (or returns, which the plugin's script never does).
    void Resume();
    // Called on the script's stack: back to whoever resumed it.
    void Yield();
    bool Finished() const { return finished_; }

    // The fibre whose script is running now, or null on the driver's stack.
    static ScriptFiber* Current();

private:
    static void Trampoline();
    void SwitchToScript();
    void SwitchToDriver();

    Entry entry_;
    bool finished_ = false;
    static constexpr size_t kStackSize = 1 << 20;
    std::unique_ptr<char[]> stack_;
    ucontext_t driverContext_{};
    ucontext_t scriptContext_{};
    // Sanitizer bookkeeping for the two stacks; unused in a build without the sanitizers.
    [[maybe_unused]] void* driverFakeStack_ = nullptr;
    [[maybe_unused]] void* scriptFakeStack_ = nullptr;
    [[maybe_unused]] const void* driverStackBottom_ = nullptr;
    [[maybe_unused]] size_t driverStackSize_ = 0;
    [[maybe_unused]] void* tsanDriverFiber_ = nullptr;
    [[maybe_unused]] void* tsanScriptFiber_ = nullptr;
};

}  // namespace sim

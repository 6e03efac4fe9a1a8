// The debug trace without a terminal: while a DiscardedTrace lives, std::cout writes into a
// buffer that accepts and forgets everything. The stream stays good, so every trace line is still
// formatted as in the game; only the console's cost is left out.
#pragma once

#include <iostream>
#include <streambuf>

namespace bench {

class DiscardingBuffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char* /*text*/, std::streamsize count) override { return count; }
};

class DiscardedTrace {
public:
    DiscardedTrace() : previous_(std::cout.rdbuf(&discarding_)) {}
    ~DiscardedTrace() { std::cout.rdbuf(previous_); }
    DiscardedTrace(const DiscardedTrace&) = delete;
    DiscardedTrace& operator=(const DiscardedTrace&) = delete;

private:
    DiscardingBuffer discarding_;
    std::streambuf* previous_;
};

}  // namespace bench

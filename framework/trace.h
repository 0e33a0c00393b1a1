// The headless trace: one CSV row per frame with the player, the view and the fade, written after
// the frame's last event and before a room change it requested is carried out.
#pragma once

#include <cstdio>
#include <string>

#include "runner/runner.h"

namespace qm {

class Trace {
public:
    // Opens the file and writes the header row. Throws std::runtime_error naming the file.
    explicit Trace(const std::string& path);
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    void writeRow(Runner& runner);

private:
    std::FILE* out_ = nullptr;
};

// A number as the trace prints it: the shortest text that reads back exactly.
std::string trace_number(double v);

}  // namespace qm

// The headless trace: one CSV row per frame with the player, the view and the fade, written after
// the frame's last event and before a room change it requested is carried out.
#pragma once

#include <string>

#include "runner/output_file.h"
#include "runner/runner.h"

namespace qm {

class Trace {
public:
    // Opens the file and writes the header row. Throws OutputError naming the file.
    explicit Trace(const std::string& path);

    // Throws OutputError naming the file once a row cannot be written.
    void writeRow(Runner& runner);
    // Writes what is held back and closes the file; throws OutputError when the trace did not
    // reach it whole.
    void finish();

private:
    OutputFile out_;
};

// A number as the trace prints it: the shortest text that reads back exactly.
std::string trace_number(double v);

}  // namespace qm

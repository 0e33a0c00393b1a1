// A headless run's trace read back: one row a frame, its columns by the header's names.
#pragma once

#include <cstdlib>
#include <limits>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game_run.h"

namespace qm::testing {

class TraceTable {
public:
    struct Row {
        const TraceTable* table = nullptr;
        std::vector<std::string> cells;
        // The column as a number; an empty cell reads as NaN.
        double operator[](const std::string& column) const {
            const std::string& cell = cells.at(table->column(column));
            return cell.empty() ? std::numeric_limits<double>::quiet_NaN() : std::strtod(cell.c_str(), nullptr);
        }
    };

    explicit TraceTable(const std::filesystem::path& file) {
        const std::vector<std::string> lines = lines_of(read_file(file));
        if (lines.empty()) return;
        const std::vector<std::string> header = split(lines[0]);
        for (std::size_t i = 0; i < header.size(); ++i) columns_[header[i]] = i;
        for (std::size_t i = 1; i < lines.size(); ++i) rows_.push_back(Row{this, split(lines[i])});
    }
    TraceTable(const TraceTable&) = delete;
    TraceTable& operator=(const TraceTable&) = delete;

    std::size_t size() const { return rows_.size(); }
    // Frame n of the run (numbered from 1).
    const Row& frame(std::size_t n) const { return rows_.at(n - 1); }
    // The first frame in the room, or 0 when the run never enters it.
    std::size_t firstFrameIn(int room) const {
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i]["room"] == room) return i + 1;
        return 0;
    }
    std::size_t column(const std::string& name) const { return columns_.at(name); }

private:
    static std::vector<std::string> split(const std::string& line) {
        std::vector<std::string> out;
        std::stringstream in(line);
        for (std::string cell; std::getline(in, cell, ',');) out.push_back(cell);
        if (!line.empty() && line.back() == ',') out.emplace_back();
        return out;
    }
    std::map<std::string, std::size_t> columns_;
    std::vector<Row> rows_;
};

}  // namespace qm::testing

/*
 * Compares a text with a stored file byte for byte and explains a mismatch line by line.
 * MatchBaseline first checks for update mode, then reads and compares, and builds a diff only
 * after a mismatch. DiffLines aligns the two texts by their longest common subsequence, or by line
 * position when the table would be too large. Both write paths go through a temporary file and a
 * rename.
 */
#include "engine/testing/Baseline.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace engine {
namespace {

// A final newline adds no empty line: "a\nb\n" and "a\nb" both give two lines.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// Binary mode keeps line endings as stored, since the comparison is exact. An empty file gives an
// empty string, which is distinct from nullopt for one that cannot be opened.
std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);
    // Written under a temporary name in the same folder, so a failed write leaves the previous
    // file whole and the rename stays within one file system.
    std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out << text;
        if (!out.flush())
            return false;
    }
    // The inner scope has closed the stream by now, so the complete text is in the file before it
    // takes the final name.
    std::filesystem::rename(temp, path, ec);
    return !ec;
}

bool UpdateRequested() {
    const char* v = std::getenv("DOLL_UPDATE_BASELINES");
    // Only the exact value "1" counts; "0", "true" or an empty value leave the comparison on.
    return v && std::string(v) == "1";
}

}  // namespace

std::string DiffLines(const std::string& expected, const std::string& actual, int maxLines) {
    std::vector<std::string> a = SplitLines(expected), b = SplitLines(actual);
    std::vector<std::string> out;
    auto add = [&](char sign, size_t lineNo, const std::string& text) {
        out.push_back(std::string(1, sign) + std::to_string(lineNo + 1) + ": " + text);
    };
    // Longest common subsequence when small enough; streams are a few hundred lines.
    constexpr size_t kMaxCells = size_t{4} << 20;
    // The table costs lines times lines. The limit is 4,194,304 cells of four bytes, about 16 MiB:
    // 2000 by 2000 lines fit, 2100 by 2100 fall back to comparing by position.
    if (!a.empty() && !b.empty() && a.size() * b.size() <= kMaxCells) {
        size_t n = a.size(), m = b.size();
        // at(i, j) holds the length of the longest common subsequence of a from i and b from j.
        // The extra row and column stay zero and stand for an exhausted text.
        std::vector<uint32_t> lcs((n + 1) * (m + 1), 0);
        auto at = [&](size_t i, size_t j) -> uint32_t& { return lcs[i * (m + 1) + j]; };
        // Filled from the end, because each cell needs its right, lower and diagonal neighbours.
        // That lets the walk below go forwards and emit lines in order.
        for (size_t i = n; i-- > 0;) {
            for (size_t j = m; j-- > 0;) {
                at(i, j) = a[i] == b[j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
            }
        }
        size_t i = 0, j = 0;
        // Follows the larger neighbour. For A B C against A C, A matches; then skipping C keeps 0
        // common lines and skipping B keeps 1, so "-2: B" is emitted and C matches. On a tie the
        // added line comes first, so a replaced line prints "+" before "-".
        while (i < n || j < m) {
            if (i < n && j < m && a[i] == b[j]) {
                ++i;
                ++j;
            } else if (j < m && (i == n || at(i, j + 1) >= at(i + 1, j))) {
                add('+', j, b[j]);
                ++j;
            } else {
                add('-', i, a[i]);
                ++i;
            }
        }
    } else {
        // Without alignment, one inserted line makes the lines after it differ too, unless
        // neighbours happen to be equal.
        for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
            bool hasA = i < a.size(), hasB = i < b.size();
            if (hasA && hasB && a[i] == b[i])
                continue;
            if (hasA)
                add('-', i, a[i]);
            if (hasB)
                add('+', i, b[i]);
        }
    }
    std::string text;
    int shown = 0;
    for (const std::string& line : out) {
        // The limit applies to diff lines, and the summary comes on top: 45 differences with a
        // limit of 40 give 40 lines and "... 5 more".
        if (shown == maxLines) {
            text += "... " + std::to_string(out.size() - shown) + " more\n";
            break;
        }
        text += line + "\n";
        ++shown;
    }
    return text;
}

bool MatchBaseline(const std::string& baselinePath, const std::string& actual, std::string* diff) {
    std::string actualPath = baselinePath + ".actual";
    std::error_code ec;
    if (UpdateRequested()) {
        if (!WriteFile(baselinePath, actual)) {
            if (diff)
                *diff = "cannot write baseline '" + baselinePath + "'";
            return false;
        }
        // The error code overload keeps a missing ".actual" file, the usual case, from throwing.
        std::filesystem::remove(actualPath, ec);
        return true;
    }
    std::optional<std::string> expected = ReadFile(baselinePath);
    if (expected && *expected == actual) {
        std::filesystem::remove(actualPath, ec);
        return true;
    }
    // Written even when the caller passed no diff pointer, so the file is there to compare by
    // hand.
    bool wrote = WriteFile(actualPath, actual);
    if (diff) {
        std::string where =
            wrote ? "actual written to '" + actualPath + "'" : "cannot write '" + actualPath + "'";
        if (!expected) {
            *diff = "no baseline '" + baselinePath + "' (" + where +
                    "; run with DOLL_UPDATE_BASELINES=1 to create it)\n";
        } else {
            *diff = "differs from '" + baselinePath + "' (" + where + "):\n" + DiffLines(*expected, actual);
        }
    }
    return false;
}

}  // namespace engine

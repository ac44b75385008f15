// Keeps an append-only log of lines within a size. The lines kept are copied
// to "<log>.tmp" and synced, then the copy is renamed over the log, so a kill
// at any point leaves one whole log. When a reader's position in the log is
// stored elsewhere, that position is written for the copy (with the copy's
// inode) before the rename; Recover then tells, after a kill between the two,
// whether the rename is still owed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace NimbrelSDK::LogRotation {

std::string TempPath(const std::string& logPath);
// Where the first line starting at or after `from` begins (the log's size when none does).
uint64_t NextLineStart(const std::string& logPath, uint64_t from);
// Writes the log from `from` to its end into the temporary file, synced; the
// copy's inode, or nullopt (logged) when it could not be written.
std::optional<uint64_t> CopyTail(const std::string& logPath, uint64_t from);
// Renames the copy over the log; false (logged, copy removed) when it could not.
bool Replace(const std::string& logPath);
void Discard(const std::string& logPath);
// Before the log is opened: a copy left by a kill is renamed over the log when
// the stored reader position was already written for it (`committedInode`
// reads the inode it was written for; asked only when a copy is there), and
// removed otherwise.
void Recover(const std::string& logPath, const std::function<std::optional<uint64_t>()>& committedInode);

}  // namespace NimbrelSDK::LogRotation

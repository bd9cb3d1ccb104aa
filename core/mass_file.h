#pragma once
// Mass files (such as "AA_MASS.MSS"): the residue entries of a MassTable, four CR LF lines each.
#include <string>
#include <string_view>

namespace korva {

struct MassTable;

// Reads a mass file into the residue entries; never fails: on a read error it shows "Error reading mass file
// <path>\rResetting to default values." and takes the built-in table. The element table must be set before.
// A file whose name differs only in case is found too.
void LoadMassFile(MassTable& table, const std::string& path);
// Reads mass-file content already in memory (no read error can occur), then recomputes as LoadMassFile does.
void ReadMassFileText(MassTable& table, std::string_view text);
// Writes all 34 entries, four CR LF lines each. Returns false (after telling the user) when the write fails.
bool SaveMassFile(const MassTable& table, const std::string& path);
// The bytes SaveMassFile writes.
std::string MassFileText(const MassTable& table);

}  // namespace korva

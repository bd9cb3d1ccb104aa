#pragma once
// The master modification file ("MASTER.MDD" in the system folder): modifications grouped in named sections, the
// store the modification file manager assembles modification files from.
//   [Section]
//   name;formula;residues
// A name keeps its ">"/"<" mark and a mass-only formula its two masses, exactly as the lines of a modification
// file hold them, so an entry goes back into a modification file unchanged.
//
// Invariants: at most 20 sections; section names at most 10 characters; at most 200 entries per section; entry
// fields at most 20 characters each.
#include <string>
#include <string_view>
#include <vector>

#include "core/modification_table.h"

namespace korva {

constexpr int kMaxMasterSections = 20;
constexpr int kMaxMasterSectionEntries = 200;
constexpr size_t kMasterSectionNameLength = 10;
constexpr size_t kMasterFieldLength = 20;
constexpr std::string_view kMasterFileName = "MASTER.MDD";

struct MasterEntry {
    std::string name;       // the name line of a modification file (">"/"<" included)
    std::string formula;    // the formula line of a modification file
    std::string residues;
};

struct MasterSection {
    std::string name;
    std::vector<MasterEntry> entries;
};

struct MasterModifications {
    std::vector<MasterSection> sections;
};

// Reads master-file content: sections from lines starting with "[", entries from lines of exactly three
// ";"-separated fields; lines before the first section, sections past the twentieth (with their entries) and
// entries past the 200th of a section are dropped.
MasterModifications ReadMasterModificationsText(std::string_view text);
// Reads a master file; false (and an empty result) when it cannot be read.
bool LoadMasterModifications(MasterModifications& master, const std::string& path);

enum class MasterSaveMode {
    Save,     // every named section, empty ones too; entries without a name are skipped
    SaveAs,   // only sections that hold at least one entry
};
// The bytes of a master file, CR LF lines.
std::string MasterModificationsText(const MasterModifications& master, MasterSaveMode mode);
// Writes atomically; false (after telling the user) when the write fails.
bool SaveMasterModifications(const MasterModifications& master, const std::string& path, MasterSaveMode mode);

// The master entry for a modification entry, and back (a master entry carries no charge: uncharged, active).
MasterEntry MasterEntryFromModification(const ModificationEntry& entry);
ModificationEntry ModificationFromMasterEntry(const ElementTable& elements, const MasterEntry& entry);

// A master built from every "*.MOD" file of `folder` that loads: one section per file, named after the file
// without its extension (cut to 10 characters like every section name, so that it reads back the same), holding
// the file's entries. Files that do not load are passed over silently; files past the twentieth are left out.
MasterModifications MasterFromModificationFiles(const std::string& folder, const ElementTable& elements);

// The manager's edits. Each tells the user why it refused ("Section name already exists.\rEnter new name.",
// "Maximum number of sections exceeded.", "Section is full.\rSelect another section") and returns false.
// A new section's name is cut to 10 characters; the duplicate test is on the cut name, case ignored.
bool AddMasterSection(MasterModifications& master, std::string_view name);
// Adds to section `section` (0-based) when the entry is usable (IsUsableModification); an unusable entry is
// refused without a message, the editor having said what is missing.
bool AddMasterEntry(MasterModifications& master, int section, const ModificationEntry& entry);

}  // namespace korva

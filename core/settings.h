#pragma once
// Every value korva keeps in its settings file ("KORVA.INI" or a user profile) and the reader and writer of that
// file.
//
// The file is a Windows INI file. Each section of the file has its own record here; the display and option
// flags are packed into two 16-bit words because windows copy those words when they are created.
// A default-constructed Settings holds the default of every key, so a missing key, a missing file and a fresh
// installation all behave alike.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/mass_table.h"
#include "core/program_folders.h"
#include "core/standard_residues.h"
#include "core/tolerance.h"
#include "platform/file_util.h"

namespace korva {

class IniFile;

// --- Capacities and text limits (longer texts are cut when read) ----------------------------------------------
constexpr int kEnzymePresets = 15;
constexpr int kColourSlots = 16;
constexpr int kRecentFiles = 5;
constexpr int kDatabaseSlots = 6;
constexpr int kOverlapWeights = 6;               // OVERLAP0..4 and a sixth that repeats OVERLAP4
constexpr size_t kEnzymeTextLength = 32;         // ENZNAMEn and ENZCONDn
// Five characters per control of the tool area; kept whole so that a saved layout always comes back.
constexpr size_t kLayoutLength = 255;
constexpr size_t kPeptideColumnsLength = 12;
constexpr size_t kAltMassFileLength = 20;
constexpr size_t kDatabaseNameLength = 8;
constexpr size_t kMassFileNameLength = 32;
constexpr size_t kSettingNameLength = 20;        // section, key and default of ReadSettingText/WriteSettingText
constexpr size_t kExchangeTableLength = 22;

constexpr std::string_view kDefaultSettingsFileName = "KORVA.INI";
// Exchangeable hydrogens: other residues, then D N T S E Q P G A V C M I L Y F K H W R, then the two of the
// free termini. Lysine has three (backbone NH, side-chain NH2), arginine five (backbone NH, guanidino NH, NH2
// and =NH); a table that gave them 5 and 2 had them the wrong way round.
constexpr std::string_view kDefaultExchangeTable = "1232223011111112132252";

// --- Flag words ------------------------------------------------------------------------------------------------
enum OptionFlag : uint16_t {
    kOptionHighlightGlobal = 1u << 0,
    kOptionKeepHighlight = 1u << 1,
    kOptionSearchGlobal = 1u << 2,
    kOptionInternalEditor = 1u << 8,
    kOptionExitPrompt = 1u << 9,
    kOptionAutoLoad = 1u << 10,
    kOptionAutoForm = 1u << 11,
};

enum DisplayFlag : uint16_t {
    kDisplayThreeLetter = 1u << 0,
    kDisplayMassBit1 = 1u << 1,      // set by "MASS I/A/M" 1 and 3; never consulted for the mass type
    kDisplayMonoisotopic = 1u << 2,  // the protein mass type: set = MassType 3, clear = MassType 2
    kDisplayReducedCys = 1u << 3,
    kDisplayFont = 1u << 5,
    kDisplayOmitModifInfo = 1u << 8,
    kDisplayExtendedInfo = 1u << 9,
    kDisplayDoubleSpacing = 1u << 10,
    kDisplayTableTab = 1u << 11,
    kDisplayTableFullSequence = 1u << 12,
    kDisplayTableShortForm = 1u << 13,
    kDisplayDiffAsPpm = 1u << 14,
    kDisplayModulo5 = 1u << 15,
};

// The protein mass type the display word selects: kMonoMass when its bit 2 is set, else kAverageMass.
inline MassType ProteinMassType(uint16_t displayFlags) {
    return (displayFlags & kDisplayMonoisotopic) ? kMonoMass : kAverageMass;
}

// --- Records, one per section ----------------------------------------------------------------------------------

// Section "DISPLAY": display and general options.
struct GlobalDefRec {
    uint16_t displayFlags = kDisplayThreeLetter | kDisplayMonoisotopic;
    uint16_t optionFlags = 0;
    int32_t extDisplay = 0;          // EXTDISP: bit 3 keep the main window size, bits 4..5 auto refresh choice
    int32_t lastSequenceLoaded = 0;  // LASTSEQLOAD
    int32_t lowMassCutoff = 500;     // LOWMSCUTOFF, Da
    double searchTolerance = 0.1;    // SEARCH TOLERANCE, percent
    int32_t toolbars = 127;          // TOOLBARS mask; never 0
    std::string layout;              // LAYOUT, at most kLayoutLength characters
    int32_t advanced = 0;            // ADVANCED: pI set, window state, frames, numbering
    int32_t seqWinX = 0, seqWinY = 0;
    int32_t mainWinX = 0, mainWinY = 0;
    int32_t runCount = 0;            // RUNCOUNT: one more every time the settings are read
    int32_t infoCount = 0;           // INFOCOUNT
    std::string fontName = "Courier New";
    int32_t fontSize = 10;
    bool daughterFont = false;
    bool operator==(const GlobalDefRec&) const = default;
};

// Section "MASSSEARCH": option words of three result windows, kept as they were stored.
struct MassSearchModes {
    int32_t msSearchMode = 2;   // MSSEARCHMODE: 1 Da, 2 percent, 3 ppm; other stored values read as 3 or 2
    int32_t seqTagMode = 100;   // SEQTAGMODE
    int32_t compMsMode = 500;   // COMPMSMODE
    bool operator==(const MassSearchModes&) const = default;
};

// Section "EXCHANGE": hydrogen/deuterium exchange of peptides.
// Invariant after reading: table is 22 decimal digits, not all 0; both masses are at least 2.0.
struct ExchangeSettings {
    std::string table{kDefaultExchangeTable};  // HYXTBL, standard-residue order plus two extra terms
    double averageMass = 2.014;                // HYXAV
    double monoMass = 2.014;                   // HYXMO
    bool operator==(const ExchangeSettings&) const = default;
};

// Section "PEPTIDE", the peptide window's part.
struct PeptideSettings {
    int32_t options = 61823;       // PEPTIDES option word
    std::string columns = "EAFI";  // PEPCOLDISP
    std::string altColumns = "EDA";  // ALTPEPCOLDISP
    int32_t chargeAtPh = 5;        // CHARGEATPH, 0..12
    double addMass = 42.011;       // PEPADDMASS, Da
    std::string altMassFile;       // ALTPEPMSFILE
    uint8_t altMassState = 1;      // ALTPEPMSSTATE
    uint8_t altTerminals = 0;      // ALTPEPNCTERM
    bool operator==(const PeptideSettings&) const = default;
};

// Section "PEPTIDE", the stored part of the mass search request.
struct MassSearchDefaults {
    uint16_t mode = 0;                  // MODE
    int32_t modificationFileIndex = 0;  // MODIFDB: 0 none, n the n-th modification file of the system folder
    // MODIFDBNAME: the file by name, so that another file in the folder never switches the search silently;
    // MODIFDB is only read when this is empty (settings written before the name was kept).
    std::string modificationFileName;
    int32_t enzymeIndex = 0;            // LIMITPEP: 0 none, 1..15 an enzyme preset
    int32_t maxModifications = 0;       // MAXMODIF, 0..4
    double tolerancePercent = 0.1;      // TOLERANCE
    bool operator==(const MassSearchDefaults&) const = default;
};

// Section "DRIVES". Folders always end with "/"; paths are kept whole, however long.
struct FolderSettings {
    std::string workingFolder;     // DEFAULTDIR
    std::string digestFolder;      // DIGESTMSDIR
    std::string systemFolder;      // SYSTEMDIR
    std::string modificationFile;  // MODIFFILE: the modification file in use, empty for none
    bool operator==(const FolderSettings&) const = default;
};

// One digest preset of section "ENZYMES": a name and a cleavage specificity, each at most 32 characters.
struct EnzymePreset {
    std::string name;
    std::string condition;
    bool operator==(const EnzymePreset&) const = default;
};

// Section "DIGESTSEARCH": the parameters of the digest mass search against a database.
struct DigestSearchParams {
    // PRECISION (percent) and MINPREC (its floor, Da), both kept x 10^4 in the file.
    Tolerance tolerance{Tolerance::Unit::Percent, 0.1, 0.5};
    int32_t lowMass = 30;           // LOWMASS, kDa
    int32_t highMass = 80;          // HIMASS, kDa
    int16_t minHits = 2;            // MINHITS
    int16_t overlap = 0;            // OVERLAP
    int32_t precisionBonus2 = 3;    // PRC2
    int32_t precisionBonus4 = 6;    // PRC4
    std::array<int32_t, kOverlapWeights> overlapWeights{10, 8, 6, 4, 2, 2};  // OVERLAP0..4, [5] repeats [4]
    int32_t sequenceBonus = 6;      // SEQUENCE
    int32_t compositionBonus = 6;   // COMPOS
    uint16_t mode = 0;              // MODE
    int32_t monoMassLimit = 0;      // MONOMS, Da
    uint8_t ionType = 1;            // IONTYPE
    uint8_t scoreMode = 0;          // SCOREMODE
    std::string database;           // DATABASE: emptied when the file does not exist
    int32_t optimize = 10;          // OPTIMIZE
    bool operator==(const DigestSearchParams&) const = default;
};

// Section "PROXY". The password is never stored.
struct proxyRec {
    bool enabled = false;
    std::string serverName;
    std::string userName;
    int32_t port = 0;
    bool operator==(const proxyRec&) const = default;
};

// 0x00BBGGRR values.
constexpr std::array<uint32_t, kColourSlots> kDefaultColours = {
    0x00FFFF, 0x00FF00, 0xFFFF00, 0x0000FF, 0x0000FF, 0x000000, 0x0000FF, 0xFF0000,
    0x008000, 0x000080, 0xFF0000, 0x000000, 0xFF0000, 0x008000, 0x800080, 0x808000,
};

struct Settings {
    // Persisted, section by section in the order the file is written.
    GlobalDefRec defaults;                                // DISPLAY
    MassSearchModes massSearchModes;                      // MASSSEARCH
    ExchangeSettings exchange;                            // EXCHANGE
    PeptideSettings peptide;                              // PEPTIDE
    MassSearchDefaults massSearch;                        // PEPTIDE
    FolderSettings folders;                               // DRIVES
    std::array<EnzymePreset, kEnzymePresets> enzymes{};   // ENZYMES
    std::array<uint32_t, kColourSlots> colours = kDefaultColours;  // COLOURS
    // ATOM MASS lives in the mass table's ElementTable.
    DigestSearchParams digestSearch;                      // DIGESTSEARCH
    proxyRec proxy;                                       // PROXY
    std::array<std::string, kRecentFiles> recentFiles{};  // FASTFILES, most recent first
    std::array<std::string, kDatabaseSlots> databases{"SPROT3?", "SWISS", "GENPEPT", "OWL", "NR", "PIR"};  // DB0..5
    std::array<std::string, kDatabaseSlots> databaseUpdates{"NEW_SEQ", "SWISSNEW", "KVCU", "", "", ""};  // DBUPD0..5
    int32_t msmsDisplayMode = 511;                        // MSMS: MSDSPMODE

    // Not persisted.
    std::string settingsFile{kDefaultSettingsFileName};  // the current settings file (a profile or KORVA.INI)
    std::string massFile = "AA_MASS";                     // the current mass file of the system folder
    ProgramFolders program;                               // where the program and its own files live
    // The version check contacts a web service, so it runs only when the user has opted in here; no key of the
    // file sets it, so a copied or hand-edited settings file can never turn it on.
    bool updateCheckOptIn = false;

    bool operator==(const Settings&) const = default;
};

// The settings of this run.
Settings& globalSettings();

// Called with the path of the modification file that ReadSettings finds in MODIFFILE, when that file exists.
// The modification table installs its loader here; without one the path is only remembered.
using ModificationFileLoader = std::function<void(const std::string& path)>;
void setModificationFileLoader(ModificationFileLoader loader);

// --- Reading and writing -------------------------------------------------------------------------------------

// The values of a parsed settings document: every key with its default, texts cut to their limits, flags
// counted as set when non-zero, RUNCOUNT one higher than stored. Folders default to the program folder
// (`settings.program.programFolder`). The element table is cleared and filled from "ATOM MASS"; when no AM key
// yields an element, the shipped table is taken so that masses never silently become 0. Does not touch the
// settings file name or check any file.
void ApplySettingsDocument(Settings& settings, ElementTable& elements, const IniFile& document);

// Reads a settings file: appends ".INI" when the file name has no extension, finds the file without regard to
// case, remembers it as settings.settingsFile, and applies its values (ApplySettingsDocument). A DATABASE that
// names no file is emptied; a MODIFFILE that names an existing file (a bare name is looked up in the system
// folder) goes to the modification file loader.
// A missing file: "Setup file <path> could not be found." (error); every key takes its default and the
// shipped element table and proton mass are used. Returns whether the file was found.
bool ReadSettings(Settings& settings, ElementTable& elements, const std::string& path);
// The same on globalSettings() and globalMassTable().elements.
bool ReadSettings(const std::string& path);

// What WriteSettings did. refusedKeys lists "SECTION/KEY" of values the file cannot hold (a control character,
// say a line break in a file name); those keys were written empty.
struct SettingsWriteResult {
    WriteResult file;
    std::vector<std::string> refusedKeys;
    explicit operator bool() const { return file.ok; }
};

// The settings document: every key, section by section in the file's fixed order ("[DISPLAY]" first, so a
// written profile is always listed again), flags as 1 or 0, scaled values rounded half-to-even. Keys and
// sections of `base` this program does not know follow the known keys of their section, or come after the
// known sections.
IniFile SettingsDocument(const Settings& settings, const ElementTable& elements, const IniFile& base,
                         std::vector<std::string>* refusedKeys = nullptr);

// Writes the settings to `path` atomically. Unknown keys are kept: they come from the file at `path`, or, when
// that file does not exist yet (a new profile), from the current settings file. A write failure is told to the
// user and leaves the old file whole; refused values are told as a warning.
SettingsWriteResult WriteSettings(const Settings& settings, const ElementTable& elements, const std::string& path);
// The same from globalSettings() and globalMassTable().elements.
SettingsWriteResult WriteSettings(const std::string& path);

// One value of a settings file, opened by name for the call; section, key and default are cut to 20 characters.
std::string ReadSettingText(const std::string& path, std::string_view section, std::string_view key,
                            std::string_view fallback);
// The same on the current settings file (globalSettings().settingsFile).
std::string ReadSettingText(std::string_view section, std::string_view key, std::string_view fallback);
// Writes one value into a settings file, keeping everything else. False, file unchanged, when the INI layer
// refuses the value or name (control characters, "=" or "]" in a name) or the file cannot be written.
bool WriteSettingText(const std::string& path, std::string_view section, std::string_view key,
                      std::string_view value);
bool WriteSettingText(std::string_view section, std::string_view key, std::string_view value);

}  // namespace korva

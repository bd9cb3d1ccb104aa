#include "core/settings.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <type_traits>

#include "platform/ini_file.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "platform/text_case.h"

namespace korva {

namespace {

ModificationFileLoader& modificationLoader() {
    static ModificationFileLoader loader;
    return loader;
}

std::string cut(std::string_view text, size_t limit) { return std::string(text.substr(0, limit)); }

// A 32-bit key: what does not parse or does not fit is "not a number".
std::optional<int32_t> parseInt32(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::optional<long long> value = parseInteger(*text);
    if (!value || *value < std::numeric_limits<int32_t>::min() || *value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(*value);
}

std::optional<double> parseFinite(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::optional<double> value = parseDouble(*text);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

std::string decimal(long long value) { return std::to_string(value); }

// value x factor, rounded half-to-even; values beyond a 32-bit key are stored at its limit.
std::string scaledText(double value, double factor) {
    double stored = value * factor;
    constexpr double kLow = std::numeric_limits<int32_t>::min();
    constexpr double kHigh = std::numeric_limits<int32_t>::max();
    if (!std::isfinite(stored)) stored = 0;
    if (stored < kLow) stored = kLow;
    if (stored > kHigh) stored = kHigh;
    return decimal(roundHalfEven(stored));
}

std::string flagText(bool set) { return set ? "1" : "0"; }

// Visits every key of the settings file in the order it is written. Each key comes with how its stored text
// is taken in (`load`, given the text or nothing when the key is missing) and how it is produced (`store`).
// Reading, writing and the list of known keys all walk this one table, so they cannot drift apart.
class KeyVisitor {
public:
    using Load = std::function<void(const std::optional<std::string>&)>;
    using Store = std::function<std::string()>;
    virtual ~KeyVisitor() = default;
    virtual void section(std::string_view name) = 0;
    virtual void key(std::string_view name, const Load& load, const Store& store) = 0;
};

void visitKeys(Settings& s, ElementTable& elements, KeyVisitor& v) {
    const std::string& programFolder = s.program.programFolder;

    auto integer = [&v](std::string_view name, int32_t& value, int32_t fallback) {
        v.key(name, [&value, fallback](const auto& text) { value = parseInt32(text).value_or(fallback); },
              [&value] { return decimal(value); });
    };
    // 16- and 8-bit fields keep the low bits of what was stored, as the fields of the record always did.
    auto narrow = [&v](std::string_view name, auto& value, int32_t fallback) {
        using T = std::remove_reference_t<decltype(value)>;
        v.key(name, [&value, fallback](const auto& text) { value = static_cast<T>(parseInt32(text).value_or(fallback)); },
              [&value] { return decimal(value); });
    };
    // Only "0" clears a flag: a hand-edited 2 must not reach the neighbouring bit.
    auto flag = [&v](std::string_view name, uint16_t& word, uint16_t bit, bool fallback) {
        v.key(name,
              [&word, bit, fallback](const auto& text) {
                  std::optional<int32_t> value = parseInt32(text);
                  bool set = value ? *value != 0 : fallback;
                  word = static_cast<uint16_t>(set ? (word | bit) : (word & ~bit));
              },
              [&word, bit] { return flagText(word & bit); });
    };
    auto boolean = [&v](std::string_view name, bool& value) {
        v.key(name, [&value](const auto& text) { value = parseInt32(text).value_or(0) != 0; },
              [&value] { return flagText(value); });
    };
    auto text = [&v](std::string_view name, std::string& value, size_t limit, std::string_view fallback) {
        v.key(name, [&value, limit, fallback](const auto& stored) { value = cut(stored ? *stored : fallback, limit); },
              [&value] { return value; });
    };
    auto path = [&text](std::string_view name, std::string& value) {
        text(name, value, std::string::npos, "");
    };
    // A folder is always "/"-ended; an empty one means the program folder, as a missing key does.
    auto folder = [&v, &programFolder](std::string_view name, std::string& value) {
        v.key(name,
              [&value, &programFolder](const auto& stored) {
                  value = stored && !stored->empty() ? withTrailingSlash(*stored) : programFolder;
              },
              [&value] { return value; });
    };
    auto scaled = [&v](std::string_view name, double& value, double factor, int32_t fallback) {
        v.key(name, [&value, factor, fallback](const auto& stored) { value = parseInt32(stored).value_or(fallback) / factor; },
              [&value, factor] { return scaledText(value, factor); });
    };

    GlobalDefRec& d = s.defaults;
    v.section("DISPLAY");
    // DISPLAY 3-LETT starts the display word afresh; every other display key adds its bit to it.
    v.key("DISPLAY 3-LETT",
          [&d](const auto& stored) {
              std::optional<int32_t> value = parseInt32(stored);
              d.displayFlags = (value ? *value != 0 : true) ? kDisplayThreeLetter : 0;
          },
          [&d] { return flagText(d.displayFlags & kDisplayThreeLetter); });
    v.key("MASS I/A/M",
          [&d](const auto& stored) {
              int32_t type = parseInt32(stored).value_or(2);
              uint16_t bits = type == 1 ? kDisplayMassBit1
                              : type == 3 ? kDisplayMassBit1 | kDisplayMonoisotopic
                                          : kDisplayMonoisotopic;
              d.displayFlags = static_cast<uint16_t>((d.displayFlags & ~(kDisplayMassBit1 | kDisplayMonoisotopic)) | bits);
          },
          [&d] { return std::string((d.displayFlags & kDisplayMonoisotopic) ? "2" : "1"); });
    flag("CYS", d.displayFlags, kDisplayReducedCys, false);
    flag("FONT", d.displayFlags, kDisplayFont, false);
    flag("MODIFINFO", d.displayFlags, kDisplayOmitModifInfo, false);
    flag("EXTINFO", d.displayFlags, kDisplayExtendedInfo, false);
    flag("2XSPACE", d.displayFlags, kDisplayDoubleSpacing, false);
    flag("TABLETAB", d.displayFlags, kDisplayTableTab, false);
    flag("TABLEFULLSEQ", d.displayFlags, kDisplayTableFullSequence, false);
    flag("TABLESHORTFORM", d.displayFlags, kDisplayTableShortForm, false);
    flag("DIFF_AS_PPM", d.displayFlags, kDisplayDiffAsPpm, false);
    flag("DISP_MOD5", d.displayFlags, kDisplayModulo5, false);
    integer("EXTDISP", d.extDisplay, 0);
    integer("LASTSEQLOAD", d.lastSequenceLoaded, 0);
    integer("LOWMSCUTOFF", d.lowMassCutoff, 500);
    flag("HILIGHT GLOBAL", d.optionFlags, kOptionHighlightGlobal, false);
    flag("KEEP HILIGHT", d.optionFlags, kOptionKeepHighlight, false);
    flag("SEARCH GLOBAL", d.optionFlags, kOptionSearchGlobal, false);
    flag("INTERNAL EDITOR", d.optionFlags, kOptionInternalEditor, false);
    flag("EXITPROMPT", d.optionFlags, kOptionExitPrompt, false);
    flag("AUTOLOAD", d.optionFlags, kOptionAutoLoad, false);
    flag("AUTOFORM", d.optionFlags, kOptionAutoForm, false);
    v.key("SEARCH TOLERANCE", [&d](const auto& stored) { d.searchTolerance = parseFinite(stored).value_or(0.1); },
          [&d] { return formatFixed(d.searchTolerance, 4, 7); });
    v.key("TOOLBARS",
          [&d](const auto& stored) {
              // No toolbar at all would leave no way to bring one back; 4 is the basic-operations bar.
              d.toolbars = parseInt32(stored).value_or(127);
              if (d.toolbars == 0) d.toolbars = 4;
          },
          [&d] { return decimal(d.toolbars); });
    text("LAYOUT", d.layout, kLayoutLength, "");
    integer("ADVANCED", d.advanced, 0);
    integer("SEQWINX", d.seqWinX, 0);
    integer("SEQWINY", d.seqWinY, 0);
    integer("MAINWINX", d.mainWinX, 0);
    integer("MAINWINY", d.mainWinY, 0);
    v.key("RUNCOUNT",
          [&d](const auto& stored) {
              int32_t count = parseInt32(stored).value_or(0);
              d.runCount = count < std::numeric_limits<int32_t>::max() ? count + 1 : count;
          },
          [&d] { return decimal(d.runCount); });
    integer("INFOCOUNT", d.infoCount, 0);
    text("FONTNAME", d.fontName, std::string::npos, "Courier New");
    integer("FONTSIZE", d.fontSize, 10);
    boolean("DAUGHTERFONT", d.daughterFont);

    v.section("MASSSEARCH");
    // DIFF_AS_PPM is read by now: a mode no window knows falls back to the unit the display flags prefer.
    v.key("MSSEARCHMODE",
          [&s](const auto& stored) {
              int32_t mode = parseInt32(stored).value_or(2);
              if (mode < 1 || mode > 3) mode = (s.defaults.displayFlags & kDisplayDiffAsPpm) ? 3 : 2;
              s.massSearchModes.msSearchMode = mode;
          },
          [&s] { return decimal(s.massSearchModes.msSearchMode); });
    integer("SEQTAGMODE", s.massSearchModes.seqTagMode, 100);
    integer("COMPMSMODE", s.massSearchModes.compMsMode, 500);

    ExchangeSettings& x = s.exchange;
    v.section("EXCHANGE");
    v.key("HYXTBL",
          [&x](const auto& stored) {
              bool valid = stored && stored->size() == kExchangeTableLength &&
                           stored->find_first_not_of("0123456789") == std::string::npos &&
                           stored->find_first_not_of('0') != std::string::npos;
              x.table = valid ? *stored : std::string(kDefaultExchangeTable);
          },
          [&x] { return x.table; });
    // The exchanging isotope is heavier than hydrogen; anything below 2 is a broken entry.
    auto exchangeMass = [&v](std::string_view name, double& value) {
        v.key(name,
              [&value](const auto& stored) {
                  value = parseInt32(stored).value_or(20140) / 1e4;
                  if (value < 2.0) value = 2.014;
              },
              [&value] { return scaledText(value, 1e4); });
    };
    exchangeMass("HYXAV", x.averageMass);
    exchangeMass("HYXMO", x.monoMass);

    PeptideSettings& p = s.peptide;
    MassSearchDefaults& m = s.massSearch;
    v.section("PEPTIDE");
    v.key("PEPTIDES", [&p](const auto& stored) { p.options = parseInt32(stored).value_or(61823); },
          [&p] { return decimal(p.options); });
    text("PEPCOLDISP", p.columns, kPeptideColumnsLength, "EAFI");
    text("ALTPEPCOLDISP", p.altColumns, kPeptideColumnsLength, "EDA");
    narrow("MODE", m.mode, 0);
    integer("MODIFDB", m.modificationFileIndex, 0);
    integer("LIMITPEP", m.enzymeIndex, 0);
    integer("MAXMODIF", m.maxModifications, 0);
    scaled("TOLERANCE", m.tolerancePercent, 1e4, 1000);
    v.key("CHARGEATPH",
          [&p](const auto& stored) {
              p.chargeAtPh = parseInt32(stored).value_or(5);
              if (p.chargeAtPh < 0 || p.chargeAtPh > 12) p.chargeAtPh = 5;
          },
          [&p] { return decimal(p.chargeAtPh); });
    scaled("PEPADDMASS", p.addMass, 1e3, 42011);
    text("ALTPEPMSFILE", p.altMassFile, kAltMassFileLength, "");
    narrow("ALTPEPMSSTATE", p.altMassState, 1);
    narrow("ALTPEPNCTERM", p.altTerminals, 0);

    v.section("DRIVES");
    folder("DEFAULTDIR", s.folders.workingFolder);
    folder("DIGESTMSDIR", s.folders.digestFolder);
    folder("SYSTEMDIR", s.folders.systemFolder);
    // Only a file that is there is worth remembering; a vanished one would fail at every start.
    v.key("MODIFFILE", [&s](const auto& stored) { s.folders.modificationFile = stored.value_or(""); },
          [&s] { return fileExists(s.folders.modificationFile) ? s.folders.modificationFile : std::string(); });

    v.section("ENZYMES");
    for (int i = 0; i < kEnzymePresets; ++i) {
        text("ENZNAME" + std::to_string(i + 1), s.enzymes[i].name, kEnzymeTextLength, "");
        text("ENZCOND" + std::to_string(i + 1), s.enzymes[i].condition, kEnzymeTextLength, "");
    }

    v.section("COLOURS");
    for (int i = 0; i < kColourSlots; ++i) {
        uint32_t& colour = s.colours[i];
        uint32_t fallback = kDefaultColours[i];
        // Stored as a signed 32-bit number, as system colours (high bit set) come out of a Windows file.
        v.key("COL" + std::to_string(i + 1),
              [&colour, fallback](const auto& stored) {
                  std::optional<int32_t> value = parseInt32(stored);
                  colour = value ? static_cast<uint32_t>(*value) : fallback;
              },
              [&colour] { return decimal(static_cast<int32_t>(colour)); });
    }

    v.section("ATOM MASS");
    for (int slot = 1; slot <= kElementSlots; ++slot) {
        v.key("AM" + std::to_string(slot),
              [&elements, slot](const auto& stored) {
                  if (stored) ParseElementValue(elements, slot, *stored);
              },
              [&elements, slot] {
                  if (elements.symbol[slot].empty()) return std::string();
                  // "," separates the fields and a "=" would make the reader drop what precedes it, so neither
                  // may reach the file inside a symbol or a name.
                  ElementTable stored = elements;
                  for (std::string* field : {&stored.symbol[slot], &stored.name[slot]})
                      for (char& c : *field)
                          if (c == ',' || c == '=') c = ' ';
                  return ElementValueText(stored, slot);
              });
    }
    v.key("PROTONMS",
          [&elements](const auto& stored) {
              // The mass editor accepts nothing outside 0.9..1.1 either: every m/z would be wrong.
              double proton = parseInt32(stored).value_or(100727647) / 1e8;
              elements.protonMass = (proton >= 0.9 && proton <= 1.1) ? proton : kDefaultProtonMass;
          },
          [&elements] { return scaledText(elements.protonMass, 1e8); });

    DigestSearchParams& g = s.digestSearch;
    v.section("DIGESTSEARCH");
    scaled("PRECISION", g.precisionPercent, 1e4, 1000);
    scaled("MINPREC", g.minPrecision, 1e4, 5000);
    integer("LOWMASS", g.lowMass, 30);
    integer("HIMASS", g.highMass, 80);
    narrow("MINHITS", g.minHits, 2);
    narrow("OVERLAP", g.overlap, 0);
    integer("PRC2", g.precisionBonus2, 3);
    integer("PRC4", g.precisionBonus4, 6);
    constexpr int32_t kOverlapDefaults[] = {10, 8, 6, 4, 2};
    for (int i = 0; i < 5; ++i) integer("OVERLAP" + std::to_string(i), g.overlapWeights[i], kOverlapDefaults[i]);
    integer("SEQUENCE", g.sequenceBonus, 6);
    integer("COMPOS", g.compositionBonus, 6);
    narrow("MODE", g.mode, 0);
    integer("MONOMS", g.monoMassLimit, 0);
    narrow("IONTYPE", g.ionType, 1);
    narrow("SCOREMODE", g.scoreMode, 0);
    path("DATABASE", g.database);
    integer("OPTIMIZE", g.optimize, 10);

    v.section("PROXY");
    boolean("ENABLED", s.proxy.enabled);
    text("SERVERNAME", s.proxy.serverName, std::string::npos, "");
    text("USERNAME", s.proxy.userName, std::string::npos, "");
    integer("PORT", s.proxy.port, 0);

    v.section("FASTFILES");
    for (int i = 0; i < kRecentFiles; ++i) path("FILE" + std::to_string(i + 1), s.recentFiles[i]);

    v.section("DATABASE");
    const Settings defaults;
    for (int i = 0; i < kDatabaseSlots; ++i)
        text("DB" + std::to_string(i), s.databases[i], kDatabaseNameLength, defaults.databases[i]);
    for (int i = 0; i < kDatabaseSlots; ++i)
        text("DBUPD" + std::to_string(i), s.databaseUpdates[i], kDatabaseNameLength, defaults.databaseUpdates[i]);

    v.section("MSMS");
    integer("MSDSPMODE", s.msmsDisplayMode, 511);
}

class DocumentReader : public KeyVisitor {
public:
    explicit DocumentReader(const IniFile& document) : document_(document) {}
    void section(std::string_view name) override { section_ = name; }
    void key(std::string_view name, const Load& load, const Store&) override { load(document_.value(section_, name)); }

private:
    const IniFile& document_;
    std::string section_;
};

class DocumentWriter : public KeyVisitor {
public:
    DocumentWriter(IniFile& document, const IniFile& base, std::vector<std::string>* refused)
        : document_(document), base_(base), refused_(refused) {}

    void section(std::string_view name) override {
        finishSection();
        section_ = name;
        known_.clear();
        sections_.push_back(section_);
    }
    void key(std::string_view name, const Load&, const Store& store) override {
        put(section_, name, store());
        known_.emplace_back(name);
    }
    // Copies what the base holds beyond the known keys: unknown keys of known sections, then unknown sections.
    void finish() {
        finishSection();
        section_.clear();
        for (const std::string& section : base_.sections()) {
            bool knownSection = false;
            for (const std::string& s : sections_) knownSection = knownSection || equalsNoCase(s, section);
            if (knownSection) continue;
            for (const std::string& key : base_.keys(section))
                if (!document_.hasKey(section, key)) keep(section, key);
        }
    }

private:
    void finishSection() {
        if (section_.empty()) return;
        for (const std::string& key : base_.keys(section_)) {
            bool known = false;
            for (const std::string& k : known_) known = known || equalsNoCase(k, key);
            if (!known && !document_.hasKey(section_, key)) keep(section_, key);
        }
    }
    // A key of the base goes back as it was read: a tab inside it was harmless there and is harmless here.
    void keep(const std::string& section, const std::string& key) {
        if (document_.restoreString(section, key, base_.readString(section, key, ""))) return;
        if (refused_) refused_->push_back(section + "/" + key);
    }
    void put(std::string_view section, std::string_view key, const std::string& value) {
        if (document_.writeString(section, key, value)) return;
        // A value the file held just so (a tab in a hand-edited name, say) goes back as it was.
        if (base_.value(section, key) == value && document_.restoreString(section, key, value)) return;
        // The value would break the file (a line break in a file name, say): the key stays, empty.
        document_.writeString(section, key, "");
        if (refused_) refused_->push_back(std::string(section) + "/" + std::string(key));
    }

    IniFile& document_;
    const IniFile& base_;
    std::vector<std::string>* refused_;
    std::string section_;
    std::vector<std::string> known_;
    std::vector<std::string> sections_;
};

// Restores every persisted value to its default and keeps what belongs to the run.
void resetPersisted(Settings& settings) {
    Settings fresh;
    fresh.settingsFile = std::move(settings.settingsFile);
    fresh.massFile = std::move(settings.massFile);
    fresh.program = std::move(settings.program);
    fresh.updateCheckOptIn = settings.updateCheckOptIn;
    settings = std::move(fresh);
}

// A cut can leave a trailing blank, which no INI name may carry; both sides trim it alike, so names still meet.
std::string cutName(std::string_view text) {
    std::string name = cut(text, kSettingNameLength);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

}  // namespace

Settings& globalSettings() {
    static Settings settings;
    return settings;
}

void setModificationFileLoader(ModificationFileLoader loader) { modificationLoader() = std::move(loader); }

void ApplySettingsDocument(Settings& settings, ElementTable& elements, const IniFile& document) {
    resetPersisted(settings);
    elements = ElementTable{};
    DocumentReader reader(document);
    visitKeys(settings, elements, reader);
    settings.digestSearch.overlapWeights[kOverlapWeights - 1] = settings.digestSearch.overlapWeights[4];
    bool anyElement = false;
    for (int slot = 1; slot <= kElementSlots; ++slot) {
        if (!elements.symbol[slot].empty()) {
            anyElement = true;
            continue;
        }
        // A slot without a symbol is free whatever else its value said (" ,Name,1,1" for instance).
        elements.name[slot].clear();
        elements.averageMass[slot] = 0;
        elements.monoMass[slot] = 0;
    }
    if (!anyElement) {
        double proton = elements.protonMass;
        elements = defaultElementTable();
        elements.protonMass = proton;
    }
    elements.rebuildSymbolLine();
}

bool ReadSettings(Settings& settings, ElementTable& elements, const std::string& path) {
    std::string file = path;
    if (!fileNameHasExtension(file)) file += ".INI";
    if (!fileExists(file)) {
        std::string folder = folderOf(file);
        if (std::optional<std::string> found = findFileNoCase(folder.empty() ? "./" : folder, fileNameOf(file)))
            file = folder.empty() ? fileNameOf(*found) : *found;
    }
    settings.settingsFile = file;

    IniFile document;
    if (!fileExists(file) || !document.load(file)) {
        showError("Setup file " + file + " could not be found.");
        ApplySettingsDocument(settings, elements, IniFile{});
        elements = defaultElementTable();
        return false;
    }
    ApplySettingsDocument(settings, elements, document);

    std::string& database = settings.digestSearch.database;
    if (!database.empty() && !fileExists(database)) database.clear();

    std::string& modification = settings.folders.modificationFile;
    if (!modification.empty() && modification.find('/') == std::string::npos) {
        if (std::optional<std::string> found = findFileNoCase(settings.folders.systemFolder, modification))
            modification = *found;
    }
    if (!modification.empty() && fileExists(modification)) {
        // Kept absolute: the program moves to the working folder afterwards, and a relative name (from a
        // relative SYSTEMDIR, say) would name nothing by the exit, which would then drop MODIFFILE.
        std::error_code error;
        std::filesystem::path absolute = std::filesystem::absolute(modification, error);
        if (!error) modification = absolute.lexically_normal().string();
        if (modificationLoader()) modificationLoader()(modification);
    }
    return true;
}

bool ReadSettings(const std::string& path) { return ReadSettings(globalSettings(), globalMassTable().elements, path); }

IniFile SettingsDocument(const Settings& settings, const ElementTable& elements, const IniFile& base,
                         std::vector<std::string>* refusedKeys) {
    // The visitor binds by reference for reading and writing alike; writing works on copies.
    Settings values = settings;
    ElementTable elementValues = elements;
    IniFile document;
    DocumentWriter writer(document, base, refusedKeys);
    visitKeys(values, elementValues, writer);
    writer.finish();
    return document;
}

SettingsWriteResult WriteSettings(const Settings& settings, const ElementTable& elements, const std::string& path) {
    IniFile base;
    if (!base.load(path) && settings.settingsFile != path && fileExists(settings.settingsFile))
        base.load(settings.settingsFile);
    SettingsWriteResult result;
    IniFile document = SettingsDocument(settings, elements, base, &result.refusedKeys);
    result.file = document.save(path);
    if (!result.file.ok) {
        showError(result.file.error);
    } else if (!result.refusedKeys.empty()) {
        std::string keys;
        for (const std::string& key : result.refusedKeys) keys += (keys.empty() ? "" : ", ") + key;
        showWarning("These settings hold characters a settings file cannot keep and were stored empty:\r" + keys);
    }
    return result;
}

SettingsWriteResult WriteSettings(const std::string& path) {
    return WriteSettings(globalSettings(), globalMassTable().elements, path);
}

std::string ReadSettingText(const std::string& path, std::string_view section, std::string_view key,
                            std::string_view fallback) {
    IniFile document;
    document.load(path);
    return document.readString(cutName(section), cutName(key), cutName(fallback));
}

std::string ReadSettingText(std::string_view section, std::string_view key, std::string_view fallback) {
    return ReadSettingText(globalSettings().settingsFile, section, key, fallback);
}

bool WriteSettingText(const std::string& path, std::string_view section, std::string_view key,
                      std::string_view value) {
    IniFile document;
    document.load(path);
    if (!document.writeString(cutName(section), cutName(key), value)) return false;
    return document.save(path).ok;
}

bool WriteSettingText(std::string_view section, std::string_view key, std::string_view value) {
    return WriteSettingText(globalSettings().settingsFile, section, key, value);
}

}  // namespace korva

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

// Every value a missing or unreadable key takes: the initialisers of settings.h, in one place.
const Settings& defaultSettings() {
    static const Settings defaults;
    return defaults;
}

// The common kinds of key, bound to one section's record: the value read into `record`, and the same field of
// `fallback` (the record of the default Settings) for a key that is missing or does not read.
template <class Record>
class SectionKeys {
public:
    SectionKeys(KeyVisitor& v, Record& record, const Record& fallback) : v_(v), record_(record), fallback_(fallback) {}

    void integer(std::string_view name, int32_t Record::*field) {
        int32_t& value = record_.*field;
        v_.key(name, [&value, fallback = fallback_.*field](const auto& text) { value = parseInt32(text).value_or(fallback); },
               [&value] { return decimal(value); });
    }
    // 16- and 8-bit fields keep the low bits of what was stored: a larger stored number must not fail the key.
    template <class T>
    void narrow(std::string_view name, T Record::*field) {
        T& value = record_.*field;
        v_.key(name,
               [&value, fallback = fallback_.*field](const auto& text) {
                   const std::optional<int32_t> stored = parseInt32(text);
                   value = stored ? static_cast<T>(*stored) : fallback;
               },
               [&value] { return decimal(value); });
    }
    // Only "0" clears a flag: a hand-edited 2 must not reach the neighbouring bit.
    void flag(std::string_view name, uint16_t Record::*field, uint16_t bit) {
        uint16_t& word = record_.*field;
        const bool fallback = (fallback_.*field & bit) != 0;
        v_.key(name,
               [&word, bit, fallback](const auto& text) {
                   const std::optional<int32_t> value = parseInt32(text);
                   const bool set = value ? *value != 0 : fallback;
                   word = static_cast<uint16_t>(set ? (word | bit) : (word & ~bit));
               },
               [&word, bit] { return flagText(word & bit); });
    }
    void boolean(std::string_view name, bool Record::*field) {
        bool& value = record_.*field;
        v_.key(name,
               [&value, fallback = fallback_.*field](const auto& text) {
                   const std::optional<int32_t> stored = parseInt32(text);
                   value = stored ? *stored != 0 : fallback;
               },
               [&value] { return flagText(value); });
    }
    void text(std::string_view name, std::string Record::*field, size_t limit = std::string::npos) {
        textKey(v_, name, record_.*field, fallback_.*field, limit);
    }
    // Stored as value x factor in a 32-bit key (a percentage in ten-thousandths, say).
    void scaled(std::string_view name, double Record::*field, double factor) {
        scaled(name, record_.*field, fallback_.*field, factor);
    }
    void scaled(std::string_view name, double& value, double fallback, double factor) {
        v_.key(name,
               [&value, factor, fallback](const auto& text) {
                   const std::optional<int32_t> stored = parseInt32(text);
                   value = stored ? *stored / factor : fallback;
               },
               [&value, factor] { return scaledText(value, factor); });
    }

    // A text key of an array element or another record, `fallback` being its default.
    static void textKey(KeyVisitor& v, std::string_view name, std::string& value, const std::string& fallback,
                        size_t limit) {
        v.key(name, [&value, limit, &fallback](const auto& stored) { value = cut(stored ? *stored : fallback, limit); },
              [&value] { return value; });
    }

private:
    KeyVisitor& v_;
    Record& record_;
    const Record& fallback_;
};

// The flag keys of section DISPLAY, each one bit of its word, in the order the file is written.
struct FlagKey {
    std::string_view name;
    uint16_t bit;
};
constexpr FlagKey kDisplayFlagKeys[] = {
    {"CYS", kDisplayReducedCys}, {"FONT", kDisplayFont}, {"MODIFINFO", kDisplayOmitModifInfo},
    {"EXTINFO", kDisplayExtendedInfo}, {"2XSPACE", kDisplayDoubleSpacing}, {"TABLETAB", kDisplayTableTab},
    {"TABLEFULLSEQ", kDisplayTableFullSequence}, {"TABLESHORTFORM", kDisplayTableShortForm},
    {"DIFF_AS_PPM", kDisplayDiffAsPpm}, {"DISP_MOD5", kDisplayModulo5},
};
constexpr FlagKey kOptionFlagKeys[] = {
    {"HILIGHT GLOBAL", kOptionHighlightGlobal}, {"KEEP HILIGHT", kOptionKeepHighlight},
    {"SEARCH GLOBAL", kOptionSearchGlobal}, {"INTERNAL EDITOR", kOptionInternalEditor},
    {"EXITPROMPT", kOptionExitPrompt}, {"AUTOLOAD", kOptionAutoLoad}, {"AUTOFORM", kOptionAutoForm},
};

void visitDisplay(GlobalDefRec& d, KeyVisitor& v) {
    const GlobalDefRec& fallback = defaultSettings().defaults;
    SectionKeys<GlobalDefRec> keys(v, d, fallback);
    v.section("DISPLAY");
    // DISPLAY 3-LETT starts the display word afresh; every other display key adds its bit to it.
    v.key("DISPLAY 3-LETT",
          [&d, &fallback](const auto& stored) {
              const std::optional<int32_t> value = parseInt32(stored);
              const bool set = value ? *value != 0 : (fallback.displayFlags & kDisplayThreeLetter) != 0;
              d.displayFlags = set ? kDisplayThreeLetter : 0;
          },
          [&d] { return flagText(d.displayFlags & kDisplayThreeLetter); });
    v.key("MASS I/A/M",
          [&d, &fallback](const auto& stored) {
              constexpr uint16_t kMassBits = kDisplayMassBit1 | kDisplayMonoisotopic;
              const std::optional<int32_t> type = parseInt32(stored);
              const uint16_t bits = !type      ? static_cast<uint16_t>(fallback.displayFlags & kMassBits)
                                    : *type == 1 ? static_cast<uint16_t>(kDisplayMassBit1)
                                    : *type == 3 ? kMassBits
                                                 : static_cast<uint16_t>(kDisplayMonoisotopic);
              d.displayFlags = static_cast<uint16_t>((d.displayFlags & ~kMassBits) | bits);
          },
          [&d] { return std::string((d.displayFlags & kDisplayMonoisotopic) ? "2" : "1"); });
    for (const FlagKey& key : kDisplayFlagKeys) keys.flag(key.name, &GlobalDefRec::displayFlags, key.bit);
    keys.integer("EXTDISP", &GlobalDefRec::extDisplay);
    keys.integer("LASTSEQLOAD", &GlobalDefRec::lastSequenceLoaded);
    keys.integer("LOWMSCUTOFF", &GlobalDefRec::lowMassCutoff);
    for (const FlagKey& key : kOptionFlagKeys) keys.flag(key.name, &GlobalDefRec::optionFlags, key.bit);
    v.key("SEARCH TOLERANCE",
          [&d, &fallback](const auto& stored) { d.searchTolerance = parseFinite(stored).value_or(fallback.searchTolerance); },
          [&d] { return formatFixed(d.searchTolerance, 4, 7); });
    v.key("TOOLBARS",
          [&d, &fallback](const auto& stored) {
              // No toolbar at all would leave no way to bring one back; 4 is the basic-operations bar.
              d.toolbars = parseInt32(stored).value_or(fallback.toolbars);
              if (d.toolbars == 0) d.toolbars = 4;
          },
          [&d] { return decimal(d.toolbars); });
    keys.text("LAYOUT", &GlobalDefRec::layout, kLayoutLength);
    keys.integer("ADVANCED", &GlobalDefRec::advanced);
    keys.integer("SEQWINX", &GlobalDefRec::seqWinX);
    keys.integer("SEQWINY", &GlobalDefRec::seqWinY);
    keys.integer("MAINWINX", &GlobalDefRec::mainWinX);
    keys.integer("MAINWINY", &GlobalDefRec::mainWinY);
    v.key("RUNCOUNT",
          [&d, &fallback](const auto& stored) {
              const int32_t count = parseInt32(stored).value_or(fallback.runCount);
              d.runCount = count < std::numeric_limits<int32_t>::max() ? count + 1 : count;
          },
          [&d] { return decimal(d.runCount); });
    keys.integer("INFOCOUNT", &GlobalDefRec::infoCount);
    keys.text("FONTNAME", &GlobalDefRec::fontName);
    keys.integer("FONTSIZE", &GlobalDefRec::fontSize);
    keys.boolean("DAUGHTERFONT", &GlobalDefRec::daughterFont);
}

// DIFF_AS_PPM must be read before: a mode no window knows falls back to the unit the display flags prefer.
void visitMassSearchModes(Settings& s, KeyVisitor& v) {
    MassSearchModes& m = s.massSearchModes;
    SectionKeys<MassSearchModes> keys(v, m, defaultSettings().massSearchModes);
    v.section("MASSSEARCH");
    v.key("MSSEARCHMODE",
          [&s](const auto& stored) {
              int32_t mode = parseInt32(stored).value_or(defaultSettings().massSearchModes.msSearchMode);
              if (mode < 1 || mode > 3) mode = (s.defaults.displayFlags & kDisplayDiffAsPpm) ? 3 : 2;
              s.massSearchModes.msSearchMode = mode;
          },
          [&m] { return decimal(m.msSearchMode); });
    keys.integer("SEQTAGMODE", &MassSearchModes::seqTagMode);
    keys.integer("COMPMSMODE", &MassSearchModes::compMsMode);
}

void visitExchange(ExchangeSettings& x, KeyVisitor& v) {
    const ExchangeSettings& fallback = defaultSettings().exchange;
    v.section("EXCHANGE");
    v.key("HYXTBL",
          [&x, &fallback](const auto& stored) {
              const bool valid = stored && stored->size() == kExchangeTableLength &&
                                 stored->find_first_not_of("0123456789") == std::string::npos &&
                                 stored->find_first_not_of('0') != std::string::npos;
              x.table = valid ? *stored : fallback.table;
          },
          [&x] { return x.table; });
    // The exchanging isotope is heavier than hydrogen; anything below 2 is a broken entry.
    auto exchangeMass = [&v](std::string_view name, double& value, double fallback) {
        v.key(name,
              [&value, fallback](const auto& stored) {
                  const std::optional<int32_t> scaled = parseInt32(stored);
                  value = scaled ? *scaled / 1e4 : fallback;
                  if (value < 2.0) value = fallback;
              },
              [&value] { return scaledText(value, 1e4); });
    };
    exchangeMass("HYXAV", x.averageMass, fallback.averageMass);
    exchangeMass("HYXMO", x.monoMass, fallback.monoMass);
}

void visitPeptide(PeptideSettings& p, MassSearchDefaults& m, KeyVisitor& v) {
    SectionKeys<PeptideSettings> peptide(v, p, defaultSettings().peptide);
    SectionKeys<MassSearchDefaults> search(v, m, defaultSettings().massSearch);
    v.section("PEPTIDE");
    peptide.integer("PEPTIDES", &PeptideSettings::options);
    peptide.text("PEPCOLDISP", &PeptideSettings::columns, kPeptideColumnsLength);
    peptide.text("ALTPEPCOLDISP", &PeptideSettings::altColumns, kPeptideColumnsLength);
    search.narrow("MODE", &MassSearchDefaults::mode);
    search.integer("MODIFDB", &MassSearchDefaults::modificationFileIndex);
    search.text("MODIFDBNAME", &MassSearchDefaults::modificationFileName, 40);   // a file name as the tables keep it
    search.integer("LIMITPEP", &MassSearchDefaults::enzymeIndex);
    search.integer("MAXMODIF", &MassSearchDefaults::maxModifications);
    search.scaled("TOLERANCE", &MassSearchDefaults::tolerancePercent, 1e4);
    v.key("CHARGEATPH",
          [&p](const auto& stored) {
              const int32_t fallback = defaultSettings().peptide.chargeAtPh;
              p.chargeAtPh = parseInt32(stored).value_or(fallback);
              if (p.chargeAtPh < 0 || p.chargeAtPh > 12) p.chargeAtPh = fallback;
          },
          [&p] { return decimal(p.chargeAtPh); });
    peptide.scaled("PEPADDMASS", &PeptideSettings::addMass, 1e3);
    peptide.text("ALTPEPMSFILE", &PeptideSettings::altMassFile, kAltMassFileLength);
    peptide.narrow("ALTPEPMSSTATE", &PeptideSettings::altMassState);
    peptide.narrow("ALTPEPNCTERM", &PeptideSettings::altTerminals);
}

// A folder is always "/"-ended; an empty one means the program folder, as a missing key does.
void visitFolders(FolderSettings& f, const std::string& programFolder, KeyVisitor& v) {
    auto folder = [&v, &programFolder](std::string_view name, std::string& value) {
        v.key(name,
              [&value, &programFolder](const auto& stored) {
                  value = stored && !stored->empty() ? withTrailingSlash(*stored) : programFolder;
              },
              [&value] { return value; });
    };
    v.section("DRIVES");
    folder("DEFAULTDIR", f.workingFolder);
    folder("DIGESTMSDIR", f.digestFolder);
    folder("SYSTEMDIR", f.systemFolder);
    // Only a file that is there is worth remembering; a vanished one would fail at every start.
    v.key("MODIFFILE", [&f](const auto& stored) { f.modificationFile = stored.value_or(""); },
          [&f] { return fileExists(f.modificationFile) ? f.modificationFile : std::string(); });
}

void visitEnzymesAndColours(Settings& s, KeyVisitor& v) {
    const Settings& defaults = defaultSettings();
    v.section("ENZYMES");
    for (int i = 0; i < kEnzymePresets; ++i) {
        SectionKeys<EnzymePreset> keys(v, s.enzymes[i], defaults.enzymes[i]);
        keys.text("ENZNAME" + std::to_string(i + 1), &EnzymePreset::name, kEnzymeTextLength);
        keys.text("ENZCOND" + std::to_string(i + 1), &EnzymePreset::condition, kEnzymeTextLength);
    }
    v.section("COLOURS");
    for (int i = 0; i < kColourSlots; ++i) {
        uint32_t& colour = s.colours[i];
        const uint32_t fallback = defaults.colours[i];
        // Stored as a signed 32-bit number, as system colours (high bit set) come out of a Windows file.
        v.key("COL" + std::to_string(i + 1),
              [&colour, fallback](const auto& stored) {
                  const std::optional<int32_t> value = parseInt32(stored);
                  colour = value ? static_cast<uint32_t>(*value) : fallback;
              },
              [&colour] { return decimal(static_cast<int32_t>(colour)); });
    }
}

void visitElements(ElementTable& elements, KeyVisitor& v) {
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
              const std::optional<int32_t> scaled = parseInt32(stored);
              const double proton = scaled ? *scaled / 1e8 : kDefaultProtonMass;
              elements.protonMass = (proton >= 0.9 && proton <= 1.1) ? proton : kDefaultProtonMass;
          },
          [&elements] { return scaledText(elements.protonMass, 1e8); });
}

void visitDigestSearch(DigestSearchParams& g, KeyVisitor& v) {
    const DigestSearchParams& fallback = defaultSettings().digestSearch;
    SectionKeys<DigestSearchParams> keys(v, g, fallback);
    v.section("DIGESTSEARCH");
    // A percentage and its floor in dalton: the file has no room for another unit.
    g.tolerance.unit = Tolerance::Unit::Percent;
    keys.scaled("PRECISION", g.tolerance.value, fallback.tolerance.value, 1e4);
    keys.scaled("MINPREC", g.tolerance.floor, fallback.tolerance.floor, 1e4);
    keys.integer("LOWMASS", &DigestSearchParams::lowMass);
    keys.integer("HIMASS", &DigestSearchParams::highMass);
    keys.narrow("MINHITS", &DigestSearchParams::minHits);
    keys.narrow("OVERLAP", &DigestSearchParams::overlap);
    keys.integer("PRC2", &DigestSearchParams::precisionBonus2);
    keys.integer("PRC4", &DigestSearchParams::precisionBonus4);
    // OVERLAP0..4; the sixth weight repeats the fifth and is not stored.
    for (int i = 0; i < kOverlapWeights - 1; ++i) {
        int32_t& weight = g.overlapWeights[i];
        v.key("OVERLAP" + std::to_string(i),
              [&weight, value = fallback.overlapWeights[i]](const auto& text) { weight = parseInt32(text).value_or(value); },
              [&weight] { return decimal(weight); });
    }
    keys.integer("SEQUENCE", &DigestSearchParams::sequenceBonus);
    keys.integer("COMPOS", &DigestSearchParams::compositionBonus);
    keys.narrow("MODE", &DigestSearchParams::mode);
    keys.integer("MONOMS", &DigestSearchParams::monoMassLimit);
    keys.narrow("IONTYPE", &DigestSearchParams::ionType);
    keys.narrow("SCOREMODE", &DigestSearchParams::scoreMode);
    keys.text("DATABASE", &DigestSearchParams::database);
    keys.integer("OPTIMIZE", &DigestSearchParams::optimize);
}

void visitLists(Settings& s, KeyVisitor& v) {
    const Settings& defaults = defaultSettings();
    SectionKeys<proxyRec> proxy(v, s.proxy, defaults.proxy);
    v.section("PROXY");
    proxy.boolean("ENABLED", &proxyRec::enabled);
    proxy.text("SERVERNAME", &proxyRec::serverName);
    proxy.text("USERNAME", &proxyRec::userName);
    proxy.integer("PORT", &proxyRec::port);

    using Keys = SectionKeys<Settings>;
    v.section("FASTFILES");
    for (int i = 0; i < kRecentFiles; ++i)
        Keys::textKey(v, "FILE" + std::to_string(i + 1), s.recentFiles[i], defaults.recentFiles[i], std::string::npos);
    v.section("DATABASE");
    for (int i = 0; i < kDatabaseSlots; ++i)
        Keys::textKey(v, "DB" + std::to_string(i), s.databases[i], defaults.databases[i], kDatabaseNameLength);
    for (int i = 0; i < kDatabaseSlots; ++i)
        Keys::textKey(v, "DBUPD" + std::to_string(i), s.databaseUpdates[i], defaults.databaseUpdates[i],
                      kDatabaseNameLength);
    v.section("MSMS");
    SectionKeys<Settings>(v, s, defaults).integer("MSDSPMODE", &Settings::msmsDisplayMode);
}

// Every key of the file, section by section in the order the file is written.
void visitKeys(Settings& s, ElementTable& elements, KeyVisitor& v) {
    visitDisplay(s.defaults, v);
    visitMassSearchModes(s, v);
    visitExchange(s.exchange, v);
    visitPeptide(s.peptide, s.massSearch, v);
    visitFolders(s.folders, s.program.programFolder, v);
    visitEnzymesAndColours(s, v);
    visitElements(elements, v);
    visitDigestSearch(s.digestSearch, v);
    visitLists(s, v);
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

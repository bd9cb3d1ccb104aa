#include "seqio/feature_table.h"

#include <algorithm>
#include <cstdio>

#include "platform/text_case.h"
#include "seqio/ascii_buffer.h"

namespace korva {

namespace {

constexpr int kFeatureKeyColumns = 8;   // a key fills columns 6..13 of its line

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> result;
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && isBlankOrTab(text[pos])) ++pos;
        const size_t start = pos;
        while (pos < text.size() && !isBlankOrTab(text[pos])) ++pos;
        if (pos > start) result.push_back(text.substr(start, pos - start));
    }
    return result;
}

// A feature position: "<1", ">609", " 12" read as numbers; "?" and anything else that is no number read 0.
int positionOf(std::string_view text) {
    int value = 0;
    bool digits = false;
    for (char c : text) {
        if (c == '<' || c == '>' || isBlankOrTab(c)) continue;
        if (c < '0' || c > '9') return 0;
        if (value > 100000000) return 0;
        value = value * 10 + (c - '0');
        digits = true;
    }
    return digits ? value : 0;
}

bool looksLikePosition(std::string_view word) {
    if (word == "?") return true;
    bool digit = false;
    for (char c : word) {
        if (c >= '0' && c <= '9') digit = true;
        else if (c != '<' && c != '>') return false;
    }
    return digit;
}

// An "FT" line that carries on the feature above it (its key columns are blank).
bool isContinuation(std::string_view line) {
    return line.starts_with("FT") && (line.size() < 6 || isBlankOrTab(line[5]));
}

bool isFeatureStart(std::string_view line) { return line.starts_with("FT   ") && line.size() > 5 && !isBlankOrTab(line[5]); }

// The text of the first "/note" qualifier among the continuation lines from `next` on (today's layout).
std::string noteOf(const std::vector<std::string>& lines, size_t next) {
    std::string note;
    bool open = false;
    for (size_t j = next; j < lines.size() && isContinuation(lines[j]); ++j) {
        std::string_view content = trimText(std::string_view(lines[j]).substr(2));
        if (!open) {
            if (!content.starts_with("/note=")) continue;
            content.remove_prefix(6);
            if (content.starts_with("\"")) content.remove_prefix(1);
            open = true;
        } else {
            note += ' ';
        }
        const size_t quote = content.find('"');
        note += content.substr(0, quote);
        if (quote != std::string_view::npos) break;
    }
    return note;
}

// The part of a description the synonyms are compared with: up to "(", ")", "." or ";", trimmed.
std::string_view synonymPart(std::string_view text) {
    return trimText(text.substr(0, text.find_first_of("().;")));
}

std::vector<DictionaryEntry> buildDictionary() {
    // Amidation turns the C-terminal OH into NH2 (-O +NH), which is what its formula has to say.
    return {
        {"ACETYLATION", "Acetylation", "C2H2O1",
         {"N-acetylalanine", "N-acetylaspartate", "N-acetylcysteine", "N-acetylglutamate", "N-acetylglycine",
          "N-acetylmethionine", "N-acetylproline", "N-acetylserine", "N-acetylthreonine", "N-acetyltyrosine",
          "N-acetylvaline", "N2-acetylarginine", "N6-acetyllysine"}},
        {"AMIDATION", "Amidation", "-O1+H1N1",
         {"Alanine amide", "Arginine amide", "Aspartic acid 1-amide", "Asparagine amide", "Cysteine amide",
          "Glutamic acid 1-amide", "Glutamine amide", "Glycine amide", "Histidine amide", "Isoleucine amide",
          "Leucine amide", "Lysine amide", "Methionine amide", "Phenylalanine amide", "Proline amide",
          "Serine amide", "Threonine amide", "Tryptophan amide", "Tyrosine amide", "Valine amide"}},
        {"FORMYLATION", "Formylation", "C1O1", {"N-formylmethionine", "N-formylglycine", "N6-formyllysine"}},
        {"HYDROXYLATION", "Hydroxylation", "O1",
         {"3-hydroxyasparagine", "3-hydroxyaspartate", "3-hydroxyproline", "3-hydroxytryptophan",
          "4-hydroxyarginine", "4-hydroxyproline", "5-hydroxylysine", "Hydroxyproline"}},
        {"PHOSPHORYLATION", "Phosphorylation", "P1O3H1",
         {"4-aspartylphosphate", "Phosphoarginine", "Phosphocysteine", "Phosphohistidine", "Phosphoserine",
          "Phosphothreonine", "Phosphotyrosine", "Pros-phosphohistidine", "Tele-phosphohistidine"}},
        {"SULFATION", "Sulfation", "O3S1", {"Sulfotyrosine", "Sulfoserine", "Sulfothreonine"}},
        {"GAMMA-CARBOXYGLUTAMI", "Gamma-carboxyglu", "C1O2", {"4-carboxyglutamate"}},
        {"METHYLATION", "Methylation", "C1H2",
         {"2-methylglutamine", "5-methylarginine", "Cysteine methyl ester", "Glutamate methyl ester (Gln)",
          "Glutamate methyl ester (Glu)", "Leucine methyl ester", "Lysine methyl ester", "Methylhistidine",
          "N4-methylasparagine", "N5-methylarginine", "N5-methylglutamine", "N6-methylated lysine",
          "N6-methyllysine", "Omega-N-methylarginine", "Omega-N-methylated arginine", "Pros-methylhistidine",
          "S-methylcysteine", "Tele-methylhistidine"}},
        {"DEAMIDATION", "Deamidation", "-H1N1+O1", {"Deamidated asparagine", "Deamidated glutamine"}},
        {"CITRULLINE", "Citrulline", "-H1N1+O1", {"Citrulline (Keyword: Citrullination)"}},
        {"N-METHYLATION", "N-methylation", "C1H2",
         {"N-methylalanine", "N-methylisoleucine", "N-methylleucine", "N-methylmethionine",
          "N-methylphenylalanine", "N-methyltyrosine"}},
        {"DIHYDROXY", "Dihydroxy", "O2",
         {"3',4'-dihydroxyphenylalanine", "3,4-dihydroxyarginine", "3,4-dihydroxyproline", "4,5-dihydroxylysine"}},
        {"DIMETHYLATION", "Dimethylation", "C2H4",
         {"Asymmetric dimethylarginine", "N,N-dimethylproline", "N4,N4-dimethylasparagine", "N6,N6-dimethyllysine",
          "Symmetric dimethylarginine"}},
        {"ADP-RIBOSYL", "ADP-ribosyl", "H21C15N5O13P2",
         {"ADP-ribosylasparagine (Keyword: ADP-ribosylation)", "ADP-ribosylarginine (Keyword: ADP-ribosylation)",
          "ADP-ribosylcysteine (Keyword: ADP-ribosylation)", "ADP-ribosylserine (Keyword: ADP-ribosylation)"}},
    };
}

bool looksUpDictionary(int keyIndex) {
    return keyIndex == kFeatureModifiedResidue || keyIndex == kFeatureThiolester || keyIndex == kFeatureThioether ||
           keyIndex == kFeatureCarbohydrate || keyIndex == kFeatureLipid;
}

// One feature from the "FT" line lines[i]; false for a key that is not kept.
bool readFeature(const std::vector<std::string>& lines, size_t i, FeatureRecord& feature) {
    const std::string_view rest = std::string_view(lines[i]).substr(5);
    const std::vector<std::string_view> parts = words(rest);
    if (parts.empty()) return false;
    const std::string_view key = parts[0];
    if (key == "STRAND" || key == "HELIX" || key == "TURN") return false;
    feature = FeatureRecord{};
    feature.key = std::string(key.substr(0, kFeatureKeyLength));
    feature.key.resize(kFeatureKeyColumns, ' ');
    feature.keyIndex = FeatureKeyIndexOf(key);
    if (parts.size() >= 2 && parts[1].find("..") != std::string_view::npos) {
        // Today's layout: one location "from..to", the description in qualifier lines below.
        const size_t dots = parts[1].find("..");
        feature.from = positionOf(parts[1].substr(0, dots));
        feature.to = positionOf(parts[1].substr(dots + 2));
        feature.description = noteOf(lines, i + 1);
    } else if (parts.size() >= 3 && looksLikePosition(parts[1]) && looksLikePosition(parts[2])) {
        // The fixed-column layout: from, to, then the description on the same line.
        feature.from = positionOf(parts[1]);
        feature.to = positionOf(parts[2]);
        const size_t after = static_cast<size_t>(parts[2].data() + parts[2].size() - rest.data());
        feature.description = std::string(trimText(rest.substr(after)));
    } else if (parts.size() >= 2) {
        // Today's layout with a single position.
        feature.from = feature.to = positionOf(parts[1]);
        feature.description = noteOf(lines, i + 1);
    }
    if (feature.description.size() > kFeatureDescriptionLength) feature.description.resize(kFeatureDescriptionLength);
    if (looksUpDictionary(feature.keyIndex)) {
        const int entry = LookUpModification(feature.description);
        if (entry > 0) {
            feature.modificationIndex = entry;
            feature.description = ModificationDictionary()[static_cast<size_t>(entry - 1)].key;
        }
    }
    return true;
}

void readFeatures(tAnnotList& list) {
    list.featureCount = 0;
    list.features = {};
    for (size_t i = 0; i < list.lines.size() && list.featureCount < kMaxFeatures; ++i) {
        if (list.lines[i].starts_with("//")) break;
        if (!isFeatureStart(list.lines[i])) continue;
        FeatureRecord feature;
        if (readFeature(list.lines, i, feature)) list.features[static_cast<size_t>(list.featureCount++)] = feature;
    }
}

// GenPept entries as NCBI serves them: "     Site            4" with "/site_type=" and "/note=" qualifiers below,
// "     Bond            bond(30,115)" with "/bond_type="disulfide"". Keys begin in column 6, qualifiers in 22.
constexpr size_t kGenBankQualifierColumn = 21;

bool isGenBankFeatureStart(std::string_view line) {
    return line.size() > 5 && line.substr(0, 5) == "     " && !isBlankOrTab(line[5]);
}

bool isGenBankQualifierLine(std::string_view line) {
    return line.size() > kGenBankQualifierColumn && trimText(line.substr(0, kGenBankQualifierColumn)).empty();
}

// The value of qualifier `name` ("/site_type") among the qualifier lines from `next` on, its lines joined by a
// blank and its quotes removed; empty when the feature has no such qualifier.
std::string genBankQualifier(const std::vector<std::string>& lines, size_t next, std::string_view name) {
    std::string value;
    bool open = false;
    for (size_t j = next; j < lines.size() && isGenBankQualifierLine(lines[j]); ++j) {
        std::string_view content = trimText(lines[j]);
        if (!open) {
            if (!content.starts_with(name) || content.substr(name.size(), 1) != "=") continue;
            content.remove_prefix(name.size() + 1);
            if (!content.starts_with("\"")) return std::string(content);
            content.remove_prefix(1);
            open = true;
        } else {
            value += ' ';
        }
        const size_t quote = content.find('"');
        value += content.substr(0, quote);
        if (quote != std::string_view::npos) break;
    }
    return value;
}

// The positions of a GenPept location: "4", "<1..>20", "bond(30,115)", "order(59,88)"; empty when any part is
// no number (a location on another entry, "join(...)" of ranges is read as its numbers too).
std::vector<int> locationNumbers(std::string_view location) {
    std::vector<int> numbers;
    size_t i = 0;
    while (i < location.size() && numbers.size() < 3) {
        const char c = location[i];
        if (c >= '0' && c <= '9') {
            size_t end = i;
            while (end < location.size() && location[end] >= '0' && location[end] <= '9') ++end;
            const int value = positionOf(location.substr(i, end - i));
            if (value <= 0) return {};
            numbers.push_back(value);
            i = end;
        } else if (c == ':') {
            return {};   // "P12345.1:30": a residue of another entry
        } else {
            ++i;
        }
    }
    return numbers;
}

// Site and Bond features of a GenPept entry as the modified residues and disulfides of the Swiss-Prot feature
// table, so that both kinds of entry bring the same modifications into a record.
void readGenBankFeatures(tAnnotList& list) {
    list.featureCount = 0;
    list.features = {};
    bool inFeatures = false;
    for (size_t i = 0; i < list.lines.size() && list.featureCount < kMaxFeatures; ++i) {
        const std::string_view line = list.lines[i];
        if (line.starts_with("//") || line.starts_with("ORIGIN")) break;
        if (line.starts_with("FEATURES")) {
            inFeatures = true;
            continue;
        }
        if (!inFeatures) continue;
        if (!line.empty() && !isBlankOrTab(line[0])) break;   // the next top-level tag ends the table
        if (!isGenBankFeatureStart(line)) continue;
        const std::vector<std::string_view> parts = words(line);
        if (parts.size() < 2) continue;
        const std::vector<int> numbers = locationNumbers(parts[1]);
        FeatureRecord feature;
        if (parts[0] == "Bond") {
            if (genBankQualifier(list.lines, i + 1, "/bond_type") != "disulfide") continue;
            if (numbers.empty() || numbers.size() > 2) continue;
            feature.key = "DISULFID";
            feature.keyIndex = kFeatureDisulfide;
            feature.from = numbers.front();
            feature.to = numbers.back();
            feature.description = genBankQualifier(list.lines, i + 1, "/note");
        } else if (parts[0] == "Site") {
            // Binding and active sites are Sites too; only a modified single residue is kept.
            if (numbers.size() != 1 || parts[1].find_first_of("(,.") != std::string_view::npos) continue;
            const std::string type = genBankQualifier(list.lines, i + 1, "/site_type");
            const std::string note = genBankQualifier(list.lines, i + 1, "/note");
            int entry = LookUpModification(note);
            if (entry == 0) entry = LookUpModification(type);
            if (entry < 1 || entry > kDictionaryEntries) continue;
            feature.key = "MOD_RES ";
            feature.keyIndex = kFeatureModifiedResidue;
            feature.from = feature.to = numbers.front();
            feature.modificationIndex = entry;
            feature.description = ModificationDictionary()[static_cast<size_t>(entry - 1)].key;
        } else {
            continue;
        }
        if (feature.description.size() > kFeatureDescriptionLength)
            feature.description.resize(kFeatureDescriptionLength);
        list.features[static_cast<size_t>(list.featureCount++)] = feature;
    }
}

}  // namespace

const std::vector<std::string>& FeatureKeys() {
    static const std::vector<std::string> keys = {"DISULFID", "SIGNAL",   "PROPEP",   "MOD_RES",
                                                  "THIOLEST", "THIOLETH", "CARBOHYD", "LIPID"};
    return keys;
}

int FeatureKeyIndexOf(std::string_view key) {
    key = trimText(key);
    const std::vector<std::string>& keys = FeatureKeys();
    for (size_t k = 0; k < keys.size(); ++k)
        if (key == keys[k]) return static_cast<int>(k) + 1;
    return -1;
}

const std::vector<DictionaryEntry>& ModificationDictionary() {
    static const std::vector<DictionaryEntry> dictionary = buildDictionary();
    return dictionary;
}

int LookUpModification(std::string_view description) {
    description = trimText(description);
    std::string_view word = description.substr(0, description.find_first_of(" \t"));
    word = word.substr(0, kDictionaryKeyLength);
    while (!word.empty() && std::string_view(".,;:").find(word.back()) != std::string_view::npos)
        word.remove_suffix(1);
    const std::string_view text = synonymPart(description);
    int match = 0;
    const std::vector<DictionaryEntry>& dictionary = ModificationDictionary();
    for (size_t k = 0; k < dictionary.size(); ++k) {
        const DictionaryEntry& entry = dictionary[k];
        bool found = !word.empty() && equalsNoCase(word, entry.key);
        for (const std::string& synonym : entry.synonyms)
            if (!text.empty() && equalsNoCase(text, synonymPart(synonym))) found = true;
        if (found) match = static_cast<int>(k) + 1;
    }
    return match;
}

int ClassifyAnnotation(tAnnotList& list) {
    constexpr size_t kMinEntryLines = 5;
    list.featureCount = 0;
    list.features = {};
    if (list.lines.empty()) return list.kind = kAnnotationEmpty;
    list.kind = kAnnotationFreeText;
    if (list.lines.size() < kMinEntryLines) return list.kind;
    for (size_t i = 0; i < kMinEntryLines; ++i) {
        if (list.lines[i].starts_with("ID   ")) {
            list.kind = kAnnotationSwissProt;
            readFeatures(list);
            break;
        }
        if (list.lines[i].starts_with("LOCUS  ")) {
            list.kind = kAnnotationGenBank;
            readGenBankFeatures(list);
            break;
        }
    }
    return list.kind;
}

bool InsertFeatureLine(tAnnotList& list, std::string_view line) {
    std::vector<std::string>& lines = list.lines;
    size_t at = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].starts_with("FT   MOD_RES")) continue;
        // After the feature's qualifier lines, which would otherwise describe the inserted feature instead.
        size_t end = i + 1;
        while (end < lines.size() && isContinuation(lines[end])) ++end;
        if (end < lines.size()) at = end;
        break;
    }
    if (at == lines.size()) {
        for (size_t i = lines.size(); i-- > 0;) {
            if (lines[i].starts_with("SQ")) {
                at = i;
                break;
            }
        }
    }
    if (at == lines.size()) return false;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::string(line));
    ClassifyAnnotation(list);
    return true;
}

std::string ModifiedResidueFeatureLine(int position, std::string_view key) {
    char numbers[32];
    std::snprintf(numbers, sizeof numbers, "%8d%7d", position, position);
    return "FT   MOD_RES" + std::string(numbers) + "       " + std::string(key);
}

}  // namespace korva

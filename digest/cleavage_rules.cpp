/*
 * Compiles specificity texts into per-position byte masks and walks sequences with them to find
 * cut sites. parseCleavageRule turns one definition into a CleavagePattern. The
 * CleavageSpecificity constructor splits a text into definitions, rejects the whole text if any
 * one is invalid, and turns each pattern into a Matcher whose position table holds one bit per
 * window position for every byte. findSites runs scan once per Matcher into one shared list, then
 * merges and limits the results of several passes and closes the list with the length.
 * findCleavageSites applies this to a record's residues and attributes and stores the result in
 * the record.
 */
#include "digest/cleavage_rules.h"

#include <algorithm>

namespace korva {

namespace {

constexpr std::string_view kRuleMarks = ",-/\\";
constexpr size_t kMessageLength = 62;

bool isRuleMark(char c) { return kRuleMarks.find(c) != std::string_view::npos; }

// Unconstrained positions use this set; parseCleavageRule builds it once through a function-local
// static.
ResidueSet everyByte() {
    ResidueSet all;
    for (int c = 0; c < 256; ++c) all.add(static_cast<char>(c));
    return all;
}

// Where the definition proper begins. A label may itself hold "-" or "/" ("Asp-N  -/D", "Post-Pro  /P"), so
// the first mark that opens the text or follows a blank is taken; without one, the first mark at all.
size_t ruleStart(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i)
        if (isRuleMark(text[i]) && (i == 0 || text[i - 1] == ' ')) return i;
    const size_t first = text.find_first_of(kRuleMarks);
    if (first != std::string_view::npos) return first;
    // With no mark anywhere, the last character is returned. It is no mark, so parsing reads
    // nothing, both leading positions stay open and the rule comes back invalid; an empty text
    // gives 0 and the same outcome.
    return text.empty() ? 0 : text.size() - 1;
}

}  // namespace

ResidueSet AllResidues(const MassTable& table) {
    ResidueSet set;
    // Entry 0 is passed over, as is any entry whose code is 0.
    for (int entry = 1; entry < kMassEntries; ++entry)
        if (table.entries[entry].code != 0) set.add(table.entries[entry].code);
    return set;
}

// An unconstrained position takes any byte at all, not only the letters of the mass table: a letter the table
// does not know (a "*" or a "J" in a FastA entry) fifteen residues on must not silently block a cut.
CleavagePattern parseCleavageRule(std::string_view text, const ResidueSet& allResidues) {
    // Anything past 32 characters is ignored before the rule start is sought.
    text = text.substr(0, std::min(text.size(), kSpecificityLength));
    std::array<ResidueSet, kRuleWindow> allowed{}, forbidden{};
    std::array<bool, kRuleWindow> anything{};
    // p is the current window position, counted from 1; cut stays 0 until a "-" is met.
    int p = 1;
    int cut = 0;
    for (size_t i = ruleStart(text); i < text.size(); ++i) {
        const char c = text[i];
        if (c == '-') {
            cut = p;
            ++p;
        } else if (c == ',') {
            ++p;
        } else if ((c == '/' || c == '\\') && i + 1 < text.size()) {
            const char letter = text[i + 1];
            // A letter outside allResidues, other than "?", voids only its mark. Because i is not
            // advanced, the letter is read again on the next round as plain text and ignored.
            if (letter != '?' && !allResidues.contains(letter)) continue;
            ++i;
            // Once p has run past the 16-position window, the letter is still consumed but
            // constrains nothing.
            if (p > kRuleWindow) continue;
            if (c == '\\') forbidden[p - 1].add(letter);
            else if (letter == '?') anything[p - 1] = true;
            else allowed[p - 1].add(letter);
        }
    }
    // Without "-", the cut follows the current position: "/K/R" gives cut 1, and "/K,/P" gives cut
    // 2.
    if (cut == 0) cut = p;

    static const ResidueSet all = everyByte();
    CleavagePattern pattern;
    bool open[kRuleWindow]{};
    for (int q = 0; q < kRuleWindow; ++q) {
        // An open position takes every byte.
        if (anything[q] || (allowed[q].empty() && forbidden[q].empty())) {
            pattern.allowed[q] = all;
            open[q] = true;
        } else if (allowed[q].empty()) {
            pattern.allowed[q] = all;
            for (int b = 0; b < 256; ++b)
                if (forbidden[q].contains(static_cast<char>(b))) pattern.allowed[q].remove(static_cast<char>(b));
        } else {
            pattern.allowed[q] = allowed[q];
        }
        // used ends one past the last closed position. For "/K/R-\P", position 1 allows K and R
        // and position 2 allows every byte but P, so used is 2 and cut is 1.
        if (!open[q]) pattern.used = q + 1;
    }
    // Either case leaves cutOffset at 0, which callers read as invalid. "-/D" passes, because only
    // position 1 is open.
    if ((open[0] && open[1]) || cut > kRuleWindow) return pattern;   // cutOffset 0: invalid
    pattern.cutOffset = cut;
    return pattern;
}

std::vector<std::string> SpecificityWords(std::string_view text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ';' || text[i] == ' ')) ++i;
        const size_t start = i;
        while (i < text.size() && text[i] != ';' && text[i] != ' ') ++i;
        if (i > start) words.emplace_back(text.substr(start, i - start));
    }
    std::vector<std::string> kept;
    for (size_t w = 0; w < words.size(); ++w) {
        // A one-character word after the first is dropped, so a lone "-" between two ";" yields no
        // definition. The first word is kept whatever its length.
        if (w > 0 && words[w].size() < 2) continue;
        kept.push_back(words[w]);
    }
    const bool anyRule = std::any_of(kept.begin(), kept.end(), [](const std::string& word) {
        return word.find_first_of(kRuleMarks) != std::string::npos;
    });
    // When at least one word carries a rule mark, the mark-less words go. If none does, all are
    // kept, and each will then fail to parse.
    if (anyRule)
        std::erase_if(kept, [](const std::string& word) { return word.find_first_of(kRuleMarks) == std::string::npos; });
    return kept;
}

CleavageSpecificity::CleavageSpecificity(std::string_view text, const ResidueSet& allResidues) : text_(text) {
    // Without ";" the text is one definition, label and blanks included, as the enzyme list keeps it.
    std::vector<std::string> words;
    if (text.find(';') == std::string_view::npos) words.emplace_back(text);
    else words = SpecificityWords(text);
    if (words.empty()) return;
    // A single invalid word empties patterns_ and matchers_, so valid() is false for the whole
    // text, not just for that definition.
    for (const std::string& word : words) {
        const CleavagePattern pattern = parseCleavageRule(word, allResidues);
        if (pattern.cutOffset == 0) {
            patterns_.clear();
            matchers_.clear();
            return;
        }
        patterns_.push_back(pattern);
        Matcher matcher;
        matcher.used = pattern.used;
        matcher.cutOffset = pattern.cutOffset;
        // Bit q of position[b] is set for every byte b that allowed[q] holds. xBeyondEnd records
        // whether "X" is allowed, which scan uses for window positions past the end of the
        // sequence.
        for (int q = 0; q < pattern.used; ++q) {
            matcher.required |= static_cast<uint16_t>(1u << q);
            matcher.xBeyondEnd[q] = pattern.allowed[q].contains('X');
            for (int b = 0; b < 256; ++b)
                if (pattern.allowed[q].contains(static_cast<char>(b))) matcher.position[b] |= static_cast<uint16_t>(1u << q);
        }
        if (matcher.used == 0) {   // cannot happen for a valid pattern, but a zero mask must not match nothing
            matcher.used = 1;
            matcher.required = 1;
            for (int b = 0; b < 256; ++b) matcher.position[b] |= 1;
        }
        matchers_.push_back(matcher);
    }
}

void CleavageSpecificity::scan(const Matcher& m, std::string_view residues, std::vector<int32_t>& sites,
                               std::span<const uint8_t> modified, bool noCleaveIfModified, size_t maxCuts,
                               bool& full) const {
    const auto* r = reinterpret_cast<const uint8_t*>(residues.data());
    const int n = static_cast<int>(residues.size());
    // The modified bytes are consulted only when they cover every residue; a shorter span turns
    // the check off.
    const bool checkModified = noCleaveIfModified && modified.size() >= residues.size();
    int32_t last = 0;
    size_t cuts = 0;
    // store keeps sites strictly ascending: a site at or before the last one stored is passed
    // over, which also drops site 0. Reaching maxCuts sets full and returns false, which ends the
    // scan.
    auto store = [&](int32_t site) {
        if (site <= last) return true;
        if (cuts == maxCuts) {
            full = true;
            return false;
        }
        sites.push_back(site);
        last = site;
        ++cuts;
        return true;
    };
    for (int i = 0; i < n; ++i) {
        const uint8_t c = r[i];
        const int residue = i + 1;
        // A separator always gets a cut right after it, whatever the rule.
        if (c == static_cast<uint8_t>(kChainSeparator)) {
            if (!store(residue)) return;
            continue;
        }
        if (!(m.position[c] & 1u)) continue;
        if (checkModified && (modified[i] & kModifiedBit)) continue;
        bool match = true;
        for (int j = 1; j < m.used; ++j) {
            const int at = i + j;
            // Positions past the last residue are judged as if they held "X".
            if (at < n ? !((m.position[r[at]] >> j) & 1u) : !m.xBeyondEnd[j]) {
                match = false;
                break;
            }
        }
        if (!match) continue;
        // For "-/D" matched at residue 7 with D at residue 8, cut is 7 + 1 - 1 = 7, a cut before
        // D.
        int cut = residue + m.cutOffset - 1;
        // A separator always ends its chain: a cut that would reach past one (or stop right before it) lies
        // at the separator, and the walk goes on in the next chain.
        const int reach = std::min(cut + 1, n);
        for (int q = residue + 1; q <= reach; ++q) {
            if (r[q - 1] == static_cast<uint8_t>(kChainSeparator)) {
                cut = q;
                // Setting i to q - 1 makes the loop resume at the residue after the separator; the
                // separator's own site is stored below.
                i = q - 1;
                break;
            }
        }
        // A cut past the end is brought back to n.
        if (!store(std::min(cut, n))) return;
    }
}

CleavageStatus CleavageSpecificity::findSites(std::string_view residues, std::vector<int32_t>& sites,
                                              std::span<const uint8_t> modified, bool noCleaveIfModified,
                                              size_t maxCuts) const {
    sites.clear();
    if (!valid()) return CleavageStatus::InvalidRule;
    const int32_t n = static_cast<int32_t>(residues.size());
    if (n == 0) return CleavageStatus::Ok;
    bool full = false;
    for (const Matcher& matcher : matchers_) scan(matcher, residues, sites, modified, noCleaveIfModified, maxCuts, full);
    // Each pass is ascending only within itself, so the combined list of several passes needs
    // sorting and duplicate removal.
    if (matchers_.size() > 1) {
        std::sort(sites.begin(), sites.end());
        sites.erase(std::unique(sites.begin(), sites.end()), sites.end());
        // Each pass kept its own limit; together they must not exceed it either.
        if (!sites.empty() && sites.back() == n) sites.pop_back();
        if (sites.size() > maxCuts) {
            sites.resize(maxCuts);
            full = true;
        }
    }
    // The closing length is added unless a pass already stored n, so it never appears twice.
    if (sites.empty() || sites.back() != n) sites.push_back(n);
    return full ? CleavageStatus::TooManySites : CleavageStatus::Ok;
}

SiteSearchResult findCleavageSites(SequenceRecord& record, const CleavageSpecificity& specificity,
                                   bool noCleaveIfModified) {
    std::vector<int32_t> sites;
    sites.reserve(64);
    // The length is clamped to 0..kMaxResidues, and the attribute bytes of that many residues
    // serve as the modification marks.
    const int length = std::clamp(record.length, 0, kMaxResidues);
    const CleavageStatus status =
        specificity.findSites(std::string_view(record.residues.data(), static_cast<size_t>(length)), sites,
                              std::span<const uint8_t>(record.attributes.data(), static_cast<size_t>(length)),
                              noCleaveIfModified, kMaxRecordCuts);
    StoreCleavageSites(record, sites);
    // count is the size of the site list, closing length included. It is 0 when the rule is
    // invalid or the length is 0.
    return {static_cast<int>(sites.size()), status};
}

SiteSearchResult findCleavageSites(SequenceRecord& record, std::string_view specificity, bool noCleaveIfModified,
                                   const MassTable& table) {
    // The text is compiled anew on every call, against the letters of the given table.
    return findCleavageSites(record, CleavageSpecificity(specificity, AllResidues(table)), noCleaveIfModified);
}

std::string CleavageStatusMessage(CleavageStatus status, std::string_view specificity) {
    switch (status) {
    case CleavageStatus::Ok: return {};
    case CleavageStatus::InvalidRule: {
        // The prefix is 30 characters including the "\r", so the 62-character limit leaves 32
        // characters of the definition, the same as kSpecificityLength.
        std::string text = "Error in cleavage definition!\r" + std::string(specificity);
        if (text.size() > kMessageLength) text.resize(kMessageLength);
        return text;
    }
    case CleavageStatus::TooManySites: return "Maximum number of peptides exceeded!";
    }
    // Reached only for a value outside the enumerators.
    return {};
}

}  // namespace korva

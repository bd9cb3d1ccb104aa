/*
 * Turns the digest options into cleavage choices: --enzyme is looked up in the enzyme list built
 * from the global settings, --rule is taken verbatim with no name, and --cnbr picks one of two
 * fixed chemical cleavages by its product. readEnzymeOption wants exactly one of the three, while
 * readEnzymeOptions takes any number. A choice then goes through cleavageOf to a parsed
 * specificity, and digestEnvironmentOver gives the environment a digest runs in over the same mass
 * table. Malformed options raise UsageError; unknown enzymes and rules that do not parse raise
 * InputError.
 */
#include "app/korva/enzyme_option.h"

#include <optional>

#include "core/settings.h"
#include "digest/enzyme_list.h"
#include "platform/number_format.h"
#include "platform/text_codec.h"

namespace korva::cli {

namespace {

// The word is compared exactly, case included, against each cleavage's product word, "homoserine"
// or "lactone"; anything else is a usage error.
EnzymeChoice cnbrChoice(const std::string& cnbr) {
    for (const ChemicalCleavage& c : {kCnbrHomoserineCleavage, kCnbrLactoneCleavage})
        if (cnbr == (c.product == CnbrProduct::Homoserine ? "homoserine" : "lactone"))
            return {std::string(c.name), std::string(c.specificity), c.product};
    throw UsageError("--cnbr takes homoserine or lactone, not \"" + cp1252ToUtf8(cnbr) + "\"");
}

EnzymeChoice namedEnzyme(const EnzymeList& list, const std::string& enzyme) {
    const std::optional<int> slot = list.find(enzyme);
    // A slot that exists but has an empty specificity counts as missing. The message lists the
    // name of every non-empty slot from 1 to kEnzymeSlots, comma-separated.
    if (!slot || list.slot(*slot).specificity.empty()) {
        std::string names;
        for (int k = 1; k <= kEnzymeSlots; ++k)
            if (!list.slot(k).name.empty()) names += (names.empty() ? "" : ", ") + list.slot(k).name;
        throw InputError("--enzyme: no enzyme \"" + cp1252ToUtf8(enzyme) + "\" with a specificity in the settings (" +
                         cp1252ToUtf8(names) + ")");
    }
    // The CNBr product is derived from the enzyme's name, so an entry from the settings may still
    // carry one.
    return {list.slot(*slot).name, list.slot(*slot).specificity, CnbrProductOf(list.slot(*slot).name)};
}

}  // namespace

// Choices come grouped by option, not in command-line order: every --enzyme, then every --rule,
// then every --cnbr. The settings are read even when no --enzyme is given.
std::vector<EnzymeChoice> readEnzymeOptions(const Invocation& call) {
    std::vector<EnzymeChoice> choices;
    const EnzymeList list = EnzymeList::fromSettings(globalSettings());
    for (const std::string& name : call.optionValues("--enzyme")) choices.push_back(namedEnzyme(list, name));
    for (const std::string& rule : call.optionValues("--rule")) choices.push_back({"", rule, CnbrProduct::None});
    for (const std::string& cnbr : call.optionValues("--cnbr")) choices.push_back(cnbrChoice(cnbr));
    if (choices.empty()) throw UsageError("give --enzyme NAME|N, --rule TEXT or --cnbr homoserine|lactone, once or more");
    return choices;
}

// Does the same lookups as the helpers above, but requires exactly one of the three options. The
// enzyme list is built only when --enzyme is the one given.
EnzymeChoice readEnzymeOption(const Invocation& call) {
    const std::optional<std::string> enzyme = call.option("--enzyme");
    const std::optional<std::string> rule = call.option("--rule");
    const std::optional<std::string> cnbr = call.option("--cnbr");
    if ((enzyme ? 1 : 0) + (rule ? 1 : 0) + (cnbr ? 1 : 0) != 1)
        throw UsageError("give exactly one of --enzyme NAME|N, --rule TEXT and --cnbr homoserine|lactone");
    if (rule) return {"", *rule, CnbrProduct::None};
    if (cnbr) {
        for (const ChemicalCleavage& c : {kCnbrHomoserineCleavage, kCnbrLactoneCleavage})
            if (*cnbr == (c.product == CnbrProduct::Homoserine ? "homoserine" : "lactone"))
                return {std::string(c.name), std::string(c.specificity), c.product};
        throw UsageError("--cnbr takes homoserine or lactone, not \"" + cp1252ToUtf8(*cnbr) + "\"");
    }
    const EnzymeList list = EnzymeList::fromSettings(globalSettings());
    const std::optional<int> slot = list.find(*enzyme);
    if (!slot || list.slot(*slot).specificity.empty()) {
        std::string names;
        for (int k = 1; k <= kEnzymeSlots; ++k)
            if (!list.slot(k).name.empty()) names += (names.empty() ? "" : ", ") + list.slot(k).name;
        throw InputError("--enzyme: no enzyme \"" + cp1252ToUtf8(*enzyme) + "\" with a specificity in the settings (" +
                         cp1252ToUtf8(names) + ")");
    }
    return {list.slot(*slot).name, list.slot(*slot).specificity, CnbrProductOf(list.slot(*slot).name)};
}

int readMissedOption(const Invocation& call) {
    const std::optional<std::string> text = call.option("--missed");
    if (!text) return 0;
    const std::optional<long long> missed = parseInteger(*text);
    // Accepts 0 to kMaxMissedCleavages, the 100 named in the message.
    if (!missed || *missed < 0 || *missed > kMaxMissedCleavages)
        throw UsageError("--missed takes a count from 0 to 100, not \"" + cp1252ToUtf8(*text) + "\"");
    return static_cast<int>(*missed);
}

CleavageSpecificity cleavageOf(const EnzymeChoice& enzyme, const MassTable& table) {
    // The rule is parsed against every residue the table defines, so a residue the table lacks
    // makes it invalid.
    CleavageSpecificity specificity(enzyme.specificity, AllResidues(table));
    if (!specificity.valid()) throw InputError("Error in cleavage definition! " + cp1252ToUtf8(enzyme.specificity));
    return specificity;
}

DigestEnvironment digestEnvironmentOver(const MassTable& table) {
    // The copy of the global environment holds the address of `table`, so `table` must outlive it.
    // Cysteine is titrated only when CysState returns 1.
    DigestEnvironment environment = GlobalDigestEnvironment();
    environment.table = &table;
    environment.titrateCys = CysState(table) == 1;
    return environment;
}

}  // namespace korva::cli

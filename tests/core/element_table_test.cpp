#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/mass_table.h"
#include "platform/number_format.h"
#include "tests/test_support.h"

namespace korva {
namespace {

TEST(ElementTable, DefaultTableCarriesTheElementsFormulasNeed) {
    const ElementTable elements = defaultElementTable();
    const char* order[] = {"C", "H", "N", "O", "P", "S", "Br", "Cl", "F", "I", "K", "Li", "Na", "Se", "Zn", "Fe"};
    for (int slot = 1; slot <= 16; ++slot) {
        EXPECT_EQ(elements.symbol[slot], order[slot - 1]);
        EXPECT_FALSE(elements.name[slot].empty());
        EXPECT_LE(elements.name[slot].size(), kElementNameLength);
    }
    for (int slot = 17; slot <= kElementSlots; ++slot) EXPECT_TRUE(elements.symbol[slot].empty()) << slot;
    EXPECT_EQ(elements.protonMass, 1.00727647);
    ASSERT_EQ(elements.symbolLine.size(), 64u);
    EXPECT_EQ(elements.symbolLine.substr(0, 16), "C H N O P S BrCl");
    EXPECT_EQ(elements.slotOf("Cl"), 8);
    EXPECT_EQ(elements.slotOf("cl"), 0);
    EXPECT_EQ(elements.slotOf(""), 0);
    EXPECT_EQ(elements.averageMass[1], 12.0107);
    EXPECT_EQ(elements.monoMass[2], 1.0078250319);
}

TEST(ElementTable, SettingsValuesRoundTrip) {
    const ElementTable defaults = defaultElementTable();
    EXPECT_EQ(ElementValueText(defaults, 1), "C,Carbon, 12.01070, 12.0000000");
    EXPECT_EQ(ElementValueText(defaults, 10), "I,Iodine,126.90447,126.9044719");
    EXPECT_EQ(ElementValueText(defaults, 0), "");
    ElementTable elements;
    for (int slot = 1; slot <= kElementSlots; ++slot)
        ParseElementValue(elements, slot, ElementValueText(defaults, slot));
    elements.rebuildSymbolLine();
    for (int slot = 1; slot <= kElementSlots; ++slot) {
        EXPECT_EQ(elements.symbol[slot], defaults.symbol[slot]) << slot;
        EXPECT_EQ(elements.name[slot], defaults.name[slot]) << slot;
        EXPECT_NEAR(elements.averageMass[slot], defaults.averageMass[slot], 0.000005) << slot;
        EXPECT_NEAR(elements.monoMass[slot], defaults.monoMass[slot], 0.00000005) << slot;
    }
    EXPECT_EQ(elements.symbolLine, defaults.symbolLine);
}

TEST(ElementTable, SettingsValueEdges) {
    struct Case {
        const char* value;
        const char* symbol;
        const char* name;
        double average;
        double mono;
    };
    const Case cases[] = {
        {"C,Carbon,12.0107,12.0", "C", "Carbon", 12.0107, 12.0},
        {"AM1=C,Carbon,12.0107,12.0", "C", "Carbon", 12.0107, 12.0},   // key pasted into the value
        {"Xyz,Supercalifragilistic,1.5,oops", "Xy", "Supercalifra", 1.5, 0},
        {"C,Carbon,1", "", "", 0, 0},                                     // ten characters or fewer: empty slot
        {"C,Carbon,12.0107", "C", "Carbon", 12.0107, 0},
        {"Se,Selenium,78.96,79.91,65", "Se", "Selenium", 78.96, 0},      // the rest is the mono mass: not a number
        {"C ,Carbon,  12.0107,  12.0", "C", "Carbon", 12.0107, 12.0},
        {"abcdefghijk=", "ab", "", 0, 0},                                 // "=" as last character is kept
    };
    for (const Case& c : cases) {
        ElementTable elements = defaultElementTable();
        ParseElementValue(elements, 3, c.value);
        EXPECT_EQ(elements.symbol[3], c.symbol) << c.value;
        EXPECT_EQ(elements.name[3], c.name) << c.value;
        EXPECT_DOUBLE_EQ(elements.averageMass[3], c.average) << c.value;
        EXPECT_DOUBLE_EQ(elements.monoMass[3], c.mono) << c.value;
    }
    ElementTable elements;
    ParseElementValue(elements, 33, "C,Carbon,12.0107,12.0");   // no slot 33: nothing written
    ParseElementValue(elements, 0, "C,Carbon,12.0107,12.0");
    EXPECT_EQ(elements.slotOf("C"), 0);
}

// --- Against an independent chemistry database -------------------------------------------------------------
// The data files of a mass-spectrometry toolkit packaged by Debian (openms-common) list every isotope with its
// abundance, and every amino acid with its formula. Where they are installed, the default element table and the
// built-in residues are checked against them.
const char kChemistryFolder[] = "/usr/share/openms/CHEMISTRY/";

// The value="..." of the next ITEM named `item` at or after `from`, with its position; empty when none.
std::string itemValue(const std::string& xml, const std::string& item, size_t from, size_t* at = nullptr) {
    size_t p = xml.find("name=\"" + item + "\" value=\"", from);
    if (p == std::string::npos) return {};
    size_t start = xml.find("value=\"", p) + 7;
    if (at) *at = p;
    return xml.substr(start, xml.find('"', start) - start);
}

struct Isotopes {
    double mostAbundantMass = 0;
    double averageMass = 0;
};

std::map<std::string, Isotopes> readIsotopes(const std::string& xml) {
    std::map<std::string, Isotopes> result;
    size_t at = 0;
    std::vector<size_t> starts;
    while (!itemValue(xml, "Symbol", at, &at).empty()) starts.push_back(at++);
    starts.push_back(xml.size());
    for (size_t i = 0; i + 1 < starts.size(); ++i) {
        std::string symbol = itemValue(xml, "Symbol", starts[i]);
        std::string block = xml.substr(starts[i], starts[i + 1] - starts[i]);
        Isotopes iso;
        double best = -1, total = 0, weighted = 0;
        size_t p = 0;
        while (true) {
            std::string abundance = itemValue(block, "RelativeAbundance", p, &p);
            if (abundance.empty()) break;
            double a = parseDouble(abundance).value_or(0);
            double m = parseDouble(itemValue(block, "AtomicMass", p, &p)).value_or(0);
            total += a;
            weighted += a * m;
            if (a > best) best = a, iso.mostAbundantMass = m;
        }
        if (total > 0) iso.averageMass = weighted / total;
        result.emplace(symbol, iso);   // the first block of a symbol is the element itself
    }
    return result;
}

TEST(ElementTable, AgreesWithAnIndependentIsotopeTable) {
    if (!std::ifstream(std::string(kChemistryFolder) + "Elements.xml"))
        GTEST_SKIP() << "openms-common is not installed";
    auto isotopes = readIsotopes(test::readFile(std::string(kChemistryFolder) + "Elements.xml"));
    const ElementTable elements = defaultElementTable();
    for (int slot = 1; slot <= kElementSlots && !elements.symbol[slot].empty(); ++slot) {
        auto it = isotopes.find(elements.symbol[slot]);
        ASSERT_NE(it, isotopes.end()) << elements.symbol[slot];
        // Isotope masses agree to a few parts in 10^7 between mass evaluations.
        EXPECT_NEAR(elements.monoMass[slot], it->second.mostAbundantMass, 1e-5) << elements.symbol[slot];
        // Standard atomic weights come from terrestrial abundances, which vary; 0.02 still catches a wrong digit.
        EXPECT_NEAR(elements.averageMass[slot], it->second.averageMass, 0.02) << elements.symbol[slot];
    }
}

// "C3H7NO2" as such databases write it (a missing count means 1) into our counts.
ElementCounts countsOfHillFormula(const ElementTable& elements, const std::string& formula) {
    ElementCounts counts{};
    size_t i = 0;
    while (i < formula.size()) {
        size_t start = i++;
        while (i < formula.size() && std::islower(static_cast<unsigned char>(formula[i]))) ++i;
        std::string symbol = formula.substr(start, i - start);
        int n = 0;
        bool digits = false;
        while (i < formula.size() && std::isdigit(static_cast<unsigned char>(formula[i]))) n = n * 10 + (formula[i++] - '0'), digits = true;
        counts[elements.slotOf(symbol)] += digits ? n : 1;
    }
    counts[0] = 0;
    return counts;
}

TEST(MassTable, BuiltInResiduesAgreeWithAnIndependentAminoAcidTable) {
    if (!std::ifstream(std::string(kChemistryFolder) + "Residues.xml"))
        GTEST_SKIP() << "openms-common is not installed";
    const std::string xml = test::readFile(std::string(kChemistryFolder) + "Residues.xml");
    const MassTable table = defaultMassTable();
    const ElementCounts water = ParseFormula(table.elements, "H2O1");
    const std::string standard = "ACDEFGHIKLMNPQRSTVWY";
    int compared = 0;
    size_t at = 0;
    while (true) {
        std::string code = itemValue(xml, "OneLetterCode", at, &at);
        if (code.empty()) break;
        // The formula sits inside the same residue block, before or after the code.
        size_t blockStart = xml.rfind("<NODE name=\"", xml.rfind("name=\"Name\"", at));
        std::string formula = itemValue(xml, "Formula", blockStart);
        ++at;
        if (code.size() != 1 || standard.find(code[0]) == std::string::npos) continue;
        ElementCounts expected = countsOfHillFormula(table.elements, formula);
        for (int slot = 1; slot <= kElementSlots; ++slot) expected[slot] -= water[slot];   // in a chain
        if (code == "C") expected[table.elements.slotOf("H")] -= 1;   // the built-in cysteine is a half-cystine
        EXPECT_EQ(table.entryFor(code[0]).counts, expected) << code << " " << formula;
        ++compared;
    }
    EXPECT_EQ(compared, 20);
}

}  // namespace
}  // namespace korva

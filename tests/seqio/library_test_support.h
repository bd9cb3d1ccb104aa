/*
 * Builds random sequence records that fill every field a library record stores, and checks field
 * by field that a record read back from library text equals the one written. LibraryEntry pairs a
 * heap-held SequenceRecord with its annotation list. RandomRecords draws every choice from one
 * mt19937 seeded by the caller and reads element and terminal data from a MassTable that it holds
 * by reference. Its text() alphabet and make() put "$", "*", backslashes and "END" into names,
 * annotations and group names. expectSameEntry then compares each stored field, and masks the
 * attributes according to whether highlights were written.
 */
#pragma once
// Random sequence records with every field a library record stores, and a field-by-field comparison, for the
// library tests.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/annotation_list.h"
#include "core/mass_table.h"
#include "core/modification_table.h"
#include "core/sequence_record.h"

namespace korva::test {

// The record sits behind a unique_ptr, so an entry is move-only; vectors of entries need std::move
// to replace an element.
struct LibraryEntry {
    std::unique_ptr<SequenceRecord> record = std::make_unique<SequenceRecord>();
    tAnnotList annotations;
};

// The MassTable is held by reference and must outlive the generator.
class RandomRecords {
public:
    RandomRecords(const MassTable& table, uint32_t seed) : table_(table), random_(seed) {}

    // Both bounds are inclusive: number(1, 100) can return 1 or 100.
    int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    // Compares a draw from 1..100 with percent, so chance(0) is never true and chance(100) always
    // is.
    bool chance(int percent) { return number(1, 100) <= percent; }

    // Text from an alphabet that holds every character the library format treats specially.
    std::string text(int minLength, int maxLength, std::string_view alphabet = kTextAlphabet) {
        // The length is drawn inclusively between the two bounds, and each character is drawn
        // uniformly from the alphabet, which must not be empty.
        std::string result;
        for (int i = number(minLength, maxLength); i > 0; --i)
            result += alphabet[static_cast<size_t>(number(0, static_cast<int>(alphabet.size()) - 1))];
        return result;
    }

    LibraryEntry make(int maxLength, bool highlights) {
        LibraryEntry entry;
        SequenceRecord& r = *entry.record;
        InitRecord(r, table_.terminals);
        // Names run from 1 to 255 characters, the most a name line keeps.
        r.name = text(1, 255);
        // Tagged lines begin with a backslash, so a name may not start with one; only the first
        // character is swapped.
        if (r.name.front() == '\\') r.name.front() = 'N';
        // In 15 percent of records the length is a multiple of 60, zero included. With maxLength
        // 200 that gives 0, 60, 120 or 180, so the last residue line is full and the "*" stands on
        // a line of its own.
        const int length = chance(15) ? kLibraryLineMultiple * number(0, maxLength / kLibraryLineMultiple)
                                      : number(0, maxLength);
        SetResidues(r, text(length, length, "ACDEFGHIKLMNPQRSTVWYXBZU-"));
        for (int p = 0; p < length && highlights; ++p)
            r.attributes[p] = static_cast<uint8_t>(number(0, 0x0F));   // highlight and underline bits
        // Positions run from 1 to length, so modifications, links and marks are made only when
        // there is at least one residue.
        if (length > 0) {
            // This makes up to kMaxModifications attempts, and a draw for a residue that already
            // holds a slot is skipped. The slot count can therefore fall short of the draw.
            for (int k = number(0, kMaxModifications); k > 0; --k) {
                GroupSlot slot;
                // Kind 0 sets one of four formulas through SetGroupFormula. Kind 1 uses the
                // mass-only formula with typed masses, and kind 2 uses a numeric formula string
                // with typed masses.
                const int kind = number(0, 2);
                if (kind == 0) {
                    SetGroupFormula(slot, table_.elements, text(0, 20), pick({"+H1O3P1", "-H1N1+O1", "C2H2O1", "O1"}));
                } else {
                    slot.name = text(1, 20);
                    slot.formula = kind == 1 ? std::string(kMassOnlyFormula) : "79.96633";
                    // expectSameSlot compares masses with exact equality, so these many-digit
                    // quotients must come back from the text unchanged.
                    slot.mass = {0, static_cast<double>(number(0, 1)), number(1, 400000) / 997.0, number(1, 400000) / 991.0};
                }
                slot.position = number(1, length);
                if (chance(30)) {
                    slot.chargeSign = chance(50) ? 1 : -1;
                    // Gives a pK from 0.11 to 14.00 in steps of 0.01.
                    slot.chargePK = number(11, 1400) / 100.0;
                }
                if (FindModification(r, slot.position)) continue;   // one slot per residue, as the editors keep it
                AddModification(r, slot);
            }
            CompactModifications(r);
            // The link ends are independent draws, so a pair may name one residue twice or be in
            // either order.
            for (int k = 0, n = number(0, kMaxCrossLinks); k < n; ++k) {
                r.linkFirst[k] = static_cast<uint16_t>(number(1, length));
                r.linkSecond[k] = static_cast<uint16_t>(number(1, length));
            }
            // The flag is set only when at least one pair was drawn, because expectSameEntry also
            // compares contentFlags.
            if (r.linkFirst[0] != 0) r.contentFlags |= kHasCrossLinks;
            // The count is capped both by kMaxMarks and by the length, and the marks may repeat.
            r.markCount = static_cast<int16_t>(number(0, std::min(kMaxMarks, length)));
            for (int k = 0; k < r.markCount; ++k) r.marks[k] = static_cast<int16_t>(number(1, length));
        }
        if (chance(50)) SetTerminalGroup(r.nTerminus, table_.terminals.nTerminal[number(1, 4)]);
        if (chance(50)) SetTerminalGroup(r.cTerminus, table_.terminals.cTerminal[1]);
        // This can override a terminus set just above with a random name and the fixed formula.
        if (chance(30)) SetGroupFormula(r.cTerminus, table_.elements, text(1, 20), "C2H5O1");
        if (chance(40)) r.numberingOffset = number(-500, 500);
        if (chance(40)) r.chainLetters = text(8, 8, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        if (chance(50)) r.id = text(1, 10, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");
        // Up to six annotation lines of 0 to 120 characters, including empty lines and lines
        // holding "END", "$" or "*".
        for (int k = number(0, 6); k > 0; --k) entry.annotations.lines.push_back(text(0, 120));
        return entry;
    }

    // Residues are written 60 to a line, as the record writer does.
    static constexpr int kLibraryLineMultiple = 60;
    // Holds "$", "*", a backslash, the letters of "END" and two bytes above 0x7F.
    static constexpr std::string_view kTextAlphabet = "abcXYZ 019$*\\/-.:;\xE9\xA4()[]END";

private:
    std::string pick(std::initializer_list<const char*> choices) {
        // The list must not be empty, and each choice is equally likely.
        return *(choices.begin() + number(0, static_cast<int>(choices.size()) - 1));
    }
    const MassTable& table_;
    std::mt19937 random_;
};

inline void expectSameSlot(const GroupSlot& a, const GroupSlot& b, const std::string& what) {
    EXPECT_EQ(a.name, b.name) << what;
    EXPECT_EQ(a.formula, b.formula) << what;
    // Compares every mass type from kIntegerMass to kMonoMass with exact equality.
    for (int type = kIntegerMass; type <= kMonoMass; ++type) EXPECT_EQ(a.mass[type], b.mass[type]) << what << type;
    EXPECT_EQ(a.position, b.position) << what;
    EXPECT_EQ(a.chargeSign, b.chargeSign) << what;
    EXPECT_EQ(a.chargePK, b.chargePK) << what;
}

// Every field the library keeps; attributes without their chain bits (the chain routine sets those).
inline void expectSameEntry(const LibraryEntry& written, const LibraryEntry& read, bool highlights) {
    const SequenceRecord& a = *written.record;
    const SequenceRecord& b = *read.record;
    const std::string where = "record \"" + a.name + "\"";
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.sequence(), b.sequence()) << where;
    // Compares only up to the shorter length; the sequence check above already reports a length
    // mismatch.
    for (int p = 0; p < a.length && p < b.length; ++p) {
        // With highlights the low five attribute bits must survive; without them only kModifiedBit
        // is expected back.
        const uint8_t expected = highlights ? (a.attributes[p] & 0x1F) : (a.attributes[p] & kModifiedBit);
        // Stops at the first differing position, so a shifted record gives one failure and not one
        // per residue.
        if (expected != b.attributes[p]) {
            ADD_FAILURE() << where << " attribute of " << p + 1;
            break;
        }
    }
    // Compares every slot, the unused ones included, so a stray slot in the read record also
    // fails.
    for (int k = 0; k < kMaxModifications; ++k)
        expectSameSlot(a.modifications[k], b.modifications[k], where + " slot " + std::to_string(k + 1));
    EXPECT_EQ(a.linkFirst, b.linkFirst) << where;
    EXPECT_EQ(a.linkSecond, b.linkSecond) << where;
    expectSameSlot(a.nTerminus, b.nTerminus, where + " N-terminus");
    expectSameSlot(a.cTerminus, b.cTerminus, where + " C-terminus");
    EXPECT_EQ(a.numberingOffset, b.numberingOffset) << where;
    EXPECT_EQ(a.markCount, b.markCount) << where;
    EXPECT_EQ(a.marks, b.marks) << where;
    EXPECT_EQ(a.chainLetters, b.chainLetters) << where;
    EXPECT_EQ(a.id, b.id) << where;
    EXPECT_EQ(a.contentFlags, b.contentFlags) << where;
    EXPECT_EQ(written.annotations.lines, read.annotations.lines) << where;
}

}  // namespace korva::test

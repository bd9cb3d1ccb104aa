#pragma once
// The header rules of the database indexer: how a FastA header line splits into a database code, an accession
// and the description whose words are indexed, chosen by the DatabaseTypeCode; and the words themselves.
#include <string>
#include <string_view>
#include <vector>

namespace korva {

constexpr size_t kHeaderLineLimit = 255;   // longer header lines are cut
constexpr size_t kAccessionWidth = 10;     // accession field of the accession file
constexpr size_t kDatabaseCodeWidth = 4;
constexpr size_t kWordsPerEntry = 15;      // only the first words of a description are looked at
constexpr size_t kWordCut = 40;            // words are compared cut to this length...
constexpr size_t kKeptWordLength = 36;     // ...and kept cut to this one
constexpr size_t kWordKeyLength = 16;      // the target file tells words apart by this many characters

// What a header rule yields. The accession is at most 10 characters and unpadded; the database code at most 4
// and empty where the rule gives blanks.
struct HeaderFields {
    std::string databaseCode;
    std::string accession;
    std::string description;
};

// True for the type codes whose description is the line after the header (PIR-style three-line entries).
constexpr bool descriptionOnNextLine(int typeCode) { return typeCode == 1 || typeCode == 4; }

// Applies the header rule of `typeCode` to a header line (starting with ">", without its line end, at most 255
// characters). `nextLine` is the line after the header, used by the types whose description stands there.
// Type 10 (Swiss-Prot FastA, LF-only) takes the first-field rule and 16 (IPI, DOS text) the IPI rule: these are
// the rules that fit their headers, so downloaded databases get their accessions.
HeaderFields applyHeaderRule(int typeCode, std::string_view header, std::string_view nextLine = {});

// The ID-token rule on one token (">sp|P12345|ALBU_HUMAN", ">P1;CCHU").
HeaderFields idTokenRule(std::string_view token);

// The indexed words of a description, upper case and cut to 36 characters, in order of appearance: runs of
// characters other than blank and "=", with the quote and ( ) , . / ; [ ] read as blanks; the first 15 only;
// words of one or two characters, words starting with ":", the stop words and repeats are left out.
std::vector<std::string> indexWords(std::string_view description);

// The words the index never holds: too common in headers to find anything.
bool isStopWord(std::string_view upperWord);

}  // namespace korva

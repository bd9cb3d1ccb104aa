#include "indexer/header_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korva {
namespace {

TEST(HeaderRules, SplitHeadersByTypeCode) {
    struct Case {
        int type;
        const char* header;
        const char* next;
        const char* code;
        const char* accession;
        const char* description;
    };
    const std::string ipi =
        ">IPI:IPI00000001.2|SWISS-PROT:O95793-1|REFSEQ:NP_059347 Tax_Id=9606 Double-stranded RNA-binding";
    const Case cases[] = {
        {2, ">sp|P02768|ALBU_HUMAN Serum albumin", "", "sp", "P02768", "Serum albumin"},
        // Downloaded Swiss-Prot FastA (LF line ends) is type 10: it takes the first-field rule.
        {10, ">sp|P02768|ALBU_HUMAN Serum albumin OS=Homo", "", "sp", "P02768", "Serum albumin OS=Homo"},
        {3, ">NP_000468.1 albumin", "", "", "", "albumin"},
        // An identifier alone keeps its accession; it is its own description.
        {3, ">sp|P02768|ALBU_HUMAN", "", "sp", "P02768", "sp|P02768|ALBU_HUMAN"},
        {5, ">tr|A0A0123456789|X_Y desc", "", "tr", "A0A0123456", "desc"},
        // A code of more than four characters is no database code; the accession follows the separator.
        {2, ">abcdefg|X12 d", "", "", "X12", "d"},
        {1, ">P1;CCHU", "cytochrome c - human", "P1", "CCHU", "cytochrome c - human"},
        {4, ">P1;CCHU", "", "P1", "CCHU", ""},
        {6, ">OWL123 some protein", "", "owl", "OWL123", "some protein"},
        {6, ">OWL123", "", "owl", "", ">OWL123"},
        {9, ">gi|12345|ref|NP_1| desc here", "", "gi", "12345", "desc here"},
        {7, ">gi|12345|ref|NP_1|", "", "gi", "12345", "UNKNOWN"},
        {11, ipi.c_str(), "", "IPI", "00000001.2", "Double-stranded RNA-binding"},
        // IPI on DOS text is type 16, which takes the IPI rule too.
        {16, ipi.c_str(), "", "IPI", "00000001.2", "Double-stranded RNA-binding"},
        {11, ">sp|P02768|ALBU_HUMAN Serum albumin", "", "sp", "P02768", "Serum albumin"},
        {0, ">sp|P02768|ALBU_HUMAN Serum albumin", "", "", "", ">sp|P02768|ALBU_HUMAN Serum albumin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.header);
        const HeaderFields fields = applyHeaderRule(c.type, c.header, c.next);
        EXPECT_EQ(fields.databaseCode, c.code);
        EXPECT_EQ(fields.accession, c.accession);
        EXPECT_EQ(fields.description, c.description);
    }
}

TEST(HeaderRules, IndexWordsFollowTheWordRules) {
    struct Case {
        const char* description;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"Serum albumin OS=Homo sapiens OX=9606 GN=ALB PE=1 SV=2",
         {"SERUM", "ALBUMIN", "HOMO", "SAPIENS", "9606", "ALB"}},
        // Stop words, short words, ":" words and repeats go; brackets and punctuation split words.
        {"Protein kinase PROTEIN KINASE of :xyz (ABC) [def],ghi.jkl/mno;pqr \"stu\"",
         {"KINASE", "ABC", "DEF", "GHI", "JKL", "MNO", "PQR", "STU"}},
        {"tentative temporary sequence Tax_Id=9606 found", {"9606", "FOUND"}},
        // Only the first 15 words count, kept or not.
        {"w01 w02 w03 w04 w05 w06 w07 w08 w09 w10 w11 w12 w13 w14 w15 w16",
         {"W01", "W02", "W03", "W04", "W05", "W06", "W07", "W08", "W09", "W10", "W11", "W12", "W13", "W14", "W15"}},
        {"ab ab abc", {"ABC"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(indexWords(c.description), c.words);
    }
    const std::string longWord(50, 'q');
    EXPECT_EQ(indexWords(longWord), std::vector<std::string>{std::string(36, 'Q')});
}

}  // namespace
}  // namespace korva

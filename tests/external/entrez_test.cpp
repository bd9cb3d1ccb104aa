#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "external/entrez.h"
#include "external/update_info.h"
#include "external/web_answer.h"
#include "tests/external/web_fixtures.h"

namespace korva {
namespace {

EntrezQuery query(std::vector<EntrezTerm> terms, EntrezDisplay display = EntrezDisplay::Fasta) {
    EntrezQuery q;
    q.terms = std::move(terms);
    q.display = display;
    return q;
}

TEST(Entrez, TermsAreJoinedAndEncoded) {
    EXPECT_EQ(EntrezTermText(query({{" serum albumin ", "PROT"}, {"", "ALL"}, {"Homo sapiens", "ORGN"}})),
              "serum albumin[PROT] AND Homo sapiens[ORGN]");
    EXPECT_EQ(EntrezTermText(query({{"P02768", "ACCN"}, {"human", "ORGN"}})), "P02768[ACCN]");
    EXPECT_EQ(EntrezTermText(query({{"", "ALL"}, {"human", "ORGN"}})), "");
    EXPECT_EQ(EntrezTermText(query({{"x", "NOPE"}})), "");
    WebServices services;
    services.apiKey = "secret";
    const HttpRequest request = EsearchRequest(query({{"a&b=c#d \xE9", "ALL"}}), services);
    EXPECT_EQ(request.url, "https://eutils.ncbi.nlm.nih.gov/entrez/eutils/esearch.fcgi?db=protein"
                           "&term=a%26b%3Dc%23d%20%E9%5BALL%5D&retmax=50&tool=korva3&api_key=secret");
    EXPECT_EQ(request.perSecond, 10);
    const HttpRequest fetch = EfetchRequest(EntrezDatabase::Nucleotide, EntrezDisplay::GenPept, {"12", "x&y", "34"}, {});
    EXPECT_NE(fetch.url.find("db=nucleotide&id=12,34&rettype=gb&retmode=text"), std::string::npos);
}

TEST(Entrez, EsearchAnswersAreRead) {
    const EsearchResult hits = ReadEsearch(test::webFixture("esearch_hits.xml"));
    ASSERT_TRUE(hits.ok);
    EXPECT_EQ(hits.count, 3);   // the term's own <Count> inside the translation stack is not the total's
    EXPECT_EQ(hits.ids, (std::vector<std::string>{"20178", "224999306"}));
    const EsearchResult none = ReadEsearch(test::webFixture("esearch_none.xml"));
    ASSERT_TRUE(none.ok);
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.warnings, (std::vector<std::string>{"PhraseNotFound: xyzzyprotein[PROT]", "OutputMessage: No items found."}));
    EXPECT_EQ(ReadEsearch("<eSearchResult><ERROR>Invalid db name</ERROR></eSearchResult>").error, "Invalid db name");
    EXPECT_FALSE(ReadEsearch("<html>busy</html>").ok);
    EXPECT_FALSE(ReadEsearch("<eSearchResult><Count>-1</Count></eSearchResult>").ok);
    EXPECT_EQ(ReadEsearch("<eSearchResult><Count>2</Count><IdList><Id>1</Id><Id>1&amp;x</Id></IdList></eSearchResult>").ids,
              std::vector<std::string>{"1"});
}

TEST(Entrez, TheMaximumIsExceededOnlyWhenMoreMatch) {
    EXPECT_FALSE(EntrezMaximumExceeded(50, 50));
    EXPECT_TRUE(EntrezMaximumExceeded(51, 50));
    EXPECT_FALSE(EntrezMaximumExceeded(0, 25));
}

TEST(Entrez, HitsAndTheirRecords) {
    const std::vector<std::string> fasta = SplitAnswerLines(test::webFixture("efetch_two.fasta"));
    const std::vector<EntrezHit> fastaHits = BuildHitList(fasta, EntrezDisplay::Fasta);
    ASSERT_EQ(fastaHits.size(), 2u);
    EXPECT_EQ(HitListLabel(fastaHits[0]), "   1 sp|P15455.2|CRU4_ARATH Cruciferin 1 [Arabidopsis thaliana]");
    const std::optional<std::vector<std::string>> first = HitRecord(fasta, fastaHits, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), fastaHits[1].line);   // up to the line before the next hit, blank line included

    const std::vector<std::string> genpept = SplitAnswerLines(test::webFixture("efetch_two.genpept"));
    const std::vector<EntrezHit> hits = BuildHitList(genpept, EntrezDisplay::GenPept);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].line, 0u);
    EXPECT_EQ(hits[1].line, 54u);
    EXPECT_EQ(hits[1].text, "galactosyltransferase B [Pasteurella multocida].");
    const std::optional<std::vector<std::string>> second = HitRecord(genpept, hits, 1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->size(), 53u);   // stops before "//"
    EXPECT_EQ(HitRecordText(*second, EntrezDisplay::GenPept).substr(0, 5), "LOCUS");
    EXPECT_TRUE(HitRecordText(*second, EntrezDisplay::GenPept).ends_with("\n//\n"));

    std::vector<std::string> blink = {"LOCUS x", "DEFINITION  one", "ORIGIN", "  1 mk", "BLink stuff", "more"};
    const std::vector<EntrezHit> one = BuildHitList(blink, EntrezDisplay::GenPept);
    EXPECT_EQ(HitRecord(blink, one, 0)->size(), 4u);
    EXPECT_FALSE(HitRecord(blink, one, 1));
    EXPECT_FALSE(HitRecord({"x"}, {EntrezHit{5, ""}}, 0));   // "Error in sequence list"
}

TEST(Entrez, ReportNamesTheSearchAndTheHits) {
    EntrezQuery q = query({{"albumin", "PROT"}, {"human", "ORGN"}}, EntrezDisplay::GenPept);
    const std::vector<EntrezHit> hits = {{0, "one"}, {9, "two"}};
    EXPECT_EQ(EntrezReportLines(q, hits, {1}, true),
              (std::vector<std::string>{"Entrez search parameters:", "Term 1: albumin [Protein name]",
                                        "  Term 2: human [Organism]", "  Database: Protein", "  Display format: GenPept",
                                        "  (partial selected output)", "", "  10 two"}));
    EXPECT_EQ(EntrezReportLines(q, hits, {}, false).size(), 8u);
}

// Count and IdList of every esearch answer Biopython keeps for its own tests, against Bio.Entrez.read.
TEST(Entrez, EsearchAgreesWithBiopython) {
    const std::filesystem::path folder = "/usr/share/doc/python-biopython-doc/Tests/Entrez";
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "python-biopython-doc is not installed";
    if (std::system("/usr/bin/python3 -c 'import Bio.Entrez' 2>/dev/null") != 0) GTEST_SKIP() << "no Biopython";
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("esearch") || !name.ends_with(".xml")) continue;
        const std::string command =
            "/usr/bin/python3 -c \"import sys; from Bio import Entrez; r = Entrez.read(open(sys.argv[1], 'rb')); "
            "print(r['Count']); print(' '.join(r['IdList']))\" '" + entry.path().string() + "' 2>/dev/null";
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        std::string expected;
        char buffer[4096];
        while (pipe && fgets(buffer, sizeof buffer, pipe.get())) expected += buffer;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const EsearchResult read = ReadEsearch(xml);
        if (expected.empty()) {
            EXPECT_FALSE(read.ok) << name;   // Biopython refuses it too
            continue;
        }
        ASSERT_TRUE(read.ok) << name << ": " << read.error;
        std::string ids;
        for (const std::string& id : read.ids) ids += (ids.empty() ? "" : " ") + id;
        EXPECT_EQ(std::to_string(read.count) + "\n" + ids + "\n", expected) << name;
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

TEST(UpdateInfo, ReadsTheNoticeAndRefusesAnythingElse) {
    const std::optional<UpdateInfo> info = ParseUpdateInfo(
        "[UPDATES]\r\nVERSION=7.10\r\nDATE=1 May\r\nCOMPILEDATE=01/05/27\r\nINFO=New:|faster pmf\r\n"
        "ALTURL=https://example.org/korva\r\nINFOCOUNT=4\r\n");
    ASSERT_TRUE(info);
    EXPECT_DOUBLE_EQ(info->version, 7.1);
    EXPECT_EQ(info->info, "New:\rfaster pmf");
    EXPECT_EQ(info->newsNumber, 4);
    EXPECT_TRUE(UpdateIsNews(*info, 3));
    EXPECT_FALSE(UpdateIsNews(*info, 4));
    EXPECT_EQ(UpdateMessage(*info, 7.0), "Your version is: 7.00\rMost recent version: 7.10\rDate: 1 May\r"
                                         "Compiled: 01/05/27\rNew:\rfaster pmf\rMore at: https://example.org/korva");
    for (const char* bad : {"", "<html>[UPDATES]</html>", "[UPDATE]\nVERSION=1", "[UPDATES]\nVERSION=x", "\n[UPDATES]\nVERSION=1",
                            "[UPDATES]\nDATE=x"})
        EXPECT_FALSE(ParseUpdateInfo(bad)) << bad;
    EXPECT_FALSE(ParseUpdateInfo("[UPDATES]\nVERSION=1\n" + std::string(kMaxUpdateInfoBytes, ' ')));
}

}  // namespace
}  // namespace korva

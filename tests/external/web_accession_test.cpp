#include <gtest/gtest.h>

#include "external/fetch_session.h"
#include "external/web_accession.h"

namespace korva {
namespace {

TEST(WebAccession, SourceFollowsTheAccessionGrammar) {
    struct Case { const char* accession; WebSource source; };
    for (const Case& c : {Case{"P12345", WebSource::UniProt}, Case{"p12345", WebSource::UniProt},
                          Case{"A0A023GPI8", WebSource::UniProt}, Case{"Q9FFH7-2", WebSource::UniProt},
                          Case{"NP_001234.1", WebSource::Ncbi}, Case{"ACN78416", WebSource::Ncbi},
                          Case{"P1234", WebSource::Ncbi}, Case{"PX2345", WebSource::Ncbi},
                          Case{"IPI00012345", WebSource::Ipi}, Case{"ipi00012345.3", WebSource::Ipi},
                          Case{"IPIX", WebSource::Ncbi}, Case{"AAA12345", WebSource::Ncbi}})
        EXPECT_EQ(ChooseWebSource(c.accession), c.source) << c.accession;
    EXPECT_EQ(ChooseWebSource("P12345", SourceChoice::Ncbi), WebSource::Ncbi);
    EXPECT_EQ(ChooseWebSource("ACN78416", SourceChoice::UniProt), WebSource::UniProt);
}

TEST(WebAccession, OnlyAccessionCharactersAreEverSent) {
    for (const char* good : {"P12345", "NP_001234.1", "Q9FFH7-2", "a"}) EXPECT_TRUE(IsAccessionText(good)) << good;
    for (const char* bad : {"", "P12345&db=nucleotide", "P1 2345", "P12345#x", "x=y", "P12345/..", "\xC9P1", "a+b",
                            "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"})
        EXPECT_FALSE(IsAccessionText(bad)) << bad;
    const FetchPlan plan = PlanFetch("  P1&x  ", SourceChoice::Auto, WebServices{});
    EXPECT_FALSE(plan.request);
    EXPECT_EQ(plan.accession, "P1&x");
}

TEST(WebAccession, ListLinesNameOneAccessionEach) {
    struct Case { const char* line; const char* accession; };
    for (const Case& c : {Case{"  P12345 ", "P12345"}, Case{"P12345 some protein name", "P12345"},
                          Case{"NP_001234.1", "NP_001234.1"}, Case{"NP_001234567.1 x", "NP_001234567"},
                          Case{"P12345,Q99999,O11111", "P12345"}, Case{"ABC", nullptr}, Case{"", nullptr},
                          Case{"ABCD", "ABCD"}, Case{"ABCDEFGHIJKLMNO", nullptr}, Case{"ABCDEFGHIJKLM", "ABCDEFGHIJKLM"}}) {
        const std::optional<std::string> accession = AccessionOfListLine(c.line);
        if (c.accession) EXPECT_EQ(accession.value_or("-"), c.accession) << c.line;
        else EXPECT_FALSE(accession) << c.line;
    }
}

TEST(WebAccession, RequestsGoToTheRightServiceEncoded) {
    WebServices services;
    services.email = "me@example.org";
    services.apiKey = "k1";
    const FetchPlan uniprot = PlanFetch("p15455", SourceChoice::Auto, services);
    ASSERT_TRUE(uniprot.request);
    EXPECT_EQ(uniprot.request->url, "https://rest.uniprot.org/uniprotkb/P15455.txt");
    EXPECT_EQ(uniprot.request->perSecond, 0);
    const FetchPlan ncbi = PlanFetch("NP_001234.1", SourceChoice::Auto, services);
    ASSERT_TRUE(ncbi.request);
    EXPECT_EQ(ncbi.request->url,
              "https://eutils.ncbi.nlm.nih.gov/entrez/eutils/efetch.fcgi?db=protein&id=NP_001234.1&rettype=gp"
              "&retmode=text&tool=korva3&email=me%40example.org&api_key=k1");
    EXPECT_EQ(ncbi.request->perSecond, 10);
    EXPECT_EQ(UrlForDisplay(ncbi.request->url).find("k1"), std::string::npos);
    const FetchPlan ipi = PlanFetch("IPI00012345", SourceChoice::Auto, services);
    EXPECT_FALSE(ipi.request);
    EXPECT_EQ(ipi.problem, kIpiGoneMessage);
}

TEST(WebServicesSection, KeysOverrideDefaultsWithinBounds) {
    IniFile ini;
    ini.parse("[WEB]\nUNIPROT=http://127.0.0.1:9/\nTIMEOUT=0\nMAXMB=5\nPERHOST=99\nEMAIL=a@b\n");
    const WebServices services = ReadWebServices(ini);
    EXPECT_EQ(services.uniprotBase, "http://127.0.0.1:9");
    EXPECT_EQ(services.eutilsBase, WebServices{}.eutilsBase);
    EXPECT_EQ(services.limits.timeoutSeconds, 1);
    EXPECT_EQ(services.limits.maxBytes, 5 << 20);
    EXPECT_EQ(services.limits.perHost, 10);
    EXPECT_TRUE(services.updateUrl.empty());
    IniFile written;
    WriteWebServices(services, written);
    EXPECT_EQ(ReadWebServices(written).uniprotBase, services.uniprotBase);
    EXPECT_EQ(KorvaUserAgent().rfind("korva3/", 0), 0u);
}

}  // namespace
}  // namespace korva

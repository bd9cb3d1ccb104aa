/*
 * Tests the fetch and entrez commands end to end by running the command line with the Qt HTTP
 * client against a local server that answers with recorded fixtures chosen by request target.
 * SetUp points the program folder's KORVA.INI web bases at that server and installs answerFor as
 * its route. web() runs a command with sendThroughQt as the network client and captures the exit
 * code, stdout and stderr, while the base fixture's run() supplies no client. Tests check the
 * output rows, the stderr messages and the targets the server recorded.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "platform/ini_file.h"
#include "platform/qt/http_client.h"
#include "tests/cli/cli_test_support.h"
#include "tests/external/web_fixtures.h"
#include "tests/web/local_server.h"

namespace korva::cli {
namespace {

using test::Answer;
using test::ok;
using test::status;
using test::webFixture;

// The Qt client as the program's module runs it.
std::vector<HttpResult> sendThroughQt(const std::vector<HttpRequest>& requests, const HttpOptions& options) {
    qt::HttpClient client;
    // Limits and user agent are applied before fetchAll, the only call here that sends anything,
    // so the whole batch uses them.
    client.setLimits(options.limits);
    client.setUserAgent(QString::fromStdString(options.userAgent));
    return client.fetchAll(requests);
}

// korva over a program folder whose settings send every request to the local server.
class WebCommandTest : public CommandLineTest {
protected:
    void SetUp() override {
        CommandLineTest::SetUp();
        IniFile ini;
        ini.load(folder.file("KORVA.INI"));
        // Each base gets its own path prefix so answerFor can tell the services apart, e.g. a
        // UniProt lookup of P15455 arrives as /uniprot/uniprotkb/P15455.txt.
        ini.writeString("WEB", "UNIPROT", server.base() + "/uniprot");
        ini.writeString("WEB", "EUTILS", server.base() + "/eutils");
        ini.writeString("WEB", "TIMEOUT", "2");
        ini.save(folder.file("KORVA.INI"));
        // The lambda captures this; server is a member, so the route cannot outlive the fixture.
        server.route([this](const std::string& target) { return answerFor(target); });
    }

    // Prefixes that end in & pin the whole id yet accept any later query parameters, so ACN784160
    // would not match. Any unmatched target gets a 404, which NOPE1 and the nothing-served search
    // rely on.
    Answer answerFor(const std::string& target) {
        if (target == "/uniprot/uniprotkb/P15455.txt") return ok(webFixture("uniprot_p15455.txt"));
        if (target.starts_with("/eutils/efetch.fcgi?db=protein&id=ACN78416&")) return ok(webFixture("acn78416.genpept"));
        // A 200 answer whose body is an HTML page, which the fetch test expects to be reported as
        // not found rather than parsed.
        if (target.starts_with("/eutils/efetch.fcgi?db=protein&id=HTML1&")) return ok(webFixture("error_page.html"));
        if (target.starts_with("/eutils/efetch.fcgi?db=protein&id=BUSY1&")) return status(500, "Internal Server Error");
        // The brackets of cruciferin[PROT] arrive URL-encoded as %5B and %5D.
        if (target.starts_with("/eutils/esearch.fcgi?db=protein&term=cruciferin%5BPROT%5D&retmax=2&"))
            return ok(webFixture("esearch_hits.xml"));
        if (target.starts_with("/eutils/esearch.fcgi?db=protein&term=xyzzy")) return ok(webFixture("esearch_none.xml"));
        // The two ids from the search fixture; rettype selects FASTA or GenPept text for the same
        // pair.
        if (target.starts_with("/eutils/efetch.fcgi?db=protein&id=20178,224999306&rettype=fasta"))
            return ok(webFixture("efetch_two.fasta"));
        if (target.starts_with("/eutils/efetch.fcgi?db=protein&id=20178,224999306&rettype=gp"))
            return ok(webFixture("efetch_two.genpept"));
        return status(404, "Not Found");
    }

    Result web(std::vector<std::string> args) {
        std::istringstream in;
        std::ostringstream out, err;
        Result result;
        // Environment carries the program path and the sender, so commands reach the network only
        // through sendThroughQt.
        result.code = cli::run(args, Environment{folder.file("korva"), sendThroughQt}, in, out, err);
        result.out = out.str();
        result.err = err.str();
        return result;
    }

    test::LocalServer server;
};

TEST_F(WebCommandTest, FetchSaysWhatBecameOfEachAccession) {
    const Result result = web({"fetch", "P15455", "ACN78416", "HTML1", "BUSY1", "NOPE1", "bad&id=1", "IPI00012345"});
    // One accession that is not found or failed is enough for a bad-input exit.
    EXPECT_EQ(result.code, kExitBadInput);
    const auto rows = rowsOf(result.out);
    // Header plus one row per accession: 1 + 7 = 8.
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"accession", "source", "status", "name", "residues"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"P15455", "uniprot", "found", "CRU4_ARATH", "472"}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"ACN78416", "ncbi", "found", "ACN78416", "225"}));
    EXPECT_EQ(rows[3][2], "not found");
    EXPECT_EQ(rows[4][2], "failed");
    EXPECT_EQ(rows[5][2], "not found");
    EXPECT_EQ(rows[6][2], "invalid");
    EXPECT_EQ(rows[7][2], "invalid");
    EXPECT_NE(result.err.find("korva fetch: HTML1: not found (an HTML page)"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("korva fetch: BUSY1: failed (HTTP 500 Internal Server Error)"), std::string::npos);
    EXPECT_NE(result.err.find("korva fetch: NOPE1: not found (HTTP 404 Not Found)"), std::string::npos);
    // Nothing that is no accession was sent.
    for (const std::string& request : server.requests) EXPECT_EQ(request.find("bad"), std::string::npos);
    // Only P15455, ACN78416, HTML1, BUSY1 and NOPE1 are sent; both invalid accessions stay local.
    EXPECT_EQ(server.requests.size(), 5u);
    EXPECT_EQ(web({"fetch", "P15455", "ACN78416"}).code, kExitOk);
}

TEST_F(WebCommandTest, FetchWritesTheEntriesInTheChosenForm) {
    // CRLF and LF endings, text after an accession, a too-short ACN and a blank line; only ACN is
    // warned about, and the exit stays OK.
    const std::string list = folder.write("list.txt", "P15455 cruciferin\r\nACN\r\n\r\nACN78416\n");
    Result result = web({"fetch", "--list", list, "--out", folder.file("got.fasta"), "--to", "fasta"});
    EXPECT_EQ(result.code, kExitOk) << result.err;
    EXPECT_NE(result.err.find("line 2: no accession"), std::string::npos);
    const std::string fasta = test::readFile(folder.file("got.fasta"));
    EXPECT_EQ(std::count(fasta.begin(), fasta.end(), '>'), 2);

    // native writes the server's bytes unchanged.
    result = web({"fetch", "ACN78416", "--out", folder.file("got.txt"), "--to", "native"});
    EXPECT_EQ(test::readFile(folder.file("got.txt")), webFixture("acn78416.genpept"));
    result = web({"fetch", "P15455", "ACN78416", "--out", folder.file("got.seq")});
    EXPECT_EQ(result.code, kExitOk) << result.err;
    const Result listed = run({"list", folder.file("got.seq")});
    // Without --to, the saved file still reads back through list: header plus 2 entries.
    EXPECT_EQ(rowsOf(listed.out).size(), 3u) << listed.out << listed.err;

    // The residues read agree with Biopython's reading of the same recorded answers.
    if (std::system("/usr/bin/python3 -c 'import Bio.SeqIO' 2>/dev/null") != 0) GTEST_SKIP() << "no Biopython";
    const std::string command = "/usr/bin/python3 -c \"from Bio import SeqIO; "
                                "print(next(SeqIO.parse('" KORVA_SOURCE_DIR "/tests/fixtures/web/uniprot_p15455.txt', 'swiss')).seq); "
                                "print(next(SeqIO.parse('" KORVA_SOURCE_DIR "/tests/fixtures/web/acn78416.genpept', 'genbank')).seq)\"";
    // pclose closes the pipe; if popen fails the loop reads nothing and the comparison fails.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string expected;
    char buffer[4096];
    while (pipe && fgets(buffer, sizeof buffer, pipe.get())) expected += buffer;
    std::string residues;
    for (const std::string& line : lines(fasta))
        residues += line.starts_with('>') ? (residues.empty() ? "" : "\n") : line;
    EXPECT_EQ(residues + "\n", expected);
}

TEST_F(WebCommandTest, UsageErrorsExitTwo) {
    // Missing accession or term, unknown source, --to without --out, unknown format, unknown field
    // tag, unsupported db, zero max and five --term options.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"fetch"}, {"fetch", "P1", "--source", "ebi"}, {"fetch", "P1", "--to", "fasta"},
          {"fetch", "P1", "--out", "x", "--to", "xml"}, {"entrez"}, {"entrez", "--term", "x[WHAT]"},
          {"entrez", "--term", "x", "--db", "pubmed"}, {"entrez", "--term", "x", "--max", "0"},
          {"entrez", "--term", "a", "--term", "b", "--term", "c", "--term", "d", "--term", "e"}}) {
        const Result result = web(args);
        EXPECT_EQ(result.code, kExitUsage) << args.size() << " " << result.err;
        // rfind at position 0 tests that stderr starts with the command's prefix.
        EXPECT_EQ(result.err.rfind("korva " + args[0] + ": ", 0), 0u) << result.err;
    }
    // Usage errors are caught before any request leaves.
    EXPECT_TRUE(server.requests.empty());
}

TEST_F(WebCommandTest, EntrezListsTheHitsAndSaysWhenMoreMatch) {
    Result result = web({"entrez", "--term", "cruciferin[PROT]", "--max", "2"});
    EXPECT_EQ(result.code, kExitOk) << result.err;
    EXPECT_EQ(rowsOf(result.out),
              (std::vector<std::vector<std::string>>{{"hit", "line", "text"},
                                                     {"1", "1", "sp|P15455.2|CRU4_ARATH Cruciferin 1 [Arabidopsis thaliana]"},
                                                     {"2", "10", "ACN78416.1 galactosyltransferase A [Pasteurella multocida]"}}));
    // The search fixture reports 3 matches, one more than --max allows.
    EXPECT_NE(result.err.find("3 records match; only the first 2 were fetched"), std::string::npos) << result.err;

    // Protein name must be sent as PROT, since answerFor serves only the %5BPROT%5D search.
    result = web({"entrez", "--term", "cruciferin[Protein name]", "--max", "2", "--display", "genpept", "--json"});
    EXPECT_EQ(result.code, kExitOk) << result.err;
    EXPECT_NE(result.out.find("\"line\": 55"), std::string::npos) << result.out;

    result = web({"entrez", "--term", "xyzzy[PROT]"});
    EXPECT_EQ(result.code, kExitOk);
    // An empty result still prints the header and exits OK.
    EXPECT_EQ(result.out, "hit\tline\ttext\n");
    EXPECT_NE(result.err.find("no records found"), std::string::npos);

    // No field tag matches no route, so the 404 surfaces as a failed search.
    result = web({"entrez", "--term", "nothing-served"});
    EXPECT_EQ(result.code, kExitBadInput);
    EXPECT_NE(result.err.find("korva entrez: the search failed: HTTP 404 Not Found"), std::string::npos) << result.err;
}

TEST_F(WebCommandTest, WithoutANetworkClientTheCommandsSaySo) {
    const Result result = run({"fetch", "P15455"});
    EXPECT_EQ(result.code, kExitBadInput);
    EXPECT_NE(result.err.find("no network client"), std::string::npos);
}

}  // namespace
}  // namespace korva::cli

#include <gtest/gtest.h>

#include "core/mass_table.h"
#include "external/fetch_session.h"
#include "external/web_answer.h"
#include "tests/external/web_fixtures.h"

namespace korva {
namespace {

TEST(WebAnswer, OnlySequenceEntriesCountAsFound) {
    struct Case { std::string body; AnswerFormat format; const char* problem; };
    const std::string swiss = test::webFixture("uniprot_p15455.txt");
    const std::string genpept = test::webFixture("acn78416.genpept");
    for (const Case& c : {Case{swiss, AnswerFormat::SwissProt, ""}, Case{genpept, AnswerFormat::GenBank, ""},
                          Case{"\r\n>sp|P1|X\r\nMKV\r\n", AnswerFormat::Fasta, ""},
                          Case{test::webFixture("error_page.html"), AnswerFormat::None, "an HTML page"},
                          Case{"", AnswerFormat::None, "empty answer"}, Case{" \r\n\n", AnswerFormat::None, "empty answer"},
                          Case{"Error: F a i l e d  t o  u n d e r s t a n d  i d:  xyz\n", AnswerFormat::None,
                               "not a sequence entry"},
                          Case{swiss.substr(0, swiss.size() / 2), AnswerFormat::None, "entry without its \"//\" line"},
                          Case{">header only\n\n", AnswerFormat::None, "FastA header without residues"},
                          Case{std::string("ID   X\0\n//\n", 12), AnswerFormat::None, "binary data"}}) {
        const WebAnswer answer = ClassifyAnswer(c.body);
        EXPECT_EQ(answer.format, c.format) << c.body.substr(0, 40);
        EXPECT_EQ(answer.problem, c.problem) << c.body.substr(0, 40);
    }
}

TEST(WebAnswer, KeepsOnlyTheFirstEntry) {
    const WebAnswer genpept = ClassifyAnswer(test::webFixture("efetch_two.genpept"));
    ASSERT_EQ(genpept.format, AnswerFormat::GenBank);
    EXPECT_EQ(genpept.text, test::webFixture("acn78416.genpept"));
    const WebAnswer fasta = ClassifyAnswer(">a\nMK\n>b\nVV\n");
    EXPECT_EQ(fasta.text, ">a\nMK\n");
}

TEST(FetchInterpretation, StatusAndFailuresAreTold) {
    const MassTable table = defaultMassTable();
    const FetchPlan plan = PlanFetch("ACN78416", SourceChoice::Auto, WebServices{});
    struct Case { HttpResult result; FetchStatus status; const char* detail; };
    const auto answer = [](int status, std::string body, std::string reason = "") {
        HttpResult r;
        r.status = status;
        r.body = std::move(body);
        r.reason = std::move(reason);
        return r;
    };
    HttpResult timeout;
    timeout.failure = HttpFailure::Timeout;
    HttpResult refused;
    refused.failure = HttpFailure::Refused;
    for (const Case& c : {Case{answer(200, test::webFixture("acn78416.genpept")), FetchStatus::Found, ""},
                          Case{answer(404, "", "Not Found"), FetchStatus::NotFound, "HTTP 404 Not Found"},
                          Case{answer(400, "Error"), FetchStatus::NotFound, "HTTP 400"},
                          Case{answer(500, "", "Internal Server Error"), FetchStatus::Failed, "HTTP 500 Internal Server Error"},
                          Case{answer(429, ""), FetchStatus::Failed, "HTTP 429"},
                          Case{answer(200, test::webFixture("error_page.html")), FetchStatus::NotFound, "an HTML page"},
                          Case{answer(200, ""), FetchStatus::NotFound, "empty answer"},
                          Case{timeout, FetchStatus::Failed, "no answer within 30 s"},
                          Case{refused, FetchStatus::Failed, "connection refused"}}) {
        const FetchOutcome outcome = InterpretFetch(plan, c.result, table);
        EXPECT_EQ(outcome.status, c.status) << c.detail;
        EXPECT_EQ(outcome.detail, c.detail);
    }
    const FetchOutcome found = InterpretFetch(plan, answer(200, test::webFixture("acn78416.genpept")), table);
    EXPECT_EQ(found.name, "ACN78416");
    EXPECT_EQ(found.residues, 225u);
}

TEST(FetchInterpretation, RunFetchSendsOnlyValidAccessionsAndKeepsOrder) {
    const MassTable table = defaultMassTable();
    std::vector<std::string> sent;
    const HttpBatch batch = [&](const std::vector<HttpRequest>& requests) {
        std::vector<HttpResult> results;
        for (const HttpRequest& request : requests) {
            sent.push_back(request.url);
            HttpResult result;
            result.status = request.url.find("uniprotkb") != std::string::npos ? 200 : 404;
            if (result.status == 200) result.body = test::webFixture("uniprot_p15455.txt");
            results.push_back(result);
        }
        return results;
    };
    const std::vector<FetchOutcome> outcomes =
        RunFetch({"P15455", "bad&id", "IPI00000001", "XP_1"}, SourceChoice::Auto, WebServices{}, batch, table);
    ASSERT_EQ(outcomes.size(), 4u);
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_EQ(outcomes[0].status, FetchStatus::Found);
    EXPECT_EQ(outcomes[0].name, "CRU4_ARATH");
    EXPECT_EQ(outcomes[0].residues, 472u);
    EXPECT_EQ(outcomes[1].status, FetchStatus::Invalid);
    EXPECT_EQ(outcomes[2].status, FetchStatus::Invalid);
    EXPECT_EQ(outcomes[3].status, FetchStatus::NotFound);
}

}  // namespace
}  // namespace korva

// Arbitrary bytes as a sequence service's answer: the classifier, then the entry read as the fetch reads it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/mass_table.h"
#include "external/fetch_session.h"
#include "external/web_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const korva::MassTable table = korva::defaultMassTable();
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const korva::WebAnswer answer = korva::ClassifyAnswer(body);
    if (answer.found() != answer.problem.empty()) __builtin_trap();
    if (answer.text.size() > size + korva::SplitAnswerLines(body).size() + 1) __builtin_trap();
    korva::HttpResult result;
    result.status = 200;
    result.body.assign(body);
    const korva::FetchPlan plan = korva::PlanFetch("P12345", korva::SourceChoice::Auto, korva::WebServices{});
    const korva::FetchOutcome outcome = korva::InterpretFetch(plan, result, table);
    if (outcome.status == korva::FetchStatus::Found && (outcome.residues == 0 || !outcome.answer.found())) __builtin_trap();
    return 0;
}

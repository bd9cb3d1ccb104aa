#pragma once
// What a sequence service sent back, judged by its content: a Swiss-Prot/UniProt entry, a GenBank/GenPept entry
// or FastA. Anything else (an error page served with status 200, an HTML page, an empty body) is no entry, so
// it is never imported and never shown as a page.
#include <string>
#include <string_view>
#include <vector>

namespace korva {

enum class AnswerFormat { None, SwissProt, GenBank, Fasta };

struct WebAnswer {
    AnswerFormat format = AnswerFormat::None;
    // The first entry only, lines ended by LF: a flat-file entry through its "//" line, FastA up to the next ">".
    std::string text;
    // Why it is no entry ("empty answer", "an HTML page", "not a sequence entry", "entry without its \"//\"
    // line"); empty when format is not None.
    std::string problem;
    bool found() const { return format != AnswerFormat::None; }
};

// "Swiss-Prot", "GenPept", "FastA", "none".
std::string_view AnswerFormatName(AnswerFormat format);

WebAnswer ClassifyAnswer(std::string_view body);

// The text split into lines without their ends (CR LF, LF and CR alike).
std::vector<std::string> SplitAnswerLines(std::string_view text);

}  // namespace korva

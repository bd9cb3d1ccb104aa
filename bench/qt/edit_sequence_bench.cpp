// A key press (and the Backspace that takes it back) in the sequence editor holding 10,000 residues, beside the
// same in a bare QPlainTextEdit holding that text: what the editor's rebuild and status bar add to each key.
// Runs offscreen unless QT_QPA_PLATFORM says otherwise: build/bench/korva_editor_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

#include <random>
#include <string>

#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "shell/ui/edit_sequence_form.h"

namespace {

std::string protein(size_t length) {
    static const std::string codes = "ACDEFGHIKLMNPQRSTVWY";
    std::mt19937 random(7);
    std::string text;
    for (size_t i = 0; i < length; ++i) text += codes[random() % codes.size()];
    return text;
}

void typeAndErase(benchmark::State& state, QPlainTextEdit* text) {
    text->moveCursor(QTextCursor::Start);
    for (size_t i = 0; i < 5000; ++i) text->moveCursor(QTextCursor::Right);
    for (auto _ : state) {
        QTest::keyClick(text, Qt::Key_A);
        QTest::keyClick(text, Qt::Key_Backspace);
    }
}

void BM_EditorKeyPress(benchmark::State& state) {
    const korva::MassTable table = korva::defaultMassTable();
    static korva::SequenceRecord record;
    korva::InitRecord(record, table.terminals);
    korva::SetResidues(record, protein(korva::kMaxResidues - 1));
    korva::TEditSeqForm form(table, record);
    form.textEdit()->setFixedHeight(300);
    form.show();
    typeAndErase(state, form.textEdit());
}
BENCHMARK(BM_EditorKeyPress)->Unit(benchmark::kMicrosecond);

void BM_BareKeyPress(benchmark::State& state) {
    // Laid out as the editor's text is: the same font and width, so only the editor's own work differs.
    const korva::MassTable table = korva::defaultMassTable();
    korva::SequenceRecord record;
    korva::InitRecord(record, table.terminals);
    const korva::TEditSeqForm form(table, record);
    QPlainTextEdit text;
    text.setFont(form.textEdit()->font());
    text.setWordWrapMode(QTextOption::WrapAnywhere);
    text.setFixedSize(form.textEdit()->sizeHint().width() > 0 ? form.textEdit()->width() : 600, 300);
    text.setPlainText(QString::fromStdString(protein(korva::kMaxResidues - 1)));
    text.show();
    typeAndErase(state, &text);
}
BENCHMARK(BM_BareKeyPress)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The sequence paint box beside a bare QPlainTextEdit holding the same 10,000 residues in the same font and size:
// painting one viewport and scrolling a page. The paint box also draws numbers, highlights, marks and cross-link
// brackets, so it may cost somewhat more, never a multiple. Also a mouse move and a drag step through the whole
// event path, each repaint included.
// Runs offscreen unless QT_QPA_PLATFORM says otherwise: build/bench/korva_view_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <memory>
#include <random>
#include <string>

#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "core/settings.h"
#include "shell/quick_highlight.h"
#include "shell/ui/sequence_paint_box.h"

namespace {

using namespace korva;

constexpr int kResidues = 10000;
constexpr QSize kViewSize(800, 600);

std::unique_ptr<SequenceRecord> bigRecord() {
    static const char kLetters[] = "ARNDCQEGHILKMFPSTWYV";
    std::mt19937 random(77);
    std::string residues(kResidues, 'A');
    for (char& c : residues) c = kLetters[random() % 20];
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, globalMassTable().terminals);
    SetResidues(*record, residues);
    AssignChains(*record, false);
    for (int k = 0; k < 30; ++k) {
        record->linkFirst[static_cast<size_t>(k)] = static_cast<uint16_t>(1 + k * 300);
        record->linkSecond[static_cast<size_t>(k)] = static_cast<uint16_t>(40 + k * 300);
    }
    record->markCount = 100;
    for (int k = 0; k < 100; ++k) record->marks[static_cast<size_t>(k)] = static_cast<int16_t>(7 + k * 97);
    PatternTable table{};
    table[0] = {"K", "R", "", ""};
    table[1] = {"N?T", "N?S", "", ""};
    table[2] = {"C", "W", "", ""};
    ApplyHighlights(*record, table, {}, 0);
    UnderlineRange(*record, 500, 900, UnderlineAction::Set);
    return record;
}

struct PaintBoxFixture {
    std::unique_ptr<SequenceRecord> record = bigRecord();
    SequencePaintBox box{*record};
    PaintBoxFixture() {
        box.resize(kViewSize);
        box.show();
        QApplication::processEvents();
    }
};

// The same text as the paint box shows, one line per line of residues, in its font.
struct TextEditFixture {
    QPlainTextEdit text;
    explicit TextEditFixture(const SequencePaintBox& box, const SequenceRecord& record) {
        text.setFont(box.font());
        text.setLineWrapMode(QPlainTextEdit::NoWrap);
        QString all;
        const int perLine = box.layout().residuesPerLine;
        for (int first = 1; first <= record.length; first += perLine) {
            all += QStringLiteral("%1 ").arg(first, 4);
            all += QString::fromLatin1(record.residues.data() + first - 1, std::min(perLine, record.length - first + 1));
            all += QLatin1Char('\n');
        }
        text.setPlainText(all);
        text.resize(kViewSize);
        text.show();
        QApplication::processEvents();
    }
};

void BM_PaintBoxViewport(benchmark::State& state) {
    PaintBoxFixture f;
    QImage image(kViewSize, QImage::Format_ARGB32_Premultiplied);
    f.box.scrollToLine(40);
    for (auto _ : state) f.box.render(&image);
}
BENCHMARK(BM_PaintBoxViewport)->Unit(benchmark::kMicrosecond);

void BM_TextEditViewport(benchmark::State& state) {
    PaintBoxFixture p;
    TextEditFixture f(p.box, *p.record);
    QImage image(kViewSize, QImage::Format_ARGB32_Premultiplied);
    f.text.verticalScrollBar()->setValue(40);
    for (auto _ : state) f.text.render(&image);
}
BENCHMARK(BM_TextEditViewport)->Unit(benchmark::kMicrosecond);

void BM_PaintBoxScrollPage(benchmark::State& state) {
    PaintBoxFixture f;
    QImage image(kViewSize, QImage::Format_ARGB32_Premultiplied);
    int line = 0;
    for (auto _ : state) {
        line = line + f.box.layout().pageStep > f.box.layout().scrollMaximum ? 0 : line + f.box.layout().pageStep;
        f.box.scrollToLine(line);
        f.box.render(&image);
    }
}
BENCHMARK(BM_PaintBoxScrollPage)->Unit(benchmark::kMicrosecond);

void BM_TextEditScrollPage(benchmark::State& state) {
    PaintBoxFixture p;
    TextEditFixture f(p.box, *p.record);
    QImage image(kViewSize, QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = f.text.verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->value() + bar->pageStep() > bar->maximum() ? 0 : bar->value() + bar->pageStep());
        f.text.render(&image);
    }
}
BENCHMARK(BM_TextEditScrollPage)->Unit(benchmark::kMicrosecond);

void sendMouse(SequencePaintBox& box, QEvent::Type type, int residue, Qt::MouseButtons held) {
    const QPointF at = box.residuePoint(residue) + QPoint(2, 2);
    QMouseEvent event(type, at, box.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held, Qt::NoModifier);
    QApplication::sendEvent(&box, &event);
}

void BM_PaintBoxMouseMove(benchmark::State& state) {
    PaintBoxFixture f;
    f.box.scrollToLine(40);
    const int top = 40 * f.box.layout().residuesPerLine + 1;
    int k = 0;
    for (auto _ : state) {
        sendMouse(f.box, QEvent::MouseMove, top + (k++ % 200), Qt::NoButton);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_PaintBoxMouseMove)->Unit(benchmark::kMicrosecond);

void BM_PaintBoxDragStep(benchmark::State& state) {
    PaintBoxFixture f;
    f.box.scrollToLine(40);
    const int top = 40 * f.box.layout().residuesPerLine + 1;
    sendMouse(f.box, QEvent::MouseButtonPress, top, Qt::LeftButton);
    int k = 0;
    for (auto _ : state) {
        // The selection grows and shrinks over two lines, repainting what changed each step.
        sendMouse(f.box, QEvent::MouseMove, top + 5 + (k++ % 150), Qt::LeftButton);
        QApplication::processEvents();
    }
    sendMouse(f.box, QEvent::MouseButtonRelease, top, Qt::NoButton);
}
BENCHMARK(BM_PaintBoxDragStep)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

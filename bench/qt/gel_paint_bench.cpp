// The simulated gel's repaint: 20 imported 5,000-residue sequences with their tails, one-residue trims in 50 steps
// and four phospho forms; the ranges are computed and cached at the first paint, as on screen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/chains.h"
#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "graphs/ui/gel_form.h"

namespace {

std::string randomProtein(size_t length, unsigned seed) {
    std::mt19937 random(seed);
    const std::string alphabet = "ACDEFGHIKLMNPQRSTVWY";
    std::string residues(length, 'A');
    for (char& c : residues) c = alphabet[random() % alphabet.size()];
    return residues;
}

void GelRepaint(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "gel_bench";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    korva::TGel2DForm gel;
    std::vector<std::unique_ptr<korva::SequenceRecord>> records;
    std::vector<const korva::SequenceRecord*> pointers;
    for (unsigned i = 0; i < 20; ++i) {
        auto record = std::make_unique<korva::SequenceRecord>();
        korva::InitRecord(*record, korva::globalMassTable().terminals);
        korva::SetResidues(*record, randomProtein(5000, i + 1));
        korva::AssignChains(*record, false);
        record->name = "sequence " + std::to_string(i);
        pointers.push_back(record.get());
        records.push_back(std::move(record));
    }
    gel.importRecords(pointers);
    gel.setTails(true);
    gel.setTrimSize(1);
    gel.setTrimSteps(50);
    gel.setPhosphates(4);
    QImage image(760, 500, QImage::Format_RGB32);
    {
        QPainter first(&image);
        gel.paintGel(first, image.rect(), false, true, 0);   // computes and caches every range
    }
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        gel.paintGel(painter, image.rect(), false, true, 0);
    }
}
BENCHMARK(GelRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

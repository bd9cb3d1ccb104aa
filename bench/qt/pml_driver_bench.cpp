// The multiple digest mass search of the workbench over a mass list file, through its driver with the status
// window of every search and no pause between them, for beside bench/pml_blocks_bench.sh's single command-line
// runs of the same blocks. Needs a digest database and a mass list file: KORVA_PML_DB (base path) and
// KORVA_PML_FILE (bench/pml_blocks_bench.sh with WORK set leaves both).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>

#include <chrono>
#include <cstdlib>
#include <string>

#include "core/mass_table.h"
#include "core/settings.h"
#include "dbsearch/ui/multi_search_dialogs.h"
#include "dbsearch/ui/search_driver.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/qt/user_dialogs.h"

namespace {

void MultipleSearchOfMassListBlocks(benchmark::State& state) {
    const char* db = std::getenv("KORVA_PML_DB");
    const char* pml = std::getenv("KORVA_PML_FILE");
    if (!db || !pml) {
        state.SkipWithError("set KORVA_PML_DB and KORVA_PML_FILE");
        return;
    }
    korva::RecordingSink sink;
    korva::ScopedMessageSink scope(sink);
    // The shipped mass table, as the workbench loads it at start.
    korva::globalMassTable() = korva::defaultMassTable();
    korva::globalSettings().folders.digestFolder = korva::folderOf(db);
    korva::globalSettings().digestSearch.database = std::string(db) + ".DA2";
    korva::globalSettings().digestSearch.tolerance.value = 0.002;   // 20 ppm
    korva::globalSettings().digestSearch.tolerance.floor = 0.005;
    korva::globalSettings().digestSearch.lowMass = 0;
    korva::globalSettings().digestSearch.highMass = 100000;
    korva::DigestSearchDriver& driver = korva::DigestSearchDriver::instance();
    driver.pauseTicks = 0;
    korva::qt::setModalRunnerForTesting([pml](QDialog& dialog) {
        if (auto* multi = dynamic_cast<korva::TMultiDigMSSrcDlg*>(&dialog)) {
            multi->setMassListFile(pml);
            multi->useMassListBox()->setChecked(true);
            multi->accept();
            return int(QDialog::Accepted);
        }
        return dialog.exec();   // the status window closes itself at the end of its search
    });
    size_t searches = 0;
    double seconds = 0;
    for (auto _ : state) {
        driver.results().clear();
        const auto start = std::chrono::steady_clock::now();
        driver.runMultiple(nullptr);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (const korva::DigestSearchResult& result : driver.results()) {
            if (!result.ok) {
                state.SkipWithError(("a search failed: " + result.error).c_str());
                return;
            }
            ++searches;
        }
    }
    state.counters["searches"] = static_cast<double>(searches);
    state.counters["searches_per_min"] = seconds > 0 ? searches * 60 / seconds : 0;
}
BENCHMARK(MultipleSearchOfMassListBlocks)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

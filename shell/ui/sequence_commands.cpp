#include "shell/ui/sequence_commands.h"

#include <cstdio>

#include "core/mass_table.h"
#include "core/sequence_mass.h"
#include "core/settings.h"
#include "core/ui/base_seq_window.h"
#include "platform/qt/notifications.h"
#include "platform/qt/print_service.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"
#include "shell/ui/composition_dialog.h"
#include "shell/ui/cross_link_dialog.h"
#include "shell/ui/modification_dialog.h"

namespace korva {
namespace {

constexpr int kReportResiduesPerLine = 60;
constexpr int kReportGroup = 10;

void showNewMasses(tBaseSeq& window) { qt::sendNotice(&window, {qt::Notification::MassesChanged, 0, 0, {}}); }

}  // namespace

void ModifyResidue(tBaseSeq& window, int position) {
    SequenceRecord& record = window.record();
    if (record.length < 1) return;
    TInsModif dialog(&record, std::clamp(position, 1, record.length), 0, 0, &window);
    const int result = qt::runModal(dialog);
    CompactModifications(record);
    // A replaced separator joins two chains, a new one splits a chain: the chain routine decides again.
    if (dialog.residueReplaced()) AssignChains(record);
    if (result == kInsModifOk || dialog.residueReplaced() || result >= kInsModifColour1) window.setChanged(true);
    showNewMasses(window);
}

void EditCrossLinks(tBaseSeq& window) {
    TEditLinksDlg dialog(window.record(), &window);
    if (qt::runModal(dialog) == QDialog::Accepted && dialog.linksChanged()) window.setChanged(true);
    showNewMasses(window);
}

void RunCompositionCalculator(QWidget* parent) {
    TedComposDlg dialog(globalMassTable().elements, "", parent);
    qt::runModal(dialog);
}

SequenceReport MakeSequenceReport(const tBaseSeq& window) {
    const SequenceRecord& record = window.record();
    SequenceReport report;
    report.title = qt::toCp1252(window.windowTitle());
    report.sequence = {record.id, record.name};
    report.summary = SummaryLines(globalMassTable(), record, window.origin(), globalSettings().massFile);
    const std::string_view residues = record.sequence();
    for (size_t start = 0; start < residues.size(); start += kReportResiduesPerLine) {
        char number[32];
        std::snprintf(number, sizeof number, "%6zu  ", start + 1);
        std::string line = number;
        for (size_t group = start; group < std::min(start + kReportResiduesPerLine, residues.size()); group += kReportGroup) {
            line += residues.substr(group, kReportGroup);
            line += ' ';
        }
        report.residueLines.push_back(line);
    }
    return report;
}

void PrintSequenceReport(PrintPage& page, const SequenceReport& report) {
    PrintHeader(page, report.title, &report.sequence);
    MeasurePrintFont(page, 10);
    for (const std::string& line : report.summary) PrintLine(page, line, page.heightXy, 0);
    PrintRule(page);
    page.device->setFontFamily("Courier New");
    MeasurePrintFont(page, 10);
    page.y += page.heightXy / 2;
    for (const std::string& line : report.residueLines) PrintLine(page, line, page.heightXy, 0);
}

void PrintSequenceWindow(tBaseSeq& window) {
    const SequenceReport report = MakeSequenceReport(window);
    qt::printWithOptions(&window, report.title,
                         [report](PrintPage& page, bool) { PrintSequenceReport(page, report); });
}

}  // namespace korva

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
#include "shell/ui/sequence_dialogs.h"
#include "shell/sequence_report.h"

namespace korva {
namespace {

void showNewMasses(tBaseSeq& window) { qt::sendNotice(&window, {qt::Notification::MassesChanged, 0, 0, {}}); }

}  // namespace

int ModifyResidue(tBaseSeq& window, int position) {
    SequenceRecord& record = window.record();
    if (record.length < 1) return 0;
    TInsModif dialog(&record, std::clamp(position, 1, record.length), 0, 0, &window);
    const int result = qt::runModal(dialog);
    CompactModifications(record);
    // A replaced separator joins two chains, a new one splits a chain: the chain routine decides again.
    if (dialog.residueReplaced()) AssignChains(record);
    if (result == kInsModifOk || dialog.residueReplaced() || result >= kInsModifColour1) window.setChanged(true);
    showNewMasses(window);
    return result;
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

void PrintSequenceWindow(tBaseSeq& window, bool threeLetter) {
    const Settings& settings = globalSettings();
    ReportOptions preset;
    preset.threeLetter = threeLetter;
    preset.extendedInfo = (settings.defaults.displayFlags & kDisplayExtendedInfo) != 0;
    preset.doubleSpacing = (settings.defaults.displayFlags & kDisplayDoubleSpacing) != 0;
    preset.omitModifiedInfo = (settings.defaults.displayFlags & kDisplayOmitModifInfo) != 0;
    PrintSequenceDialog dialog(preset, &window);
    if (qt::runModal(dialog) != QDialog::Accepted) return;
    // The job owns its copy: the abort box lets the window close while pages go out.
    QString shown = window.windowTitle();
    if (shown.endsWith(QStringLiteral("[*]"))) shown.chop(3);   // the frame's unsaved-changes mark
    const std::string caption = qt::toCp1252(shown.replace(QStringLiteral("[*][*]"), QStringLiteral("[*]")));
    const SequenceReportJob job =
        BuildSequenceReport(globalMassTable(), window.record(), window.origin(), window.annotations().lines,
                            settings.massFile, settings.colours, caption, dialog.options());
    qt::printWithOptions(&window, caption,
                         [job](PrintPage& page, bool colour) { PrintSequenceReport(page, job, colour); });
}

}  // namespace korva

#pragma once
// How a window prints: one call asks for printer, orientation and colour ("Printing options"), then prints to a
// printer, to a PDF file or into a preview, with the abort box up while pages go out. The window hands over a
// body that writes the pages through the print services; the abort box lets events run mid-job, so the body
// must own copies of what it prints, never point into a window that may close meanwhile.
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "platform/print_page.h"

class QPrinter;
class QWidget;

namespace korva::qt {

// Writes a job's content after StartPrintPage; FinishPrint is the service's. `color` is the user's choice.
using PrintBody = std::function<void(PrintPage& page, bool color)>;

// The program's one printer, shared by every window; it writes PDF when the system has no printer.
QPrinter& currentPrinter();
// The printers CUPS knows, by name.
QStringList systemPrinters();

// Print (Ctrl+P): "Printing options", then, for "PDF file", the file to write; then the job. `name` completes
// the job title "KORVA - name". False when nothing was printed (cancelled, aborted or failed; a failure is
// reported).
bool printWithOptions(QWidget* parent, const std::string& name, const PrintBody& body);
// Runs a job on `printer` as it is set up. With `abortBox` the abort box is shown while it prints. A printer that
// cannot start or finish the job is reported. False when nothing or not everything was printed.
bool runPrintJob(QPrinter& printer, const std::string& name, const PrintBody& body, bool color, bool abortBox);
// Prints the job into a PDF file: written to a private file beside it and moved into place only when complete,
// so an aborted or failed job leaves no partial file (and an older file of that name whole).
bool printToPdf(QPrinter& printer, const QString& path, const std::string& name, const PrintBody& body, bool color);
// The job in a print-preview window.
void showPrintPreview(QWidget* parent, const std::string& name, const PrintBody& body, bool color);
// A job of plain lines under the program's page header, in a fixed-pitch font: how windows print their reports.
// The body owns its lines: the window may close while the job prints.
PrintBody PrintedLinesBody(std::string title, std::vector<std::string> lines, int points = 9);
// "Printer Set&up": the system's printer dialog on the current printer.
void printerSetup(QWidget* parent);

}  // namespace korva::qt

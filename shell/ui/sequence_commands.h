#pragma once
// Commands of the main menu that work on the active sequence window through its base: modify a residue, edit
// cross-links, print the sequence report; and the composition calculator, which needs no sequence.
#include <string>
#include <vector>

#include "platform/print_page.h"

class QWidget;

namespace korva {

class tBaseSeq;

// "Mo&dify residue": the modification dialog on residue `position` of the window's record. OK marks the sequence
// changed; a colour panel or a replaced residue changes it too. The window shows the new masses. Returns the
// dialog's result (kInsModifOk, kInsModifCancel or its colour results), 0 when there was no residue to modify.
int ModifyResidue(tBaseSeq& window, int position);
// "Edit cross-&links": the cross-link editor on the window's record.
void EditCrossLinks(tBaseSeq& window);
// "&Composition calculator": the composition editor on its own.
void RunCompositionCalculator(QWidget* parent);

// Print (Ctrl+P) of a sequence window: "Print sequence" (preset from the display settings and `threeLetter`),
// "Printing options", then the report to the printer, a PDF file or the preview.
void PrintSequenceWindow(tBaseSeq& window, bool threeLetter = false);

}  // namespace korva

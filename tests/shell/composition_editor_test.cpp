#include "shell/composition_editor.h"

#include <gtest/gtest.h>

namespace korva {
namespace {

TEST(CompositionEditor, CountsBecomeAddedAndRemovedParts) {
    const ElementTable elements = defaultElementTable();
    const int C = elements.slotOf("C"), H = elements.slotOf("H"), O = elements.slotOf("O");
    ASSERT_LT(C, H);
    ASSERT_LT(H, O);
    CompositionEditor editor(elements);
    struct Case { int c, h, o; const char* text; };
    for (const Case& k : {Case{2, 2, 1, "C2H2O1"}, Case{0, -2, 1, "-H2+O1"}, Case{0, -2, 0, "-H2"}, Case{0, 0, 0, ""},
                          Case{-1, 3, -1, "-C1O1+H3"}}) {
        editor.clear();
        editor.setCount(C, k.c);
        editor.setCount(H, k.h);
        editor.setCount(O, k.o);
        EXPECT_EQ(editor.text(), k.text);
        EXPECT_EQ(editor.caption(), std::string("Elemental composition ") + k.text);
        // what the text says is what the counters weigh
        EXPECT_NEAR(editor.masses()[kMonoMass], FormulaMasses(elements, k.text)[kMonoMass], 1e-9) << k.text;
    }
    editor.clear();
    editor.setCount(C, 2);
    editor.setCount(H, 2);
    editor.setCount(O, 1);
    EXPECT_EQ(editor.massText(), "  42.0367 /  42.0106");
}

TEST(CompositionEditor, EveryElementOfTheTableHasACounterAndPresetsKeepThemAll) {
    ElementTable elements = defaultElementTable();
    // an element of the user's own in the last slot
    ParseElementValue(elements, 32, "Xe,Xenon, 131.29300, 131.9041535");
    elements.rebuildSymbolLine();
    CompositionEditor editor(elements);
    EXPECT_EQ(editor.elementSlots().back(), 32);
    EXPECT_EQ(editor.label(32), "Xenon Xe");
    editor.preset("C2Xe1");
    EXPECT_EQ(editor.count(32), 1);
    EXPECT_EQ(editor.text(), "C2Xe1");

    const int C = elements.slotOf("C");
    editor.setCount(C, 5000);
    EXPECT_EQ(editor.count(C), 999);
    editor.setCount(C, -5000);
    EXPECT_EQ(editor.count(C), -999);
}

}  // namespace
}  // namespace korva

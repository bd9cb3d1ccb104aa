// The sequence paint box offscreen: mouse and key selections, what it tells the window, and highlight colours
// behind the residues.
#include <gtest/gtest.h>

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "core/settings.h"
#include "shell/ui/sequence_paint_box.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

class SequencePaintBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::guiApplication();
        record = std::make_unique<SequenceRecord>();
        InitRecord(*record, globalMassTable().terminals);
        std::string residues;
        for (int k = 0; k < 30; ++k) residues += "ACDEFGHIKLMNPQRSTVWY";
        SetResidues(*record, residues);
        AssignChains(*record, false);
        box = std::make_unique<SequencePaintBox>(*record);
        box->resize(420, 160);
        box->show();
        QObject::connect(box.get(), &SequencePaintBox::selectionChanged,
                         [this](int first, int last) { announced.emplace_back(first, last); });
    }

    QPoint centre(int n) const {
        return box->residuePoint(n) + QPoint(box->layout().cellWidth / 2, box->metrics().lineHeight / 2);
    }
    void mouse(QEvent::Type type, int n, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        const QPointF at = centre(n);
        QMouseEvent event(type, at, box->mapToGlobal(at), button, held, modifiers);
        QApplication::sendEvent(box.get(), &event);
    }
    void drag(int from, int to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        mouse(QEvent::MouseButtonPress, from, modifiers);
        mouse(QEvent::MouseMove, to, modifiers);
        mouse(QEvent::MouseButtonRelease, to, modifiers);
    }
    void key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, code, modifiers);
        QApplication::sendEvent(box.get(), &event);
    }

    std::unique_ptr<SequenceRecord> record;
    std::unique_ptr<SequencePaintBox> box;
    std::vector<std::pair<int, int>> announced;
};

TEST_F(SequencePaintBoxTest, MouseAndKeysSelectAndTellTheWindow) {
    ASSERT_TRUE(box->layout().scrollBar) << "600 residues do not fit in 160 pixels";
    mouse(QEvent::MouseButtonPress, 7);
    mouse(QEvent::MouseButtonRelease, 7);
    EXPECT_FALSE(box->selections().any()) << "a click selects nothing";
    EXPECT_EQ(announced.back(), std::make_pair(0, 0));

    drag(12, 5);
    EXPECT_EQ(announced.back(), std::make_pair(5, 12));
    drag(40, 44, Qt::ShiftModifier);
    EXPECT_TRUE(box->selections()[2].active);
    EXPECT_EQ(box->selections().current(), 2);
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(box->selections()[2].first, 41);
    EXPECT_EQ(box->selections()[2].last, 45);

    // Scrolling moves what the mouse finds; Ctrl+End reaches the last line.
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(box->firstLine(), box->layout().scrollMaximum);
    drag(600, 590);
    EXPECT_EQ(announced.back(), std::make_pair(590, 600));
}

TEST_F(SequencePaintBoxTest, HighlightColourShowsBehindTheResidue) {
    record->attributes[2] |= 0x01;   // colour 1 on residue 3
    const QImage image = box->grab().toImage();
    const QPoint corner = box->residuePoint(3) + QPoint(1, 1);
    const uint32_t col1 = globalSettings().colours[0];
    const QColor expected(col1 & 0xFF, (col1 >> 8) & 0xFF, (col1 >> 16) & 0xFF);
    EXPECT_EQ(image.pixelColor(corner * image.devicePixelRatio()), expected);
    EXPECT_NE(image.pixelColor((box->residuePoint(4) + QPoint(1, 1)) * image.devicePixelRatio()), expected);
}

}  // namespace
}  // namespace korva

/*
 * Shows a sequence window's information as a tree and rebuilds it from the window's record,
 * selections and panel masses on every sequence change, residue hover and selection change.
 * refresh computes a fresh InfoNode tree each time; when the existing items have the same shape,
 * it only rewrites their texts. Otherwise fill rebuilds the tree and reopens the first-level nodes
 * whose captions were open. Copying builds its own tree and can limit itself to the first-level
 * nodes that are expanded.
 */
#include "shell/ui/sequence_info_panel.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>

#include "core/isoelectric_point.h"
#include "core/mass_table.h"
#include "core/settings.h"
#include "platform/message_sink.h"
#include "platform/qt/contrast.h"
#include "platform/qt/qt_text.h"
#include "shell/sequence_info_tree.h"
#include "shell/ui/sequence_window.h"

namespace korva {
namespace {

// Ink for items two or more levels below the top, adjusted by ReadableOn against the tree's base
// colour.
const QColor kDeepLines(0, 0, 255);
constexpr int kCopiedTicks = 20;
// Minimum height in text lines, used by the constructor.
constexpr int kReadableLines = 12;

// Rereads the global mass table, the settings and the window's state on every call, so each
// refresh reflects the current state.
InfoNode treeOf(const TSeqWindow& window) {
    const MassTable& table = globalMassTable();
    const Settings& settings = globalSettings();
    InfoTreeInputs inputs;
    inputs.counts = CountHighlights(window.record(), window.selections());
    inputs.hasSelection = window.selections().any();
    inputs.selectedMH = {window.panels().selectedMH[0], window.panels().selectedMH[1], window.panels().selectedMH[2]};
    inputs.pkSet = PkSetFromAdvanced(settings.defaults.advanced);
    inputs.chargeAtPH = settings.peptide.chargeAtPh;
    inputs.cystinesCounted = CysState(table) == 0;
    return BuildInfoTree(table, window.record(), inputs);
}

// Whether the items below `item` have the node's shape, so that a refresh only rewrites texts (a mouse move must
// not collapse what the user opened, nor make the tree flicker).
bool sameShape(const QTreeWidgetItem* item, const InfoNode& node) {
    // Only child counts are compared, recursively; texts may differ, since setTexts then replaces
    // them.
    if (item->childCount() != static_cast<int>(node.children.size())) return false;
    for (int k = 0; k < item->childCount(); ++k)
        if (!sameShape(item->child(k), node.children[static_cast<size_t>(k)])) return false;
    return true;
}

// Expects the shape sameShape has checked, because it indexes node.children by item position.
void setTexts(QTreeWidgetItem* item, const InfoNode& node) {
    item->setText(0, qt::fromCp1252(node.text));
    for (int k = 0; k < item->childCount(); ++k) setTexts(item->child(k), node.children[static_cast<size_t>(k)]);
}

// depth is the level of item's children: the top's children are at 1, their children at 2 and get
// deepInk.
void addChildren(QTreeWidgetItem* item, const InfoNode& node, int depth, const QColor& deepInk) {
    for (const InfoNode& child : node.children) {
        auto* added = new QTreeWidgetItem(item, {qt::fromCp1252(child.text)});
        if (depth >= 2) added->setForeground(0, deepInk);
        addChildren(added, child, depth + 1, deepInk);
    }
}

}  // namespace

SequenceInfoPanel::SequenceInfoPanel(TSeqWindow& window) : window_(window) {
    setObjectName(QStringLiteral("sequenceInfoTree"));
    setHeaderHidden(true);
    setColumnCount(1);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setRootIsDecorated(true);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(this, &QWidget::customContextMenuRequested, this, &SequenceInfoPanel::showPopup);
    connect(&window, &TSeqWindow::sequenceChanged, this, &SequenceInfoPanel::refresh);
    connect(&window, &TSeqWindow::residueHovered, this, &SequenceInfoPanel::refresh);
    connect(&window, &TSeqWindow::selectionsChanged, this, &SequenceInfoPanel::refresh);
    refresh();
    const QFontMetrics fm(font());
    // Wide enough for that caption plus 40 pixels.
    setMinimumWidth(fm.horizontalAdvance(QStringLiteral("Molar Ext./Abs. @280 ")) + 40);
    // Fitting the window to a short sequence must still leave room to read the tree.
    setMinimumHeight(kReadableLines * fm.lineSpacing());
}

void SequenceInfoPanel::refresh() {
    const InfoNode root = treeOf(window_);
    // The tree always has a single top item when built by fill.
    if (topLevelItemCount() == 1 && sameShape(topLevelItem(0), root)) {
        setTexts(topLevelItem(0), root);
        return;
    }
    fill(root);
}

void SequenceInfoPanel::fill(const InfoNode& root) {
    // Nodes the user opened stay open when the tree is built anew, found again by their caption.
    QStringList open;
    // Only the top item's children are remembered, by caption: a node whose caption changed comes
    // back closed, and deeper levels are not restored.
    if (topLevelItemCount() == 1)
        for (int k = 0; k < topLevelItem(0)->childCount(); ++k)
            if (topLevelItem(0)->child(k)->isExpanded()) open << topLevelItem(0)->child(k)->text(0);
    // On the first build every first-level node opens.
    const bool first = topLevelItemCount() == 0;
    clear();
    auto* top = new QTreeWidgetItem(this, {qt::fromCp1252(root.text)});
    addChildren(top, root, 1, qt::ReadableOn(kDeepLines, palette().color(QPalette::Base)));
    top->setExpanded(true);
    for (int k = 0; k < top->childCount(); ++k)
        top->child(k)->setExpanded(first || open.contains(top->child(k)->text(0)));
}

std::string SequenceInfoPanel::copyText(bool expandedOnly) const {
    const InfoNode root = treeOf(window_);
    if (!expandedOnly) return InfoTreeText(root);
    // One flag per child of the top item, in order; the vector stays empty when the tree has no
    // single top item.
    std::vector<bool> expanded;
    if (topLevelItemCount() == 1)
        for (int k = 0; k < topLevelItem(0)->childCount(); ++k) expanded.push_back(topLevelItem(0)->child(k)->isExpanded());
    return InfoTreeText(root, &expanded);
}

void SequenceInfoPanel::copyToClipboard(bool expandedOnly) const {
    QApplication::clipboard()->setText(qt::fromCp1252(copyText(expandedOnly)));
    messages().showTransient("Sequence info copied to clipboard", kCopiedTicks);
}

void SequenceInfoPanel::showPopup(const QPoint& at) {
    QMenu popup(this);
    popup.setObjectName(QStringLiteral("infoTreePopup"));
    connect(popup.addAction(QStringLiteral("&Expand all")), &QAction::triggered, this, [this] { expandAll(); });
    connect(popup.addAction(QStringLiteral("Collapse &all")), &QAction::triggered, this, [this] {
        collapseAll();
        // Collapsing keeps the top item open, so its children stay visible.
        if (topLevelItemCount() == 1) topLevelItem(0)->setExpanded(true);
    });
    connect(popup.addAction(QStringLiteral("&Copy to clipboard")), &QAction::triggered, this,
            [this] { copyToClipboard(false); });
    connect(popup.addAction(QStringLiteral("Copy &expanded only")), &QAction::triggered, this,
            [this] { copyToClipboard(true); });
    // exec blocks until the menu closes, so the local menu lives long enough.
    popup.exec(viewport()->mapToGlobal(at));
}

}  // namespace korva

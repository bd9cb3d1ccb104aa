/*
 * Takes a measured composition in a dialog, then graphs the composition index along the parent
 * sequence and lists its deepest minima beside the graph. The dialog shows the target counts in
 * tenths, and `request()` reads them back as integers times ten. `MakeCompositionSearchWindow`
 * runs the dialog prefilled from the session request and stores the accepted request there before
 * building the form from it. The form computes its curve once, in its constructor. A click or
 * Enter on a listed minimum underlines that minimum's window in the parent sequence window, and
 * printing adds the request's composition below the graph.
 */
#include "graphs/ui/composition_search_form.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

#include "graphs/ui/graph_colours.h"
#include "platform/qt/notifications.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"

namespace korva {

namespace {

// How many of the deepest minima the side list shows.
constexpr size_t kListedMinima = 10;
// The spin boxes show tenths; times ten, the largest count is 9999, which fits the int32 target.
constexpr double kMaxTargetResidues = 999.9;
constexpr int kMaxExtraResidues = 5000;

// The view is not null-terminated, so its size is passed explicitly.
QString latin(std::string_view text) { return QString::fromLatin1(text.data(), static_cast<int>(text.size())); }

}  // namespace

// A function-local static, so it is created on first use and lives until the program ends.
CompositionRequest& SessionCompositionRequest() {
    static CompositionRequest request;
    return request;
}

TcompInpDlg::TcompInpDlg(const CompositionRequest& request, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Input composition for search"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (size_t row = 0; row < kCompositionRows.size(); ++row) {
        auto* editor = new QDoubleSpinBox(this);
        editor->setObjectName(latin(kCompositionRows[row].label));
        // Counts start at 0: a negative one would shrink the window below the peptide.
        editor->setRange(0, kMaxTargetResidues);
        editor->setDecimals(1);
        editor->setSingleStep(1);
        const int slot = CompositionSlot(kCompositionRows[row].letter);
        // Targets are kept times ten: a stored 25 shows as 2.5, and a negative stored value shows
        // as 0.
        editor->setValue(std::max(0, request.target[static_cast<size_t>(slot)]) / 10.0);
        editors_[row] = editor;
        // Two columns of nine, as the printout has them.
        const int r = static_cast<int>(row % 9);
        const int c = static_cast<int>(row / 9) * 2;
        grid->addWidget(new QLabel(latin(kCompositionRows[row].label), this), r, c);
        grid->addWidget(editor, r, c + 1);
    }
    layout->addLayout(grid);
    auto* extraRow = new QHBoxLayout;
    extraRow->addWidget(new QLabel(QStringLiteral("Number of extra residues to add:"), this));
    extra_ = new QSpinBox(this);
    extra_->setObjectName(QStringLiteral("extraResidues"));
    extra_->setRange(0, kMaxExtraResidues);
    // A stored count outside 0..5000 is clamped into the box's range rather than rejected.
    extra_->setValue(std::clamp(request.extraResidues, 0, kMaxExtraResidues));
    extraRow->addWidget(extra_);
    layout->addLayout(extraRow);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* zeroButton = buttons->addButton(QStringLiteral("  &Zero"), QDialogButtonBox::ResetRole);
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    connect(zeroButton, &QPushButton::clicked, this, &TcompInpDlg::zero);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Typing replaces the first number rather than going in front of it.
    editors_[0]->setFocus();
    editors_[0]->selectAll();
}

void TcompInpDlg::zero() {
    for (QDoubleSpinBox* editor : editors_) editor->setValue(0);
}

CompositionRequest TcompInpDlg::request() const {
    CompositionRequest request;
    for (size_t row = 0; row < kCompositionRows.size(); ++row)
        request.target[static_cast<size_t>(CompositionSlot(kCompositionRows[row].letter))] =
            static_cast<int32_t>(std::lround(editors_[row]->value() * 10));
    request.extraResidues = extra_->value();
    return request;
}

TCompSearchForm::TCompSearchForm(const CompositionRequest& request, QWidget* parent)
    : TBaseGraphWin(parent), request_(request) {
    // `record_` comes from the base window, so the caption and the curve use the parent sequence.
    setWindowTitle(qt::fromCp1252(CompositionCaption(record_.name)));
    curve_ = ComputeCompositionCurve(record_.sequence(), record_.activeStart, request_);
    const CompositionRange range = InitialCompositionRange(curve_, request_);
    setAxisTitles(QStringLiteral("Residue"), QStringLiteral("Composition index"));
    setTickStep(10);
    setYMultiplier(25);
    // The y limit is int64 but the base range takes int, so it is capped at one billion.
    setRange(range.xLow, range.xHigh, 0, static_cast<int>(std::min<int64_t>(range.yHigh, 1'000'000'000)));
    // The curve has gaps (ends, chain separators), which the base's value curves cannot show: it is drawn here.
    setCurveMask(0);
    curve(1).legend = QStringLiteral("Index");

    minima_ = new QListWidget(this);
    minima_->setObjectName(QStringLiteral("minimaList"));
    minima_->setMaximumWidth(260);
    // When this text is not empty there is no curve; the list then holds only this message as a
    // disabled, unselectable item.
    const std::string none = NoCurveText(curve_);
    if (!none.empty()) {
        minima_->addItem(qt::fromCp1252(none));
        minima_->item(0)->setFlags(Qt::NoItemFlags);
        minima_->setWordWrap(true);
        setExtraText(qt::fromCp1252(none));
    } else {
        deepest_ = DeepestMinima(curve_, kListedMinima);
        for (const CompositionPoint& point : deepest_)
            minima_->addItem(qt::fromCp1252(MinimumText(point, record_.sequence(), curve_.window.half)));
    }
    // A click or Enter, not the current row: the list makes its first row current by itself when it is shown.
    const auto chosen = [this](QListWidgetItem* item) { underlineMinimum(minima_->row(item)); };
    connect(minima_, &QListWidget::itemClicked, this, chosen);
    connect(minima_, &QListWidget::itemActivated, this, chosen);
    // The list sits beside the graph.
    if (auto* box = qobject_cast<QVBoxLayout*>(layout())) {
        // The canvas is taken out of the base's vertical layout and put back at the same index
        // inside a row, with the list to its right; both stretch.
        const int at = box->indexOf(canvas());
        box->removeWidget(canvas());
        auto* row = new QHBoxLayout;
        row->addWidget(canvas(), 1);
        auto* side = new QVBoxLayout;
        side->addWidget(new QLabel(QStringLiteral("Deepest minima (position  index  window):"), this));
        side->addWidget(minima_, 1);
        row->addLayout(side);
        box->insertLayout(at, row, 1);
    }
}

QString TCompSearchForm::infoText() const {
    const QPoint mouse = mousePosition();
    // A negative x means there is no mouse position over the canvas, so the info line stays empty.
    if (mouse.x() < 0) return {};
    const GraphTransform transform = canvasTransform();
    const int x = transform.dataX(mouse.x());
    const int y = transform.dataY(mouse.y());
    QString text = qt::fromCp1252(CompositionMouseText(x, y));
    // The residues under the window centred on x are appended only when there are some, which
    // excludes gaps and ends.
    const std::string_view residues = WindowResidues(record_.sequence(), x, curve_.window.half);
    if (!residues.empty()) text += QStringLiteral("    ") + qt::fromCp1252(std::string(residues));
    return text;
}

void TCompSearchForm::underlineMinimum(int row) {
    // Rows beyond the minima, such as the disabled message row when there is no curve, and a form
    // with no parent window do nothing.
    if (row < 0 || static_cast<size_t>(row) >= deepest_.size() || !parentWindow()) return;
    const CompositionPoint& point = deepest_[static_cast<size_t>(row)];
    // The underlined span is the minimum's whole window; position 50 with half-width 5 underlines
    // 45 to 55.
    qt::sendNotice(parentWindow(), qt::UnderlineRangeNotice{point.position - curve_.window.half,
                                                            point.position + curve_.window.half,
                                                            qt::UnderlineMode::Set}.encode());
}

void TCompSearchForm::paintMoreCurves(QPainter& painter, const GraphTransform& transform, bool printing,
                                      bool colour) const {
    QPen pen(colour ? curve(1).colour : QColor(Qt::black));
    // Printing always uses a width of 2, whatever the on-screen line width is.
    pen.setWidth(printing ? 2 : curve(1).lineWidth);
    painter.setPen(pen);
    // One polyline per run of neighbouring positions: a gap stays a gap, never a drop to 0.
    const auto& points = curve_.points;
    for (size_t i = 0; i < points.size();) {
        QPainterPath path;
        path.moveTo(transform.pixelX(static_cast<double>(points[i].position)),
                    transform.pixelY(static_cast<double>(points[i].index)));
        size_t j = i + 1;
        // A run continues while positions step by exactly one. Positions 3, 4, 5 and 9 give one
        // path from 3 to 5 and a lone point at 9.
        for (; j < points.size() && points[j].position == points[j - 1].position + 1; ++j)
            path.lineTo(transform.pixelX(static_cast<double>(points[j].position)),
                        transform.pixelY(static_cast<double>(points[j].index)));
        if (j == i + 1) {
            // A path with one point would draw nothing, so a single point is drawn as a dot.
            painter.drawPoint(path.currentPosition());
        } else {
            painter.drawPath(path);
        }
        i = j;
    }
}

void TCompSearchForm::printExtra(QPainter& painter, const QRect& page, int top) const {
    const int line = painter.fontMetrics().height();
    const CompositionPrintLines lines = CompositionPrintText(request_);
    int y = top;
    for (const std::string& text : lines.heading) {
        y += line;
        painter.drawText(QPoint(page.left(), y), qt::fromCp1252(text));
    }
    const std::string none = NoCurveText(curve_);
    const int width = painter.fontMetrics().horizontalAdvance(QStringLiteral("Xxx:999.9"));
    for (int column = 0; column < 2; ++column) {
        int rowY = y;
        // Right-aligned in two columns, the first a quarter into the page.
        const int right = page.left() + page.width() / 4 + column * page.width() / 4 + width;
        for (const std::string& text : lines.columns[static_cast<size_t>(column)]) {
            rowY += line;
            const QString shown = qt::fromCp1252(text);
            painter.drawText(QPoint(right - painter.fontMetrics().horizontalAdvance(shown), rowY), shown);
        }
    }
    // The no-curve message goes eleven lines below the heading, under the columns.
    if (!none.empty()) painter.drawText(QPoint(page.left(), y + 11 * line), qt::fromCp1252(none));
}

qt::ChildWindow* MakeCompositionSearchWindow(tBaseSeq* opener) {
    TcompInpDlg dialog(SessionCompositionRequest(), opener);
    if (qt::runModal(dialog) != QDialog::Accepted) return nullptr;
    // Only an accepted dialog replaces the session request, so a cancel keeps the previous values
    // for the next search.
    SessionCompositionRequest() = dialog.request();
    return new TCompSearchForm(SessionCompositionRequest());
}

}  // namespace korva

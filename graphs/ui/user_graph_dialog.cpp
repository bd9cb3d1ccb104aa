#include "graphs/ui/user_graph_dialog.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "core/mass_table.h"
#include "core/settings.h"
#include "platform/message_sink.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"

namespace korva {

namespace {

QSpinBox* spinBox(QWidget* parent, int low, int high, int step = 1) {
    auto* box = new QSpinBox(parent);
    box->setRange(low, high);
    box->setSingleStep(step);
    return box;
}

qt::DialogRequest fileRequest(qt::DialogRequest::Kind kind, const QString& title) {
    qt::DialogRequest request;
    request.kind = kind;
    request.title = title;
    request.filters = {QStringLiteral("User graph (*.ugf)"), QStringLiteral("All files (*)")};
    request.folder = qt::fromCp1252(globalSettings().folders.workingFolder);
    return request;
}

}  // namespace

TUserGraphDlg::TUserGraphDlg(const UserGraphDefinition& graph, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("User graph - residue parameters"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* form = new QFormLayout;
    name_ = new QLineEdit(this);
    name_->setMaxLength(static_cast<int>(kUserGraphNameLength));
    comment_ = new QLineEdit(this);
    comment_->setMaxLength(static_cast<int>(kUserGraphCommentLength));
    form->addRow(QStringLiteral("Graph &name:"), name_);
    form->addRow(QStringLiteral("&Graph comment:"), comment_);
    for (int g = 0; g < kUserGraphSlots; ++g) {
        auto* id = new QLineEdit(this);
        id->setMaxLength(static_cast<int>(kUserGraphIdLength));
        ids_[static_cast<size_t>(g)] = id;
        form->addRow(g == 0 ? QStringLiteral("Graph I&D:") : QStringLiteral("Graph ID %1:").arg(g + 1), id);
    }
    smoothing_ = spinBox(this, 1, kMaxSmoothing, 2);
    graphs_ = spinBox(this, 1, kUserGraphSlots);
    factor_ = spinBox(this, 1, kMaxScalingFactor);
    scale_ = spinBox(this, kMinInitialScale, 999'999);
    form->addRow(QStringLiteral("Smoothing:"), smoothing_);
    form->addRow(QStringLiteral("Graphs to display:"), graphs_);
    form->addRow(QStringLiteral("Scaling factor:"), factor_);
    form->addRow(QStringLiteral("Initial scale:"), scale_);
    left->addLayout(form);
    auto* buttons = new QGridLayout;
    auto* loadButton = new QPushButton(QStringLiteral("&Load"), this);
    auto* saveButton = new QPushButton(QStringLiteral("&Save"), this);
    auto* resetButton = new QPushButton(QStringLiteral("&Reset"), this);
    auto* okButton = new QPushButton(QStringLiteral("&OK"), this);
    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    okButton->setDefault(true);
    buttons->addWidget(loadButton, 0, 0);
    buttons->addWidget(saveButton, 0, 1);
    buttons->addWidget(resetButton, 0, 2);
    buttons->addWidget(okButton, 1, 0);
    buttons->addWidget(cancelButton, 1, 1);
    left->addLayout(buttons);
    left->addStretch();
    layout->addLayout(left);
    connect(loadButton, &QPushButton::clicked, this, [this] { load(); });
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(resetButton, &QPushButton::clicked, this, &TUserGraphDlg::reset);
    connect(okButton, &QPushButton::clicked, this, &TUserGraphDlg::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    model_ = new QStandardItemModel(kUserGraphRows, kUserGraphSlots, this);
    const MassTable& table = globalMassTable();
    for (int row = 1; row <= kUserGraphRows; ++row)
        model_->setVerticalHeaderItem(row - 1, new QStandardItem(qt::fromCp1252(UserGraphRowLabel(table, row))));
    for (int g = 0; g < kUserGraphSlots; ++g)
        model_->setHorizontalHeaderItem(g, new QStandardItem(QStringLiteral("Graph %1").arg(g + 1)));
    table_ = new QTableView(this);
    table_->setModel(model_);
    table_->horizontalHeader()->setDefaultSectionSize(70);
    table_->verticalHeader()->setDefaultSectionSize(20);
    table_->setMinimumSize(360, 500);
    layout->addWidget(table_, 1);
    setDefinition(graph);
}

void TUserGraphDlg::setDefinition(const UserGraphDefinition& input) {
    UserGraphDefinition graph = input;
    ClampUserGraph(graph);
    name_->setText(qt::fromCp1252(graph.name));
    comment_->setText(qt::fromCp1252(graph.comment));
    for (int g = 0; g < kUserGraphSlots; ++g) {
        ids_[static_cast<size_t>(g)]->setText(qt::fromCp1252(graph.ids[static_cast<size_t>(g)]));
        for (int row = 0; row < kUserGraphRows; ++row)
            model_->setItem(row, g, new QStandardItem(QString::number(graph.parameters[static_cast<size_t>(g)][static_cast<size_t>(row)])));
    }
    smoothing_->setValue(graph.smoothing);
    graphs_->setValue(graph.graphCount);
    factor_->setValue(graph.scalingFactor);
    scale_->setValue(graph.initialScale);
    fileName_ = graph.fileName;
}

UserGraphDefinition TUserGraphDlg::definition() const {
    UserGraphDefinition graph;
    graph.name = qt::toCp1252(name_->text());
    graph.comment = qt::toCp1252(comment_->text());
    graph.fileName = fileName_;
    graph.smoothing = smoothing_->value();
    graph.graphCount = graphs_->value();
    graph.scalingFactor = factor_->value();
    graph.initialScale = scale_->value();
    for (int g = 0; g < kUserGraphSlots; ++g) {
        graph.ids[static_cast<size_t>(g)] = qt::toCp1252(ids_[static_cast<size_t>(g)]->text());
        for (int row = 0; row < kUserGraphRows; ++row) {
            const QStandardItem* item = model_->item(row, g);
            // A cell that holds no whole number counts 0, as an empty one does.
            const long long value = item ? item->text().trimmed().toLongLong() : 0;
            graph.parameters[static_cast<size_t>(g)][static_cast<size_t>(row)] =
                static_cast<int>(std::clamp<long long>(value, -kMaxUserParameter, kMaxUserParameter));
        }
    }
    ClampUserGraph(graph);
    return graph;
}

bool TUserGraphDlg::load() {
    const std::optional<qt::DialogAnswer> answer =
        qt::askUser(this, fileRequest(qt::DialogRequest::Kind::OpenFile, QStringLiteral("Load user graph")));
    if (!answer || answer->path.isEmpty()) return false;
    const UserGraphReadResult read = ReadUserGraphFile(answer->path.toStdString());
    if (!read.graph) {
        showError(read.error);
        return false;
    }
    setDefinition(*read.graph);
    return true;
}

bool TUserGraphDlg::save() {
    const std::optional<qt::DialogAnswer> answer =
        qt::askUser(this, fileRequest(qt::DialogRequest::Kind::SaveFile, QStringLiteral("Save user graph")));
    if (!answer || answer->path.isEmpty()) return false;
    QString path = answer->path;
    if (!path.contains(QLatin1Char('.'), Qt::CaseInsensitive) || !path.section(QLatin1Char('/'), -1).contains(QLatin1Char('.')))
        path += QStringLiteral(".ugf");
    UserGraphDefinition graph = definition();
    const WriteResult written = WriteUserGraphFile(path.toStdString(), graph);
    if (!written) {
        showError(written.error);
        return false;
    }
    setDefinition(graph);
    return true;
}

void TUserGraphDlg::reset() {
    UserGraphDefinition graph = definition();
    ResetUserGraph(graph);
    setDefinition(graph);
}

void TUserGraphDlg::accept() {
    globalUserGraph() = definition();
    QDialog::accept();
}

}  // namespace korva

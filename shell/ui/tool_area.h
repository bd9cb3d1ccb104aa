#pragma once
// The tool area above the documents: up to three rows of toolbars the user can drag to another place and
// switch on and off. Where each one sits is kept in the LAYOUT setting (five characters per control) and which
// are shown in the TOOLBARS mask; both are worked out by the engine (shell/main_window_model.h).
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/main_window_model.h"

namespace korva {

class ToolArea : public QWidget {
    Q_OBJECT
public:
    explicit ToolArea(QWidget* parent = nullptr);

    // Adds the next control (in the fixed order of kToolAreaControls); a grip to drag it by is put in front.
    void addControl(QWidget* control);
    int controlCount() const { return static_cast<int>(controls_.size()); }
    QWidget* control(int index) const { return controls_.at(index).frame; }

    bool isControlVisible(int index) const;
    void setControlVisible(int index, bool visible);
    void applyVisibility(int32_t mask);
    int32_t visibilityMask() const;

    // Places the controls as the layout string says (a string of the wrong length changes nothing; a bad field
    // leaves its control where it is).
    void applyLayout(const std::string& layout);
    // The layout string of the controls' present places.
    std::string layoutString() const;

    // Moves a control to a row 1..3 and a left position, as a drag does.
    void placeControl(int index, int row, int left);

    QSize sizeHint() const override;

signals:
    void layoutChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Control {
        QWidget* frame = nullptr;     // grip + control
        QWidget* grip = nullptr;
        std::optional<ToolPlacement> placement;   // set once placed by the layout or a drag
    };
    void relayout();
    int rowsInUse() const;

    std::vector<Control> controls_;
    int dragging_ = -1;
    QPoint dragOffset_;
};

}  // namespace korva

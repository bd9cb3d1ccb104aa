#pragma once
// tMiniGraph: the one-line mass map of a protein's peptides drawn over a mass window, for the digest search
// results. Clicks set an anchor and then narrow the window; the owner resets it.
#include <QWidget>

#include "graphs/mini_mass_map.h"

namespace korva {

class tMiniGraph : public QWidget {
    Q_OBJECT
public:
    explicit tMiniGraph(QWidget* parent = nullptr);

    MiniMassMap& map() { return map_; }
    const MiniMassMap& map() const { return map_; }
    void setWindow(double low, double high);
    void reset();
    void setMarks(int list, std::vector<double> masses);

    // Draws the map into `area`; `printing` uses the printer's stroke widths and keeps the band white on a
    // printer of fewer than 16 colours.
    void paintMap(QPainter& painter, const QRect& area, bool printing) const;

    QSize sizeHint() const override { return {600, 90}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    MiniMassMap map_;
};

}  // namespace korva

/*
 * Paints a progress cell as a framed bar whose filled width follows the cell's Qt::UserRole
 * percent, clamped to 0..100.
 */
#include "shell/ui/stream_progress_delegate.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace korvex::shell {

void StreamProgressDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  QStyledItemDelegate::paint(painter, option, QModelIndex());  // background and selection only
  int percent = std::clamp(index.data(Qt::UserRole).toInt(), 0, 100);
  QRect frame = option.rect.adjusted(2, 3, -2, -3);
  // Cells too small for the 2- and 3-pixel margins get only the background.
  if (frame.width() <= 0 || frame.height() <= 0) return;
  painter->save();
  painter->setPen(option.palette.color(QPalette::Mid));
  painter->setBrush(option.palette.color(QPalette::Base));
  painter->drawRect(frame.adjusted(0, 0, -1, -1));
  if (percent > 0) {
    QRect bar = frame.adjusted(1, 1, -1, -1);
    // Integer arithmetic: a 200-pixel bar at 37 percent fills 74 pixels, and a small enough
    // percent of a narrow bar rounds down to nothing.
    bar.setWidth(bar.width() * percent / 100);
    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    gradient.setColorAt(0, QColor(0x9c, 0xc3, 0xf0));
    gradient.setColorAt(1, QColor(0x1f, 0x5f, 0xbf));
    painter->fillRect(bar, gradient);
  }
  painter->restore();
}

}  // namespace korvex::shell

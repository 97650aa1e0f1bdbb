// Draws the progress column of the stream grid: a gradient bar from 0 to 100 without a
// figure. The percent is the cell's Qt::UserRole value.
#pragma once

#include <QStyledItemDelegate>

namespace korvex::shell {

class StreamProgressDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace korvex::shell

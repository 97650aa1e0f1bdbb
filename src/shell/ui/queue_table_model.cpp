/*
 * Serves the queue manager's grid from a compact list of rows, each holding a queue entry index
 * and its mark; addresses are read from the shared UrlQueue only when a cell is drawn, copied or
 * written. load fills the rows and the entry map under the queue's lock. The edit methods reorder
 * or drop rows without touching the queue, and writeBack then copies the rows into the listed
 * entries in their listed order. Each change to the rows runs inside a model reset.
 */
#include "shell/ui/queue_table_model.h"

#include <QColor>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

#include "shell/ui/display_text.h"

namespace korvex::shell {

// Marks not named here, downloaded and no mark among them, get picture 0; picture 4 is never
// returned.
int statusPicture(model::UrlStatus mark) {
  switch (mark) {
    case model::kWaiting: return 1;
    case model::kFailed: return 2;
    case model::kFetching: return 3;
    case model::kRefused: return 5;
    case model::kStopped: return 6;
    case model::kTimedOut: return 7;
    default: return 0;
  }
}

QIcon statusIcon(int picture) {
  // The discs are painted once, on the first call, into a function-local static; a picture outside
  // 0..7 is clamped, so -3 gives the green disc and 12 the orange one.
  static std::array<QIcon, 8> icons = [] {
    // Downloaded green, waiting blue, failed red, fetching yellow, refused grey, stopped
    // violet, timed out orange.
    const QColor colours[8] = {QColor(0x2e, 0xa0, 0x43), QColor(0x2f, 0x6f, 0xd0), QColor(0xd0, 0x30, 0x30),
                               QColor(0xe8, 0xc2, 0x20), QColor(0x90, 0x90, 0x90), QColor(0x80, 0x80, 0x80),
                               QColor(0x8a, 0x4f, 0xc8), QColor(0xe8, 0x80, 0x20)};
    std::array<QIcon, 8> made;
    for (int i = 0; i < 8; ++i) {
      QPixmap pixmap(16, 16);
      pixmap.fill(Qt::transparent);
      QPainter painter(&pixmap);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(colours[i].darker(140));
      painter.setBrush(colours[i]);
      painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
      made[i] = QIcon(pixmap);
    }
    return made;
  }();
  return icons[static_cast<std::size_t>(std::clamp(picture, 0, 7))];
}

QueueTableModel::QueueTableModel(model::UrlQueue& queue, std::string languageName, QObject* parent)
    : QAbstractTableModel(parent), m_queue(queue), m_languageName(std::move(languageName)) {}

void QueueTableModel::load(const std::function<bool(std::string_view)>& listed,
                           const std::function<void(int)>& progress) {
  beginResetModel();
  m_rows.clear();
  m_rowMap.clear();
  // The counts are zeroed along with the rows because found and downloaded are counted only here.
  m_counts = {};
  const std::int32_t count = m_queue.count();
  // With 1,000 entries the step is 50, so progress gets 0, 5, …, 95 inside the loop and 100 after
  // it; below 20 entries the step is 1. An empty queue skips the loop, so nothing divides by zero.
  const std::int32_t step = std::max<std::int32_t>(1, count / 20);
  m_queue.withLock([&] {
    for (std::int32_t i = 0; i < count; ++i) {
      if (progress && i % step == 0) progress(static_cast<int>((static_cast<std::int64_t>(i) + 1) * 100 / count));
      std::string_view address = m_queue.address(i);
      model::UrlStatus mark = m_queue.mark(i);
      // found and downloaded cover the whole queue, including entries that `listed` turns away.
      if (!address.empty()) ++m_counts.found;
      if (mark == model::kDone) ++m_counts.downloaded;
      // `listed` is consulted only for marked, not downloaded entries; a null `listed` lets them
      // all through.
      if (mark == model::kNoMark || mark == model::kDone || (listed && !listed(address))) continue;
      m_rows.push_back(Row{i, mark});
      // m_rowMap keeps the listed entries in ascending index order; writeBack reuses exactly these
      // slots whatever the rows' later order.
      m_rowMap.push_back(i);
    }
    return 0;
  });
  if (progress) progress(100);
  countRows();
  endResetModel();
}

void QueueTableModel::countRows() {
  m_counts.fetching = m_counts.failed = m_counts.refused = m_counts.timedOut = m_counts.stopped = 0;
  for (const Row& row : m_rows) {
    switch (row.mark) {
      case model::kFetching: ++m_counts.fetching; break;
      case model::kFailed: ++m_counts.failed; break;
      case model::kRefused: ++m_counts.refused; break;
      case model::kTimedOut: ++m_counts.timedOut; break;
      case model::kStopped: ++m_counts.stopped; break;
      default: break;
    }
  }
  // Any row whose mark is none of the five counts as waiting: 10 rows with 1 fetching and 2 failed
  // give 7 waiting.
  m_counts.waiting = static_cast<int>(m_rows.size()) - m_counts.fetching - m_counts.failed - m_counts.refused -
                     m_counts.timedOut - m_counts.stopped;
}

int QueueTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int QueueTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant QueueTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size())) return {};
  const Row& row = m_rows[static_cast<std::size_t>(index.row())];
  if (index.column() == 0 && role == Qt::DecorationRole) return statusIcon(statusPicture(row.mark));
  if (index.column() == 1 && (role == Qt::DisplayRole || role == Qt::ToolTipRole))
    return displayText(m_queue.address(row.entry), m_languageName);
  return {};
}

QVariant QueueTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return section == 1 ? m_addressHeader : QString();
  return QAbstractTableModel::headerData(section, orientation, role);
}

void QueueTableModel::setAddressHeader(const QString& header) {
  m_addressHeader = header;
  emit headerDataChanged(Qt::Horizontal, 1, 1);
}

void QueueTableModel::reorder(const std::vector<int>& rows, bool toTop) {
  if (rows.empty()) return;
  // Membership is decided by flags, so duplicate or out-of-range indices are ignored.
  std::vector<char> chosen(m_rows.size(), 0);
  for (int r : rows)
    if (r >= 0 && static_cast<std::size_t>(r) < m_rows.size()) chosen[static_cast<std::size_t>(r)] = 1;
  std::vector<Row> moved;
  std::vector<Row> others;
  moved.reserve(rows.size());
  // The min keeps the unsigned subtraction from wrapping when `rows` holds more indices than there
  // are rows.
  others.reserve(m_rows.size() - std::min(rows.size(), m_rows.size()));
  // Both parts keep their order: with rows A B C D E and B, D chosen, moving to the top gives B D
  // A C E, to the end A C E B D. Marks do not change, so the counts are not recomputed.
  for (std::size_t i = 0; i < m_rows.size(); ++i) (chosen[i] ? moved : others).push_back(m_rows[i]);
  beginResetModel();
  m_rows.clear();
  auto& first = toTop ? moved : others;
  auto& second = toTop ? others : moved;
  m_rows.insert(m_rows.end(), first.begin(), first.end());
  m_rows.insert(m_rows.end(), second.begin(), second.end());
  endResetModel();
}

void QueueTableModel::moveToTop(const std::vector<int>& rows) { reorder(rows, true); }
void QueueTableModel::moveToEnd(const std::vector<int>& rows) { reorder(rows, false); }

void QueueTableModel::removeRows(const std::vector<int>& rows) {
  if (rows.empty()) return;
  std::vector<char> chosen(m_rows.size(), 0);
  for (int r : rows)
    if (r >= 0 && static_cast<std::size_t>(r) < m_rows.size()) chosen[static_cast<std::size_t>(r)] = 1;
  beginResetModel();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < m_rows.size(); ++i)
    if (!chosen[i]) m_rows[kept++] = m_rows[i];
  // m_rowMap keeps its length, so writeBack clears the listed entries no row covers any more.
  m_rows.resize(kept);
  countRows();
  endResetModel();
}

std::string QueueTableModel::copyText(const std::vector<int>& rows) const {
  std::string text;
  for (int r : rows) {
    if (r < 0 || static_cast<std::size_t>(r) >= m_rows.size()) continue;
    text += m_queue.address(m_rows[static_cast<std::size_t>(r)].entry);
    text += '\r';
  }
  return text;
}

std::string_view QueueTableModel::addressAt(int row) const {
  // at() throws std::out_of_range for a row outside the list, unlike data(), which returns an
  // empty value.
  return m_queue.address(m_rows.at(static_cast<std::size_t>(row)).entry);
}

model::UrlStatus QueueTableModel::markAt(int row) const { return m_rows.at(static_cast<std::size_t>(row)).mark; }

void QueueTableModel::writeBack() {
  // The rows' addresses are taken before any entry is overwritten: a moved row may come
  // from an entry that an earlier row is written into.
  std::vector<std::string> addresses;
  addresses.reserve(m_rows.size());
  for (const Row& row : m_rows) addresses.emplace_back(m_queue.address(row.entry));
  m_queue.withLock([&] {
    // If entries 3, 7 and 9 were listed and entry 9's row moved to the top, entry 3 receives 9's
    // address and mark, 7 gets 3's and 9 gets 7's; had that row been deleted instead, entry 9
    // would get an empty address and no mark.
    for (std::size_t i = 0; i < m_rowMap.size(); ++i) {
      const std::int32_t entry = m_rowMap[i];
      if (i < m_rows.size()) {
        m_queue.setAddress(entry, addresses[i]);
        m_queue.setMark(entry, m_rows[i].mark);
      } else {
        m_queue.setAddress(entry, {});
        m_queue.setMark(entry, model::kNoMark);
      }
    }
    return 0;
  });
  // The listing now stands for what the queue holds.
  beginResetModel();
  // Rows now point at the entries they were written into and the map shrinks to the row count, so
  // listedCount drops to the kept rows.
  for (std::size_t i = 0; i < m_rows.size(); ++i) m_rows[i].entry = m_rowMap[i];
  m_rowMap.resize(m_rows.size());
  endResetModel();
}

}  // namespace korvex::shell

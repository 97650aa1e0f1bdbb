// The queue manager's table: the not yet downloaded entries of the open project's queue,
// one row each, with the status picture of its mark and its address. The rows are a
// compact array over the queue (entry index and mark), so a queue of a million entries
// lists, scrolls, reorders and deletes without a widget item per row.
#pragma once

#include <QAbstractTableModel>
#include <QIcon>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/url_queue.h"

namespace korvex::shell {

// The rows per mark, and the two figures taken from the whole queue.
struct QueueCounts {
  int found = 0;       // entries with an address
  int downloaded = 0;  // entries marked "#"
  int waiting = 0;     // listed rows less the five counts below
  int fetching = 0;
  int failed = 0;
  int refused = 0;
  int timedOut = 0;
  int stopped = 0;
};

// The picture of a mark: 1 waiting, 2 failed, 3 being fetched, 5 refused by size, 6 stopped
// by the user, 7 timed out; 0 for anything else (downloaded).
int statusPicture(model::UrlStatus mark);
// The pictures themselves (coloured discs, drawn once).
QIcon statusIcon(int picture);

class QueueTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // `queue` outlives the model. `languageName` picks how 8-bit addresses are shown.
  QueueTableModel(model::UrlQueue& queue, std::string languageName, QObject* parent = nullptr);

  // Lists, in index order, every entry with a mark other than "#" (and not empty) that
  // `listed` accepts (the project's type, depth and start-folder tests), remembering the
  // entry each row came from. `progress` gets 0..100 now and then. Counts the rows.
  void load(const std::function<bool(std::string_view address)>& listed,
            const std::function<void(int percent)>& progress = {});

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void setAddressHeader(const QString& header);

  // Row edits; `rows` ascending, each once. The moved rows keep their order.
  void moveToTop(const std::vector<int>& rows);
  void moveToEnd(const std::vector<int>& rows);
  void removeRows(const std::vector<int>& rows);

  // The addresses of `rows`, each followed by a carriage return (the clipboard's text).
  std::string copyText(const std::vector<int>& rows) const;
  std::string_view addressAt(int row) const;
  model::UrlStatus markAt(int row) const;

  QueueCounts counts() const { return m_counts; }
  int listedCount() const { return static_cast<int>(m_rowMap.size()); }

  // The OK of the window: row i is written, address and mark, into the queue entry the
  // i-th row came from when listed; the listed entries left over are emptied. The caller
  // then saves the state and drops the empty entries.
  void writeBack();

 private:
  struct Row {
    std::int32_t entry;  // the queue entry the row came from
    model::UrlStatus mark;
  };
  void countRows();
  void reorder(const std::vector<int>& rows, bool toTop);

  model::UrlQueue& m_queue;
  std::string m_languageName;
  QString m_addressHeader;
  std::vector<Row> m_rows;
  std::vector<std::int32_t> m_rowMap;  // rowMap: the entry of each row listed at showing
  QueueCounts m_counts;
};

}  // namespace korvex::shell

// The crawl's work list: every address found for the open project, in order of
// discovery, each with its one-character mark; plus the run-wide lists and counters
// (downloaded addresses, e-mails, tokenised pages, byte and file counts).
//
// Threads: one lock guards everything here. Every public method takes it itself, so a
// single call is always consistent; `withLock` runs a compound step under the same lock.
// Address views stay valid until `reset` (the text lives in blocks that never move).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/address_index.h"
#include "model/url_status.h"

namespace korvex::model {

inline constexpr std::int32_t kQueueCapacity = 1'000'000;
inline constexpr std::int32_t kOnDiskCapacity = 100'000;
inline constexpr std::int32_t kEmailCapacity = 10'000;
inline constexpr std::int32_t kParsedPageCapacity = 10'000;

struct CrawlCounters {
  std::int32_t filesDone = 0;      // entries in use in the on-disk list
  std::int32_t toFetchCount = 0;   // waiting entries of a wanted type
  std::int64_t bytesTotal = 0;     // bytes of new files over the project's life
  std::int64_t bytesRun = 0;       // bytes of new files in this run
  std::int64_t bytesReceived = 0;  // bytes received by all slots in this run
  std::int32_t elapsedSec = 0;     // dispatcher ticks of the run
};

// A consistent copy taken under the lock, for writers on other threads.
struct QueueSnapshot {
  std::vector<std::string> addresses;
  std::string marks;  // one byte per entry, kNoMark for an empty mark
  std::vector<std::string> onDisk;
  std::int32_t filesDone = 0;
  std::int64_t bytesTotal = 0;
};

class UrlQueue {
 public:
  UrlQueue();
  UrlQueue(const UrlQueue&) = delete;
  UrlQueue& operator=(const UrlQueue&) = delete;

  // --- the queue --------------------------------------------------------------------
  std::int32_t count() const;
  std::string_view address(std::int32_t index) const;
  UrlStatus mark(std::int32_t index) const;
  void setMark(std::int32_t index, UrlStatus mark);
  // Replaces an entry's address (queue manager, state file reader).
  void setAddress(std::int32_t index, std::string_view address);

  // Appends a waiting entry; `wantedType` raises the to-fetch count. Refused (false)
  // when the queue is full. The duplicate test is the caller's.
  bool append(std::string_view address, bool wantedType);
  // Makes room for `entries` entries in all, so a known number of appends (reading a
  // state file) grows nothing on the way.
  void reserve(std::int32_t entries);
  // Appends an entry with a given mark, without touching counters (state file, start page).
  bool appendRaw(std::string_view address, UrlStatus mark);

  // First entry whose address equals `address` exactly, or nothing.
  std::optional<std::int32_t> find(std::string_view address) const;
  // True when some entry, lower-cased, equals `lowered` (already lower-case).
  bool containsLowered(std::string_view lowered) const;

  void markFirst(std::string_view address, UrlStatus mark);
  void markEvery(std::string_view address, UrlStatus mark);
  // Empties every later copy of an address; the first copy keeps its place.
  void removeDuplicates();
  // Drops the entries whose address is empty; the others keep their order (the queue
  // manager's OK, after the rows it deleted were emptied).
  void dropEmptyEntries();
  // Bulk changes over every entry in use.
  void resetFailed();      // "-", "t", "r", "s" -> "."
  void resetInProgress();  // "!" -> "."
  void resetDone();        // "#" -> "."
  void resetFailedAndTimedOut();  // "-", "t" -> "." (the resume command)

  // Empties the queue, the on-disk list, and sets every counter to 0.
  void reset();

  // --- the run-wide lists -----------------------------------------------------------
  // Downloaded addresses (`FilesDone` entries in use; an entry may be empty).
  std::vector<std::string> onDiskList() const;
  bool addOnDisk(std::string_view address);   // appends; false when full
  void setOnDisk(std::vector<std::string> entries);  // replaces the list, filesDone = size
  bool onDiskContains(std::string_view address) const;  // exact match of a non-empty entry

  bool addEmail(std::string_view email);  // false when full
  std::vector<std::string> emails() const;
  void setEmails(std::vector<std::string> emails);

  // Redirections the workers met: an address and the Location its server answered
  // with, waiting for the dispatcher (takeNewRedirects) to resolve and offer the target;
  // then the address and its target address (recordRedirect), for localisation.
  void addNewRedirect(std::string_view address, std::string_view location);
  std::vector<std::pair<std::string, std::string>> takeNewRedirects();
  void recordRedirect(std::string_view address, std::string_view target);
  std::vector<std::pair<std::string, std::string>> redirects() const;

  bool addParsedPage(std::string_view path);  // false when full
  std::vector<std::string> parsedPages() const;
  void clearParsedPages();

  // --- counters ---------------------------------------------------------------------
  CrawlCounters counters() const;
  void setCounters(const CrawlCounters& counters);
  void addBytesReceived(std::int64_t bytes);
  void decrementToFetch();

  // --- whole-queue access -------------------------------------------------------------
  QueueSnapshot snapshot() const;
  // Calls `visit(index, address, mark)` for every entry in index order, under the lock.
  template <typename Visit>
  void forEachEntry(Visit&& visit) const {
    std::lock_guard guard(m_mutex);
    for (std::size_t i = 0; i < m_entries.size(); ++i)
      visit(static_cast<std::int32_t>(i), viewOf(m_entries[i]), m_entries[i].mark);
  }
  // Runs `step()` while holding the lock; the lock is recursive, so `step` may call any
  // method of the queue. Use it for read-test-change sequences of other threads.
  template <typename Step>
  auto withLock(Step&& step) const {
    std::lock_guard guard(m_mutex);
    return step();
  }

 private:
  struct Entry {
    const char* text = nullptr;
    std::uint32_t length = 0;
    UrlStatus mark = kNoMark;
  };

  std::string_view storeText(std::string_view text);
  std::string_view viewOf(const Entry& e) const { return {e.text, e.length}; }
  bool appendLocked(std::string_view address, UrlStatus mark);
  void indexEntry(std::uint32_t index);
  void rebuildIndexesIfStale() const;
  std::optional<std::int32_t> findLocked(std::string_view address) const;

  mutable std::recursive_mutex m_mutex;
  std::vector<Entry> m_entries;
  std::deque<std::unique_ptr<char[]>> m_blocks;  // address text; blocks never move
  std::size_t m_blockUsed = 0;
  std::size_t m_blockSize = 0;
  std::size_t m_textBytes = 0;

  // Exact index: first entry of each distinct address. Lowered index: one entry per
  // distinct lower-cased address. Rebuilt lazily after edits that may break them.
  mutable AddressIndex m_exactIndex;
  mutable AddressIndex m_loweredIndex;
  mutable bool m_indexesStale = false;

  std::vector<std::string> m_onDisk;
  std::unordered_set<std::string> m_onDiskSet;
  std::vector<std::string> m_emails;
  std::vector<std::string> m_parsedPages;
  std::vector<std::pair<std::string, std::string>> m_newRedirects;
  std::vector<std::pair<std::string, std::string>> m_redirects;
  CrawlCounters m_counters;
};

}  // namespace korvex::model

// The crawl state file (.dat) beside the project: downloaded addresses, the whole queue
// with its marks, the life-time byte counter and the redirections met; and the e-mail
// file (.eml).
// All writes go through a temporary file and a rename: a crash or a full disk leaves the
// previous file whole.
#pragma once

#include <functional>
#include <string>

#include "common/result.h"
#include "common/user_interface.h"
#include "model/url_queue.h"

namespace korvex::project {

struct CrawlStateReadOptions {
  bool updateLinks = false;  // failed marks ("-", "t", "r", "s") read as waiting
  bool updateFiles = false;  // done marks read as waiting
  // Whether the stored file of a downloaded address still exists; an address whose file
  // has gone leaves an empty entry. Called on the reading thread.
  std::function<bool(const std::string& address)> storedFileExists;
  // Called for every downloaded address whose file exists, in list order.
  std::function<void(const std::string& address)> listDownloadedFile;
  UserInterface* ui = nullptr;  // progress over panel 2, pending messages
};

// Fills the queue's on-disk list, FilesDone, the queue and BytesTotal from the file at
// `path`. The queue is reset first. Errors: Io (unreadable), Conversion (a count that is
// not a decimal number), Format (a count beyond the queue's capacity). On error the queue
// holds what was read before the failing line, as the opening that called it is abandoned.
Status ReadCrawlState(const std::string& path, model::UrlQueue& queue, const CrawlStateReadOptions& options);

// Writes the whole state from the queue. With `removeDuplicates` later copies of an address
// are emptied first (in memory too) and not written. Safe against concurrent changes of
// the queue: the text is built under the queue's lock.
Status WriteCrawlState(const std::string& path, model::UrlQueue& queue, bool removeDuplicates,
                       UserInterface* ui = nullptr);

// The rewrite right after reading a site project: every entry written, empty addresses
// included; only on-disk entries whose file exists are listed.
Status RewriteCrawlState(const std::string& path, const model::UrlQueue& queue, UserInterface* ui = nullptr);

// Writes the collected e-mails, cleaned, to `path`. Duplicates are removed from the list
// first (exact text; later copies emptied).
Status WriteEmailFile(const std::string& path, model::UrlQueue& queue);
// The cleaning of one collected text: "mailto:=" then "mailto:" removed once each, and
// everything from the first space or "?" cut off.
std::string cleanEmail(std::string email);

// Copies the project file and the crawl state file to "<path>.bak" each (a missing state
// file is skipped).
Status WriteBackups(const std::string& projectPath, const std::string& crawlStatePath);

}  // namespace korvex::project
